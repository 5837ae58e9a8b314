#!/usr/bin/env bash
# Builds kolvane_user.c as a C user of the installed library does, with
# `pkg-config --cflags --libs kolvane` (PKG_CONFIG_PATH as the caller sets it), and runs it.
# Usage: build_c_user.sh SCRATCH_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1/kolvane_user
flags=$(pkg-config --cflags --libs kolvane)
# shellcheck disable=SC2086  # the flags are words
cc -std=c99 -Wall -Wextra -Werror -o "$out" "$here/kolvane_user.c" $flags
"$out"
