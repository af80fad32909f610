#!/usr/bin/env bash
# Builds the native tests under ThreadSanitizer (build/tsan) and runs them, every report fatal.
# Kept out of test.sh: a third full build would take a two-core machine past CI's time goal.
# The window tests are left out: they run GTK and WebKitGTK, whose libraries are not built for
# the sanitizer, so it cannot see their own synchronisation and reports every one of their
# threads' hand-offs (none of those reports names a frame of ours beyond the call into the
# toolkit). The checks of the build's include rules and of the installed files have no threads.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install.sh
./scripts/build.sh tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build/tsan --output-on-failure -j "$(nproc)" --timeout 900 \
  -E '^(Window|TheFrameFlows/|layer_|desktop_)'
