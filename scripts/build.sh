#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [release|asan|tsan] (default release).
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
./scripts/build_ui.sh
jobs=$(nproc)
case "$flavour" in
  release)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKOR_WERROR=ON ;;
  asan)
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELKOR_WERROR=ON \
      -DZELKOR_SANITIZE=ON -DZELKOR_BUILD_BENCH=OFF ;;
  tsan)
    cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELKOR_WERROR=ON \
      -DZELKOR_TSAN=ON -DZELKOR_BUILD_BENCH=OFF ;;
  *) echo "unknown build flavour: $flavour" >&2; exit 2 ;;
esac
cmake --build "build/$flavour" -j "$jobs"
