#!/usr/bin/env bash
# Screenshot of the axis network window with three virtual drives streaming: docs/axes.png.
# Optional argument: how many seconds to stream before the picture (default 22, a full chart).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QLX_BUILD_DIR:-$root/build}
"$root/scripts/build" axes_screenshot
mkdir -p "$root/docs"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$build/bin/axes_screenshot" "$root/docs/axes.png" "${1:-22}"
echo "Wrote $root/docs/axes.png"
