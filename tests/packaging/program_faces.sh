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

# refused PROGRAM MESSAGE ARGUMENT...: the command line is refused with exit status 2 and one
# line on stderr, worded alike in all four programs.
refused() {
  local program=$1 message=$2 status=0
  shift 2
  "$bin/$program" "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  local expected="$program: $message (see $program --help)"
  [ "$status" -eq 2 ] && [ "$(cat "$scratch/err")" = "$expected" ] ||
    fail "$program $*: exit $status, '$(head -c 300 "$scratch/err")', not 2 and '$expected'"
}
# qlx judges its own options before Qt looks for a display.
for program in qlx plotwick qlxctl qlx-drivesim; do
  refused "$program" "unknown option --no-such-option" --no-such-option
  refused "$program" "unknown option --no-such-option" --no-such-option=1
  refused "$program" "--version takes no value" --version=1
done
refused qlx "--port needs a value" --port
refused qlxctl "--port needs a value" --port
refused plotwick "--lang needs a value" --lang
refused qlx-drivesim "--link needs a value" --link
refused qlxctl "--baud must be a whole number from 1 to 4000000, not 'fast'" --baud fast probe
refused qlx-drivesim "--baud must be a whole number from 0 to 10000000, not 'fast'" --baud=fast
refused qlxctl "--address must be a whole number from 1 to 255, not '256'" --address=256 probe
refused qlx-drivesim "--stations must be a whole number from 1 to 254, not '255'" --stations 255
refused qlx "--lang takes zh or en, not 'de'" --lang=de
refused plotwick "--lang takes zh or en, not 'de'" --lang de
# "--opt=value" and "--opt value" alike in all four: --help still answers after either.
for form in "--baud=9600" "--baud 9600"; do
  for program in qlx qlxctl qlx-drivesim; do
    # shellcheck disable=SC2086 # the form is two words or one on purpose
    "$bin/$program" $form --help >"$scratch/out" 2>"$scratch/err" ||
      fail "$program $form --help: $(head -c 300 "$scratch/err")"
  done
done
"$bin/plotwick" --lang=en --help >"$scratch/out" 2>"$scratch/err" ||
  fail "plotwick --lang=en --help: $(head -c 300 "$scratch/err")"

# The windows without a display say so and how to work without one, and exit 1 (no abort).
for program in qlx plotwick; do
  for display in "" ":9731"; do
    status=0
    DISPLAY=$display "$bin/$program" >"$scratch/out" 2>"$scratch/err" </dev/null || status=$?
    [ "$status" -eq 1 ] || fail "$program with DISPLAY='$display' exits $status, not 1"
    grep -q "^$program: no display" "$scratch/err" || fail "$program with DISPLAY='$display' does not say 'no display': $(head -c 300 "$scratch/err")"
  done
done
grep -q "qlxctl" <(DISPLAY='' "$bin/qlx" 2>&1) || fail "qlx without a display does not point to qlxctl"
grep -q -- "--formula" <(DISPLAY='' "$bin/plotwick" 2>&1) ||
  fail "plotwick without a display does not name its headless options"
# A refused value is quoted with its control characters spelled out, so it cannot steer the terminal.
"$bin/qlx" --baud $'\e[2J' >"$scratch/out" 2>"$scratch/err"
grep -qF "not '\x1B[2J'" "$scratch/err" || fail "qlx --baud quotes a control character raw: $(od -c "$scratch/err" | head -3)"
# Qt's own options still reach Qt.
status=0
"$bin/qlx" -platform offscreen --version >"$scratch/out" 2>/dev/null || status=$?
[ "$status" -eq 0 ] && [ "$(cat "$scratch/out")" = "qlx (QLX) $version" ] ||
  fail "qlx -platform offscreen --version: exit $status, '$(cat "$scratch/out")'"

finish "program faces: --help, --version and refused command lines of all four programs, and no display"
