#!/usr/bin/python3
"""Lagrange key points against SciPy's BarycentricInterpolator, on the same points.

lagrange_scipy.py PLOTWICK RESULTS_JSON

Times SciPy (build the interpolator and evaluate it at the 2000 sample times) with repetitions,
takes plotwick's figures of BM_DrawLagrange from the JSON of editor_generation_bench, and runs
plotwick itself on the same key points to compare the values. Prints min/median/max and the
load average beside each figure. Exits 1 when SciPy cannot be measured or plotwick's draw is
not finite where SciPy's is.
"""
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile
import timeit

CASES = [(20, 10000), (20, 100), (1000, 10000)]  # key points, span in ms
SAMPLES = 2000
REPEATS = 7


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def key_points(n, span):
    """As bench/editor/lagrange_points.h makes them, step for step."""
    import numpy as np
    xs, ys = [], []
    for k in range(n):
        x = span / 2.0 - span / 2.0 * math.cos(math.pi * k / (n - 1))
        xf = float(np.float32(x))
        y = 10000.0 * math.sin(2.0 * math.pi * xf / span)
        xs.append(xf)
        ys.append(float(np.float32(y)))
    return xs, ys


def spread(values):
    return min(values), statistics.median(values), max(values)


def ours(results, n, span):
    name = f"BM_DrawLagrange/points:{n}/span_ms:{span}/repeats:"
    figures = {}
    for b in results.get("benchmarks", []):
        if b.get("run_name", "").startswith(name) and b.get("run_type") == "aggregate":
            if b.get("error_occurred"):
                return None
            figures[b["aggregate_name"]] = (b["real_time"], b.get("load", float("nan")))
    if not all(k in figures for k in ("min", "median", "max")):
        return None
    return figures


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    plotwick, results_path = sys.argv[1], sys.argv[2]
    try:
        import numpy as np
        from scipy.interpolate import BarycentricInterpolator
    except ImportError as e:
        print(f"lagrange_scipy: SciPy cannot be measured ({e}); scripts/setup --bench installs "
              "python3-scipy", file=sys.stderr)
        return 1
    with open(results_path) as f:
        results = json.load(f)

    failed = False
    print(f"{'key points x 2000 samples':<28} {'SciPy min/median/max ms':>26} {'load':>5}  "
          f"{'plotwick min/median/max ms':>28} {'load':>5}  {'ratio':>6}  values")
    for n, span in CASES:
        xs, ys = key_points(n, span)
        period = span / SAMPLES
        times = np.float32(np.arange(SAMPLES) * period).astype(np.float64)
        x = np.array(xs)
        y = np.array(ys)

        def scipy_draw():
            return BarycentricInterpolator(x, y)(times)

        reference = scipy_draw()
        timer = timeit.Timer(scipy_draw)
        number, _ = timer.autorange()
        seconds = [t / number for t in timer.repeat(repeat=REPEATS, number=number)]
        scipy_load = load()
        s_min, s_med, s_max = (1000 * v for v in spread(seconds))

        figures = ours(results, n, span)
        label = f"{n} over {span / 1000:g} s"
        if figures is None:
            print(f"{label:<28} {s_min:8.3f} {s_med:8.3f} {s_max:8.3f} {scipy_load:5.2f}  "
                  "plotwick's figure is missing or failed")
            failed = True
            continue
        o_min, o_med, o_max = (figures[k][0] for k in ("min", "median", "max"))
        ours_load = figures["median"][1]

        # plotwick's own values on the same points.
        with tempfile.TemporaryDirectory() as d:
            csv = os.path.join(d, "l.csv")
            keypoints = ";".join(f"{a:.9g},{b:.9g}" for a, b in zip(xs, ys))
            run = subprocess.run([plotwick, "--keypoints", keypoints, "--method", "lagrange",
                                  "--period", repr(period), "--count", str(SAMPLES), "--csv", csv],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                values = "plotwick failed: " + run.stderr.strip()
                failed = failed or bool(np.all(np.isfinite(reference)))
            else:
                with open(csv) as f:
                    next(f)
                    positions = np.array([float(line.split(",")[1]) for line in f])
                finite = np.isfinite(reference)
                scale = max(1.0, float(np.max(np.abs(reference[finite])))) if finite.any() else 1.0
                worst = float(np.max(np.abs(positions[finite] - reference[finite]))) / scale
                values = f"largest difference {worst:.1e} of the largest value"
        print(f"{label:<28} {s_min:8.3f} {s_med:8.3f} {s_max:8.3f} {scipy_load:5.2f}  "
              f"{o_min:9.3f} {o_med:9.3f} {o_max:9.3f} {ours_load:5.2f}  {o_med / s_med:6.2f}  "
              f"{values}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
