#!/usr/bin/python3
"""A Cohu controller for tests, written from the public frame format.

A request frame is 0xF8, the camera's address, the command text with its data, and a checksum:
0x80 OR the low four bits of the exclusive-or of every byte from the address to the last data
byte. The camera answers 0x06 (done), 0x15 (refused), or 0x06 followed by reply frames of the
same layout. Each request argument is "AA:TEXT" (address in hexadecimal, the command as text;
"\\xHH" stands for one byte), "bad:AA:TEXT" (the checksum off by one) or "raw:HEX" (bytes sent
as they are). For each request one line is printed: the reply's bytes in upper-case
hexadecimal, or "-" when nothing came before the line fell silent. With --reply-bytes N
(before the requests) each reply is waited for until it holds N bytes (controller_reply.py).

  cohu_controller.py udp HOST PORT [--reply-bytes N] REQUEST...
  cohu_controller.py serial PATH [--reply-bytes N] REQUEST...
"""
import os
import socket
import sys
import termios
import tty

from controller_reply import collect, reply_bytes


def body(text):
    out = bytearray()
    i = 0
    while i < len(text):
        if text.startswith("\\x", i):
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            out.append(ord(text[i]))
            i += 1
    return bytes(out)


def frame(text):
    if text.startswith("raw:"):
        return bytes.fromhex(text[4:])
    bad = text.startswith("bad:")
    if bad:
        text = text[4:]
    address, command = text.split(":", 1)
    data = bytes([int(address, 16) & 0xFF]) + body(command)
    x = 0
    for b in data:
        x ^= b
    checksum = 0x80 | (x & 0x0F)
    if bad:
        checksum = 0x80 | ((checksum + 1) & 0x0F)
    return bytes([0xF8]) + data + bytes([checksum])


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    if argv[0] == "udp":
        host, port, rest = argv[1], int(argv[2]), argv[3:]
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        wanted, rest = reply_bytes(rest)
        for request in rest:
            sock.sendto(frame(request), (host, port))
            reply = collect(sock.fileno(), lambda: sock.recv(4096), wanted)
            print(reply.hex().upper() if reply else "-", flush=True)
    elif argv[0] == "serial":
        fd = os.open(argv[1], os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)
        attrs = termios.tcgetattr(fd)
        attrs[4] = attrs[5] = termios.B9600
        termios.tcsetattr(fd, termios.TCSANOW, attrs)
        wanted, rest = reply_bytes(argv[2:])
        for request in rest:
            os.write(fd, frame(request))
            reply = collect(fd, lambda: os.read(fd, 4096), wanted)
            print(reply.hex().upper() if reply else "-", flush=True)
        os.close(fd)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
