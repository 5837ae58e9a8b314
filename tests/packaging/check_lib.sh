# Shared by the packaging checks (sourced): a scratch folder removed at exit, and failures
# counted so that one run lists them all.
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Ends the check: status 1 after any failure, else the summary line.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1"
}
