#!/usr/bin/env bash
# The Windows installer, run under Wine in a throw-away prefix: a silent install puts the
# program, its shortcuts and its uninstall entry in place; the installed program runs
# from there, updates itself there from a release server on loopback and sets the
# entry's version to its own; an install while the program runs waits, then fails; an
# install over an older one upgrades it in place; a silent uninstall removes the program
# and keeps the shop's data. Run under xvfb-run: only the running program is given the
# display.
set -euo pipefail
usage="usage: xvfb-run -a windows_installer_test.sh tallyforge-setup.exe tallyforge.exe VERSION"
setup=${1:?$usage}
program=${2:?$usage}
version=${3:?$usage}
display=${DISPLAY:?$usage}
for file in "$setup" "$program"; do
  if [[ ! -f $file ]]; then
    echo "$file is missing: build the Windows program first (make windows)" >&2
    exit 2
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyforge-installer-XXXXXX")
# A prefix of its own, as scripts/wine-run.sh makes one. Its Desktop and Documents link
# to $HOME, so HOME is throw-away too, and Wine writes no menu entries for the shortcuts.
export WINEPREFIX=$work/wine HOME=$work/home
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tallyforge'
# A value of the uninstall entry, empty when the entry or the value is missing.
entry_value() {
  local line
  line=$(wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | grep -E "^ +$1 ") || return 0
  echo "${line##* REG_SZ    }"
}
# How many entries under Uninstall are named tallyforge.
entries() {
  wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | grep -cE '^ +DisplayName +REG_SZ +tallyforge$' || true
}

wine "$setup" /S || fail "the silent install ended with status $?"
user=$(wine cmd /c echo %USERNAME% | tr -d '\r')
profile=$WINEPREFIX/drive_c/users/$user
installed=$profile/AppData/Local/Programs/tallyforge
data=$profile/AppData/Local/tallyforge
settings=$profile/AppData/Roaming/tallyforge
start_menu=$profile/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/tallyforge.lnk
desktop=$profile/Desktop/tallyforge.lnk

cmp -s "$program" "$installed/tallyforge.exe" || fail "tallyforge.exe is not installed"
[[ -f $installed/uninstall.exe ]] || fail "no uninstaller"
[[ -f $start_menu ]] || fail "no Start-menu shortcut"
[[ -f $desktop ]] || fail "no desktop shortcut"
[[ $(entry_value DisplayVersion) == "$version" ]] || fail "DisplayVersion is '$(entry_value DisplayVersion)'"
[[ $(entry_value QuietUninstallString) == *'\uninstall.exe" /S' ]] || fail "no QuietUninstallString"
echo "installed in $installed, version $version"

# The backup commands run without a window: no display, no WebView2.
listed=$(wine "$installed/tallyforge.exe" --list-backups | tr -d '\r')
[[ $listed == 'No backups in '*'\tallyforge\backups' ]] || fail "--list-backups said: $listed"

# The installed program, started with a display: with no WebView2 runtime under Wine it
# holds its store open behind the message that offers the runtime's download page. Wine
# gives a session the display of the process that starts it: wait for the one without to
# end, and give the installer the same display.
wineserver -w
DISPLAY=$display wine "$installed/tallyforge.exe" >"$work/program.log" 2>&1 &
running=$!
until [[ -f $data/Database.db ]]; do
  kill -0 "$running" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
  sleep 0.2
done
status=0
DISPLAY=$display wine "$setup" /S 2>"$work/setup.err" || status=$?
[[ $status == 2 ]] || fail "an install while the program runs ended with status $status"
grep -q 'still open' "$work/setup.err" || fail "the refused install said: $(cat "$work/setup.err")"
kill -0 "$running" 2>/dev/null || fail "the program ended: $(cat "$work/program.log")"
wine taskkill /f /im tallyforge.exe >/dev/null
wait "$running" || true
wineserver -w
echo "an install while the program runs: $(tr -d '\r' <"$work/setup.err")"

# A release server on loopback (openssl s_server) offers a newer version: this build with
# bytes added at its end, signed with a key of the test's own, over TLS with a certificate
# of the test's own. Each reply is a file that holds it whole, with its length. The
# certificate names localhost: Wine's certificate check matches host names only.
release=$work/release
mkdir -p "$release"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
  -subj /CN=localhost -addext subjectAltName=DNS:localhost \
  -addext keyUsage=critical,digitalSignature,keyCertSign \
  -keyout "$work/server.key" -out "$work/server.pem" 2>/dev/null
