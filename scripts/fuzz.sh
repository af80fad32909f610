#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target] (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZELKOR_FUZZ=ON -DZELKOR_SANITIZE=ON -DZELKOR_BUILD_BENCH=OFF >/dev/null

targets=()
for source in tests/fuzz/*_fuzz.cpp; do
  [ -e "$source" ] || continue
  targets+=("$(basename "$source" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
cmake --build build/fuzz --target "${targets[@]}" -j "$(nproc)"

for target in "${targets[@]}"; do
  corpus=$(mktemp -d)
  # Seeds: tests/fuzz/corpus/<target>/ (the short name without "_fuzz" is read too).
  for seeds in "tests/fuzz/corpus/$target" "tests/fuzz/corpus/${target%_fuzz}"; do
    if [ -d "$seeds" ]; then
      cp -r "$seeds"/. "$corpus"/
    fi
  done
  echo "fuzzing $target for ${seconds}s"
  log="$corpus.log"
  status=0
  "build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
  tail -n 40 "$log"
  rm -rf "$corpus" "$log"
  if [ "$status" -ne 0 ]; then
    echo "fuzz target $target failed"
    exit "$status"
  fi
done
