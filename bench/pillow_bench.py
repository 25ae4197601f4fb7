#!/usr/bin/env python3
"""Times Pillow's resizers on the raw pictures tolmarin-bench wrote; prints RESULT lines like it."""
import statistics
import sys
import time

try:
    from PIL import Image
except ImportError:
    print("NOTE Pillow not available (python3-pil missing)")
    sys.exit(0)

WORKLOADS = [
    ("6000x4000->208x156", 6000, 4000, 208, 156),
    ("1920x1080->208x117", 1920, 1080, 208, 117),
    ("1600x1200->207x155", 1600, 1200, 207, 155),
    ("1024x768->208x156", 1024, 768, 208, 156),
    ("800x600->1920x1440", 800, 600, 1920, 1440),
    ("1920x1080->3840x2160", 1920, 1080, 3840, 2160),
    ("6000x4000->1920x1080", 6000, 4000, 1920, 1080),
]


def measure(run, seconds):
    run()  # warm up
    times, spent = [], 0.0
    while len(times) < 7 or (spent < seconds * 1000 and len(times) < 201):
        start = time.perf_counter()
        run()
        ms = (time.perf_counter() - start) * 1000
        times.append(ms)
        spent += ms
    return statistics.median(times), len(times)


def main():
    raw_dir = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 1.5
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    print(f"NOTE Pillow {Image.__version__}")
    for name, w, h, nw, nh in WORKLOADS:
        if only and only != name:
            continue
        with open(f"{raw_dir}/{w}x{h}.bgr", "rb") as f:
            data = f.read()
        im = Image.frombytes("RGB", (w, h), data, "raw", "BGR")
        im.load()
        methods = []
        if nw > w:
            methods.append(("pillow-bicubic", lambda: im.resize((nw, nh), Image.BICUBIC)))
        else:
            methods.append(("pillow-box", lambda: im.resize((nw, nh), Image.BOX)))
            # Image.reduce by the whole factor first, then the box filter for the rest: Pillow's
            # fastest way down.
            methods.append(("pillow-reduce+box", lambda: im.resize((nw, nh), Image.BOX, reducing_gap=1.0)))
        for method, run in methods:
            ms, runs = measure(run, seconds)
            print(f"RESULT {name} {method} {ms:.4f} {runs}", flush=True)


if __name__ == "__main__":
    main()
