#!/usr/bin/env python3
"""Writes the seeds of the picture header corpus: tiny files of each encoded format, whole, cut short, and
declaring pictures far beyond the program's limits (a JPEG of 30000 x 30000 pixels in a few hundred bytes,
a PNG of 100,000,000 x 2), with headers that lie past the first read.

Run once and commit the result: python3 fuzz/make-header-seeds.py fuzz/corpus/picture_header
"""
import os
import struct
import sys


def jpeg(width, height, metadata=0, whole=True):
    out = b"\xff\xd8\xff\xe0" + struct.pack(">H", 16) + b"JFIF\0\1\1\0\0\1\0\1\0\0"
    while metadata > 0:
        part = min(metadata, 60000)
        out += b"\xff\xe1" + struct.pack(">H", part + 2) + b"x" * part
        metadata -= part
    # Quantisation and Huffman tables as an encoder writes them make up most of a real file's header.
    out += b"\xff\xdb" + struct.pack(">H", 67) + b"\0" + bytes(range(1, 65))
    out += b"\xff\xc0" + struct.pack(">HBHHB", 17, 8, height, width, 3) + b"\x01\x22\x00\x02\x11\x01\x03\x11\x01"
    out += b"\xff\xc4" + struct.pack(">H", 31) + b"\0" + bytes([0, 1, 5, 1, 1, 1, 1, 1, 1] + [0] * 7) + bytes(range(12))
    out += b"\xff\xda" + struct.pack(">H", 12) + b"\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00"
    out += b"\x55" * 64
    return out + (b"\xff\xd9" if whole else b"")


def png(width, height, whole=True):
    out = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    out += b"crc!" + struct.pack(">I", 8) + b"IDAT" + b"\x55" * 8 + b"crc!"
    return out + (struct.pack(">I", 0) + b"IEND\xae\x42\x60\x82" if whole else b"")


def gif(screen, image, whole=True):
    out = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    out += b"\x21\xfe\x05hello\x00"
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, image[0], image[1], 0) + b"\x02\x02\x4c\x01\x00"
    return out + (b";" if whole else b"")


def tiff(width, height, big_endian=False, gap=16):
    e = ">" if big_endian else "<"
    out = (b"MM\0*" if big_endian else b"II*\0") + struct.pack(e + "I", 8 + gap) + b"\x55" * gap
    out += struct.pack(e + "H", 2)
    out += struct.pack(e + "HHII", 256, 4, 1, width) + struct.pack(e + "HHII", 257, 4, 1, height)
    return out + struct.pack(e + "I", 0)


SEEDS = {
    "jpeg-30000-square.jpg": jpeg(30000, 30000),
    "jpeg-small.jpg": jpeg(64, 48),
    "jpeg-cut.jpg": jpeg(64, 48, whole=False),
    "jpeg-frame-past-first-read.jpg": jpeg(640, 480, metadata=70000),
    "jpeg-height-0.jpg": jpeg(640, 0),
    "png-100000000-by-2.png": png(100000000, 2),
    "png-small.png": png(8, 8),
    "png-cut.png": png(8, 8, whole=False),
    "gif-65535-square.gif": gif((65535, 65535), (1, 1)),
    "gif-image-beyond-screen.gif": gif((8, 8), (20000, 20000)),
    "gif-small.gif": gif((8, 8), (8, 8)),
    "gif-cut.gif": gif((8, 8), (8, 8), whole=False),
    "tiff-wide.tif": tiff((1 << 20) + 1, 1),
    "tiff-big-endian.tif": tiff(64, 48, big_endian=True),
    "tiff-directory-past-first-read.tif": tiff(64, 48, gap=70000),
    "empty.jpg": b"",
}

if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, content in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
