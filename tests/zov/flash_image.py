#!/usr/bin/env python3
"""A flash image writer and reader of its own, written from the file layout (words big-endian):

  0 HeaderSize, 4 CrcDataSize, 8 HeaderCrc (over CrcDataSize bytes from offset 12),
  12 FileVersion (36 ASCII characters), 48 FileTypeCount n, n type ids, n names of 16 bytes,
  item count m, m items (key, type tag, size, value), zero padding to a multiple of 16;
  then the payload header (16, PayloadSize, DataSize, ChunkCount) and the chunks
  (length, CRC of the data, sequence, type id, offset, data) of at most 0x80000 bytes.

The CRC is zlib's CRC-32 without its final inversion: zlib.crc32(x) ^ 0xFFFFFFFF. Item values:
tag 2 int32 and 65 uint32 and 71 status as big-endian words, 66 float little-endian, 4 octets,
67 ASCII, 68 UTF-16LE, 69 dotted text, 5 null.

  flash_image.py write OUT   writes the sample image below
  flash_image.py read IN     checks every CRC and prints what the image holds as JSON
"""
import json
import struct
import sys
import zlib

CHUNK = 0x80000


def crc(data):
    return zlib.crc32(data) ^ 0xFFFFFFFF


def sample_file(length, seed):
    period = bytes((i * 7 + seed) & 0xFF for i in range(256))  # byte i is (7 i + seed) mod 256
    return (period * (length // 256 + 1))[:length]


SAMPLE_TYPES = [(72, b"CvConfig"), (66, b"KernelImage16chr")]
SAMPLE_FILES = [sample_file(1000, 1), sample_file(600000, 2)]
SAMPLE_ITEMS = [
    (1, 67, b"2024/01/02 03:04:05"),
    (2, 2, struct.pack(">i", -7)),
    (3, 66, struct.pack("<f", 1.5)),
    (4, 68, "\u00c4b\u20ac".encode("utf-16-le")),
    (5, 65, struct.pack(">I", 0xDEADBEEF)),
    (6, 4, b"ab"),
]


def write(path):
    header = b"2.7.0.r 2014/09/24 00:00:00".ljust(36, b" ")
    header += struct.pack(">I", len(SAMPLE_TYPES))
    header += b"".join(struct.pack(">I", t) for t, _ in SAMPLE_TYPES)
    header += b"".join(name.ljust(16, b"\0") for _, name in SAMPLE_TYPES)
    header += struct.pack(">I", len(SAMPLE_ITEMS))
    for key, tag, value in SAMPLE_ITEMS:
        header += struct.pack(">III", key, tag, len(value)) + value
    size = 12 + len(header)
    header += b"\0" * ((16 - size % 16) % 16)
    header_size = 12 + len(header)
    chunks = []
    sequence = 0
    for (type_id, _), data in zip(SAMPLE_TYPES, SAMPLE_FILES):
        for offset in range(0, len(data), CHUNK):
            piece = data[offset:offset + CHUNK]
            chunks.append(struct.pack(">IIIII", len(piece), crc(piece), sequence, type_id, offset) + piece)
            sequence += 1
    data_size = sum(len(f) for f in SAMPLE_FILES)
    payload = struct.pack(">IIII", 16, data_size + 20 * len(chunks), data_size, len(chunks))
    covered = header + payload
    image = struct.pack(">III", header_size, len(covered), crc(covered)) + covered + b"".join(chunks)
    with open(path, "wb") as f:
        f.write(image)


def read(path):
    image = open(path, "rb").read()
    header_size, crc_size, header_crc = struct.unpack(">III", image[:12])
    if crc(image[12:12 + crc_size]) != header_crc:
        raise SystemExit("header CRC")
    pos = 12
    version = image[pos:pos + 36].decode("ascii")
    pos += 36
    (count,) = struct.unpack(">I", image[pos:pos + 4])
    pos += 4
    ids = list(struct.unpack(">%dI" % count, image[pos:pos + 4 * count]))
    pos += 4 * count
    names = [image[pos + 16 * i:pos + 16 * i + 16].rstrip(b"\0").decode("ascii") for i in range(count)]
    pos += 16 * count
    (item_count,) = struct.unpack(">I", image[pos:pos + 4])
    pos += 4
    items = []
    for _ in range(item_count):
        key, tag, size = struct.unpack(">III", image[pos:pos + 12])
        value = image[pos + 12:pos + 12 + size]
        pos += 12 + size
        if tag in (2, 71):
            shown = struct.unpack(">i", value)[0]
        elif tag == 65:
            shown = struct.unpack(">I", value)[0]
        elif tag == 66:
            shown = struct.unpack("<f", value)[0]
        elif tag == 68:
            shown = value.decode("utf-16-le")
        else:
            shown = value.decode("latin-1")
        items.append([key, tag, shown])
    pos = header_size
    phs, payload_size, data_size, chunk_count = struct.unpack(">IIII", image[pos:pos + 16])
    pos += 16
    files = {i: bytearray() for i in ids}
    for n in range(chunk_count):
        length, chunk_crc, sequence, type_id, offset = struct.unpack(">IIIII", image[pos:pos + 20])
        data = image[pos + 20:pos + 20 + length]
        pos += 20 + length
        if crc(data) != chunk_crc or sequence != n or len(data) != length:
            raise SystemExit("chunk %d" % n)
        files[type_id] += data
    print(json.dumps({
        "headerSize": header_size, "crcDataSize": crc_size, "version": version, "ids": ids, "names": names,
        "items": items, "payloadHeaderSize": phs, "payloadSize": payload_size, "dataSize": data_size,
        "chunkCount": chunk_count, "end": pos == len(image),
        "filesMatch": [bytes(files[t]) == d for (t, _), d in zip(SAMPLE_TYPES, SAMPLE_FILES)],
    }, sort_keys=True))


if __name__ == "__main__":
    {"write": write, "read": read}[sys.argv[1]](sys.argv[2])
