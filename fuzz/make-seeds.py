#!/usr/bin/env python3
"""Writes the bitmap seeds of the fuzz corpus that are too large or too odd to write by hand.

- Tiny run-length files that declare huge pictures: a row of 268,435,456 pixels (the pixel limit) that
  ends at once, which is refused as too wide; 16384 x 16384 pixels of which the file draws a few runs
  and leaves the rest out (moves up, then the end of the bitmap); 256 rows of the widest picture with
  one pixel on each. The preview must read them within a few MiB and at once.
- Files larger than the 256 KiB read buffer (RLE8, RLE4, 32-bit), so that codes and rows lie across
  its refills. Their rows repeat a few patterns: git stores each in a few KiB.

Run once and commit the result: python3 fuzz/make-seeds.py fuzz/corpus/bmp
"""
import os
import struct
import sys


def bmp_file(width, height, bits, pixels, compression=0, palette=b""):
    """A bitmap file with a 40-byte info header, bottom-up rows."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def palette(count):
    # Index 0 is no black, so that the pixels a file leaves out show.
    return b"".join(bytes(((40 + 97 * i) % 256, (200 + 31 * i) % 256, (90 + 57 * i) % 256, 0))
                    for i in range(count))


def run(count, value):
    return bytes((count, value))


def absolute(values, bits):
    """An absolute run of the given indices, padded to a whole word."""
    if bits == 8:
        data = bytes(values)
    else:
        padded = list(values) + [0] * (len(values) & 1)
        data = bytes(padded[i] << 4 | padded[i + 1] for i in range(0, len(padded), 2))
    return bytes((0, len(values))) + data + (b"\0" if len(data) & 1 else b"")


END_OF_LINE, END_OF_BITMAP = b"\0\0", b"\0\1"


def delta(right, up):
    return bytes((0, 2, right, up))


def wide_row_ends_at_once():
    return bmp_file(1 << 28, 1, 8, END_OF_BITMAP, 1, palette(256))


def widest_rows_a_pixel_each():
    return bmp_file(1 << 20, 256, 8, (run(1, 5) + END_OF_LINE) * 256 + END_OF_BITMAP, 1, palette(256))


def square_mostly_left_out():
    stream = bytearray()
    for i in range(40):  # the bottom row: runs of several colours, then a move up past 1,020 rows
        stream += run(1 + 7 * i % 200, i + 1)
    for _ in range(4):
        stream += delta(0, 255)
    for i in range(60):  # a few runs high up, moves right and up, an absolute run, then the end
        stream += run(50 + i, 255 - i)
        if i % 20 == 19:
            stream += delta(200, 100)
    stream += absolute(range(3, 40), 8) + END_OF_BITMAP
    return bmp_file(16384, 16384, 8, bytes(stream), 1, palette(256))


def rle_across_buffer(bits, width, height):
    """Each row draws its width in runs and absolute runs of every length, then sends absolute runs and
    moves that lie past its end (read, never drawn) until the file passes the read buffer."""
    rows = []
    for variant in range(5):
        row = bytearray()
        x, i = 0, variant
        while x < width:
            n = min(width - x, 1 + (i * 37 + variant * 11) % 255)
            if i % 3 == 0 and n >= 3:
                row += absolute([(x + k * (variant + 1)) % (1 << bits) for k in range(n)], bits)
            else:
                row += run(n, (i * 29 + variant) % 256)
            x += n
            i += 1
        k = 0
        while len(row) * height < 300_000:
            row += absolute([(k + j) % (1 << bits) for j in range(255 - k % 8)], bits) + delta(k % 8, 0)
            k += 1
        rows.append(bytes(row) + END_OF_LINE)
    stream = b"".join(rows[y % len(rows)] for y in range(height)) + END_OF_BITMAP
    compression = 1 if bits == 8 else 2
    return bmp_file(width, height, bits, stream, compression, palette(1 << bits))


def bpp32_across_buffer():
    width = height = 256  # 256 KiB of pixels after the header: the last rows lie across a refill
    rows = [b"".join(struct.pack("<I", (x * (v + 3) & 0xFF) | (v * 50 << 8) | ((255 - x) << 16))
                     for x in range(width)) for v in range(3)]
    return bmp_file(width, height, 32, b"".join(rows[y % 3] for y in range(height)))


def main(folder):
    seeds = {
        "rle8-wide-row-ends-at-once.bmp": wide_row_ends_at_once(),
        "rle8-16384-square-mostly-left-out.bmp": square_mostly_left_out(),
        "rle8-widest-rows-a-pixel-each.bmp": widest_rows_a_pixel_each(),
        "rle8-across-read-buffer.bmp": rle_across_buffer(8, 256, 256),
        "rle4-across-read-buffer.bmp": rle_across_buffer(4, 512, 128),
        "bpp32-across-read-buffer.bmp": bpp32_across_buffer(),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
