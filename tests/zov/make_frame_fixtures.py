#!/usr/bin/env python3
"""Writes fixtures/frames.txt: frames of the maker's protocol built with struct from the frame
layout (start "<ZOV>", option count, options, sequence number, kind, body), one "name hex" line
each. The codec's tests compare what it writes and parses with these bytes. Run it from any
folder; it never uses the codec."""
import os
import struct

SEQ = 100


def varint(v):
    if v <= 247:
        return struct.pack(">B", v)
    if v == 0xFFFFFFFF:
        return b"\xff"
    if v <= 0xFF:
        return b"\xf9" + struct.pack(">B", v)
    if v <= 0xFFFF:
        return b"\xfa" + struct.pack(">H", v)
    if v <= 0xFFFFFF:
        return b"\xfb" + struct.pack(">I", v)[1:]
    return b"\xfc" + struct.pack(">I", v)


def integer(v):
    if -128 <= v <= 127:
        return varint(1) + struct.pack(">b", v)
    if -32768 <= v <= 32767:
        return varint(2) + struct.pack(">h", v)
    if -8388608 <= v <= 8388607:
        return varint(3) + struct.pack(">i", v)[1:]
    return varint(4) + struct.pack(">i", v)


def text(s):
    b = s.encode("utf-8")
    return varint(16) + varint(len(b)) + b


def raw_bytes(b):
    return varint(17) + varint(len(b)) + b


def status(code):
    return varint(18) + struct.pack(">i", code)


def frame(kind, body, options=b"", option_count=0, seq=SEQ):
    return b"<ZOV>" + varint(option_count) + options + varint(seq) + varint(kind) + body


def get_request(items, **kw):
    return frame(0, varint(len(items)) + b"".join(varint(i) for i in items), **kw)


def set_request(items, **kw):
    return frame(2, varint(len(items)) + b"".join(varint(i) + v for i, v in items), **kw)


def response(items, kind=1, **kw):
    return frame(kind, varint(len(items)) + b"".join(varint(i) + v for i, v in items), **kw)


def option(ident, data):
    return varint(ident) + varint(len(data)) + data


def mac(text_form):
    return bytes(int(x, 16) for x in text_form.split("-"))


def indexed(item, index):
    return item + index * 65536


fixtures = {}
# Requests.
fixtures["pan_get"] = get_request([30])
fixtures["preset_goto_5"] = set_request([(indexed(91, 5), integer(1))])
fixtures["absolute_pan"] = set_request([(29, integer(500)), (30, integer(1000))])
fixtures["menu_up"] = set_request([(258, integer(0))])
fixtures["menu_item_77"] = set_request([(77, integer(0))])
fixtures["preset_name_3"] = set_request([(indexed(92, 3), text("Gate"))])
fixtures["generic_set"] = set_request([(117, text("\u00c4")), (150, integer(-129))])
fixtures["integer_widths"] = set_request(
    [(29, integer(-128)), (30, integer(-129)), (31, integer(8388607)), (44, integer(8388608)), (45, integer(-1))])
options = (option(4, b"") + option(5, mac("00-11-22-33-44-55")) + option(6, mac("66-77-88-99-AA-BB")) +
           option(6, mac("01-02-03-04-05-06")) + option(7, struct.pack("<I", 1500)))
fixtures["address_options"] = get_request([30], options=options, option_count=5)
# Responses.
fixtures["status_after_pan"] = response([(30, integer(1000)), (120, status(1002))])
fixtures["status_first"] = response([(120, status(1002)), (30, integer(1000))])
fixtures["too_many_items"] = response([(30, integer(i)) for i in range(192)])
fixtures["mac_filter_other"] = response([(30, integer(7))], options=option(5, mac("AA-BB-CC-DD-EE-FF")),
                                        option_count=1)
fixtures["unknown_option"] = response([(30, integer(7))], options=option(9, b"\x01\x02\x03"), option_count=1)
fixtures["reserved_type"] = response([(30, varint(7) + b"\x00")])
fixtures["mode_3"] = response([(2, integer(3))])
fixtures["typed_values"] = response([
    (30, integer(-1)), (38, varint(3) + b"\x80\x00\x00"), (117, text("\u00c4x")), (115, raw_bytes(b"\x00\x01\xff")),
    (40, varint(25) + varint(2) + b"zz"), (41, varint(0)), (44, varint(249) + varint(4) + b"\x00\x00\x00\x05"),
])
fixtures["set_response"] = response([(30, integer(1000))], kind=3)

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "fixtures", "frames.txt"), "w") as out:
    out.write("# name hex (written by make_frame_fixtures.py)\n")
    for name, data in fixtures.items():
        out.write("%s %s\n" % (name, data.hex()))
