#!/usr/bin/env python3
"""The preview of a 6000x4000 JPEG and PNG against the system decoder's own full decode of the same file.

Called by bench/wine/picture with Wine's prefix, X server and wineserver already up:
    picture_bench.py BENCH_EXE WORK_DIR ROUNDS
Every step is a whole process started through `wine`; the steps of one picture take turns, and each
figure is the median of ROUNDS runs. Prints a Markdown table.
"""
import os
import statistics
import subprocess
import sys
import time


def make_pictures(work):
    pictures = []
    for name, options in (("photo.jpg", ["-quality", "90"]), ("photo.png", [])):
        path = os.path.join(work, name)
        if not os.path.exists(path):
            subprocess.run(["convert", "-size", "6000x4000", "-seed", "5", "plasma:#204080-#f0c080",
                            "-blur", "0x1"] + options + [path], check=True)
        pictures.append(path)
    return pictures


def run_once(bench, mode, path):
    start = time.perf_counter()
    done = subprocess.run(["wine", bench, mode, path], stdin=subprocess.DEVNULL, capture_output=True, text=True)
    elapsed = (time.perf_counter() - start) * 1000
    if done.returncode != 0:
        sys.exit(f"{mode} {path} failed: {done.returncode} {done.stderr[-400:]}")
    return elapsed, done.stdout.strip()


def main():
    bench, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    print("| 6000x4000 picture | step | median ms | x full decode |")
    print("|---|---|---:|---:|")
    for path in make_pictures(work):
        times = {"decode": [], "preview": []}
        extents = {}
        run_once(bench, "decode", path)  # the page cache and Wine's own start are warm from here on
        for _ in range(rounds):
            for mode in times:
                elapsed, extents[mode] = run_once(bench, mode, path)
                times[mode].append(elapsed)
        reference = statistics.median(times["decode"])
        kind = os.path.splitext(path)[1][1:].upper()
        for mode, label in (("decode", "system decoder, full decode"), ("preview", "**tolmarin preview path**")):
            median = statistics.median(times[mode])
            print(f"| {kind} | {label} ({extents[mode]}) | {median:.0f} | {median / reference:.2f} |")


if __name__ == "__main__":
    main()
