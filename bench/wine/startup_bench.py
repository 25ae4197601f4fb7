#!/usr/bin/env python3
"""Times unattended runs of tolmarin.exe under Wine against the bare peer program, in one run.

Called by bench/wine/run with Wine's prefix, X server and wineserver already up:
    startup_bench.py TOLMARIN_EXE BARE_EXE BARE_V6_EXE WORK_FOLDER ROUNDS

BARE_V6_EXE is the same peer with the program's manifest (common controls 6: themed controls).

Every run is a fresh process, started through `wine` and timed from start to exit. The runs of one group
take turns (the order rotates each round), so that a busy spell of the shared machine hits them alike; each
figure is a median. Ratios compare runs of the same group.
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import threading
import time


def bmp(width, height):
    """A 24-bit bottom-up bitmap of a grey ramp."""
    stride = (width * 3 + 3) & ~3
    row = bytes((x * 255 // max(width - 1, 1)) for x in range(width) for _ in range(3))
    row += b"\0" * (stride - len(row))
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def picture_folder(path, count, template):
    """A folder of `count` small bitmaps (hard links of one file: only the names matter to the lists)."""
    if os.path.isdir(path) and len(os.listdir(path)) == count:
        return path
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    for i in range(count):
        os.link(template, os.path.join(path, "picture %05d.bmp" % i))
    return path


def scratch_program(work, name, exe, desktop, toolbar, other):
    """A folder holding a copy of the program and its settings file, with the three picture folders."""
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    shutil.copy2(exe, os.path.join(folder, "tolmarin.exe"))
    settings = (
        "[Path]\r\n"
        "MessengerPath=%s\r\nDesktopFileDir=%s\r\nMessengerFileDir=%s\r\nIEToolbarFileDir=%s\r\n"
        % (windows_path(other), windows_path(desktop), windows_path(other), windows_path(toolbar))
    )
    with open(os.path.join(folder, "tolmarin.ini"), "w", newline="") as f:
        f.write(settings)
    return os.path.join(folder, "tolmarin.exe")


def reg(arguments):
    subprocess.run(["wine", "reg"] + arguments, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def run_once(command, cwd, expect):
    # A blocking wait: subprocess.run's timeout polls the child with sleeps of up to 50 ms, which rounded
    # every figure up to the next poll. A timer kills a run that hangs instead.
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    watchdog = threading.Timer(300, process.kill)
    watchdog.start()
    try:
        returncode = process.wait()
    finally:
        watchdog.cancel()
    elapsed = time.perf_counter() - start
    if returncode != expect:
        sys.exit("%s exited with %d" % (" ".join(command), returncode))
    return elapsed * 1000.0


def measure(group, rounds):
    """group: list of (label, command, cwd). Returns {label: [ms, ...]}."""
    times = {label: [] for label, _, _ in group}
    for label, command, cwd in group:  # one warm-up each: the first start loads files into the cache
        run_once(command, cwd, 0)
    for r in range(rounds):
        order = group[r % len(group):] + group[:r % len(group)]
        for label, command, cwd in order:
            times[label].append(run_once(command, cwd, 0))
    return times


def load():
    """The machine's load averages over 1, 5 and 15 minutes: figures taken above 1 are not quiet."""
    return "load %.2f %.2f %.2f" % os.getloadavg()


def report(title, times, reference, load_before):
    base = statistics.median(times[reference])
    print("\n%s (%s before, %s after)\n" % (title, load_before, load()))
    print("| run | median ms | x %s |" % reference)
    print("|---|---:|---:|")
    for label, values in times.items():
        median = statistics.median(values)
        print("| %s | %.0f | %.2f |" % (label, median, median / base))
        sys.stderr.write("RESULT %s: %s\n" % (label, " ".join("%.0f" % v for v in sorted(values))))


def main():
    tolmarin, bare, bare_v6, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
    os.makedirs(work, exist_ok=True)
    template = os.path.join(work, "small.bmp")
    if not os.path.exists(template):
        with open(template, "wb") as f:
            f.write(bmp(16, 12))

    # The start-up case: a folder of 200 bitmaps, one of them the 1920x1080 wallpaper in use, which the
    # start computes a preview of.
    folder200 = picture_folder(os.path.join(work, "pictures-200"), 199, template)
    current = os.path.join(folder200, "wallpaper.bmp")
    if not os.path.exists(current):
        with open(current, "wb") as f:
            f.write(bmp(1920, 1080))
    empty = os.path.join(work, "empty")
    os.makedirs(empty, exist_ok=True)
    one_a = picture_folder(os.path.join(work, "pictures-1a"), 1, template)
    one_b = picture_folder(os.path.join(work, "pictures-1b"), 1, template)
    long_a = picture_folder(os.path.join(work, "pictures-10000a"), 10000, template)
    long_b = picture_folder(os.path.join(work, "pictures-10000b"), 10000, template)

    # What a Windows profile holds and the lists read: the wallpaper in use and its style, the toolbar key.
    desktop = r"HKCU\Control Panel\Desktop"
    for value, data in (("Wallpaper", windows_path(current)), ("WallpaperStyle", "0"), ("TileWallpaper", "0")):
        reg(["add", desktop, "/v", value, "/t", "REG_SZ", "/d", data, "/f"])
    reg(["add", r"HKCU\Software\Microsoft\Internet Explorer\Toolbar", "/f"])

    start_exe = scratch_program(work, "start-200", tolmarin, folder200, empty, empty)
    one_exe = scratch_program(work, "lists-1", tolmarin, one_a, one_b, empty)
    long_exe = scratch_program(work, "lists-10000", tolmarin, long_a, long_b, empty)

    def program(exe):
        return ["wine", exe, "-a"], os.path.dirname(exe)

    load_before = load()
    startup = measure(
        [
            ("bare window", ["wine", bare], work),
            ("bare window, common controls 6", ["wine", bare_v6], work),
            ("tolmarin -a, 200 bitmaps", *program(start_exe)),
        ],
        rounds,
    )
    report("Start-up (unattended run; wallpaper 1920x1080 in a folder of 200 bitmaps)", startup, "bare window",
           load_before)

    load_before = load()
    lists = measure(
        [
            ("tolmarin -a, 1 bitmap per list", *program(one_exe)),
            ("tolmarin -a, 10000 bitmaps per list", *program(long_exe)),
            ("bare window, 2 lists of 10000", ["wine", bare, windows_path(long_a), windows_path(long_b)], work),
            ("bare window, 2 folders of 10000 searched only",
             ["wine", bare, windows_path(long_a), windows_path(long_b), "--search-only"], work),
        ],
        rounds,
    )
    report("Long lists (unattended run; desktop and toolbar folders)", lists, "tolmarin -a, 1 bitmap per list",
           load_before)


if __name__ == "__main__":
    main()
