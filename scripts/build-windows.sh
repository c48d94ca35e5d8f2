#!/usr/bin/env bash
# Cross-compiles the Windows production with mingw-w64 into <build dir>/bin/ombrevalisse.exe
# (default build dir: build-windows). One self-contained executable with a static runtime.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-windows}"
scripts/setup-debian.sh windows
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j"${OMBREVALISSE_JOBS:-$(nproc)}"
echo "Built $build_dir/bin/ombrevalisse.exe"
