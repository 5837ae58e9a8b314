#!/usr/bin/env bash
# Checks an installed QLX tree: what `cmake --install` puts under a prefix, or what the Debian
# package unpacks. Usage: check_tree.sh TREE PREFIX
#   TREE    the folder the files are in now (the prefix itself, or an unpacked package's /usr)
#   PREFIX  the prefix they are meant for (kolvane.pc names it)
# Every failure is listed; the exit status is 1 when there was one.
set -uo pipefail
tree=$(cd "$1" && pwd)
prefix=$2
programs=(qlx plotwick qlxctl qlx-drivesim)
icon_sizes=(16 22 24 32 48 64 128 256)
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM LD_LIBRARY_PATH

# The programs run from the tree without help from the environment, and those linked with
# libkolvane load the tree's own copy.
for program in "${programs[@]}"; do
  file=$tree/bin/$program
  [ -x "$file" ] || { fail "bin/$program is missing"; continue; }
  "$file" --version >/dev/null 2>"$scratch/err" || fail "bin/$program --version: $(cat "$scratch/err")"
done
for program in qlx qlxctl; do
  [ -x "$tree/bin/$program" ] || continue
  loaded=$(ldd "$tree/bin/$program" | awk '$1 == "libkolvane.so.1" { print $3 }')
  case $loaded in
    "$tree"/*) ;;
    *) fail "bin/$program loads libkolvane.so.1 from '$loaded', not from the tree" ;;
  esac
done

# plotwick finds its window module in the tree: a picture needs it, and no display.
if [ -x "$tree/bin/plotwick" ]; then
  "$tree/bin/plotwick" --formula x --count 3 --png "$scratch/plot.png" >/dev/null 2>"$scratch/err" &&
    [ -s "$scratch/plot.png" ] || fail "bin/plotwick --png: $(cat "$scratch/err")"
fi

# The library: a real file with its SONAME, and the two links; its header and pkg-config file.
pc=$(find "$tree" -name kolvane.pc -path '*/pkgconfig/*' | head -n 1)
if [ -z "$pc" ]; then
  fail "no pkgconfig/kolvane.pc"
else
  libdir=$(dirname "$(dirname "$pc")")
  real=$libdir/libkolvane.so.1.1.0
  [ -f "$real" ] && [ ! -L "$real" ] || fail "${real#"$tree"/} is missing"
  soname=$(readelf -d "$real" 2>/dev/null | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  [ "$soname" = libkolvane.so.1 ] || fail "libkolvane's SONAME is '$soname', not libkolvane.so.1"
  [ "$(readlink "$libdir/libkolvane.so.1")" = libkolvane.so.1.1.0 ] ||
    fail "libkolvane.so.1 does not link to libkolvane.so.1.1.0"
  [ -L "$libdir/libkolvane.so" ] && [ "$(readlink -f "$libdir/libkolvane.so")" = "$(readlink -f "$real")" ] ||
    fail "libkolvane.so does not link to the library"
  # The pc file names the prefix and the folders the files are really in below it.
  pc_value() { sed -n "s/^$1=//p" "$pc" | sed "s|\${prefix}|$prefix|"; }
  [ "$(sed -n 's/^prefix=//p' "$pc")" = "$prefix" ] || fail "kolvane.pc: prefix is not $prefix"
  [ "$(pc_value libdir)" = "$prefix${libdir#"$tree"}" ] || fail "kolvane.pc: libdir is $(pc_value libdir)"
  [ -f "$tree$(pc_value includedir | sed "s|^$prefix||")/kolvane.h" ] ||
    fail "kolvane.pc: no kolvane.h in includedir $(pc_value includedir)"
  grep -q '^Libs: .*-lkolvane' "$pc" || fail "kolvane.pc: Libs has no -lkolvane"
fi
[ -f "$tree/include/kolvane.h" ] || fail "include/kolvane.h is missing"

# Desktop entries that the desktop accepts, naming programs and icons of the tree.
for name in qlx plotwick; do
  entry=$tree/share/applications/$name.desktop
  [ -f "$entry" ] || { fail "share/applications/$name.desktop is missing"; continue; }
  if ! desktop-file-validate "$entry" >"$scratch/out" 2>&1 || [ -s "$scratch/out" ]; then
    fail "desktop-file-validate $name.desktop: $(cat "$scratch/out")"
  fi
  exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$tree/bin/$exec_program" ] || fail "$name.desktop: Exec=$exec_program is not in bin/"
  # A file opened with the program from a file manager reaches it on the command line.
  grep -qx "Exec=$exec_program %f" "$entry" || fail "$name.desktop: Exec does not pass the file (%f)"
  [ "$(sed -n 's/^Icon=//p' "$entry")" = "$name" ] || fail "$name.desktop: Icon is not $name"
done

# Icons at every hicolor size, each of the size its folder says.
for size in "${icon_sizes[@]}"; do
  for name in qlx plotwick; do
    icon=$tree/share/icons/hicolor/${size}x$size/apps/$name.png
    file -b "$icon" 2>/dev/null | grep -q "^PNG image data, $size x $size," ||
      fail "share/icons/hicolor/${size}x$size/apps/$name.png is not a $size x $size PNG"
  done
done

# Manual pages that render without a warning and name every option of the program's --help.
for program in "${programs[@]}"; do
  page=$tree/share/man/man1/$program.1.gz
  [ -f "$page" ] || { fail "share/man/man1/$program.1.gz is missing"; continue; }
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" \
    >"$scratch/page" 2>"$scratch/err"
  [ -s "$scratch/err" ] && fail "man $program warns: $(head -c 500 "$scratch/err")"
  [ -x "$tree/bin/$program" ] || continue
  for option in $("$tree/bin/$program" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
    grep -qe "$option" "$scratch/page" || fail "man $program does not explain $option"
  done
done

# Bash completion under each program's name, offering every option of its --help.
completions=$tree/share/bash-completion/completions
offered() {  # offered FILE WORD... : what completing the last word offers
  bash -c 'source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
           fn=$(complete -p "$1" | sed "s/.*-F \([^ ]*\).*/\1/"); "$fn" 2>/dev/null
           printf "%s\n" "${COMPREPLY[@]}"' _ "$@"
}
for program in qlx qlxctl plotwick qlx-drivesim; do
  file=$completions/$program
  [ -f "$file" ] || { fail "share/bash-completion/completions/$program is missing"; continue; }
  bash -n "$file" || { fail "completion for $program does not parse"; continue; }
  [ -x "$tree/bin/$program" ] || continue
  {
    offered "$file" "$program" -
    # qlxctl's command options follow their command.
    [ "$program" = qlxctl ] && for command in stream monitor check; do
      offered "$file" qlxctl --port /dev/null "$command" -
    done
  } | sort -u >"$scratch/offered"
  for option in $("$tree/bin/$program" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
    grep -qx -e "$option" "$scratch/offered" || fail "completion for $program does not offer $option"
  done
done
# qlx FILE and plotwick FILE: a word that is no option completes to a trajectory file.
touch "$scratch/run.txt" "$scratch/run.csv"
for program in qlx plotwick; do
  offered "$completions/$program" "$program" "$scratch/run" >"$scratch/offered"
  grep -qx "$scratch/run.txt" "$scratch/offered" && ! grep -q "run.csv" "$scratch/offered" ||
    fail "completion for $program does not offer the .txt file to open: $(cat "$scratch/offered")"
done
offered "$completions/qlxctl" qlxctl --port /dev/null fl | grep -qx flash ||
  fail "completion for qlxctl does not complete the command 'fl' to flash"
# Bash hands "tcp://host:4000" over in pieces split at each colon.
offered "$completions/qlxctl" qlxctl --port tcp : //host : 4000 fl | grep -qx flash ||
  fail "completion for qlxctl loses the command after a tcp:// port"
offered "$completions/qlxctl" qlxctl --port tcp : | grep -qx // ||
  fail "completion for qlxctl does not complete 'tcp:' (bash replaces what follows the colon)"

# The windows' English translations, where the programs look for them.
for program in qlx plotwick; do
  qm=$tree/share/qlx/translations/${program}_en.qm
  [ -s "$qm" ] || fail "share/qlx/translations/${program}_en.qm is missing"
done

for doc in copyright changelog.gz; do
  [ -f "$tree/share/doc/qlx/$doc" ] || fail "share/doc/qlx/$doc is missing"
done

finish "installed tree $tree (for $prefix): complete"
