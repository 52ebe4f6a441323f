#!/usr/bin/python3
"""A Pelco-D controller for tests, written from the public frame format.

A command frame is 0xFF, address, command 1, command 2, data 1, data 2 and the sum of bytes
2 to 6 modulo 256. Each request argument is either "a:c1:c2:d1:d2" (hexadecimal fields; the
controller adds sync and checksum), "bad:a:c1:c2:d1:d2" (the checksum off by one) or
"raw:HEX" (bytes sent as they are). For each request one line is printed: the reply's bytes in
upper-case hexadecimal, or "-" when nothing came before the line fell silent. With --reply-bytes N
(before the requests) each reply is waited for until it holds N bytes (controller_reply.py).

  pelcod_controller.py udp HOST PORT [--bind ADDR] [--reply-bytes N] REQUEST...
  pelcod_controller.py serial PATH [--reply-bytes N] REQUEST...
"""
import os
import socket
import sys
import termios
import tty

from controller_reply import collect, reply_bytes


def frame(text):
    if text.startswith("raw:"):
        return bytes.fromhex(text[4:])
    bad = text.startswith("bad:")
    if bad:
        text = text[4:]
    fields = [int(f, 16) & 0xFF for f in text.split(":")]
    if len(fields) != 5:
        raise SystemExit("request needs five fields: " + text)
    checksum = (sum(fields) + (1 if bad else 0)) % 256
    return bytes([0xFF] + fields + [checksum])


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    if argv[0] == "udp":
        host, port, rest = argv[1], int(argv[2]), argv[3:]
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        if rest and rest[0] == "--bind":
            sock.bind((rest[1], 0))
            rest = rest[2:]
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
