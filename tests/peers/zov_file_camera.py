#!/usr/bin/env python3
"""A far camera of the maker's protocol that keeps files in flash, written from the frame and
file-request layout alone.

Frame: "<ZOV>", option count (var-int), options (id, length, data), sequence number, kind, body.
Kinds: 0 get request (count, ids), 1 get response, 2 set request (count, id + typed value each),
3 set response, 4 file request (operation, var-int fields), 5 file response. Var-ints and typed
values as in zov_camera.py.

File operations (request fields -> response fields):
  1 OpenWrite, 8 OpenErase: type, base 0, size -> handle, start address, granted size, status
  2 OpenRead: type [, log type for type 73]    -> handle, start address, size, status
  3 Write: handle, address, size, data         -> handle, address, size
  4 Read: handle, address, size                -> handle, address, size, data
  5 Commit: handle                             -> handle, percent done (>= 1000: a result)
  6 Close: handle                              -> handle

The camera has a mode (item 2), a boot id (item 4) and reboots: a set of item 9 = 1 reboots it
after item 10 milliseconds (delays of 10 s and more are the fallback and only noted); a set of
item 116 resets it. While it reboots it is silent; it comes back with a new boot id in the mode
last set. Delays are divided by --time-scale.

Usage: zov_file_camera.py PORT_FILE JOURNAL_FILE STORE_DIR [options]
  --udp-port N        UDP port (0: any free one)      --tcp          also listen on TCP
  --item ID=VALUE     item value (s: text)             --mode M       mode at start (3)
  --open-status N     status of every open answer      --open-handle N  handle of opens (7)
  --grant N           granted size of write opens      --start N      start address (4096)
  --read-bytes N      answer every read with N bytes   --flash TYPE=PATH  file for reads
  --commit P,P,...    percents of successive commits (the last repeats; default 100)
  --after-commit TYPE:ID=VALUE  item value once a file of the type is committed
  --take-config       a committed configuration file (type 72) sets the items its communications
                      element holds: "multidropid" item 311, "serialprotocol" item 96, so that
                      the next read of the configuration gives them back
  --comeback-mode M   mode after a reboot, whatever was set
  --stuck             the boot id never changes        --silent-after-reset
  --reboot-ms N       real milliseconds of silence per reboot (100)
  --time-scale N      clock scale of the controller (1) --silent      answers nothing
  Configuration read (the whole-configuration get of 177 items and the user list):
  --item ID=null      answer the item with a null value   --null-default  unknown items answer null
  --user NAME:TEXT    one user (name, stored password text); sets the user count item 234 and the
                      indexed items 235 and 236 (item + index * 65536)
  --answer-id A=B     answer item A under the id B
  A get of 177 items is checked against the configuration item order; its journal line ends
  with " order=ok" or " order=bad".
PORT_FILE gets "udp-port tcp-port". Every request is appended to JOURNAL_FILE as one line:
"G ids", "S id=value,...", "F op field,field,...", with " tcp" when it came over TCP and " silent" when it got no answer. A
committed file is written to STORE_DIR/TYPE.bin; an erase leaves STORE_DIR/TYPE.erased.
"""
import os
import re
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zov_camera import encode_value, read_value, read_varint, varint  # noqa: E402


# ----- configuration read -----
def _span(first, last):
    return list(range(first, last + 1))


# The items of the whole-configuration get, in the order the camera expects them.
CONFIG_ITEMS = ([16, 15, 11, 12, 13, 114, 96, 97, 111, 112, 113, 311, 98, 99, 100, 101, 125, 126, 237, 238,
                 121, 122, 123, 124] + _span(239, 246) + [21, 22, 102, 103, 313, 104, 7, 117] + _span(131, 180)
                + _span(222, 229) + _span(181, 220) + [231, 232, 233, 234, 255] + _span(260, 276)
                + _span(290, 297) + [72, 75, 127, 76, 77, 78, 118, 128, 119])


def config_order_note(ids):
    if len(ids) != 177:
        return ""
    return " order=ok" if ids == CONFIG_ITEMS else " order=bad"


def add_users(items, users):
    if not users:
        return
    items[234] = len(users)
    for index, (name, text) in enumerate(users):
        items[235 + index * 65536] = name
        items[236 + index * 65536] = text
# ----- end of configuration read -----

# The serial protocols of a configuration file by their names there.
SERIAL_PROTOCOLS = {"ZOV_HDLC": 1, "ZOV_Internal": 2, "PelcoD": 3, "NTCIP_HDLC": 5, "Cohu": 6, "PassThrough": 13}


