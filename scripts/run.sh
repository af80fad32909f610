#!/usr/bin/env bash
# Installs what is needed, builds, and starts the cashier.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install.sh
./scripts/build.sh release
app=build/release/src/app/zelkor-pos
if [ -x "$app" ]; then
  exec "$app" "$@"
fi
echo "Built. The cashier window is not part of this build yet; the libraries and tests are in build/release."
