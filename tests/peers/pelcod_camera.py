#!/usr/bin/python3
"""A Pelco-D camera on 127.0.0.1 (UDP) or on a serial device, for trying the controller by hand.

Usage: pelcod_camera.py CAPTURE_FILE (--udp PORT | --serial DEVICE) [options]

Written from the protocol's frame format alone: a request is sync 0xFF, address, command 1,
command 2, data 1, data 2 and the sum of bytes 2 to 6 modulo 256. A command is answered with the
general reply (0xFF, address, alarm 0, the request's checksum); a position query with the extended
answer (0xFF, address, 0x00, answer code, two data bytes, their sum); the model query (0x45) with
15 characters of model text. Pan (0x4B), tilt (0x4D) and zoom (0x4F) positions are kept and
answered by 0x51, 0x53, 0x55 and the magnification query 0x61; the video format, white balance, gains and camera data queries have
fixed answers. Every frame taken is appended to
CAPTURE_FILE as one line: the time, "<-" and its bytes in hex; every answer as "->" and its bytes.
It listens on loopback only and ends after --seconds (default 3600).

Options:
  --address N            the camera's address (default 1)
  --no-tilt-while NAME   while the file NAME exists, the tilt query (0x53) goes unanswered
  --no-pan-while NAME    while the file NAME exists, the pan query (0x51) goes unanswered
  --delay S              a camera slow to tell where it stands: the answers to the position queries
                         (0x51, 0x53, 0x55, 0x61) go out S seconds after their frame
  --seconds N            the camera ends after this long
"""
import os
import select
import socket
import sys
import termios
import time
import tty


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    capture = args.pop(0)
    options = {}
    while args:
        name = args.pop(0)
        if not name.startswith("--") or not args:
            sys.exit("bad option " + name)
        options[name[2:]] = args.pop(0)
    address = int(options.get("address", "1"))
    end = time.monotonic() + float(options.get("seconds", "3600"))
    state = {"pan": 0, "tilt": 0, "zoom": 0}
    model = b"CV390P-H.264205"

    if "udp" in options:
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind(("127.0.0.1", int(options["udp"])))
        fd = sock.fileno()
        peer = [None]

        def receive():
            data, peer[0] = sock.recvfrom(512)
            return data

        def send(data):
            sock.sendto(data, peer[0])
    elif "serial" in options:
        fd = os.open(options["serial"], os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd, termios.TCSANOW)

        def receive():
            return os.read(fd, 512)

        def send(data):
            os.write(fd, data)
    else:
        sys.exit("--udp or --serial is required")

    def note(direction, data):
        with open(capture, "a") as out:
            out.write("%.3f %s %s\n" % (time.time(), direction, " ".join("%02X" % b for b in data)))

    def answer(data):
        note("->", data)
        send(data)

    def extended(code, value):
        d1, d2 = (value >> 8) & 0xFF, value & 0xFF
        return bytes([0xFF, address, 0x00, code, d1, d2, (address + code + d1 + d2) & 0xFF])

    def lacking(option):
        return option in options and os.path.exists(options[option])

    delay = float(options.get("delay", "0"))

    held = b""
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if not ready:
            continue
        held += receive()
        while len(held) >= 7:
            if held[0] != 0xFF:
                held = held[1:]
                continue
            frame = held[:7]
            if sum(frame[1:6]) & 0xFF != frame[6]:
                held = held[1:]
                continue
            held = held[7:]
            note("<-", frame)
            if frame[1] != address:
                continue
            command2, data = frame[3], frame[4] << 8 | frame[5]
            if command2 in (0x51, 0x53, 0x55, 0x61) and delay > 0:
                time.sleep(delay)
            if command2 % 2 == 0:
                answer(bytes([0xFF, address, 0x00, frame[6]]))
            elif command2 in (0x4B, 0x4D, 0x4F):
                state[{0x4B: "pan", 0x4D: "tilt", 0x4F: "zoom"}[command2]] = data
                answer(bytes([0xFF, address, 0x00, frame[6]]))
            elif command2 == 0x51:
                if not lacking("no-pan-while"):
                    answer(extended(0x59, state["pan"]))
            elif command2 == 0x53:
                if not lacking("no-tilt-while"):
                    answer(extended(0x5B, state["tilt"]))
            elif command2 == 0x55:
                answer(extended(0x5D, state["zoom"]))
            elif command2 == 0x61:
                answer(extended(0x63, 100 + state["zoom"] * 2900 // 65535))
            elif command2 == 0x45 and data == 0x45:
                answer(extended(0x47, 0x83))
            elif command2 in (0x81, 0xA1, 0xA3):
                code, value = {0x81: (0x83, 3), 0xA1: (0xB1, 1), 0xA3: (0xB3, 0x8040)}[command2]
                answer(extended(code, value))
            elif command2 == 0xA5:
                reply = bytes([0xFF, address, 0, 9, 0xC3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x09, 0])
                answer(reply + bytes([(frame[6] + sum(reply[1:])) & 0xFF]))
            elif command2 == 0x45 and data == 0:
                reply = bytes([0xFF, address]) + model
                answer(reply + bytes([(frame[6] + sum(reply[1:])) & 0xFF]))
            else:
                answer(bytes([0xFF, address, 0x00, frame[6]]))


if __name__ == "__main__":
    main()
