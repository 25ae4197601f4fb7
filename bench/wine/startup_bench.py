#!/usr/bin/env python3
"""Times unattended runs of tolmarin.exe under Wine against the bare peer program, in one run.

Called by bench/wine/run with Wine's prefix, X server and wineserver already up:
    startup_bench.py TOLMARIN_EXE BARE_EXE BARE_V6_EXE WORK_FOLDER ROUNDS [OTHER_TOLMARIN_EXE]

The stand-in for the desktop wallpaper object (desktop-wallpaper-standin.dll, built beside TOLMARIN_EXE)
gives the monitors' table its one and three pretend monitors.

BARE_V6_EXE is the same peer with the program's manifest (common controls 6: themed controls). With
OTHER_TOLMARIN_EXE (another build, say the one before a change), each run of the program is also made
with that build, in the same turns, labelled "(other build)".

The photograph of the last table is made with Pillow; without it, that table is left out.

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

try:
    from PIL import Image
except ImportError:
    Image = None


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


def photograph(path, width, height):
    """A JPEG of smooth colours with fine noise, as a camera's picture compresses (about 2 bits a pixel)."""
    if os.path.exists(path):
        return path
    ramp = Image.linear_gradient("L").resize((width, height))
    noise = Image.effect_noise((width, height), 40)
    Image.merge("RGB", (ramp, noise, ramp.rotate(180))).save(path, "JPEG", quality=90)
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


def run_once(command, cwd, expect, env=None):
    # A blocking wait: subprocess.run's timeout polls the child with sleeps of up to 50 ms, which rounded
    # every figure up to the next poll. A timer kills a run that hangs instead.
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=env)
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
    """group: list of (label, command, cwd[, environment]). Returns {label: [ms, ...]}."""
    times = {row[0]: [] for row in group}
    for row in group:  # one warm-up each: the first start loads files into the cache
        run_once(row[1], row[2], 0, *row[3:])
    for r in range(rounds):
        order = group[r % len(group):] + group[:r % len(group)]
        for row in order:
            times[row[0]].append(run_once(row[1], row[2], 0, *row[3:]))
    return times


def pretend_monitors(path, count, picture):
    """The stand-in's monitors: the main one and others beside it, each showing the picture."""
    sizes = ((1920, 1080), (1280, 1024), (1024, 768))
    left = 0
    with open(path, "w", newline="") as f:
        for i in range(count):
            width, height = sizes[i]
            f.write("\\\\?\\DISPLAY#%d\t%d\t0\t%d\t%d\tok\t%s\n" % (i + 1, left, left + width, height, picture))
            left += width
    return path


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
    other = sys.argv[6] if len(sys.argv) > 6 else None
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

    def programs(label, name, desktop, toolbar):
        """The unattended run of a scratch copy of the program (and of the other build): group rows."""
        rows = []
        for build, suffix in ((tolmarin, ""), (other, "-other")) if other else ((tolmarin, ""),):
            exe = scratch_program(work, name + suffix, build, desktop, toolbar, empty)
            rows.append((label + (" (other build)" if suffix else ""), ["wine", exe, "-a"], os.path.dirname(exe)))
        return rows

    load_before = load()
    startup = measure(
        [
            ("bare window", ["wine", bare], work),
            ("bare window, common controls 6", ["wine", bare_v6], work),
            *programs("tolmarin -a, 200 bitmaps", "start-200", folder200, empty),
        ],
        rounds,
    )
    report("Start-up (unattended run; wallpaper 1920x1080 in a folder of 200 bitmaps)", startup, "bare window",
           load_before)

    load_before = load()
    lists = measure(
        [
            *programs("tolmarin -a, 1 bitmap per list", "lists-1", one_a, one_b),
            *programs("tolmarin -a, 10000 bitmaps per list", "lists-10000", long_a, long_b),
            ("bare window, 2 lists of 10000", ["wine", bare, windows_path(long_a), windows_path(long_b)], work),
            ("bare window, 2 folders of 10000 searched only",
             ["wine", bare, windows_path(long_a), windows_path(long_b), "--search-only"], work),
        ],
        rounds,
    )
    report("Long lists (unattended run; desktop and toolbar folders)", lists, "tolmarin -a, 1 bitmap per list",
           load_before)

    # Windows 10 with one monitor and with three, each its own picture (the stand-in's pretend monitors):
    # the run that changes the desktop, for each monitor.
    standin = os.path.join(os.path.dirname(os.path.abspath(tolmarin)), "desktop-wallpaper-standin.dll")
    if os.path.exists(standin):
        server = r"HKLM\Software\Classes\CLSID\{C2CF3110-460E-4FC1-B9D0-8A1C0C9CC4BD}\InprocServer32"
        reg(["add", server, "/ve", "/d", windows_path(standin), "/f"])
        reg(["add", server, "/v", "ThreadingModel", "/d", "Apartment", "/f"])
        reg(["add", r"HKCU\Software\Wine", "/v", "Version", "/d", "win10", "/f"])
        rows = []
        for count in (1, 3):
            exe = scratch_program(work, "monitors-%d" % count, tolmarin, folder200, empty, empty)
            with open(os.path.join(os.path.dirname(exe), "tolmarin.ini"), "a", newline="") as f:
                f.write("[ChangePermission]\r\nDesktop=1\r\n")
            state = pretend_monitors(os.path.join(work, "monitors-%d.txt" % count), count, windows_path(current))
            env = dict(os.environ, TOLMARIN_TEST_MONITORS=windows_path(state))
            label = "tolmarin -a, %d monitor%s" % (count, "s" if count > 1 else "")
            rows.append((label, ["wine", exe, "-a"], os.path.dirname(exe), env))
        load_before = load()
        monitors = measure(rows, rounds)
        reg(["delete", r"HKCU\Software\Wine", "/v", "Version", "/f"])
        reg(["delete", r"HKLM\Software\Classes\CLSID\{C2CF3110-460E-4FC1-B9D0-8A1C0C9CC4BD}", "/f"])
        report("Monitors (unattended run on Windows 10, the desktop changed; 200 bitmaps)", monitors,
               "tolmarin -a, 1 monitor", load_before)

    # Most desktops now show a photograph: the same start with a 4000x3000 JPEG as the wallpaper in use.
    if Image is None:
        print("\n(Pillow is not installed: the start with a photograph as the wallpaper is left out.)")
        return
    photo = photograph(os.path.join(work, "photo-4000x3000.jpg"), 4000, 3000)
    reg(["add", desktop, "/v", "Wallpaper", "/t", "REG_SZ", "/d", windows_path(photo), "/f"])
    load_before = load()
    photo_start = measure(
        [
            ("bare window", ["wine", bare], work),
            *programs("tolmarin -a, 200 bitmaps", "start-200", folder200, empty),
        ],
        rounds,
    )
    report("Start-up with a photograph in use (unattended run; a 4000x3000 JPEG wallpaper, 200 bitmaps)",
           photo_start, "bare window", load_before)


if __name__ == "__main__":
    main()
