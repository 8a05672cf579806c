#!/usr/bin/env bash
# The Debian package that `make deb` builds, as a shop's PC gets it: the files it holds,
# its desktop entry and AppStream data under Debian's validators, its program unpacked
# and run (--version, and --list-backups in a home of its own), and lintian.
set -euo pipefail
usage="usage: deb_package_test.sh PACKAGE.deb VERSION_TEXT DESKTOP_ID"
deb=${1:?$usage}
version_text=${2:?$usage}
id=${3:?$usage}
if [[ ! -f $deb ]]; then
  echo "no package at $deb: make deb builds it" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyforge-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$*" >&2
  exit 1
}

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files.txt"
expected=(
  ./usr/bin/tallyforge
  "./usr/share/applications/$id.desktop"
  "./usr/share/metainfo/$id.metainfo.xml"
  "./usr/share/icons/hicolor/scalable/apps/$id.svg"
  ./usr/share/man/man1/tallyforge.1.gz
  ./usr/share/doc/tallyforge/copyright
  ./usr/share/doc/tallyforge/changelog.gz
)
for size in 16 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/files.txt" || fail "the package lacks $file"
done
outside=$(grep -v -e '^\./usr/' -e '^\./$' "$work/files.txt" || true)
[[ -z $outside ]] || fail "the package installs outside /usr: $outside"

# What apt installs with it: the libraries the program links, and nothing for building
# or testing.
dpkg-deb -f "$deb" Depends Recommends >"$work/depends.txt"
grep -q 'libwebkitgtk-6.0-4' "$work/depends.txt" || fail "no WebKitGTK among: $(cat "$work/depends.txt")"
grep -q 'libcups2' "$work/depends.txt" || fail "no libcups2, which prints receipts, among: $(cat "$work/depends.txt")"
if grep -Eo '[a-z0-9.+-]*(-dev|gtest|googletest|xvfb|chromium|wine|mingw|nodejs|npm)[a-z0-9.+-]*' \
  "$work/depends.txt"; then
  fail "the package pulls in build or test tools"
fi

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop"
# The tree as installed: the AppStream data, and the desktop entry it launches.
appstreamcli validate-tree --no-net "$work/root"

# The unpacked program, in a home of its own.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export XDG_CACHE_HOME=$work/cache
unset TALLYFORGE_PASSPHRASE TALLYFORGE_BACKUP_DIR
program=$work/root/usr/bin/tallyforge
# Each run as an assignment, so that a status other than 0 ends the test here.
out=$("$program" --version)
[[ $out == "tallyforge $version_text" ]] || fail "--version printed: $out"

# A first start with nothing there lists no backups and makes no store.
out=$("$program" --list-backups)
[[ $out == "No backups in $work/data/tallyforge/backups" ]] ||
  fail "--list-backups in a new home printed: $out"
[[ ! -e $work/data/tallyforge/Database.db ]] || fail "--list-backups made a store"
mkdir -p "$work/data/tallyforge/backups"
printf 'x' >"$work/data/tallyforge/backups/Database-20260301-080000.db"
out=$("$program" --list-backups)
[[ $out == "2026-03-01 08:00:00       0.0 MB  $work/data/tallyforge/backups/Database-20260301-080000.db" ]] ||
  fail "--list-backups with one backup printed: $out"

lintian --fail-on error "$deb"
