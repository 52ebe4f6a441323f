#!/usr/bin/python3
"""An HTTP/1.1 peer on 127.0.0.1 that answers what a well-behaved server would not send.

Usage: http_responder.py PORT_FILE CAPTURE_DIR

Written from RFC 9112 with the standard library only. It listens on an ephemeral loopback port
(written to PORT_FILE), reads each request head and its Content-Length body, stores the raw
bytes of every request as CAPTURE_DIR/request-N.bin (N counting from 1), adds a line "N C" to
CAPTURE_DIR/connections.txt (C: the connection it came on, counting from 1), and answers by path:

  /chunked      a chunked body ("hello, chunked world") with an extension and a trailer,
                written in pieces
  /lower        lower-case header names and a 5-byte body
  /pieces       the head and body of a 200 written a few bytes at a time with pauses
  /http2        a status line of version HTTP/2.0
  /custom299    status 299 with the reason Custom
  /code600      status 600
  /codeabc      a status code that is no number
  /len8388609   Content-Length 8388609 (the head only; the connection then closes)
  /len8388608   Content-Length 8388608 and that many bytes
  /authz        a response that carries an Authorization header
  /chunkedbig   a chunked body of chunks of CHUNK_SIZES bytes (chunk n filled with the byte
                n + 1), written in pieces of 3001 bytes, so chunk lines and data straddle reads
  /longbody     Content-Length 10 and 15 bytes sent: the body, then "EXTRA"
  /shortbody    Content-Length 100, 40 bytes of body, then the connection closes
  /stallbody    Content-Length 100, 40 bytes of body, then nothing for 3 s
  /digest       401 with a Digest challenge until a request has an Authorization header, whose
                value is then stored as CAPTURE_DIR/authorization.txt; 200 after it
  /thenclose    200 with Content-Length 0 (the connection kept, as HTTP/1.1 keeps it), then the
                connection is closed
  /thenreset    the same, then the connection is reset (closed with a zero linger time)
  /hugechunk    a chunked 200 whose first chunk announces and holds 9437184 bytes (more than a
                client takes), then its last chunk; the connection stays open for more requests
  /badchunk     a chunked 200 whose chunk-size line is no number ("zz"), then 1200 bytes of the
                chunk and the last chunk; the connection stays open for more requests
  /resetmid     Content-Length 100 and 40 bytes of body, then the connection is reset
  anything else 200 with Content-Length 0

A connection whose first bytes are a status line ("HTTP/") is a response sent to be captured:
its bytes up to the end of its head and Content-Length body are stored and the connection closed.
"""
import os
import signal
import socket
import struct
import sys
import threading
import time

PORT_FILE, CAPTURE_DIR = sys.argv[1], sys.argv[2]
CHUNK_SIZES = (1, 4095, 4096, 4097, 3, 65536, 10000, 7)
signal.alarm(300)
counter_lock = threading.Lock()
counter = [0]
connections = [0]


def store(data, connection):
    with counter_lock:
        counter[0] += 1
        n = counter[0]
        with open(os.path.join(CAPTURE_DIR, "connections.txt"), "a") as f:
            f.write("%d %d\n" % (n, connection))
    path = os.path.join(CAPTURE_DIR, "request-%d.bin" % n)
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.rename(path + ".tmp", path)


def reset(conn):
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def read_message(conn, pending):
    """One head and its Content-Length body; (raw bytes, head text, rest) or None at the end."""
    while b"\r\n\r\n" not in pending:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        pending += chunk
    end = pending.index(b"\r\n\r\n") + 4
    head = pending[:end].decode("latin-1")
    length = 0
    for line in head.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == "content-length":
            length = int(value.strip())
    while len(pending) < end + length:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        pending += chunk
    return pending[: end + length], head, pending[end + length:]


def send_pieces(conn, data, size, pause):
    for i in range(0, len(data), size):
        conn.sendall(data[i:i + size])
        time.sleep(pause)


