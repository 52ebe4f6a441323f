#!/usr/bin/python3
"""The ROM boot loader of a camera's processor on one end of a serial link (a pty), written
from the text exchange of its UART boot alone.

It repeats " BOOTME" (with its zero byte) until it reads "    ACK" (with its zero byte), then
takes the image's CRC (8 hex digits), its length (4), the start address (4) and "0000", answers
"  BEGIN", takes the 256 CRC table texts (8 digits each) and "0000", answers "   DONE", takes
the image as hexadecimal texts (pieces of up to 4 bytes as little-endian words), answers
"   DONE" and, as the loaded program, "???". What it took goes to a journal of "key value" lines.

It takes every byte it is sent, in order, as the next of what it waits for: a text sent twice
is read as the start of what follows it.

usage: ti_rom_boot.py TTY JOURNAL [--resync] [--late begin|done] [--late-ms MS]
  --resync  each announcement is " BOOTME", " BOOTME" and " BOO", the rest following later
  --late R  the reply R ("  BEGIN", or the "   DONE" after the CRC table) goes out MS milliseconds
            after the text it answers came (--late-ms, 1500 by default: beyond a sender's window
            of one second); the bytes that come meanwhile wait
"""
import os
import select
import sys
import termios
import time
import tty
import zlib

BOOTME = b" BOOTME\0"
ACK = b"    ACK\0"
BEGIN = b"  BEGIN\0"
DONE = b"   DONE\0"


def crc_table():
    """The reflected CRC-32 table of polynomial 0x04C11DB7 (0xEDB88320 reflected)."""
    entries = []
    for i in range(256):
        value = i
        for _ in range(8):
            value = (value >> 1) ^ 0xEDB88320 if value & 1 else value >> 1
        entries.append(value)
    return entries


def main():
    path, journal = sys.argv[1], sys.argv[2]
    options = sys.argv[3:]
    resync = "--resync" in options
    late = options[options.index("--late") + 1] if "--late" in options else ""
    late_ms = int(options[options.index("--late-ms") + 1]) if "--late-ms" in options else 1500
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    held = bytearray()

    def read_some(timeout):
        ready, _, _ = select.select([fd], [], [], timeout)
        if ready:
            data = os.read(fd, 4096)
            held.extend(data)

    def take(n):
        while len(held) < n:
            read_some(1.0)
        out = bytes(held[:n])
        del held[:n]
        return out

    # Announce until acknowledged.
    while ACK not in held:
        if resync:
            os.write(fd, BOOTME + BOOTME + b" BOO")
            read_some(0.05)
            os.write(fd, b"TME\0")
        else:
            os.write(fd, BOOTME)
        read_some(0.1)
    del held[: held.index(ACK) + len(ACK)]

    crc = take(8).decode()
    length = take(4).decode()
    start = take(4).decode()
    begin_command = take(4).decode()
    if late == "begin":
        time.sleep(late_ms / 1000.0)
    os.write(fd, BEGIN)
    table = [take(8).decode() for _ in range(256)]
    done_command = take(4).decode()
    if late == "done":
        time.sleep(late_ms / 1000.0)
    os.write(fd, DONE)
    size = int(length, 16)
    data = bytearray()
    left = size
    while left > 0:
        piece = min(4, left)
        word = int(take(2 * piece).decode(), 16)
        data.extend(word.to_bytes(piece, "little"))
        left -= piece
    os.write(fd, DONE)
    time.sleep(0.05)
    os.write(fd, b"???")
    time.sleep(0.2)
    record = [
        ("crc", crc),
        ("length", length),
        ("start", start),
        ("begin_command", begin_command),
        ("table_count", str(len(table))),
        ("table_1", table[1]),
        ("table", ",".join(table)),
        ("done_command", done_command),
        ("data", bytes(data).hex() or "-"),
        ("expected_crc", "%08x" % (zlib.crc32(bytes(data)) ^ 0xFFFFFFFF)),
        ("expected_table", ",".join("%08x" % entry for entry in crc_table())),
    ]
    with open(journal + ".tmp", "w") as out:
        for key, value in record:
            out.write("%s %s\n" % (key, value))
    os.rename(journal + ".tmp", journal)


if __name__ == "__main__":
    main()
