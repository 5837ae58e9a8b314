#!/usr/bin/env bash
# Renders the console's main window and parameter window, connected to a virtual drive with a
# streamed trajectory running, into docs/qlx-main.png and docs/qlx-params.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QLX_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target qlx_window_shots
trajectory=()
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -x "$build/bin/plotwick" ]; then
  # A periodic spline through three key points, as the editor would save it.
  if "$build/bin/plotwick" --keypoints "0,0;2000,20000;4000,0" --method spline \
      --period 40 --count 100 --mode relative --output "$work/trajectory.txt" >/dev/null; then
    trajectory=("$work/trajectory.txt")
  fi
fi
mkdir -p "$root/docs"
xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/qlx_window_shots" "$root/docs" "${trajectory[@]}"
