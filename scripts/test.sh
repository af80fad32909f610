#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test suite: the release build with the browser
# tests, the fuzz targets for a bounded time, then every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install.sh
jobs=$(nproc)

./scripts/build.sh release
ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 600
./scripts/test_browser.sh build/release
./scripts/fuzz.sh 30

./scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 900