def config_items(content):
    """The items a configuration file sets: the camera address and the serial protocol."""
    text = content.decode("utf-8", "replace")
    items = {}
    found = re.search(r"<multidropid>\s*(\d+)\s*</multidropid>", text)
    if found:
        items[311] = int(found.group(1))
    found = re.search(r"<serialprotocol>\s*([^<\s]*)\s*</serialprotocol>", text)
    if found and found.group(1) in SERIAL_PROTOCOLS:
        items[96] = SERIAL_PROTOCOLS[found.group(1)]
    return items


class FileCamera:
    def __init__(self, opts):
        self.opts = opts
        self.lock = threading.Lock()
        self.items = {1: 6, 2: opts["mode"], 3: 3, 4: 100}
        self.items.update(opts["items"])
        add_users(self.items, opts["users"])
        self.reboot_at = None
        self.reboot_mode = None
        self.silent_until = 0.0
        self.dead = False
        self.reboot_delay = 0
        self.commits = 0
        self.open_file = None  # [type, handle, start, size, bytearray, erase]
        self.journal = open(opts["journal"], "a", buffering=1)

    def now(self):
        return time.monotonic()

    def reboot(self, mode):
        self.silent_until = self.now() + self.opts["reboot_ms"] / 1000.0
        if not self.opts["stuck"]:
            self.items[4] = self.items.get(4, 0) + 1
        if self.opts["comeback_mode"] is not None:
            mode = self.opts["comeback_mode"]
        if mode is not None:
            self.items[2] = mode

    def handle(self, data, via=""):
        if data[:5] != b"<ZOV>":
            return None
        pos = 5
        count, pos = read_varint(data, pos)
        for _ in range(count):
            _, pos = read_varint(data, pos)
            length, pos = read_varint(data, pos)
            pos += length
        seq, pos = read_varint(data, pos)
        kind, pos = read_varint(data, pos)
        with self.lock:
            if self.reboot_at is not None and self.now() >= self.reboot_at:
                self.reboot_at = None
                self.reboot(self.reboot_mode)
            silent = self.opts["silent"] or self.dead or self.now() < self.silent_until
            if kind == 4:
                line, body = self.file_request(data, pos, silent)
            elif kind in (0, 2):
                line, body = self.item_request(kind, data, pos, silent)
            else:
                return None
            self.journal.write(line + via + (" silent" if silent else "") + "\n")
            if silent or body is None:
                return None
            return b"<ZOV>" + varint(0) + varint(seq) + varint(kind + 1) + body

    def item_request(self, kind, data, pos, silent):
        n, pos = read_varint(data, pos)
        answer = []
        shown = []
        sets = {}
        asked = []
        for _ in range(n):
            item, pos = read_varint(data, pos)
            if kind == 0:
                default = None if self.opts["null_default"] else 0
                answer.append((self.opts["answer_id"].get(item, item), self.items.get(item, default)))
                shown.append(str(item))
                asked.append(item)
            else:
                value, pos = read_value(data, pos)
                sets[item] = value
                answer.append((item, value))
                shown.append("%d=%s" % (item, value))
        if kind == 2 and not silent:
            self.apply_sets(sets)
        line = ("G " if kind == 0 else "S ") + ",".join(shown) + config_order_note(asked)
        body = varint(len(answer)) + b"".join(varint(i) + encode_value(v) for i, v in answer)
        return line, body

    def apply_sets(self, sets):
        if 10 in sets:
            self.reboot_delay = sets[10]
        if 116 in sets:
            if self.opts["silent_after_reset"]:
                self.dead = True
            else:
                self.reboot(None)
            return
        if sets.get(9) == 1:
            mode = sets.get(2)
            if self.reboot_delay >= 10000:
                return  # the fallback reboot: noted only
            self.reboot_mode = mode
            self.reboot_at = self.now() + self.reboot_delay / 1000.0 / self.opts["time_scale"]
            return
        for item, value in sets.items():
            self.items[item] = value

    def file_request(self, data, pos, silent):
        op, pos = read_varint(data, pos)
        fields = []
        wanted = {1: 3, 8: 3, 3: 3, 4: 3, 5: 1, 6: 1}.get(op)
        if op == 2:
            ftype, pos = read_varint(data, pos)
            fields = [ftype]
            if ftype == 73:
                log_type, pos = read_varint(data, pos)
                fields.append(log_type)
        else:
            for _ in range(wanted or 0):
                value, pos = read_varint(data, pos)
                fields.append(value)
        payload = data[pos:]
        line = "F %d %s" % (op, ",".join(str(f) for f in fields))
        if op == 3:
            line += " +%d" % len(payload)
        if silent:
            return line, None
        o = self.opts
        if op in (1, 8, 2):
            ftype = fields[0]
            handle = o["open_handle"]
            start = o["start"]
            if op == 2:
                content = b""
                if ftype in o["flash"]:
                    with open(o["flash"][ftype], "rb") as f:
                        content = f.read()
                size = len(content)
                self.open_file = [ftype, handle, start, size, bytearray(content), False]
            else:
                size = fields[2] if o["grant"] is None else o["grant"]
                self.open_file = [ftype, handle, start, size, bytearray(size), op == 8]
            body = varint(op) + varint(handle) + varint(start) + varint(size) + varint(o["open_status"])
            return line, body
        f = self.open_file
        if op == 3:
            handle, address, size = fields
            if f is not None:
                offset = address - f[2]
                f[4][offset:offset + len(payload)] = payload
            return line, varint(op) + varint(handle) + varint(address) + varint(size)
        if op == 4:
            handle, address, size = fields
            piece = b""
            if f is not None:
                offset = address - f[2]
                piece = bytes(f[4][offset:offset + size])
            if o["read_bytes"] is not None:
                piece = (piece + b"\xAA" * o["read_bytes"])[:o["read_bytes"]]
            return line, varint(op) + varint(handle) + varint(address) + varint(len(piece)) + piece
        if op == 5:
            script = o["commit"]
            percent = script[min(self.commits, len(script) - 1)]
            self.commits += 1
            if percent >= 100 and f is not None:
                name = "%d.%s" % (f[0], "erased" if f[5] else "bin")
                # Whole or not at all: the tests read the store while the camera runs.
                path = os.path.join(o["store"], name)
                with open(path + ".part", "wb") as out:
                    out.write(bytes(f[4]))
                os.replace(path + ".part", path)
                for ftype, item, value in o["after_commit"]:
                    if ftype == f[0]:
                        self.items[item] = value
                if o["take_config"] and f[0] == 72:
                    self.items.update(config_items(bytes(f[4])))
            return line, varint(op) + varint(fields[0]) + varint(percent)
        if op == 6:
            self.open_file = None
            self.commits = 0
            return line, varint(op) + varint(fields[0])
        return line, None


