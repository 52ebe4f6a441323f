#!/usr/bin/env python3
"""A far SNMPv1 agent on UDP that answers every GetRequest with a reply crafted by a mode.

Written from RFC 1157 and X.690 on its own: it shares no code with the codec under test.

    ntcip_udp_responder.py PORT MODE [COMMUNITY]

Each binding of the request is answered with INTEGER 5. Modes:
    good        a well-formed GetResponse
    version1    version 1 instead of 0
    community   another community ("public")
    trailing    one byte after the message
    bindlen     a binding whose length is one more than its content (the list's length follows)
    int5        the value as a 5-byte INTEGER without a leading 00
    indefinite  the message's length in the indefinite form (80 ... 00 00)
    long81      every length in the 81 form
    long82      every length in the 82 form
    otherid     the request-id plus one
"""
import socket
import sys


def length_octets(n, form):
    if form == 81:
        return bytes([0x81, n])
    if form == 82:
        return bytes([0x82, n >> 8, n & 0xFF])
    if n < 0x80:
        return bytes([n])
    if n < 0x100:
        return bytes([0x81, n])
    return bytes([0x82, n >> 8, n & 0xFF])


def tlv(tag, content, form=0):
    return bytes([tag]) + length_octets(len(content), form) + content


def integer(value, form=0):
    raw = value.to_bytes(4, "big", signed=True)
    while len(raw) > 1 and ((raw[0] == 0 and raw[1] < 0x80) or (raw[0] == 0xFF and raw[1] >= 0x80)):
        raw = raw[1:]
    return tlv(0x02, raw, form)


def read_tlv(data, i):
    """(tag, content start, content end) of the element at i (short and long forms)."""
    tag = data[i]
    first = data[i + 1]
    i += 2
    if first < 0x80:
        n = first
    else:
        count = first & 0x7F
        n = int.from_bytes(data[i:i + count], "big")
        i += count
    return tag, i, i + n


def parse_request(data):
    """(community, request-id, list of OID contents) of a v1 request."""
    _, i, end = read_tlv(data, 0)
    _, s, e = read_tlv(data, i)          # version
    _, s, e2 = read_tlv(data, e)         # community
    community = data[s:e2]
    _, p, pend = read_tlv(data, e2)      # PDU
    _, s, e = read_tlv(data, p)          # request-id
    request_id = int.from_bytes(data[s:e], "big", signed=True)
    _, s, e = read_tlv(data, e)          # error-status
    _, s, e = read_tlv(data, e)          # error-index
    _, s, lend = read_tlv(data, e)       # binding list
    oids = []
    while s < lend:
        _, b, bend = read_tlv(data, s)
        _, os_, oe = read_tlv(data, b)
        oids.append(data[os_:oe])
        s = bend
    return community, request_id, oids


def reply(request, mode, community):
    _, request_id, oids = parse_request(request)
    form = 81 if mode == "long81" else 82 if mode == "long82" else 0
    if mode == "otherid":
        request_id += 1
    bindings = b""
    for position, oid in enumerate(oids):
        value = integer(5, form)
        if mode == "int5":
            value = bytes([0x02, 0x05, 0x01, 0x00, 0x00, 0x00, 0x05])
        content = tlv(0x06, oid, form) + value
        if mode == "bindlen" and position == 0:
            binding = bytes([0x30]) + length_octets(len(content) + 1, form) + content
        else:
            binding = tlv(0x30, content, form)
        bindings += binding
    if mode == "bindlen":
        # The binding claims one byte more than it holds: the list (and everything around it)
        # counts that byte, which the reply carries after the list's bindings.
        bindings += b"\x00"
    pdu = integer(request_id, form) + integer(0, form) + integer(0, form) + tlv(0x30, bindings, form)
    version = integer(1 if mode == "version1" else 0, form)
    name = b"public" if mode == "community" else community
    body = version + tlv(0x04, name, form) + tlv(0xA2, pdu, form)
    if mode == "indefinite":
        return bytes([0x30, 0x80]) + body + b"\x00\x00"
    message = tlv(0x30, body, form)
    if mode == "trailing":
        message += b"\x00"
    return message


def main():
    port = int(sys.argv[1])
    mode = sys.argv[2]
    community = (sys.argv[3] if len(sys.argv) > 3 else "kobalt").encode()
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", port))
    while True:
        data, peer = sock.recvfrom(4096)
        try:
            sock.sendto(reply(data, mode, community), peer)
        except (IndexError, ValueError):
            continue


if __name__ == "__main__":
    main()
