#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the cashier need.
# Safe to run again: it only adds what is missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

backports=/etc/apt/sources.list.d/bookworm-backports.list
if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo 'deb http://deb.debian.org/debian bookworm-backports main' | $SUDO tee "$backports" >/dev/null
fi

packages=(
  build-essential cmake ninja-build pkg-config git clang clang-format libclang-rt-14-dev
  libsodium-dev nlohmann-json3-dev libexpected-dev libbrotli-dev libcurl4-openssl-dev
  libglib2.0-dev libcups2-dev cups cups-client cups-bsd
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  chromium xdg-utils
  libgtk-3-dev libwebkit2gtk-4.1-dev librsvg2-common xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The front end's build and browser tests run on Node.js (20 or newer for the browser tests);
# Debian's own is used only where the machine has none.
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi
sqlcipher_ok=0
if dpkg-query -W -f='${Version}' libsqlcipher-dev 2>/dev/null | grep -q '^4\.6'; then sqlcipher_ok=1; fi

if [ ${#missing[@]} -gt 0 ] || [ $sqlcipher_ok -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if [ $sqlcipher_ok -eq 0 ]; then
    $SUDO apt-get install -y -q --no-install-recommends -t bookworm-backports libsqlcipher-dev
  fi
fi
