#!/usr/bin/env bash
# Builds the unit and GL tests and the headless tool with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs them: any report, a leak at exit
# included, fails the run (tests/sanitizer holds the options and the leak suppressions).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREVALISSE_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" \
  --target ombrevalisse_unit_tests ombrevalisse_gl_tests ombrevalisse-render
cd build-sanitize
ctest --output-on-failure -j2 --timeout 900
