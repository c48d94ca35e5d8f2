#!/usr/bin/env bash
# Installs emscripten if missing, builds the web page (scripts/build-web.sh) and serves its
# folder on this machine, printing where to point a browser.
#   scripts/run-web.sh [PORT]     (default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
scripts/setup-debian.sh web
scripts/build-web.sh build-web/site
echo "Point a browser with WebGL 2 at http://localhost:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
