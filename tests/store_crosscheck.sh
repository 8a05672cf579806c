#!/usr/bin/env bash
# A store written by the Linux build opens in the Windows build under Wine, and the other
# way round: all four reads give the same rows, and a wrong passphrase opens none.
set -euo pipefail
linux_probe=${1:?usage: store_crosscheck.sh LINUX_PROBE WINDOWS_PROBE.exe}
windows_probe=${2:?usage: store_crosscheck.sh LINUX_PROBE WINDOWS_PROBE.exe}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyforge-crosscheck-XXXXXX")
export TALLYFORGE_WINEPREFIX=$work/wine
trap 'WINEPREFIX=$TALLYFORGE_WINEPREFIX wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

on_linux() { "$linux_probe" "$@"; }
on_windows() { "$root/scripts/wine-run.sh" "$windows_probe" "$@"; }
passphrase='correct horse 42'

on_linux write "$work/linux.db" "$passphrase"
on_windows write "$work/windows.db" "$passphrase"
for made_on in linux windows; do
  for read_on in linux windows; do
    "on_$read_on" read "$work/$made_on.db" "$passphrase" >"$work/$made_on-read-on-$read_on.txt"
    if ! cmp -s "$work/linux-read-on-linux.txt" "$work/$made_on-read-on-$read_on.txt"; then
      echo "a store made on $made_on reads differently on $read_on:" >&2
      diff "$work/linux-read-on-linux.txt" "$work/$made_on-read-on-$read_on.txt" >&2 || true
      exit 1
    fi
    if "on_$read_on" read "$work/$made_on.db" 'wrong horse' >/dev/null 2>&1; then
      echo "a store made on $made_on opens on $read_on with a wrong passphrase" >&2
      exit 1
    fi
  done
done
grep -qx 'rows 4' "$work/linux-read-on-linux.txt"
echo "stores cross-read: $(wc -l <"$work/linux-read-on-linux.txt") lines alike on both builds"
