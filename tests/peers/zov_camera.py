#!/usr/bin/env python3
"""A far camera of the maker's protocol on 127.0.0.1, written from the frame layout alone.

A frame is one datagram: "<ZOV>", option count (var-int), options (id, length, data), sequence
number, kind (0 get request, 1 get response, 2 set request, 3 set response), then the item
count and the items (get request: ids; others: id and typed value). Var-int: 0-247 as is;
249/250/251/252 + 1/2/3/4 big-endian bytes; 255 = 0xFFFFFFFF. Typed values: 0 null, 1-4
integer of 1-4 big-endian bytes, 16 UTF-8 text (length, bytes), 17 bytes, 18 status (4 bytes).

The camera keeps its items in a table; an indexed item (id + index * 65536) is kept under its
full id. Gets answer each item (0 for an item it does not know); sets store the values and
answer them. Moves act on pan (30 absolute, 31 relative), tilt (38, 39) and zoom (44); a preset
save (90) stores pan, tilt and zoom under the preset number, a go-to (91) brings them back.

Usage: zov_camera.py PORT_FILE JOURNAL_FILE [--silent] [--tcp] [--mac AA-BB-CC-DD-EE-FF]
       [--port UDP-PORT] [--item ID=VALUE]... (VALUE: an integer, text after a leading "s:", bytes
       in hexadecimal after a leading "x:" (a tour's preset and dwell pairs), or "null": the item is
       answered with the null value, as a camera answers one it does not know)
       [--omit ID]... (the item is left out of the answers to gets, as a camera whose software
       leaves out one it does not know: the answer holds fewer items than asked)
       [--unanswered ID]... (a get that asks for the item, under any index, is journalled but
       not answered, as by a camera that stops answering there: a test may end it meanwhile)
       [--refuse ID=STATUS]... (a set of the item, under any index, is not carried out: the answer
       gives the item's value as the camera holds it, followed by the status item 120 with STATUS)
The UDP port (the one given, as a camera that comes back where it was, else a free one) is written
to PORT_FILE (with --tcp, "UDP-PORT TCP-PORT": the same camera
also takes connections on TCP, a frame per read); every request received is appended to
JOURNAL_FILE as one line "seq kind item-ids" (hex frame after a "|").
"""
import os
import socket
import struct
import sys
import threading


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
    value = int.from_bytes(data[pos:pos + n], "big")
    if len(data) < pos + n:
        raise ValueError("short var-int")
    return value, pos + n


def varint(v):
    if v <= 247:
        return bytes([v])
    if v == 0xFFFFFFFF:
        return b"\xff"
    if v <= 0xFF:
        return b"\xf9" + bytes([v])
    if v <= 0xFFFF:
        return b"\xfa" + struct.pack(">H", v)
    if v <= 0xFFFFFF:
        return b"\xfb" + struct.pack(">I", v)[1:]
    return b"\xfc" + struct.pack(">I", v)


def read_value(data, pos):
    kind, pos = read_varint(data, pos)
    if 1 <= kind <= 4:
        raw = data[pos:pos + kind]
        return int.from_bytes(raw, "big", signed=True), pos + kind
    if kind == 0:
        return None, pos
    if kind in (16, 17):
        length, pos = read_varint(data, pos)
        raw = data[pos:pos + length]
        return (raw.decode("utf-8", "replace") if kind == 16 else raw), pos + length
    if kind == 18:
        return struct.unpack(">i", data[pos:pos + 4])[0], pos + 4
    raise ValueError("type %d" % kind)


def encode_value(value):
    if value is None:
        return varint(0)
    if isinstance(value, tuple):  # ("status", code)
        return varint(18) + struct.pack(">i", value[1])
    if isinstance(value, str):
        raw = value.encode("utf-8")
        return varint(16) + varint(len(raw)) + raw
    if isinstance(value, bytes):
        return varint(17) + varint(len(value)) + value
    for width, fmt in ((1, ">b"), (2, ">h")):
        try:
            return varint(width) + struct.pack(fmt, value)
        except struct.error:
            pass
    if -8388608 <= value <= 8388607:
        return varint(3) + struct.pack(">i", value)[1:]
    return varint(4) + struct.pack(">i", value)


