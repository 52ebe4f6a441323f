#!/usr/bin/python3
"""The boot loader of a variant camera on one end of a serial link (a pty), written from its
block transfer alone: it answers "====" with "C", takes blocks of start of header 0x01, the
packet number, 255 minus it, 128 data bytes and their CRC-16/XMODEM (high byte first), answers
each with one byte, and acknowledges the end of transmission 0x04. As an XMODEM receiver it keeps
the data of the block it expects next; a copy of the block it took last is acknowledged again and
dropped; any other packet number is a sequence error, answered with CAN CAN. It handles one block
at a time, in order: what arrives while it works on a block waits on the line. Each event goes to
the journal as one line: "pre HEX" (bytes before the first "===="), "hello", "block N HEX good"
(or "bad"), "late N" (a reply held back), "sequence N expected M", "eot", "image HEX" (the data
kept, at the end of transmission), "after HEX" (bytes after the end of transmission).

usage: brenn_boot_loader.py TTY JOURNAL MODE [--stay] [--late N] [--late-ms MS]
  --stay      after the end of transmission the boot loader keeps answering "====" (line
              "search"); without it, it leaves the line
  --late N    the reply to the first copy of block N goes out MS milliseconds after the block
              came (--late-ms, 1500 by default: beyond a sender's window of one second), as a
              loader that is busy writing its flash; the bytes that come meanwhile wait
  ack         every block is acknowledged
  nak-once    block 2 is refused once with NAK
  can-once    block 2 gets a single CAN, then ACK
  can-can     block 2 is cancelled with CAN CAN
  nak-always  every block is refused with NAK; "====" is still answered afterwards
  bad-crc     blocks are checked; a bad one is NAKed (never happens with a sound sender)
"""
import binascii
import os
import select
import sys
import termios
import time
import tty

SOH, EOT, ACK, NAK, CAN = 0x01, 0x04, 0x06, 0x15, 0x18


def main():
    path, journal, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    options = sys.argv[4:]
    stay = "--stay" in options
    late = int(options[options.index("--late") + 1]) if "--late" in options else -1
    late_ms = int(options[options.index("--late-ms") + 1]) if "--late-ms" in options else 1500
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    log = open(journal, "w", buffering=1)
    log.write("ready\n")
    held = bytearray()
    seen = {}
    image = bytearray()
    expected = 1
    greeted = False
    ended = False

    def more():
        ready, _, _ = select.select([fd], [], [], 1.0)
        if ready:
            held.extend(os.read(fd, 4096))

    while True:
        if not held:
            more()
            continue
        if ended:
            if held.startswith(b"===="):
                del held[:4]
                log.write("search\n")
                os.write(fd, b"C")
            elif len(held) < 4 and b"====".startswith(bytes(held)):
                more()
            else:
                log.write("after %s\n" % bytes(held[:1]).hex())
                del held[:1]
            continue
        if held.startswith(b"===="):
            if not greeted:
                greeted = True
                log.write("hello\n")
            del held[:4]
            os.write(fd, b"C")
            continue
        if not greeted:
            if b"====" in held:
                cut = held.index(b"====")
            elif len(held) >= 4:
                cut = len(held) - 3
            else:
                more()
                continue
            log.write("pre %s\n" % bytes(held[:cut]).hex())
            del held[:cut]
            continue
        if held[0] == EOT:
            del held[:1]
            log.write("eot\n")
            log.write("image %s\n" % bytes(image).hex())
            os.write(fd, bytes([ACK]))
            ended = True
            if not stay:
                termios.tcdrain(fd)
                log.close()
                return
            continue
        if held[0] == SOH:
            if len(held) < 133:
                more()
                continue
            frame = bytes(held[:133])
            del held[:133]
            number, check, data = frame[1], frame[2], frame[3:131]
            crc = frame[131] << 8 | frame[132]
            good = check == 255 - number and crc == binascii.crc_hqx(data, 0)
            log.write("block %d %s %s\n" % (number, data.hex(), "good" if good else "bad"))
            count = seen.get(number, 0)
            seen[number] = count + 1
            if number == late and count == 0:
                log.write("late %d\n" % number)
                time.sleep(late_ms / 1000.0)
            if not good or mode == "nak-always" or (mode == "nak-once" and number == 2 and count == 0):
                os.write(fd, bytes([NAK]))
            elif mode == "can-once" and number == 2 and count == 0:
                os.write(fd, bytes([CAN]))
                os.write(fd, bytes([ACK]))
                image.extend(data)
                expected = (expected + 1) & 0xFF
            elif mode == "can-can" and number == 2:
                os.write(fd, bytes([CAN, CAN]))
            elif number == expected:
                os.write(fd, bytes([ACK]))
                image.extend(data)
                expected = (expected + 1) & 0xFF
            elif number == (expected - 1) & 0xFF:
                os.write(fd, bytes([ACK]))  # a copy of the block taken last
            else:
                log.write("sequence %d expected %d\n" % (number, expected))
                os.write(fd, bytes([CAN, CAN]))
            continue
        log.write("junk %s\n" % bytes(held[:1]).hex())
        del held[:1]


if __name__ == "__main__":
    main()