def parse_value(text):
    if text == "null":
        return None
    return text[2:] if text.startswith("s:") else int(text)


def options(args):
    o = {"port_file": args[0], "journal": args[1], "store": args[2], "udp_port": 0, "tcp": False, "items": {},
         "mode": 3, "open_status": 0, "open_handle": 7, "grant": None, "start": 4096, "read_bytes": None,
         "flash": {}, "commit": [100], "after_commit": [], "comeback_mode": None, "stuck": False,
         "silent_after_reset": False, "reboot_ms": 100, "time_scale": 1, "silent": False,
         "null_default": False, "users": [], "answer_id": {}, "take_config": False}
    i = 3
    while i < len(args):
        a = args[i]
        flag = a[2:].replace("-", "_")
        if a in ("--tcp", "--stuck", "--silent-after-reset", "--silent", "--null-default", "--take-config"):
            o[flag] = True
            i += 1
            continue
        v = args[i + 1]
        i += 2
        if a == "--item":
            key, value = v.split("=", 1)
            o["items"][int(key)] = parse_value(value)
        elif a == "--user":
            name, text = v.split(":", 1)
            o["users"].append((name, text))
        elif a == "--answer-id":
            key, value = v.split("=", 1)
            o["answer_id"][int(key)] = int(value)
        elif a == "--flash":
            key, path = v.split("=", 1)
            o["flash"][int(key)] = path
        elif a == "--commit":
            o["commit"] = [int(x) for x in v.split(",")]
        elif a == "--after-commit":
            ftype, rest = v.split(":", 1)
            key, value = rest.split("=", 1)
            o["after_commit"].append((int(ftype), int(key), parse_value(value)))
        else:
            o[flag] = int(v)
    return o


def serve_tcp(camera, conn):
    with conn:
        while True:
            data = conn.recv(4096)
            if not data:
                return
            try:
                reply = camera.handle(data, " tcp")
            except (ValueError, IndexError, struct.error):
                continue
            if reply:
                conn.sendall(reply)


def main():
    o = options(sys.argv[1:])
    camera = FileCamera(o)
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    udp.bind(("127.0.0.1", o["udp_port"]))
    tcp_port = 0
    if o["tcp"]:
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(4)
        tcp_port = listener.getsockname()[1]

        def accept():
            while True:
                conn, _ = listener.accept()
                threading.Thread(target=serve_tcp, args=(camera, conn), daemon=True).start()

        threading.Thread(target=accept, daemon=True).start()
    with open(o["port_file"] + ".tmp", "w") as f:
        f.write("%d %d" % (udp.getsockname()[1], tcp_port))
    os.rename(o["port_file"] + ".tmp", o["port_file"])
    while True:
        data, peer = udp.recvfrom(4096)
        try:
            reply = camera.handle(data)
        except (ValueError, IndexError, struct.error):
            continue
        if reply:
            udp.sendto(reply, peer)


if __name__ == "__main__":
    main()
