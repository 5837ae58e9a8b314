#!/usr/bin/python3
"""The axis network window's line budget of one scripts/bench run, from the results it wrote
(bench_console_windows.json, benchmark AxisNetworkLineBudget): for each case of drives and QLX
period, the under-runs in 30 s, fairness (the points fed to each drive, fewest over most, and
the spread), what the line carried and its own rate, the monitor's readings a second, whether
the window warned before the start, and the load average. Median with min-max over the runs.

axes_summary.py RESULTS_DIR; exits 1 when the figures are missing or a run failed."""
import json
import os
import re
import sys

# The case that needs most of the line counts only where the line carries this much.
FULL_LINE_CASE = (10, 20)
FULL_LINE_LEAST = 560
CASE = re.compile(r"AxisNetworkLineBudget/drives:(\d+)/period_ms:(\d+)")


def runs_by_case(path):
    cases = {}
    with open(path) as f:
        for b in json.load(f).get("benchmarks", []):
            if b.get("run_type") != "iteration":
                continue
            match = CASE.match(b.get("run_name", b["name"]))
            if not match:
                continue
            key = (int(match.group(1)), int(match.group(2)))
            cases.setdefault(key, []).append(None if b.get("error_occurred") else b)
    return cases


def spread(runs, field, form):
    values = sorted(r[field] for r in runs)
    median = values[len(values) // 2] if len(values) % 2 else (
        values[len(values) // 2 - 1] + values[len(values) // 2]) / 2
    return f"{form.format(median)} ({form.format(values[0])}-{form.format(values[-1])})"


def main():
    path = os.path.join(sys.argv[1], "bench_console_windows.json")
    if not os.path.exists(path):
        print("  no figures: bench_console_windows did not write its results")
        return 1
    cases = runs_by_case(path)
    if not cases:
        print("  no figures of AxisNetworkLineBudget")
        return 1
    failed = False
    print("The axis network window's line budget: fast feed, 115200 baud and a 300 us "
          "turnaround on the simulator, 30 s a run; median (min-max) over the runs:")
    for (drives, period), runs in sorted(cases.items(), key=lambda c: (c[0][0], -c[0][1])):
        label = f"  {drives:>2} drives x {period} ms"
        if any(r is None for r in runs):
            print(f"{label}: a run failed")
            failed = True
            continue
        needed = drives * 1000.0 / period
        clean = sum(1 for r in runs if r["underruns_30s"] == 0)
        print(f"{label} ({needed:.0f} points/s): under-runs {spread(runs, 'underruns_30s', '{:.0f}')}, "
              f"worst drive {spread(runs, 'worst_drive_underruns', '{:.0f}')}; "
              f"0 under-runs in {clean} of {len(runs)} runs")
        print(f"{'':17}fairness {spread(runs, 'fairness', '{:.3f}')}, spread "
              f"{spread(runs, 'fed_spread_points', '{:.0f}')} points; line carried "
              f"{spread(runs, 'exchanges_per_s', '{:.0f}')}/s of its own "
              f"{spread(runs, 'line_exchanges_per_s', '{:.0f}')}/s; monitor "
              f"{spread(runs, 'monitor_readings_per_s', '{:.1f}')} readings/s; warned before "
              f"the start in {sum(1 for r in runs if r['warned_before_start'])} of {len(runs)}; "
              f"load {spread(runs, 'load', '{:.1f}')}")
        if (drives, period) == FULL_LINE_CASE:
            rates = sorted(r["line_exchanges_per_s"] for r in runs)
            counted = [r for r in runs if r["line_exchanges_per_s"] >= FULL_LINE_LEAST]
            verdict = (f"counts in {len(counted)} of {len(runs)} runs (line >= {FULL_LINE_LEAST}/s)"
                       if counted else
                       f"does not count here: the line carried {rates[0]:.0f}-{rates[-1]:.0f}/s, "
                       f"under {FULL_LINE_LEAST}/s")
            print(f"{'':17}{verdict}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
