#!/usr/bin/env bash
# Finds every outside command that the build, the tests and the scripts call, before
# any suite starts, so that a missing install step fails in one clear line and not as a
# test failure twenty minutes in. Each command is listed with the Debian package that
# scripts/setup.sh installs for it.
set -uo pipefail

tools=(
  "cmake cmake"
  "ctest cmake"
  "g++ build-essential"
  "pkg-config pkg-config"
  "clang-format clang-format"
  "x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix"
  "x86_64-w64-mingw32-windres binutils-mingw-w64-x86-64"
  "rsvg-convert librsvg2-bin"
  "icotool icoutils"
  "makensis nsis"
  "node nodejs"
  "npm npm"
  "npx npm"
  "xvfb-run xvfb"
  "Xvfb xvfb"
  "xauth xauth"
  "xdotool xdotool"
  "setxkbmap x11-xkb-utils"
  "/usr/bin/chromium chromium"
  "zbarimg zbar-tools"
  "soffice libreoffice-calc-nogui"
  "wine wine"
  "wineserver wine"
  "winepath wine"
  "openssl openssl"
  "rsvg-convert librsvg2-bin"
  "cpack cmake"
  "file file"
  "dpkg-shlibdeps dpkg-dev"
  "dpkg-buildflags dpkg-dev"
  "dpkg-deb dpkg"
  "desktop-file-validate desktop-file-utils"
  "appstreamcli appstream"
  "lintian lintian"
)

missing=0
for entry in "${tools[@]}"; do
  read -r command package <<<"$entry"
  if ! command -v "$command" >/dev/null 2>&1; then
    echo "missing command: $command (Debian package $package; scripts/setup.sh installs it)" >&2
    missing=1
  fi
done
exit "$missing"
