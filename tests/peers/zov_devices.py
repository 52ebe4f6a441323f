#!/usr/bin/env python3
"""Several far devices of the maker's protocol behind one UDP port on loopback, written from the
frame layout alone (see zov_camera.py for the frame).

Each device listens on 0.0.0.0:PORT (so that it hears a broadcast datagram) and answers from its
own address NET.N:PORT, NET being 127.0.0 unless "--net NET" comes first (the addresses must exist). It answers get requests
item by item from its table: 1 model, 16 device name, 114 MAC text, 102 software version text.
A device stays silent when the request carries its MAC in a MAC-ignore option (6), and a device
given "late" answers only from the second request it hears on.

Usage: zov_devices.py [--net NET] PORT_FILE JOURNAL_FILE DEVICE...   DEVICE: N,MAC,MODEL,NAME[,late]
The chosen port is written to PORT_FILE; every answer sent is appended to JOURNAL_FILE as one
line "N seq".
"""
import os
import select
import socket
import sys


def read_varint(data, pos):
    lead = data[pos]
    pos += 1
    if lead <= 247:
        return lead, pos
    if lead == 255:
        return 0xFFFFFFFF, pos
    widths = {249: 1, 250: 2, 251: 3, 252: 4}
    if lead not in widths:
        raise ValueError("bad var-int lead %d" % lead)
    n = widths[lead]
    if len(data) < pos + n:
        raise ValueError("short var-int")
    return int.from_bytes(data[pos:pos + n], "big"), pos + n


def varint(v):
    if v <= 247:
        return bytes([v])
    if v <= 0xFF:
        return b"\xf9" + bytes([v])
    if v <= 0xFFFF:
        return b"\xfa" + v.to_bytes(2, "big")
    return b"\xfc" + v.to_bytes(4, "big")


def value(v):
    if isinstance(v, str):
        raw = v.encode("utf-8")
        return varint(16) + varint(len(raw)) + raw
    return varint(1) + (v & 0xFF).to_bytes(1, "big")


def parse(data):
    """(ignored MACs, sequence, kind, item ids) of a request, or None."""
    if data[:5] != b"<ZOV>":
        return None
    pos = 5
    count, pos = read_varint(data, pos)
    ignored = set()
    for _ in range(count):
        option, pos = read_varint(data, pos)
        length, pos = read_varint(data, pos)
        if option == 6 and length == 6:
            ignored.add(data[pos:pos + 6])
        pos += length
    seq, pos = read_varint(data, pos)
    kind, pos = read_varint(data, pos)
    n, pos = read_varint(data, pos)
    items = []
    for _ in range(n):
        item, pos = read_varint(data, pos)
        items.append(item)
    return ignored, seq, kind, items


def main():
    args = sys.argv[1:]
    net = "127.0.0"
    if args[:1] == ["--net"]:
        net, args = args[1], args[2:]
    port_file, journal = args[0], args[1]
    first = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    first.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    first.bind(("0.0.0.0", 0))
    port = first.getsockname()[1]
    devices = []
    for i, spec in enumerate(args[2:]):
        parts = spec.split(",")
        number, mac, model, name = int(parts[0]), parts[1], int(parts[2]), parts[3]
        listen = first if i == 0 else socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        if i != 0:
            listen.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            listen.bind(("0.0.0.0", port))
        send = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        send.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        send.bind(("%s.%d" % (net, number), port))
        devices.append({"n": number, "mac": bytes(int(x, 16) for x in mac.split("-")), "table": {
            1: model, 16: name, 114: mac, 102: "2.6.1.r 2013/11/21 00:00:00"},
            "late": len(parts) > 4 and parts[4] == "late", "heard": 0, "listen": listen, "send": send})
    with open(port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.rename(port_file + ".tmp", port_file)
    by_socket = {d["listen"]: d for d in devices}
    while True:
        ready, _, _ = select.select(list(by_socket), [], [])
        for s in ready:
            d = by_socket[s]
            data, peer = s.recvfrom(4096)
            try:
                request = parse(data)
            except (ValueError, IndexError):
                continue
            if request is None:
                continue
            ignored, seq, kind, items = request
            d["heard"] += 1
            if kind != 0 or d["mac"] in ignored or (d["late"] and d["heard"] < 2):
                continue
            body = varint(len(items)) + b"".join(varint(i) + value(d["table"].get(i, 0)) for i in items)
            d["send"].sendto(b"<ZOV>" + varint(0) + varint(seq) + varint(1) + body, peer)
            with open(journal, "a") as f:
                f.write("%d %d\n" % (d["n"], seq))


if __name__ == "__main__":
    main()