class Camera:
    def __init__(self, items):
        self.items = dict(items)
        self.presets = {}

    def get(self, item):
        return self.items.get(item, 0)

    def set(self, item, value):
        ident, index = item & 0xFFFF, item >> 16
        if ident == 31:
            self.items[30] = self.get(30) + value
        elif ident == 39:
            self.items[38] = self.get(38) + value
        elif ident == 90:
            self.presets[index] = (self.get(30), self.get(38), self.get(44))
        elif ident == 91 and index in self.presets:
            self.items[30], self.items[38], self.items[44] = self.presets[index]
        else:
            self.items[item] = value


def main():
    args = sys.argv[1:]
    port_file, journal = args[0], args[1]
    silent = "--silent" in args
    items = {1: 6, 2: 1, 3: 3, 24: 0, 25: 35999, 32: -9000, 33: 9000, 40: 1, 41: 30, 64: 0, 65: 100}
    mac = b""
    udp_port = 0
    omitted = set()
    unanswered = set()
    refused = {}
    for i, a in enumerate(args):
        if a == "--port":
            udp_port = int(args[i + 1])
        if a == "--mac":
            mac = bytes(int(x, 16) for x in args[i + 1].split("-"))
        if a == "--omit":
            omitted.add(int(args[i + 1]))
        if a == "--unanswered":
            unanswered.add(int(args[i + 1]))
        if a == "--refuse":
            key, value = args[i + 1].split("=", 1)
            refused[int(key)] = int(value)
        if a == "--item":
            key, value = args[i + 1].split("=", 1)
            if value == "null":
                items[int(key)] = None
            elif value.startswith("s:"):
                items[int(key)] = value[2:]
            elif value.startswith("x:"):
                items[int(key)] = bytes.fromhex(value[2:])
            else:
                items[int(key)] = int(value)
    camera = Camera(items)
    lock = threading.Lock()

    def answer(data):
        """The reply to one frame, or None."""
        if data[:5] != b"<ZOV>":
            return None
        with lock:
            try:
                pos = 5
                count, pos = read_varint(data, pos)
                for _ in range(count):
                    _, pos = read_varint(data, pos)
                    length, pos = read_varint(data, pos)
                    pos += length
                seq, pos = read_varint(data, pos)
                kind, pos = read_varint(data, pos)
                n, pos = read_varint(data, pos)
                answer = []
                asked = []
                for _ in range(n):
                    item, pos = read_varint(data, pos)
                    asked.append(item)
                    if kind == 0:
                        if item not in omitted:
                            answer.append((item, camera.get(item)))
                    else:
                        value, pos = read_value(data, pos)
                        if (item & 0xFFFF) in refused:
                            answer.append((item, camera.get(item)))
                            answer.append((120, ("status", refused[item & 0xFFFF])))
                            continue
                        camera.set(item, value)
                        answer.append((item, value))
            except (ValueError, IndexError, struct.error):
                return None
            with open(journal, "a") as f:
                f.write("%d %d %s|%s\n" % (seq, kind, ",".join(str(i) for i in asked), data.hex()))
        if silent or (kind == 0 and any((i & 0xFFFF) in unanswered for i in asked)):
            return None
        options = b""
        if mac:
            options = varint(5) + varint(6) + mac
        body = varint(len(answer)) + b"".join(varint(i) + encode_value(v) for i, v in answer)
        return b"<ZOV>" + varint(1 if mac else 0) + options + varint(seq) + varint(kind + 1) + body

    def serve_tcp(conn):
        with conn:
            while True:
                data = conn.recv(4096)
                if not data:
                    return
                reply = answer(data)
                if reply:
                    conn.sendall(reply)

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", udp_port))
    ports = str(sock.getsockname()[1])
    if "--tcp" in args:
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(4)
        ports += " %d" % listener.getsockname()[1]

        def accept():
            while True:
                conn, _ = listener.accept()
                threading.Thread(target=serve_tcp, args=(conn,), daemon=True).start()

        threading.Thread(target=accept, daemon=True).start()
    with open(port_file + ".tmp", "w") as f:
        f.write(ports)
    os.rename(port_file + ".tmp", port_file)
    while True:
        data, peer = sock.recvfrom(4096)
        reply = answer(data)
        if reply:
            sock.sendto(reply, peer)


if __name__ == "__main__":
    main()