def answer(conn, head):
    request_line = head.split("\r\n", 1)[0]
    path = request_line.split(" ")[1] if request_line.count(" ") >= 2 else "/"
    headers = {}
    for line in head.split("\r\n")[1:]:
        name, sep, value = line.partition(":")
        if sep:
            headers[name.strip().lower()] = value.strip()
    if path == "/chunked":
        body = (b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
                b"7;note=x\r\nhello, \r\n8\r\nchunked \r\n5\r\nworld\r\n0\r\nX-Trailer: yes\r\n\r\n")
        send_pieces(conn, body, 9, 0.005)
    elif path == "/lower":
        conn.sendall(b"HTTP/1.1 200 OK\r\ncontent-length: 5\r\ncontent-type: text/plain\r\n\r\nlower")
    elif path == "/pieces":
        body = b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\nin  pieces!"
        send_pieces(conn, body, 4, 0.02)
    elif path == "/http2":
        conn.sendall(b"HTTP/2.0 200 OK\r\nContent-Length: 0\r\n\r\n")
    elif path == "/custom299":
        conn.sendall(b"HTTP/1.1 299 Custom\r\nContent-Length: 0\r\n\r\n")
    elif path == "/code600":
        conn.sendall(b"HTTP/1.1 600 Beyond\r\nContent-Length: 0\r\n\r\n")
    elif path == "/codeabc":
        conn.sendall(b"HTTP/1.1 abc Letters\r\nContent-Length: 0\r\n\r\n")
    elif path == "/len8388609":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\n\r\n")
        return False
    elif path == "/len8388608":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 8388608\r\n\r\n")
        block = bytes(range(256)) * 256
        for _ in range(8388608 // len(block)):
            conn.sendall(block)
    elif path == "/chunkedbig":
        body = b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
        for n, size in enumerate(CHUNK_SIZES):
            body += b"%x\r\n" % size + bytes([n + 1]) * size + b"\r\n"
        send_pieces(conn, body + b"0\r\n\r\n", 3001, 0.001)
    elif path == "/longbody":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789EXTRA")
    elif path in ("/shortbody", "/stallbody"):
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + b"s" * 40)
        if path == "/stallbody":
            time.sleep(3)
        return False
    elif path in ("/thenclose", "/thenreset"):
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
        if path == "/thenreset":
            reset(conn)
        return False
    elif path == "/hugechunk":
        size = 9437184
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n%x\r\n" % size)
        block = b"h" * 65536
        for _ in range(size // len(block)):
            conn.sendall(block)
        conn.sendall(b"\r\n0\r\n\r\n")
    elif path == "/badchunk":
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
        time.sleep(0.05)
        conn.sendall(b"b" * 1200 + b"\r\n0\r\n\r\n")
    elif path == "/resetmid":
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + b"r" * 40)
        reset(conn)
        return False
    elif path == "/authz":
        conn.sendall(b"HTTP/1.1 200 OK\r\nAuthorization: Basic c2VjcmV0OnNlY3JldA==\r\nContent-Length: 2\r\n\r\nok")
    elif path.startswith("/digest"):
        if "authorization" in headers:
            path = os.path.join(CAPTURE_DIR, "authorization.txt")
            with open(path + ".tmp", "w") as f:
                f.write(headers["authorization"])
            os.rename(path + ".tmp", path)
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
        else:
            conn.sendall(b'HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm="Camera", '
                         b'nonce="0123456789abcdef", qop="auth", algorithm=MD5\r\nContent-Length: 0\r\n\r\n')
    else:
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
    return True


def serve(conn):
    with counter_lock:
        connections[0] += 1
        connection = connections[0]
    try:
        pending = b""
        while True:
            message = read_message(conn, pending)
            if message is None:
                break
            raw, head, pending = message
            store(raw, connection)
            if head.startswith("HTTP/"):
                break
            if not answer(conn, head):
                break
    except OSError:
        pass
    finally:
        conn.close()


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    with open(PORT_FILE + ".tmp", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(PORT_FILE + ".tmp", PORT_FILE)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
