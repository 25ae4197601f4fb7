#!/usr/bin/env python3
"""The whole preview path from a file on disk (page cache warm): tolmarin-resize, which runs the window's
preview code (read, decode, shrink while reading), against Pillow's open+load+resize in a running
interpreter and against one plain read of the file. Prints a Markdown table with medians, the ratio to
the read and each process's peak memory. Then the same picture in every format a bitmap file can have,
each against the 24-bit file of that picture size and one read of its own file.

Then the whole preview process against a process that only reads the file (`cat`).

Last, tiny files that declare huge pictures (from the fuzz corpus), each against a 1024 x 768 24-bit
picture whose preview takes the same path: whole processes, since one of them is refused at once.

    preview_bench.py TOLMARIN_RESIZE [SECONDS_PER_METHOD] [formats|declared|process]   (that table only)
"""
import os
import random
import resource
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


def load():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def pillow_table(resize, seconds):
    if Image is None:
        print("Pillow is not installed (python3-pil): the preview path benchmark needs it to write its files.")
        return
    print(f"Pillow {Image.__version__}; files on disk, read warm from the page cache (load {load()} before).\n")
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
    print(f"Each bitmap format (load {load()} before)\n")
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


# Tiny files of the fuzz corpus that declare huge pictures, each with its extents.
DECLARED = [
    ("RLE8 268,435,456 x 1, ends at once", "rle8-wide-row-ends-at-once.bmp", 1 << 28, 1),
    ("RLE8 16384 x 16384, mostly left out", "rle8-16384-square-mostly-left-out.bmp", 16384, 16384),
    ("RLE8 1,048,576 x 256, a pixel a row", "rle8-widest-rows-a-pixel-each.bmp", 1 << 20, 256),
]


def fitted(width, height, box_width=208, box_height=156):
    """The preview's extents in the box, as the program fits them (ratios in single precision)."""
    single = lambda value: struct.unpack("f", struct.pack("f", value))[0]
    scale = min(single(box_width / width), single(box_height / height))
    return max(1, int(width * scale)), max(1, int(height * scale))


def declared_table(resize, seconds):
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "bmp")
    print(f"Tiny files that declare huge pictures (load {load()} before)\n")
    print("| file -> preview in 208 x 156 | file KB | result | preview ms | x 1024x768 | process ms | "
          "x 1024x768 | processor ms | peak MiB |")
    print("|---|---:|---|---:|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as folder:
        reference = os.path.join(folder, "1024x768.bmp")
        with open(reference, "wb") as f:
            f.write(bmp_file(1024, 768, 24, os.urandom(1024 * 3 * 768)))
        rows = [("1024x768 24-bit (the peer)", reference, 1024, 768)]
        rows += [(name, os.path.join(corpus, file), width, height) for name, file, width, height in DECLARED]
        out = os.path.join(folder, "out.bmp")
        commands = {name: [resize, path, out, *map(str, fitted(width, height))]
                    for name, path, width, height in rows}
        # Whole processes, the files taking turns; each keeps its median. Then, for the files that are
        # not refused, the preview alone, timed inside the process (the best of the processes' medians).
        wall = {name: [] for name in commands}
        busy = {name: [] for name in commands}
        inside = {name: [] for name in commands}
        outcome = {}
        rounds = max(7, int(seconds * 6))
        for _ in range(rounds):
            for name, command in commands.items():
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                start = time.perf_counter()
                result = subprocess.run(command, capture_output=True)
                wall[name].append((time.perf_counter() - start) * 1000)
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                spent = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
                busy[name].append(spent * 1000)
                outcome[name] = "refused" if result.returncode == 1 else "x".join(command[-2:])
        for _ in range(rounds // 2):
            for name, command in commands.items():
                if outcome[name] != "refused":
                    line = subprocess.run([resize, "--time", "15"] + command[1:], check=True,
                                          capture_output=True, text=True).stdout
                    inside[name].append(float(line.split()[0]))
        base = statistics.median(wall[rows[0][0]])
        inside_base = min(inside[rows[0][0]])
        for name, path, _, _ in rows:
            report = subprocess.run(["/usr/bin/time", "-f", "PEAK %M"] + commands[name], capture_output=True,
                                    text=True, errors="replace").stderr
            peak = int(re.search(r"PEAK (\d+)", report).group(1))
            ms = statistics.median(wall[name])
            best = min(inside[name], default=None)
            preview = f"{best:.2f} | {best / inside_base:.2f}" if best else "- | -"
            print(f"| {name} | {os.path.getsize(path) / 1024:.1f} | {outcome[name]} | {preview} | {ms:.1f} | "
                  f"{ms / base:.2f} | {statistics.median(busy[name]):.1f} | {peak / 1024:.1f} |", flush=True)


def process_table(resize, seconds):
    """The whole preview process, start to exit, against a process that only reads the file: `cat` of it
    to nowhere. The two take turns; medians."""
    width, height, new_width, new_height = FORMAT_SIZE
    rounds = max(21, int(seconds * 20))
    print(f"Whole processes, {rounds} each, taking turns (load {load()} before)\n")
    print(f"| {width}x{height} 24-bit -> {new_width}x{new_height}, file warm | median ms | fastest ms | x cat |")
    print("|---|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as folder:
        path, out = os.path.join(folder, "24-bit.bmp"), os.path.join(folder, "out.bmp")
        with open(path, "wb") as f:
            f.write(format_files(width, height)[0][1])
        commands = {"cat (read the file, write it to nowhere)": ["cat", path],
                    "tolmarin-resize (the preview)": [resize, path, out, str(new_width), str(new_height)]}
        times = {name: [] for name in commands}
        with open(os.devnull, "wb") as nowhere:
            for round_ in range(rounds + 1):
                for name, command in commands.items():
                    start = time.perf_counter()
                    subprocess.run(command, stdout=nowhere, check=True)
                    if round_ > 0:  # the first round warms the file and the programs
                        times[name].append((time.perf_counter() - start) * 1000)
        base = statistics.median(times["cat (read the file, write it to nowhere)"])
        for name in commands:
            ms = statistics.median(times[name])
            print(f"| {name} | {ms:.1f} | {min(times[name]):.1f} | {ms / base:.2f} |")
    print(f"\n(load {load()} after)")


def main():
    resize = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 1.5
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    if only == "declared":
        declared_table(resize, seconds)
        return
    if only == "process":
        process_table(resize, seconds)
        return
    if only != "formats":
        pillow_table(resize, seconds)
        print()
    format_table(resize, seconds)
    print()
    process_table(resize, seconds)
    print()
    declared_table(resize, seconds)


if __name__ == "__main__":
    main()