openssl genpkey -algorithm ed25519 -out "$work/signing.key"
{ cat "$program"; printf 'updated in place'; } >"$work/tallyforge.exe"
openssl pkeyutl -sign -rawin -inkey "$work/signing.key" -in "$work/tallyforge.exe" |
  base64 -w0 >"$work/tallyforge.exe.sig"
echo v9.9 >"$work/version.txt"
for file in version.txt tallyforge.exe tallyforge.exe.sig; do
  { printf 'HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n' "$(stat -c %s "$work/$file")"
    cat "$work/$file"; } >"$release/$file"
done
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 40000))
  (cd "$release" && exec openssl s_server -HTTP -accept "127.0.0.1:$port" \
    -cert "$work/server.pem" -key "$work/server.key") >"$work/server.log" 2>&1 &
  server=$!
  until grep -q ACCEPT "$work/server.log" || ! kill -0 "$server" 2>/dev/null; do sleep 0.1; done
  kill -0 "$server" 2>/dev/null && break
done
kill -0 "$server" 2>/dev/null || fail "the release server did not start: $(cat "$work/server.log")"
trap 'kill "$server" 2>/dev/null; wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

# The installed program updates itself in its folder, and the uninstall entry, which an
# older version's installer wrote, comes to name this one. With no display it then ends.
wine reg add "$uninstall_key" /v DisplayVersion /d 0.9.0 /f >/dev/null
TALLYFORGE_UPDATE_URL=https://localhost:$port \
  TALLYFORGE_UPDATE_PUBKEY=$(openssl pkey -in "$work/signing.key" -pubout -outform DER | tail -c 32 | base64 -w0) \
  TALLYFORGE_UPDATE_CAFILE=$(winepath -w "$work/server.pem") \
  wine "$installed/tallyforge.exe" >"$work/update.log" 2>&1 || true
grep -q 'Update successful' "$work/update.log" || fail "no self-update: $(cat "$work/update.log")"
cmp -s "$work/tallyforge.exe" "$installed/tallyforge.exe" ||
  fail "the self-update did not replace the installed tallyforge.exe"
[[ ! -e $installed/.tallyforge.exe.new ]] || fail "the self-update left its download"
[[ $(entry_value DisplayVersion) == "$version" ]] ||
  fail "the program left DisplayVersion '$(entry_value DisplayVersion)'"
[[ $(wine "$installed/tallyforge.exe" --version | tr -d '\r') == 'tallyforge v'* ]] ||
  fail "the updated program does not run"
echo "updated itself in $installed; the uninstall entry names version $version"
store_before=$(cksum <"$data/Database.db")
[[ -f $settings/settings.json ]] || fail "the program wrote no settings.json"

# An older version in place: another executable and another version in its entry.
printf 'an older tallyforge.exe' >"$installed/tallyforge.exe"
wine reg add "$uninstall_key" /v DisplayVersion /d 0.9.0 /f >/dev/null
wine "$setup" /S || fail "the upgrade ended with status $?"
cmp -s "$program" "$installed/tallyforge.exe" || fail "the upgrade left the old tallyforge.exe"
[[ $(entry_value DisplayVersion) == "$version" ]] || fail "after the upgrade, DisplayVersion is '$(entry_value DisplayVersion)'"
[[ $(entries) == 1 ]] || fail "after the upgrade, $(entries) uninstall entries"
echo "upgraded in place: one uninstall entry, version $version"

# The uninstaller runs from a copy of itself in the temporary folder: wait for the prefix's
# last process.
wine "$installed/uninstall.exe" /S || fail "the silent uninstall ended with status $?"
wineserver -w
[[ ! -e $installed ]] || fail "left in $installed: $(ls -A "$installed")"
[[ ! -e $start_menu ]] || fail "the Start-menu shortcut is left"
[[ ! -e $desktop ]] || fail "the desktop shortcut is left"
[[ $(entries) == 0 ]] || fail "the uninstall entry is left"
[[ $(cksum <"$data/Database.db") == "$store_before" ]] || fail "the store did not survive"
[[ -f $settings/settings.json ]] || fail "settings.json did not survive"
echo "uninstalled; the store and settings.json are kept"
