#!/usr/bin/env python3
"""The whole preview path from a file on disk (page cache warm): tolmarin-resize, which runs the window's
preview code (read, decode, shrink while reading), against Pillow's open+load+resize in a running
interpreter and against one plain read of the file. Prints a Markdown table with medians, the ratio to
the read and each process's peak memory. Then the same picture in every format a bitmap file can have,
each against the 24-bit file of that picture size and one read of its own file.

    preview_bench.py TOLMARIN_RESIZE [SECONDS_PER_METHOD] [formats]   ("formats": that table only)
"""
import os
import random
import re
import struct
import statistics
import subprocess
import sys
import tempfile
import time

try:
    from PIL import Image
except ImportError:
    Image = None

# name, width, height, Pillow mode of the file, fitted size in the desktop preview box (208 x 156)
WORKLOADS = [
    ("6000x4000 24-bit", 6000, 4000, "RGB", 208, 138),
    ("1920x1080 24-bit", 1920, 1080, "RGB", 208, 117),
    ("1024x768 24-bit", 1024, 768, "RGB", 208, 156),
]


def measure(run, seconds):
    run()  # warm up (and bring the file into the page cache)
    times, spent = [], 0.0
    while len(times) < 7 or (spent < seconds * 1000 and len(times) < 101):
        start = time.perf_counter()
        run()
        ms = (time.perf_counter() - start) * 1000
        times.append(ms)
        spent += ms
    return statistics.median(times)


def read_file(path, buffer=bytearray(1 << 20)):
    with open(path, "rb", buffering=0) as f:
        while f.readinto(buffer):
            pass


def peak_kib(command):
    """Peak resident memory of a command in KiB, as /usr/bin/time reports it."""
    result = subprocess.run(["/usr/bin/time", "-f", "PEAK %M"] + command, capture_output=True, text=True)
    match = re.search(r"PEAK (\d+)", result.stderr)
    return int(match.group(1)) if match and result.returncode == 0 else None


def write_picture(path, width, height, mode):
    data = os.urandom(width * height * (3 if mode == "RGB" else 1))
    picture = Image.frombytes(mode, (width, height), data)
    if mode == "P":
        picture.putpalette(os.urandom(768))
    picture.save(path, "BMP")


