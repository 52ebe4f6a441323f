#!/usr/bin/env python3
"""Carries NTCIP frames between a serial line and an SNMP agent on UDP.

Written from RFC 1662 (HDLC-like framing: flag 7E, escape 7D with bit 5 flipped, FCS-16 sent
low byte first) on its own; the FCS is computed bit by bit, not from a table.

    hdlc_snmp_bridge.py TTY AGENT_PORT [--before HEX] [--stale] [--garble] [--ready FILE]
    hdlc_snmp_bridge.py TTY --manager UDP_PORT DEVICE_ID ANSWER_LOG [--pairs] [--escape-all]
                        [--answer-wait SECONDS]

Every frame read from TTY is checked (flags, escapes, FCS, address of one or two bytes, control,
protocol identifier C1); its information goes to 127.0.0.1:AGENT_PORT and the agent's answer goes
back in a frame with the same address bytes and control. Frames that fail a check are dropped.
    --before HEX  raw bytes written just before every answer frame (in the same write)
    --stale       the previous answer frame is written again just before the new one
    --garble      an answer frame is first written with one information byte changed (its FCS
                  kept), then as it is
    --ready FILE  the file is made once the line and the socket are open, just before the bridge
                  reads its first frame: a python program may take seconds to start on a loaded
                  machine, longer than a camera waits for the answers to a request

With --manager the bridge runs the other way, in front of a device on TTY: every datagram that
reaches 127.0.0.1:UDP_PORT goes to the device in a frame addressed to DEVICE_ID (control 13,
protocol identifier C1); the information of the device's answer frame goes back to the datagram's
sender, and the answer's device id is appended to ANSWER_LOG as a line "id N".
    --pairs       datagrams are taken two at a time and their frames written in one write,
                  sharing the flag between them (RFC 1662 needs only one flag between frames);
                  the two answer frames go back to the two senders in order
    --escape-all  every octet between the flags is sent escaped, not only 7D and 7E; all but 5E,
                  whose escaped form 7D 7E is the abort sequence
    --answer-wait the seconds the bridge waits for each answer frame before it takes the next
                  datagram (2 by default; a device that answers whatever a busy machine's pace
                  is gets longer)
"""
import os
import select
import socket
import sys


def fcs16(data):
    fcs = 0xFFFF
    for byte in data:
        fcs ^= byte
        for _ in range(8):
            fcs = (fcs >> 1) ^ 0x8408 if fcs & 1 else fcs >> 1
    return fcs


def stuff(data, escape_all=False):
    out = bytearray()
    for byte in data:
        # 5E escaped would be 7D 7E, which aborts the frame: it goes plain even with escape_all.
        if (escape_all and byte != 0x5E) or byte in (0x7D, 0x7E):
            out += bytes([0x7D, byte ^ 0x20])
        else:
            out.append(byte)
    return bytes(out)


def frame(content, escape_all=False):
    check = fcs16(content) ^ 0xFFFF
    return b"\x7e" + stuff(content + bytes([check & 0xFF, check >> 8]), escape_all) + b"\x7e"


def unframe(body):
    """(header, information) of the bytes between two flags, or None."""
    data = bytearray()
    i = 0
    while i < len(body):
        if body[i] == 0x7D:
            if i + 1 >= len(body):
                return None
            data.append(body[i + 1] ^ 0x20)
            i += 2
        else:
            data.append(body[i])
            i += 1
    if len(data) < 5 or fcs16(bytes(data)) != 0xF0B8:
        return None
    data = data[:-2]
    address = 1 if data[0] & 1 else 2
    if address == 2 and not data[1] & 1:
        return None
    if len(data) < address + 2 or data[address + 1] != 0xC1:
        return None
    return bytes(data[:address + 2]), bytes(data[address + 2:])


def encode_address(device_id):
    if device_id <= 63:
        return bytes([device_id * 4 + 1])
    return bytes([((device_id >> 7) & 0x3F) << 2, ((device_id & 0x7F) << 1) + 1])


def decode_address(header):
    if len(header) == 3:
        return header[0] >> 2
    return ((header[0] >> 2) << 7) | (header[1] >> 1)


def read_frame(tty, held, seconds):
    """The (header, information) of the next good frame from the device, or None."""
    waited = 0.0
    while waited < seconds:
        start = held.find(b"\x7e")
        end = held.find(b"\x7e", start + 1) if start >= 0 else -1
        if start >= 0 and end >= 0:
            body = bytes(held[start + 1:end])
            del held[:end]
            if body:
                parts = unframe(body)
                if parts is not None:
                    return parts
            continue
        ready, _, _ = select.select([tty], [], [], 0.1)
        waited += 0.1
        if ready:
            held += os.read(tty, 4096)
    return None


def manager(tty):
    index = sys.argv.index("--manager")
    port, device_id, log = int(sys.argv[index + 1]), int(sys.argv[index + 2]), sys.argv[index + 3]
    escape_all = "--escape-all" in sys.argv
    batch = 2 if "--pairs" in sys.argv else 1
    answer_wait = 2.0
    if "--answer-wait" in sys.argv:
        answer_wait = float(sys.argv[sys.argv.index("--answer-wait") + 1])
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", port))
    held = bytearray()
    while True:
        senders = []
        written = b""
        while len(senders) < batch:
            datagram, sender = sock.recvfrom(4096)
            senders.append(sender)
            one = frame(encode_address(device_id) + b"\x13\xc1" + datagram, escape_all)
            # The closing flag of the frame before opens this one.
            written += one[1:] if written else one
        os.write(tty, written)
        for sender in senders:
            parts = read_frame(tty, held, answer_wait)
            if parts is None:
                continue
            header, information = parts
            with open(log, "a") as out:
                out.write("id %d\n" % decode_address(header))
            sock.sendto(information, sender)


def main():
    if "--manager" in sys.argv:
        manager(os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY))
        return
    tty = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
    agent = ("127.0.0.1", int(sys.argv[2]))
    before = b""
    stale = "--stale" in sys.argv
    garble = "--garble" in sys.argv
    if "--before" in sys.argv:
        before = bytes.fromhex(sys.argv[sys.argv.index("--before") + 1])
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.settimeout(2.0)
    held = bytearray()
    previous = b""
    if "--ready" in sys.argv:
        ready_file = sys.argv[sys.argv.index("--ready") + 1]
        with open(ready_file + ".part", "w") as out:
            out.write("ready\n")
        os.rename(ready_file + ".part", ready_file)
    while True:
        ready, _, _ = select.select([tty], [], [], 1.0)
        if not ready:
            continue
        chunk = os.read(tty, 4096)
        if not chunk:
            continue
        held += chunk
        while True:
            start = held.find(b"\x7e")
            if start < 0:
                held.clear()
                break
            end = held.find(b"\x7e", start + 1)
            if end < 0:
                del held[:start]
                break
            body = bytes(held[start + 1:end])
            del held[:end]
            if not body:
                continue
            parts = unframe(body)
            if parts is None:
                continue
            header, information = parts
            sock.sendto(information, agent)
            try:
                answer, _ = sock.recvfrom(4096)
            except socket.timeout:
                continue
            out = frame(header + answer)
            extra = before
            if stale:
                extra += previous
            if garble:
                changed = bytearray(header + answer)
                changed[-1] ^= 0x01
                check = fcs16(header + answer) ^ 0xFFFF
                extra += b"\x7e" + stuff(bytes(changed) + bytes([check & 0xFF, check >> 8])) + b"\x7e"
            os.write(tty, extra + out)
            previous = out


if __name__ == "__main__":
    main()
