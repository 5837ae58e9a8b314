#!/usr/bin/env bash
# Takes the README's picture of the editor: the window with the initial formula drawn, rendered
# on a virtual X display. Writes docs/plotwick.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QLX_BUILD_DIR:-$root/build}
"$root/scripts/build" plotwick
mkdir -p "$root/docs"
# Qt must not pick the offscreen platform from the caller's environment: the picture is taken
# on the X server that xvfb-run starts, with its fonts.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/bin/plotwick" --screenshot "$root/docs/plotwick.png"
echo "wrote $root/docs/plotwick.png"
