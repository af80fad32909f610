#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the cashier need.
# Safe to run again: it only adds what is missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The address of the Debian main archive as this machine has it configured: the first enabled
# deb822 source whose suites include "bookworm", else the first one-line "deb" entry for it. The
# backports suite is added on that same mirror, so the script follows whatever mirror the machine
# uses and names none itself.
main_archive() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk '
      function flush() {
        if (deb && suite && enabled && uri != "") { print uri; found = 1; exit }
        deb = 0; suite = 0; enabled = 1; uri = ""
      }
      BEGIN { enabled = 1 }
      /^[[:space:]]*$/ { flush(); next }
      tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
      tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == "bookworm") suite = 1 }
      tolower($1) == "enabled:" { if (tolower($2) == "no") enabled = 0 }
      tolower($1) == "uris:" { if (uri == "") uri = $2 }
      END { if (!found) flush() }
    ' "$file" | head -n 1 | grep . && return 0
  done
  local list
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    # deb [options] URI SUITE COMPONENTS...
    sed -E 's/\[[^]]*\]//' "$list" |
      awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' | grep . && return 0
  done
  return 1
}

backports=/etc/apt/sources.list.d/bookworm-backports.list
if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  mirror=$(main_archive) || {
    echo "no Debian bookworm source is configured; cannot add bookworm-backports" >&2
    exit 1
  }
  echo "deb $mirror bookworm-backports main" | $SUDO tee "$backports" >/dev/null
fi

packages=(
  build-essential cmake ninja-build pkg-config git ccache clang clang-format libclang-rt-14-dev
  libsodium-dev nlohmann-json3-dev libexpected-dev libbrotli-dev libcurl4-openssl-dev
  libglib2.0-dev libcups2-dev cups cups-client cups-bsd
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  chromium xdg-utils
  libgtk-3-dev libwebkit2gtk-4.1-dev librsvg2-common xvfb xauth
  desktop-file-utils appstream fonts-noto-color-emoji openbox libxtst-dev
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
