#!/usr/bin/env python3
"""Writes test BMP files from the public BMP layout (BITMAPFILEHEADER + BITMAPINFOHEADER), with
nothing of the system under test: usage  bmp_writer.py KIND WIDTH HEIGHT OUT.bmp

KIND is "4bit" (16-colour palette, rows bottom-up), "topdown8" (8 bits, 20 colours used, rows
top-down) or "topdown24" (24 bits, rows top-down). The pixels are a pattern of x and y.
"""
import struct
import sys


def palette(count):
    return b"".join(struct.pack("<BBBB", (i * 37) % 256, (i * 91 + 13) % 256, (255 - i * 11) % 256, 0)
                    for i in range(count))


def row_bytes(kind, width, y):
    if kind == "4bit":
        nibbles = [(x + 3 * y) % 16 for x in range(width)]
        if width % 2:
            nibbles.append(0)
        data = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
    elif kind == "topdown8":
        data = bytes((x * 7 + y) % 20 for x in range(width))
    else:
        data = b"".join(struct.pack("<BBB", (x * 9) % 256, (y * 11) % 256, (x * y) % 256) for x in range(width))
    return data + b"\0" * ((4 - len(data) % 4) % 4)


def main():
    kind, width, height, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    bits, colors, used, top_down = {"4bit": (4, 16, 0, False), "topdown8": (8, 20, 20, True),
                                    "topdown24": (24, 0, 0, True)}[kind]
    # Rows in file order: top row first when top-down, bottom row first otherwise.
    order = range(height) if top_down else range(height - 1, -1, -1)
    pixels = b"".join(row_bytes(kind, width, y) for y in order)
    table = palette(colors)
    offset = 14 + 40 + len(table)
    size = offset + len(pixels)
    header = struct.pack("<2sIHHI", b"BM", size, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, 0, len(pixels),
                       2835, 2835, used, 0)
    with open(out, "wb") as f:
        f.write(header + info + table + pixels)


if __name__ == "__main__":
    main()
