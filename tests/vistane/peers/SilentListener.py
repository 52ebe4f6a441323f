#!/usr/bin/python3
"""A TCP listener on loopback that accepts every connection and never answers.

Prints "PORT <n>" once it listens (on --port when given, else on a free port), then "ACCEPTED <n>"
for the n-th connection it accepts. It reads nothing and writes nothing to its connections, and
keeps them open. Ends when its standard input closes, after --lifetime seconds, or with its parent.
"""
import argparse
import ctypes
import os
import select
import signal
import socket
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=int, default=120)
    args = parser.parse_args()

    # End with the parent (the test), whatever happens to it.
    try:
        ctypes.CDLL("libc.so.6").prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(16)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    held = []
    deadline = time.monotonic() + args.lifetime
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([listener, 0], [], [], left)
        if 0 in ready and not os.read(0, 256):
            break
        if listener in ready:
            connection, _ = listener.accept()
            held.append(connection)
            print("ACCEPTED %d" % len(held), flush=True)


if __name__ == "__main__":
    main()
