#!/usr/bin/python3
"""The console of the remote unit on one end of a serial link (a pty), written from its menu
dialogue and block transfer alone. A line feed shows the main menu, "2" the download menu, "c"
the download prompt, "=" starts the download ("-SEND FILE NOW-C"); blocks (start of header,
number, 255 minus it, 128 data bytes, CRC-16/XMODEM high byte first) are acknowledged, the end
of transmission 0x04 too. As an XMODEM receiver the unit keeps the data of the block it expects
next; a copy of the block it took last is acknowledged again and dropped; any other packet number
is a sequence error, answered with CAN CAN. It handles one block at a time, in order: what arrives
while it works on a block waits on the line. Each event goes to the journal as a line with the
time in seconds: "T ready" (the unit listens), "T menu", "T download-menu", "T prompt", "T start",
"T block N HEX", "T late N" (a reply held back), "T sequence N expected M", "T eot", "T image HEX"
(the data kept, at each end of transmission), "T junk HEX".

usage: ravik_console.py TTY JOURNAL [--noise SECONDS] [--cancel-block N] [--nak-block N]
                        [--late-block N] [--late-ms MS] [--mute-menu]
  --noise S        after "-SEND FILE NOW-C" the unit prints noise for S seconds (-1: for ever)
  --cancel-block N block N is answered with CAN CAN
  --nak-block N    the first copy of block N is refused once with NAK
  --late-block N   the reply to the first copy of block N goes out MS milliseconds after the block
                   came (--late-ms, 1500 by default: beyond a sender's window of one second)
  --mute-menu      the main menu never comes
"""
import argparse
import os
import select
import termios
import time
import tty

SOH, EOT, ACK, NAK, CAN = 0x01, 0x04, 0x06, 0x15, 0x18


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tty")
    parser.add_argument("journal")
    parser.add_argument("--noise", type=float, default=0)
    parser.add_argument("--cancel-block", type=int, default=-1)
    parser.add_argument("--nak-block", type=int, default=-1)
    parser.add_argument("--late-block", type=int, default=-1)
    parser.add_argument("--late-ms", type=int, default=1500)
    parser.add_argument("--mute-menu", action="store_true")
    args = parser.parse_args()
    fd = os.open(args.tty, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    log = open(args.journal, "w", buffering=1)
    start = time.monotonic()
    held = bytearray()
    noise_until = None
    in_download = False
    seen = {}
    image = bytearray()
    expected = 1

    def note(text):
        log.write("%.3f %s\n" % (time.monotonic() - start, text))

    note("ready")

    while True:
        if noise_until is not None:
            if noise_until < 0 or time.monotonic() < noise_until:
                os.write(fd, b"noise\r\n")
            else:
                noise_until = None
        ready, _, _ = select.select([fd], [], [], 0.005 if noise_until is not None else 1.0)
        if ready:
            held.extend(os.read(fd, 4096))
        while held:
            if in_download:
                if held[0] == SOH:
                    if len(held) < 133:
                        break
                    frame = bytes(held[:133])
                    del held[:133]
                    number = frame[1]
                    note("block %d %s" % (number, frame[3:131].hex()))
                    count = seen.get(number, 0)
                    seen[number] = count + 1
                    if number == args.late_block and count == 0:
                        note("late %d" % number)
                        time.sleep(args.late_ms / 1000.0)
                    if number == args.cancel_block:
                        os.write(fd, bytes([CAN, CAN]))
                    elif number == args.nak_block and count == 0:
                        os.write(fd, bytes([NAK]))
                    elif number == expected:
                        os.write(fd, bytes([ACK]))
                        image.extend(frame[3:131])
                        expected = (expected + 1) & 0xFF
                    elif number == (expected - 1) & 0xFF:
                        os.write(fd, bytes([ACK]))  # a copy of the block taken last
                    else:
                        note("sequence %d expected %d" % (number, expected))
                        os.write(fd, bytes([CAN, CAN]))
                    continue
                if held[0] == EOT:
                    del held[:1]
                    note("eot")
                    note("image %s" % bytes(image).hex())
                    os.write(fd, bytes([ACK]))
                    continue
                note("junk %s" % bytes(held[:1]).hex())
                del held[:1]
                continue
            c = bytes(held[:1])
            del held[:1]
            if c == b"\n":
                if args.mute_menu:
                    continue
                note("menu")
                os.write(fd, b"\r\n 1 Status\r\n 2 Download\r\nEnter your choice now:")
            elif c == b"2":
                note("download-menu")
                os.write(fd, b"\r\nDownload\r\n   Q to Quit    C to initiate download sequence:")
            elif c == b"c":
                note("prompt")
                os.write(fd, b"\r\nZOV:")
            elif c == b"=":
                note("start")
                os.write(fd, b"\r\n-SEND FILE NOW-C")
                in_download = True
                if args.noise:
                    noise_until = -1 if args.noise < 0 else time.monotonic() + args.noise
            else:
                note("junk %s" % c.hex())


if __name__ == "__main__":
    main()
