#!/usr/bin/python3
"""The editor's figures of one scripts/bench run beside their references, from the results it
wrote: headless plotwick's peak memory against the lean muParser program (bench_draw_runs.json)
and a drawn sample against muParser on the same texts and on SymPy's clean derivatives
(bench_formula.json). Median with min-max, the load average beside each figure.

editor_summary.py RESULTS_DIR; exits 1 when a figure or its reference is missing or failed."""
import json
import os
import sys


def formula_figures(path):
    figures = {}
    with open(path) as f:
        for b in json.load(f).get("benchmarks", []):
            if b.get("run_type") != "aggregate":
                continue
            name = b["run_name"].split("/repeats:")[0]
            if b.get("error_occurred"):
                figures[name] = None
                continue
            if name in figures and figures[name] is None:
                continue
            figures.setdefault(name, {})[b["aggregate_name"]] = (b["real_time"], b.get("load"))
    return figures


def main():
    results = sys.argv[1]
    failed = False

    print("headless plotwick --formula F --count N --csv FILE, peak resident memory "
          "(median, min-max over the runs):")
    with open(os.path.join(results, "bench_draw_runs.json")) as f:
        runs = {(r["program"], r["samples"]): r for r in json.load(f)["runs"]}
    for count in (10000, 1000000):
        ours, theirs = runs.get(("plotwick", count)), runs.get(("muParser", count))
        if not ours or not theirs or not ours["ok"] or not theirs["ok"]:
            print(f"  {count:>9} samples: a run failed or is missing")
            failed = True
            continue
        o, t = ours["peak_mb"], theirs["peak_mb"]
        print(f"  {count:>9} samples: plotwick {o[1]:5.1f} MB ({o[0]:.1f}-{o[2]:.1f}), lean muParser "
              f"{t[1]:5.1f} MB ({t[0]:.1f}-{t[2]:.1f}), ratio {o[1] / t[1]:.2f}, load {ours['load']:.2f}")
    small, large = runs.get(("plotwick", 10000)), runs.get(("plotwick", 1000000))
    if small and large:
        print(f"  plotwick from 10k to 1M samples: {large['peak_mb'][1] - small['peak_mb'][1]:+.1f} MB")

    print("one drawn sample against muParser (ns, median with min-max):")
    figures = formula_figures(os.path.join(results, "bench_formula.json"))
    rows = [("position", "BM_PositionSample", "BM_PositionSample_muParser", None),
            ("velocity", "BM_VelocitySample", "BM_VelocitySample_muParser",
             "BM_VelocitySample_muParserClean"),
            ("acceleration", "BM_AccelerationSample", "BM_AccelerationSample_muParser",
             "BM_AccelerationSample_muParserClean")]

    def show(name):
        f = figures.get(name)
        if not f or not all(k in f for k in ("min", "median", "max")):
            return None, "missing or failed"
        return f["median"][0], (f"{f['median'][0]:6.1f} ({f['min'][0]:.1f}-{f['max'][0]:.1f}) "
                                f"load {f['median'][1]:.2f}")

    for label, ours, same, clean in rows:
        o, o_text = show(ours)
        s, s_text = show(same)
        line = f"  {label:<12} plotwick {o_text}; muParser same text {s_text}"
        if o is None or s is None:
            failed = True
        else:
            line += f"; ratio {o / s:.2f}"
        if clean:
            c, c_text = show(clean)
            line += f"; muParser SymPy's text {c_text}"
            if c is None:
                failed = True
            elif o is not None:
                line += f"; ratio {o / c:.2f}"
        print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
