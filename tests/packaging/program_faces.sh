#!/usr/bin/env bash
# --help and --version of the four programs work anywhere: without a display or a Qt platform,
# with nothing on stderr. Usage: program_faces.sh BIN_DIR VERSION
set -uo pipefail
bin=$1
version=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# shellcheck source=check_lib.sh
source "$(dirname "$0")/check_lib.sh"

for program in qlx plotwick qlxctl qlx-drivesim; do
  for option in --help --version; do
    status=0
    "$bin/$program" "$option" >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 0 ] || fail "$program $option exits $status: $(head -c 300 "$scratch/err")"
    [ -s "$scratch/err" ] && fail "$program $option writes to stderr: $(head -c 300 "$scratch/err")"
    case $option in
      --help) grep -qi "usage: $program" "$scratch/out" || fail "$program --help prints no usage line" ;;
      --version)
        [ "$(cat "$scratch/out")" = "$program (QLX) $version" ] ||
          fail "$program --version prints '$(cat "$scratch/out")', not '$program (QLX) $version'"
        ;;
    esac
  done
done

# qlx judges its own options before Qt looks for a display: a wrong one is refused with a reason.
status=0
"$bin/qlx" --no-such-option >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 2 ] || fail "qlx --no-such-option exits $status, not 2"
grep -q "unknown option --no-such-option" "$scratch/err" || fail "qlx --no-such-option gives no reason"
# A refused value is quoted with its control characters spelled out, so it cannot steer the terminal.
"$bin/qlx" --baud $'\e[2J' >"$scratch/out" 2>"$scratch/err"
grep -qF "not '\x1B[2J'" "$scratch/err" || fail "qlx --baud quotes a control character raw: $(od -c "$scratch/err" | head -3)"
# Qt's own options still reach Qt.
status=0
"$bin/qlx" -platform offscreen --version >"$scratch/out" 2>/dev/null || status=$?
[ "$status" -eq 0 ] && [ "$(cat "$scratch/out")" = "qlx (QLX) $version" ] ||
  fail "qlx -platform offscreen --version: exit $status, '$(cat "$scratch/out")'"

finish "program faces: --help and --version of all four programs work without a display"
