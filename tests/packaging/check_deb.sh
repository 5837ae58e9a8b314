#!/usr/bin/env bash
# Checks the Debian package: its fields, its contents (check_tree.sh on the unpacked files),
# lintian (no errors), then installs it with dpkg -i, uses the installed programs and library,
# and removes it again with dpkg --purge (dpkg -r would keep its record, as the package has a
# postrm). Usage: check_deb.sh PACKAGE.deb VERSION
# The install step needs root (sudo is used otherwise) and is skipped, with a notice, when a
# qlx package is installed on this machine already: the check must not replace a user's own.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
scratch=$(mktemp -d)
installed=
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
cleanup() {
  if [ -n "$installed" ]; then
    "${sudo_cmd[@]}" dpkg --purge qlx >/dev/null || echo "check_deb: could not remove qlx again" >&2
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = qlx ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version), not $version"
[ "$(field Section)" = electronics ] || fail "section $(field Section)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no maintainer or description"
# Dependencies found by dpkg-shlibdeps from what the programs link, plus the Qt platform plugins.
depends=$(field Depends | tr ',' '\n' | awk '{ print $1 }')
for dependency in libc6 libstdc++6 libqt6widgets6 libqt6serialport6 libqt6charts6 qt6-qpa-plugins; do
  grep -qxF "$dependency" <<<"$depends" || fail "Depends lacks $dependency: $(field Depends)"
done
# The completion files work once bash-completion loads them; the Chinese texts need the font.
recommends=$(field Recommends | tr ',' '\n' | awk '{ print $1 }')
for recommended in bash-completion fonts-noto-cjk qt6-translations-l10n; do
  grep -qxF "$recommended" <<<"$recommends" || fail "Recommends lacks $recommended: $(field Recommends)"
done

echo "== contents (dpkg -c)"
dpkg-deb -c "$deb" | awk '{ print $1, $6, $7, $8 }'
dpkg-deb -x "$deb" "$scratch/root"
"$here/check_tree.sh" "$scratch/root/usr" /usr

echo "== lintian"
status=0
lintian --fail-on error "$deb" >"$scratch/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reports errors (exit status $status)"

if dpkg-query -W -f='${Status}' qlx 2>/dev/null | grep -q 'install ok installed'; then
  echo "check_deb: qlx is installed on this machine already; not installing over it"
  exit 0
fi
echo "== dpkg -i"
installed=yes
"${sudo_cmd[@]}" dpkg -i "$deb"
[ "$(command -v qlxctl)" = /usr/bin/qlxctl ] || fail "qlxctl is not /usr/bin/qlxctl on PATH"
[ "$(env -u LD_LIBRARY_PATH qlxctl --version)" = "qlxctl (QLX) $version" ] ||
  fail "the installed qlxctl --version says '$(qlxctl --version)'"
env -u LD_LIBRARY_PATH -u PKG_CONFIG_PATH "$here/build_c_user.sh" "$scratch"

echo "== dpkg --purge"
"${sudo_cmd[@]}" dpkg --purge qlx
installed=
status_after=$(dpkg-query -W -f='${Status}' qlx 2>/dev/null || true)
case $status_after in "" | *"ok not-installed") ;; *) fail "after dpkg --purge qlx is '$status_after'" ;; esac
[ ! -e /usr/bin/qlxctl ] || fail "/usr/bin/qlxctl is still there"
echo "package $(basename "$deb"): contents complete, lintian without errors, installs, works, removes"
