#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, headless, in a Wine prefix of its own
# that is thrown away afterwards (or in $TALLYFORGE_WINEPREFIX when that is set, which
# saves the prefix's set-up for a series of runs).
set -euo pipefail
program=${1:?usage: wine-run.sh PROGRAM.exe [ARGUMENTS...]}
shift
if [[ ! -f $program ]]; then
  echo "wine-run.sh: $program is missing: build the Windows program first (make windows)" >&2
  exit 2
fi
if [[ -n ${TALLYFORGE_WINEPREFIX:-} ]]; then
  export WINEPREFIX=$TALLYFORGE_WINEPREFIX
else
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tallyforge-wine-XXXXXX")
  export WINEPREFIX
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
fi
# No display, no debug chatter, and no offer to install Mono or Gecko into the prefix.
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
wine "$program" "$@"
