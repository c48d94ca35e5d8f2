#!/usr/bin/env bash
# Sets everything up, builds and runs every test (CTest prints the summary).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh run test windows
scripts/build.sh
cd build
ctest --output-on-failure -j2 --timeout 900
