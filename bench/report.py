#!/usr/bin/env python3
"""Turns RESULT lines into a table of medians and ratios to the memory floor."""
import sys

results, notes, order, loads = {}, [], [], {}
for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    if parts[0] == "NOTE":
        if " ".join(parts[1:]) not in notes:
            notes.append(" ".join(parts[1:]))
    elif parts[0] == "LOAD":
        # The machine's one-minute load once the workload was measured; the highest of the run is kept.
        loads[parts[1]] = max(float(parts[2]), loads.get(parts[1], 0.0))
    elif parts[0] == "RESULT":
        workload, method, ms = parts[1], parts[2], float(parts[3])
        if workload not in results:
            results[workload] = {}
            order.append(workload)
        # A method measured twice (Pillow, before and after ours) keeps its faster median.
        results[workload][method] = min(ms, results[workload].get(method, ms))

print("| workload | method | median ms | x floor | vs tolmarin-fast | load |")
print("|---|---|---:|---:|---:|---:|")
for workload in order:
    r = results[workload]
    floor_name = "floor-read+write" if "floor-read+write" in r else "floor-read"
    floor = r.get(floor_name)
    fast = r.get("tolmarin-fast")
    for method, ms in sorted(r.items(), key=lambda item: item[1]):
        ratio = f"{ms / floor:.1f}" if floor else "-"
        versus = f"{ms / fast:.1f}x" if fast else "-"
        mark = " (floor)" if method == floor_name else ""
        load = f"{loads[workload]:.2f}" if workload in loads else "-"
        print(f"| {workload} | {method}{mark} | {ms:.3f} | {ratio} | {versus} | {load} |")
for note in notes:
    print(f"\nNote: {note}")
