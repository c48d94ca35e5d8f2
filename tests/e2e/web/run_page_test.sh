#!/usr/bin/env bash
# One browser run of the built page: run_page_test.sh SITE RENDER_TOOL ANGLE WORK_DIR.
# Serves SITE on a free localhost port for the run; exits 77 (skipped) when Chromium, Node
# or the built page is missing, saying which.
set -euo pipefail
site=$1 render=$2 angle=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
chromium=$(command -v chromium || true)
missing=()
[ -n "$chromium" ] || missing+=("chromium")
command -v node >/dev/null || missing+=("node")
command -v python3 >/dev/null || missing+=("python3")
[ -f "$site/index.html" ] || missing+=("the built page ($site; emscripten)")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: missing ${missing[*]} (scripts/setup-debian.sh web installs them)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
# Port 0: the server takes a free port and names it on its first line.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$site" >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 200); do
  port=$(sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$work/server.log" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 0.05
done
[ -n "$port" ] || { echo "the web server named no port"; cat "$work/server.log"; exit 1; }
pictures=compare
[ "$angle" = swiftshader ] && pictures=plausible
node "$here/page_run.mjs" --chromium "$chromium" --url "http://127.0.0.1:$port/index.html" \
  --render "$render" --work "$work" --angle "$angle" --pictures "$pictures"
