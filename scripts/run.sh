#!/usr/bin/env bash
# Installs what is needed, builds, and starts the cashier.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install.sh
./scripts/build.sh release
exec build/release/src/app/zelkor-pos "$@"
