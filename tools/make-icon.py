#!/usr/bin/env python3
"""Writes the program's icon: one 32x32 and one 16x16 image, two colours each (black and sky blue).

A framed picture of a mountain under the sun, the picture on the desktop that the program changes.
Run once and commit the result: python3 tools/make-icon.py src/app/tolmarin.ico
"""
import struct
import sys

BLACK = (0, 0, 0)           # colour 0; also what transparent pixels hold
SKY = (0x3C, 0x8C, 0xDC)    # colour 1


def pixel(x, y, size):
    """0 black, 1 sky, None transparent."""
    s = size / 32.0
    last = size - 1
    corner = 2 if size >= 32 else 1
    # Rounded corners are transparent.
    for cx, cy in ((corner, corner), (last - corner, corner), (corner, last - corner), (last - corner, last - corner)):
        if (x < corner or x > last - corner) and (y < corner or y > last - corner):
            if (x - cx) ** 2 + (y - cy) ** 2 > corner ** 2:
                return None
    border = 2 if size >= 32 else 1
    if x < border or y < border or x > last - border or y > last - border:
        return 0
    # The sun: a ring at the upper right.
    sx, sy, r = 22 * s, 9 * s, 4.5 * s
    d = ((x + 0.5 - sx) ** 2 + (y + 0.5 - sy) ** 2) ** 0.5
    if size < 32:
        if d <= 1.6:  # too small for a ring: a dot
            return 0
    elif d <= r:
        return 0 if d >= r - 1.6 else 1
    # Two mountains standing on the bottom edge.
    fx, fy = (x + 0.5) / s, (y + 0.5) / s
    if fy >= 27 - 0.0:
        return 0
    if fy > 11 + abs(fx - 11) * 1.2 or fy > 17 + abs(fx - 23) * 0.9:
        return 0
    return 1


def image(size):
    row_bytes = ((size + 31) // 32) * 4
    xor_rows, and_rows = [], []
    for y in reversed(range(size)):  # bottom-up rows
        xor_bits = bytearray(row_bytes)
        and_bits = bytearray(row_bytes)
        for x in range(size):
            value = pixel(x, y, size)
            if value is None:
                and_bits[x // 8] |= 0x80 >> (x % 8)
            elif value == 1:
                xor_bits[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xor_bits))
        and_rows.append(bytes(and_bits))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in (BLACK, SKY))
    return header + palette + b''.join(xor_rows) + b''.join(and_rows)


def main(path):
    images = [image(32), image(16)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', size, size, 2, 0, 1, 1, len(data), offset)
        offset += len(data)
    out += b''.join(images)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'tolmarin.ico')
