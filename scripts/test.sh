#!/usr/bin/env bash
# Sets everything up, builds and runs every test (CTest prints the summary), then the
# sanitizer run (scripts/test-sanitized.sh). Fails when either fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh run test windows web
scripts/build.sh
status=0
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 900) || status=1
scripts/test-sanitized.sh || status=1
exit "$status"
