#!/usr/bin/env bash
# Builds the embedded front end into ui/dist with the eight paths the executable serves.
# Installs the pinned npm packages (npm ci) when package-lock.json changed since the last run.
set -euo pipefail
cd "$(dirname "$0")/../ui"

# Several builds may run at once (a developer's watcher, a test run): one at a time.
exec 9>.build.lock
flock 9

stamp=node_modules/.zelkor-lock-stamp
if ! cmp -s package-lock.json "$stamp" 2>/dev/null; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi

out=dist
rm -rf "$out.tmp"
mkdir -p "$out.tmp/assets" "$out.tmp/js" "$out.tmp/fonts"

# Minified: the window reads the bundle in small pieces through its own scheme and parses all of
# it before the page's first command, so its size is part of every start. The exported names stay.
node_modules/.bin/esbuild src/main.js --bundle --format=esm --target=es2020 --charset=utf8 \
  --minify --legal-comments=none --log-level=warning --outfile="$out.tmp/assets/index-BBSwbEJj.js"
# The stylesheet is one file per shared piece or feature under src/styles, bundled in the order
# index.css imports them; the font and image addresses are the page's own and stay as written.
# The shadow images beside the stylesheets (tools/build_shadows.mjs) go in as data addresses.
node_modules/.bin/esbuild src/styles/index.css --bundle --minify --charset=utf8 --log-level=warning \
  --loader:.png=dataurl \
  --external:/fonts/* --external:/assets/* --outfile="$out.tmp/assets/index-l_xRevh9.css"
# The icon script stays a classic script outside the bundle; its stroked drawings are taken
# from the pinned icon set's package at build time.
node tools/build_icons.mjs src/icons "$out.tmp/js/vesk-icons.js"
cp src/index.html "$out.tmp/index.html"
cp src/quvra-app-icon.svg "$out.tmp/assets/quvra-app-icon.svg"
for face in Regular Medium Bold; do
  cp "node_modules/vazir-font/dist/Vazir-$face.woff2" "$out.tmp/fonts/Vazir-$face.woff2"
done

rm -rf "$out"
mv "$out.tmp" "$out"
echo "ui/dist built"
