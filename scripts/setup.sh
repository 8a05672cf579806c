#!/usr/bin/env bash
# Installs what building and testing need, and nothing when it is all there already.
# Debian packages first, then the npm packages pinned by the lockfiles.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config git ca-certificates
  # The C++ habits: the format check in make test, and make tidy.
  clang-format clang-tidy
  libgtk-4-dev libwebkitgtk-6.0-dev libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev libcpp-httplib-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  nodejs npm
  xvfb xauth xdotool chromium
  # The page's fonts: Inter, JetBrains Mono and an Arabic interface font.
  fonts-inter fonts-jetbrains-mono fonts-noto-ui-core
  # The Windows build: the MinGW-w64 cross-compiler, libgcrypt for it, and Wine to test it.
  g++-mingw-w64-x86-64-posix libgcrypt-mingw-w64-dev wine wine64
  # The Windows installer: windres for the icon and version resource, the icon drawn from
  # the SVG, and makensis.
  binutils-mingw-w64-x86-64 librsvg2-bin icoutils nsis
)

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
