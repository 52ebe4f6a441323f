"""How the test controllers (pelcod_controller.py, cohu_controller.py) take a reply off their link.

A reply ends when the link has been silent for WAIT_GAP after its last byte, or holds nothing
after WAIT_FIRST. A caller that knows how many bytes the reply holds (--reply-bytes N) has it
waited for until it holds them, however long a busy machine takes (at most WAIT_WANTED), and
then until the link falls silent, so that more bytes than N still show.
"""
import select
import time

WAIT_FIRST = 1.0   # seconds for the first byte of a reply (a sanitizer build on a loaded machine)
WAIT_GAP = 0.3     # silence that ends a reply: the answers to several requests in one write come one by one
WAIT_WANTED = 30.0  # seconds at most for the bytes --reply-bytes names


def collect(fd, receive, wanted=0):
    data = b""
    deadline = time.monotonic() + WAIT_WANTED
    while True:
        if len(data) < wanted:
            wait = max(0.0, deadline - time.monotonic())
        else:
            wait = WAIT_GAP if data else WAIT_FIRST
        ready, _, _ = select.select([fd], [], [], wait)
        if not ready:
            break
        chunk = receive()
        if not chunk:
            break
        data += chunk
    return data


def reply_bytes(rest):
    """The --reply-bytes option at the front of the requests, and the requests after it."""
    if rest and rest[0] == "--reply-bytes":
        return int(rest[1]), rest[2:]
    return 0, rest
