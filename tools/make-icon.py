#!/usr/bin/env python3
"""Writes the program's icon: a framed picture of two mountains under the sun, the picture on the desktop
that the program changes.

The icon holds the design drawn afresh at every size a window asks for at today's screen densities (16,
20, 24, 32, 40, 48 and 64 pixels: the small and the large icon at 100 %, 125 %, 150 % and 200 %) and the
256-pixel image of the shell's largest views, in full colour with an alpha channel (the 256-pixel one
compressed as PNG, as Windows Vista and later read it), and the two-colour 32- and 16-pixel images that
displays of few colours (and the XP of old) take.

Only the standard library is used, so the output is the same wherever it is made. Run it and commit the
result:

    python3 tools/make-icon.py src/app/tolmarin.ico [--previews FOLDER]
    python3 tools/make-icon.py --check src/app/tolmarin.ico

--previews also writes each full-colour image as a PNG file into FOLDER, to look at; --check fails when
the file differs from what this script makes.
"""
import math
import struct
import sys
import zlib

FULL_COLOUR_SIZES = (256, 64, 48, 40, 32, 24, 20, 16)
LOW_COLOUR_SIZES = (32, 16)

# The two colours of the low-colour images.
BLACK = (0, 0, 0)           # colour 0; also what transparent pixels hold
SKY = (0x3C, 0x8C, 0xDC)    # colour 1

# The full-colour images.
FRAME = (0x1E, 0x22, 0x28)       # frame, ground and mountains
SKY_TOP = (0x74, 0xB8, 0xF2)     # the sky, lighter towards the top
SKY_BOTTOM = (0x3C, 0x8C, 0xDC)
SUN = (0xFF, 0xD8, 0x50)


def low_colour_pixel(x, y, size):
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


def low_colour_image(size):
    """A two-colour icon image: header, palette, colour bits, transparency mask."""
    row_bytes = ((size + 31) // 32) * 4
    xor_rows, and_rows = [], []
    for y in reversed(range(size)):  # bottom-up rows
        xor_bits = bytearray(row_bytes)
        and_bits = bytearray(row_bytes)
        for x in range(size):
            value = low_colour_pixel(x, y, size)
            if value is None:
                and_bits[x // 8] |= 0x80 >> (x % 8)
            elif value == 1:
                xor_bits[x // 8] |= 0x80 >> (x % 8)
        xor_rows.append(bytes(xor_bits))
        and_rows.append(bytes(and_bits))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in (BLACK, SKY))
    return header + palette + b''.join(xor_rows) + b''.join(and_rows)


class Design:
    """The design at one size, in pixels. The frame's edges and the ground's top lie on whole pixels, so
    they stay sharp at every size; the corners, the sun and the slopes are smoothed by their coverage."""

    def __init__(self, size):
        s = size / 32.0
        self.size = size
        self.scale = s
        self.radius = max(1.0, 2.5 * s)
        self.border = max(1, round(2 * s))
        self.ground = round(27 * s)
        self.sun = (22 * s, 9 * s)
        self.sun_radius = 4.5 * s
        self.sun_ring = 1.6 * s
        if size < 24:
            # A ring needs room: a small sun is a plain disc centred on a pixel, so it stays sharp.
            self.sun = (math.floor(22 * s) + 0.5, math.floor(9 * s) + 0.5)
            self.sun_radius = 1.6 if size < 20 else 1.9
            self.sun_ring = 0.0

    def inside_shape(self, x, y):
        """Whether the point lies within the rounded outline of the icon."""
        r, n = self.radius, self.size
        cx = min(max(x, r), n - r)
        cy = min(max(y, r), n - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def colour(self, x, y):
        """The colour at a point of the picture (x, y in pixels from the top left), or None outside it."""
        if not self.inside_shape(x, y):
            return None
        n, b = self.size, self.border
        if x < b or y < b or x >= n - b or y >= n - b or y >= self.ground:
            return FRAME
        d = math.hypot(x - self.sun[0], y - self.sun[1])
        if d <= self.sun_radius:
            return FRAME if d > self.sun_radius - self.sun_ring else SUN
        fx, fy = x / self.scale, y / self.scale
        if fy > 11 + abs(fx - 11) * 1.2 or fy > 17 + abs(fx - 23) * 0.9:
            return FRAME
        t = (y - b) / max(1, self.ground - b)
        return tuple(round(top + (bottom - top) * t) for top, bottom in zip(SKY_TOP, SKY_BOTTOM))


def full_colour_pixels(size):
    """Rows of (r, g, b, a) from the top, each pixel the mean of a grid of samples inside it."""
    design = Design(size)
    grid = 4 if size > 64 else 8
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            sums = [0, 0, 0]
            covered = 0
            for j in range(grid):
                for i in range(grid):
                    c = design.colour(x + (i + 0.5) / grid, y + (j + 0.5) / grid)
                    if c is None:
                        continue
                    covered += 1
                    for k in range(3):
                        sums[k] += c[k]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(v / covered) for v in sums) + (round(255 * covered / (grid * grid)),))
        rows.append(row)
    return rows


def png(rows):
    """A PNG file of 8-bit RGBA rows."""
    height, width = len(rows), len(rows[0])
    raw = b''.join(b'\0' + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def full_colour_image(rows):
    """A 32-bit icon image: header, BGRA rows from the bottom, then the mask of the fully clear pixels."""
    size = len(rows)
    mask_row_bytes = ((size + 31) // 32) * 4
    colour, mask = [], []
    for row in reversed(rows):
        colour.append(bytes(v for (r, g, b, a) in row for v in (b, g, r, a)))
        bits = bytearray(mask_row_bytes)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask.append(bytes(bits))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b''.join(colour) + b''.join(mask)


def make(previews=None):
    """The icon file's bytes; with previews, writes each full-colour image as a PNG file there."""
    entries = []  # (size, colour count, bit count, image bytes)
    for size in FULL_COLOUR_SIZES:
        rows = full_colour_pixels(size)
        if previews:
            with open(f'{previews}/icon-{size}.png', 'wb') as f:
                f.write(png(rows))
        entries.append((size, 0, 32, png(rows) if size >= 256 else full_colour_image(rows)))
    for size in LOW_COLOUR_SIZES:
        entries.append((size, 2, 1, low_colour_image(size)))
    out = struct.pack('<HHH', 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, colours, bits, data in entries:
        side = size % 256  # 0 stands for 256
        out += struct.pack('<BBBBHHII', side, side, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b''.join(data for *_, data in entries)


def main(args):
    check = '--check' in args
    args = [a for a in args if a != '--check']
    previews = None
    if '--previews' in args:
        i = args.index('--previews')
        previews = args[i + 1]
        del args[i:i + 2]
    if len(args) != 1:
        sys.exit('usage: make-icon.py [--check] ICO [--previews FOLDER]')
    data = make(previews)
    if check:
        with open(args[0], 'rb') as f:
            if f.read() != data:
                sys.exit(f'{args[0]} is not what tools/make-icon.py makes: run it and commit the result')
        return
    with open(args[0], 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main(sys.argv[1:])
