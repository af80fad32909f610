#!/usr/bin/env bash
# Runs the front end's tests: first the pure helper tables under tests/ui (node only, no
# browser), then the flows in Debian's Chromium (headless) under tests/browser, served by the
# browser test host of a build tree from ui/dist on disk and backed by that tree's test server.
# Usage: scripts/test_browser.sh [build-dir] (default build/release). Needs ui/node_modules and
# ui/dist (scripts/build_ui.sh) and the chromium package. Screenshots go to
# build/test-artifacts/ui/. Exits non-zero when any test fails or cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}

find_program() {
  local name=$1 dir=$2 candidate
  for candidate in "$build/$dir/$name" "$build/$name"; do
    if [ -x "$candidate" ]; then realpath "$candidate"; return 0; fi
  done
  echo "$name not found in $build (build the tree first)" >&2
  return 1
}

host=$(find_program zelkor-browser-host tests/browser)
server=$(find_program zelkor-test-server tests/support)
printer=$(find_program zelkor-test-printer tests/printing)
if [ ! -d ui/node_modules/playwright-core ]; then
  echo "ui/node_modules is missing: run scripts/build_ui.sh first" >&2
  exit 1
fi
if [ ! -f ui/dist/index.html ]; then
  echo "ui/dist is missing: run scripts/build_ui.sh first" >&2
  exit 1
fi

# Each test file starts its own Chromium, host and server: half the cores, at least two.
cores=$(nproc)
concurrency=$(( cores / 2 > 2 ? cores / 2 : 2 ))
mkdir -p build/test-artifacts/ui

status=0
if [ -d tests/ui ]; then
  node --test --test-concurrency="$concurrency" tests/ui/ || status=1
else
  echo "tests/ui is absent: no helper tables to run"
fi

ZELKOR_BROWSER_HOST="$host" ZELKOR_TEST_SERVER="$server" ZELKOR_TEST_PRINTER="$printer" \
  ZELKOR_UI_ASSETS=ui/dist \
  node --test --test-concurrency="$concurrency" tests/browser/ || status=1

exit "$status"
