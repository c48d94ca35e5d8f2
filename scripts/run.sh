#!/usr/bin/env bash
# Installs and builds what the production and its tool need (not the tests, benchmarks or
# the Windows build), then runs the production on this machine's display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh run
scripts/build.sh ombrevalisse ombrevalisse-render
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
There is no display to show the production on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run this from a desktop session, or start a virtual one, for example:
  Xvfb :99 -screen 0 1920x1080x24 & DISPLAY=:99 build/bin/ombrevalisse
The build is in build/bin; frames can also be drawn headless:
  build/bin/ombrevalisse-render frame --time 5 --size 1280x720 --out frame.png
MSG
  exit 1
fi
exec build/bin/ombrevalisse