def pillow_table(resize, seconds):
    if Image is None:
        print("Pillow is not installed (python3-pil): the preview path benchmark needs it to write its files.")
        return
    print(f"Pillow {Image.__version__}; files on disk, read warm from the page cache.\n")
    print("| picture (file) -> preview | method | median ms | x read | peak MiB |")
    print("|---|---|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as folder:
        for name, width, height, mode, new_width, new_height in WORKLOADS:
            path = os.path.join(folder, f"{width}x{height}{mode}.bmp")
            out = os.path.join(folder, "out.bmp")
            write_picture(path, width, height, mode)

            def ours_ms():
                line = subprocess.run([resize, "--time", "15", path, out, str(new_width), str(new_height)],
                                      check=True, capture_output=True, text=True).stdout
                return float(line.split()[0])

            def pillow(gap):
                with Image.open(path) as picture:
                    picture.load()
                    # A paletted picture is averaged in colour, as ours is (Pillow would pick pixels).
                    rgb = picture if picture.mode == "RGB" else picture.convert("RGB")
                    rgb.resize((new_width, new_height), Image.BOX, reducing_gap=gap)

            read_ms = measure(lambda: read_file(path), seconds)
            rows = [
                ("read (1 MiB pieces)", read_ms, None),
                ("tolmarin preview path", min(ours_ms(), ours_ms()),
                 peak_kib([resize, path, out, str(new_width), str(new_height)])),
                ("pillow open+load+box", measure(lambda: pillow(None), seconds),
                 peak_kib([sys.executable, "-c",
                           "import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
                           "im = im if im.mode == 'RGB' else im.convert('RGB'); "
                           "im.resize((int(sys.argv[2]), int(sys.argv[3])), Image.BOX)",
                           path, str(new_width), str(new_height)])),
                ("pillow open+load+reduce+box", measure(lambda: pillow(1.0), seconds), None),
            ]
            for method, ms, peak in sorted(rows, key=lambda row: row[1]):
                peak_text = f"{peak / 1024:.1f}" if peak else "-"
                print(f"| {name} -> {new_width}x{new_height} | {method} | {ms:.1f} | {ms / read_ms:.1f} | "
                      f"{peak_text} |", flush=True)



# The same 6000 x 4000 picture size in each format a bitmap file can have, fitted to the desktop box.
FORMAT_SIZE = (6000, 4000, 208, 138)


def bmp_file(width, height, bits, pixels, compression=0, masks=(), palette=b""):
    """A bitmap file with a 40-byte info header (the masks after it), bottom-up rows."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    info += b"".join(struct.pack("<I", mask) for mask in masks) + palette
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels


def rle_stream(width, height, bits, rng, absolute=0.0):
    """Rows of runs of 1 to 40 pixels, each repeating one value (RLE4: two alternating ones) or, with the
    chance `absolute` for runs of 3 pixels or more, giving its pixels one by one (an absolute run); each
    row ends with its end-of-line mark."""
    out = bytearray()
    for _ in range(height):
        x = 0
        while x < width:
            n = min(rng.randint(1, 40), width - x)
            if n >= 3 and rng.random() < absolute:
                data = rng.randbytes(n if bits == 8 else (n + 1) // 2)
                out += bytes((0, n)) + data + (b"\0" if len(data) & 1 else b"")
            else:
                out += bytes((n, rng.randrange(256)))
            x += n
        out += b"\0\0"
    out += b"\0\1"
    return bytes(out)


def format_files(width, height):
    """(name, file bytes) for each format, random pixels; the 24-bit one first."""
    rng = random.Random(17)

    def rows(bits):
        return os.urandom((width * bits + 31) // 32 * 4 * height)

    def palette(count):
        return b"".join(bytes((rng.randrange(256), rng.randrange(256), rng.randrange(256), 0))
                        for _ in range(count))

    return [
        ("24-bit", bmp_file(width, height, 24, rows(24))),
        ("8-bit", bmp_file(width, height, 8, rows(8), palette=palette(256))),
        ("RLE8", bmp_file(width, height, 8, rle_stream(width, height, 8, rng), 1, palette=palette(256))),
        ("RLE4", bmp_file(width, height, 4, rle_stream(width, height, 4, rng), 2, palette=palette(16))),
        ("RLE8, a quarter absolute runs",
         bmp_file(width, height, 8, rle_stream(width, height, 8, rng, 0.25), 1, palette=palette(256))),
        ("16-bit 5-6-5", bmp_file(width, height, 16, rows(16), 3, (0xF800, 0x07E0, 0x001F))),
        ("32-bit", bmp_file(width, height, 32, rows(32))),
    ]


def format_table(resize, seconds):
    width, height, new_width, new_height = FORMAT_SIZE
    print(f"| {width}x{height} -> {new_width}x{new_height} | file MB | read ms | tolmarin ms | x read | "
          "x 24-bit | processor ms | x 24-bit | peak MiB |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.bmp")
        files = []
        for name, data in format_files(width, height):
            path = os.path.join(folder, name.replace(" ", "_") + ".bmp")
            with open(path, "wb") as f:
                f.write(data)
            files.append((name, path, len(data)))
        command = lambda path, *extra: [resize, *extra, path, out, str(new_width), str(new_height)]
        # The formats take turns, so that a busy spell of the machine hits them alike; each keeps the
        # best of its processes' medians.
        # Processor time (user and system) is kept beside the time on the clock: on a shared machine the
        # latter also holds the waits for a processor.
        ours = {name: [] for name, _, _ in files}
        busy = {name: [] for name, _, _ in files}
        rounds = max(5, int(seconds * 4))
        for _ in range(rounds):
            for name, path, _ in files:
                line = subprocess.run(command(path, "--time", "5"), check=True, capture_output=True,
                                      text=True).stdout
                ours[name].append(float(line.split()[0]))
                busy[name].append(float(re.search(r"processor ([0-9.]+) ms", line).group(1)))
        base, busy_base = min(ours["24-bit"]), min(busy["24-bit"])
        for name, path, size in files:
            read_ms = measure(lambda: read_file(path), seconds / 3)
            best, best_busy = min(ours[name]), min(busy[name])
            peak = peak_kib(command(path))
            peak_text = f"{peak / 1024:.1f}" if peak else "-"
            print(f"| {name} | {size / 1e6:.1f} | {read_ms:.1f} | {best:.1f} | {best / read_ms:.1f} | "
                  f"{best / base:.2f} | {best_busy:.1f} | {best_busy / busy_base:.2f} | {peak_text} |", flush=True)


def main():
    resize = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 1.5
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    if only != "formats":
        pillow_table(resize, seconds)
        print()
    format_table(resize, seconds)


if __name__ == "__main__":
    main()
