#!/usr/bin/env bash
# Builds the production as one web page with Debian's emscripten into a folder any static
# web server can serve: index.html, index.js and index.wasm.
#   scripts/build-web.sh [OUTPUT_FOLDER]     (default: build-web/site)
# BUILD_WEB_JOBS sets the compile jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-build-web/site}
case "$out" in /*) ;; *) out="$root/$out" ;; esac
if ! command -v emcmake >/dev/null; then
  echo "build-web.sh: emscripten is not installed (scripts/setup-debian.sh web installs it)" >&2
  exit 1
fi
# emcc runs its JavaScript tools with Node; Debian keeps their modules in its own folder.
if [ -d /usr/share/nodejs ]; then
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
fi
build=${BUILD_WEB_DIR:-$root/build-web/cmake}
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"${BUILD_WEB_JOBS:-$(nproc)}" --target ombrevalisse
mkdir -p "$out"
for f in index.html index.js index.wasm; do
  cp "$build/bin/$f" "$out/$f.tmp"
  mv "$out/$f.tmp" "$out/$f"
done
echo "The page is in $out ($(du -sh "$out" | cut -f1))"
