#!/usr/bin/env bash
# Renders the console's main window and parameter window, connected to a virtual drive with a
# streamed trajectory running, into docs/qlx-main.png and docs/qlx-params.png, and the three
# windows as they opened on the screen into docs/qlx-desktop.png; then the main window in English
# into docs/qlx-main-en.png. Each run also streams a sine at 5 ms into a fresh drive and takes the
# run analysis window that follows: docs/qlx-run-analysis.png and docs/qlx-run-analysis-en.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QLX_BUILD_DIR:-$root/build}
"$root/scripts/build" qlx_window_shots plotwick qlx_translations
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A periodic spline through three key points, as the editor would save it.
"$build/bin/plotwick" --keypoints "0,0;2000,20000;4000,0" --method spline \
  --period 40 --count 100 --mode relative --output "$work/trajectory.txt" >/dev/null
mkdir -p "$root/docs"
xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/qlx_window_shots" "$root/docs" "$work/trajectory.txt"
QLX_LANG=en xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/qlx_window_shots" "$root/docs" \
  "$work/trajectory.txt"
