#!/usr/bin/env bash
# Installs what building and running the program need (`make run`, `make deb`), and with
# --test also what the tests, the Windows build and `make tidy` need (`make test`); nothing
# when it is all there already. Debian packages first, then the npm packages pinned by the
# lockfiles.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git ca-certificates
  libgtk-4-dev libwebkitgtk-6.0-dev libssl-dev libcurl4-openssl-dev nlohmann-json3-dev
  # Receipts to a printer of the system's print service (CUPS).
  libcups2-dev
  # The page's build.
  nodejs npm
  # The page's fonts: Inter, JetBrains Mono and an Arabic interface font.
  fonts-inter fonts-jetbrains-mono fonts-noto-ui-core
  # The icon's PNGs, rendered from its SVG; CPack's dependency list for the .deb asks file.
  librsvg2-bin file
)
test_packages=(
  # The C++ habits: the format check in make test, and make tidy.
  clang-format clang-tidy
  libcpp-httplib-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-xkb-utils chromium
  # Reads back the barcodes that the page draws on its labels.
  zbar-tools
  # Makes the workbook of the import's browser test as LibreOffice saves one.
  libreoffice-calc-nogui
  # The Windows build: the MinGW-w64 cross-compiler, libgcrypt for it, and Wine to test it.
  g++-mingw-w64-x86-64-posix libgcrypt-mingw-w64-dev wine wine64
  # The Windows installer: windres for the icon and version resource, icotool for the
  # icon, and makensis.
  binutils-mingw-w64-x86-64 icoutils nsis
  # The installed program's self-update: a release server on loopback, keys and signatures.
  openssl
  # The Debian package's checks.
  desktop-file-utils appstream lintian
)
case "${1:-}" in
  --test) packages+=("${test_packages[@]}") ;;
  "") ;;
  *)
    echo "usage: scripts/setup.sh [--test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A machine may carry its own node and npm outside Debian's packages; keep those.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  # Wait for another installer holding the package lock instead of failing at once.
  apt=(apt-get -o DPkg::Lock::Timeout=600)
  $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lockfile changed since the last install.
npm_install() {
  local dir=$1 stamp="$1/node_modules/.installed-lock"
  if [[ -f $stamp ]] && cmp -s "$dir/package-lock.json" "$stamp"; then
    return
  fi
  echo "Installing npm packages in $dir"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$dir/package-lock.json" "$stamp"
}

npm_install deps
npm_install frontend
