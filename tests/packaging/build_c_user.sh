#!/usr/bin/env bash
# Builds kolvane_user.c as a C user of the installed library does, with
# `pkg-config --cflags --libs kolvane` (PKG_CONFIG_PATH as the caller sets it), and runs it.
# A library built with sanitizers needs their runtime in the program: QLX_C_USER_CC and
# QLX_C_USER_FLAGS then name the compiler and the flags that bring it.
# Usage: build_c_user.sh SCRATCH_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1/kolvane_user
flags=$(pkg-config --cflags --libs kolvane)
# shellcheck disable=SC2086  # the flags are words
"${QLX_C_USER_CC:-cc}" -std=c99 -Wall -Wextra -Werror -o "$out" "$here/kolvane_user.c" $flags \
  ${QLX_C_USER_FLAGS:-}
"$out"
