#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test suite: the release build, the front end's
# formatter and linter check, the browser tests, the fuzz targets for a bounded time, then every
# test again under AddressSanitizer and UndefinedBehaviorSanitizer. Each stage's time is printed,
# so a slow stage shows in the CI log.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_start=$SECONDS
stage() {
  echo "== $1 took $((SECONDS - stage_start)) s (total $SECONDS s)"
  stage_start=$SECONDS
}

./scripts/install.sh
stage install
jobs=$(nproc)

./scripts/build.sh release
stage "release build"
ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 600
stage "release tests"
./scripts/lint_ui.sh
stage "front-end format and lint"
./scripts/test_browser.sh build/release
stage "browser tests"
./scripts/fuzz.sh 30
stage "fuzzing"

./scripts/build.sh asan
stage "asan build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 900
stage "asan tests"
