#!/usr/bin/env bash
# Configures and builds in build/: the given targets, or everything that can be built here
# (the production, the tool, and the tests and benchmarks when their libraries are installed).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
