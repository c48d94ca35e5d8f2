#!/usr/bin/env bash
# Builds the unit and GL tests, the headless tool and the production with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs the tests, the tool's commands and a
# few short runs of the production: any report, a leak at exit included, fails the run
# (tests/sanitizer holds the options and the leak suppressions).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREVALISSE_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" \
  --target ombrevalisse_unit_tests ombrevalisse_gl_tests ombrevalisse-render ombrevalisse e2e_check
cd build-sanitize
ctest --output-on-failure -j2 --timeout 900
