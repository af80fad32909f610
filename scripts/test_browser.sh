#!/usr/bin/env bash
# Runs the browser tests: the embedded page in Debian's Chromium (headless), served by the
# browser test host of a build tree. Usage: scripts/test_browser.sh [build-dir] (default
# build/release). Needs ui/node_modules (scripts/build_ui.sh) and the chromium package.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
host=""
for candidate in "$build/tests/browser/zelkor-browser-host" "$build/zelkor-browser-host"; do
  if [ -x "$candidate" ]; then host=$(realpath "$candidate"); break; fi
done
if [ -z "$host" ]; then
  echo "zelkor-browser-host not found in $build (build the tree first)" >&2
  exit 1
fi
if [ ! -d ui/node_modules/playwright-core ]; then
  echo "ui/node_modules is missing: run scripts/build_ui.sh first" >&2
  exit 1
fi
ZELKOR_BROWSER_HOST="$host" node --test tests/browser/
