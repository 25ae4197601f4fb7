#!/usr/bin/env python3
"""The whole preview path from a file on disk (page cache warm): tolmarin-resize, which runs the window's
preview code (read, decode, shrink while reading), against Pillow's open+load+resize in a running
interpreter and against one plain read of the file. Prints a Markdown table with medians, the ratio to
the read and each process's peak memory.

    preview_bench.py TOLMARIN_RESIZE [SECONDS_PER_METHOD]
"""
import os
import re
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
    ("6000x4000 8-bit", 6000, 4000, "P", 208, 138),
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


def main():
    resize = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 1.5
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


if __name__ == "__main__":
    main()
