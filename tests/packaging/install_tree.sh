#!/usr/bin/env bash
# `cmake --install` to a fresh prefix gives a complete tree (check_tree.sh) that C programs build
# against with pkg-config, and whose programs still run once the tree is moved elsewhere.
# Usage: install_tree.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; exit 1; }
"$here/check_tree.sh" "$prefix" "$prefix"

pc=$(find "$prefix" -name kolvane.pc)
PKG_CONFIG_PATH=$(dirname "$pc") LD_LIBRARY_PATH=$(dirname "$(dirname "$pc")") \
  "$here/build_c_user.sh" "$scratch"

mv "$prefix" "$scratch/moved"
env -u LD_LIBRARY_PATH "$scratch/moved/bin/qlxctl" --version >/dev/null ||
  { echo "FAIL: qlxctl does not run once its tree is moved" >&2; exit 1; }
echo "install tree: complete, usable from C, relocatable"
