#!/usr/bin/env bash
# Checks the front end's sources against its pinned formatter (Prettier) and linter (ESLint),
# as clang-format and the compiler's warnings do for the native side. With --fix it rewrites the
# files instead. Needs ui/node_modules (scripts/build_ui.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/../ui"

if [ ! -x node_modules/.bin/prettier ] || [ ! -x node_modules/.bin/eslint ]; then
  echo "ui/node_modules lacks the formatter or the linter: run scripts/build_ui.sh first" >&2
  exit 1
fi

if [ "${1:-}" = "--fix" ]; then
  node_modules/.bin/prettier --log-level=warn --write src tools eslint.config.mjs
  node_modules/.bin/eslint --fix .
else
  node_modules/.bin/prettier --log-level=warn --check src tools eslint.config.mjs
  node_modules/.bin/eslint .
fi
