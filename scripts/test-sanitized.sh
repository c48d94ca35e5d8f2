#!/usr/bin/env bash
# Builds the unit and GL tests, the headless tool and the production with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs the tests, the tool's commands and a
# few short runs of the production: any report, a leak at exit included, fails the run
# (tests/sanitizer holds the options and the leak suppressions).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREVALISSE_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" \
  --target ombrevalisse_unit_tests ombrevalisse_gl_tests ombrevalisse-render ombrevalisse e2e_check e2e_check_tests
cd build-sanitize
# LeakSanitizer's check at exit stops every thread through ptrace, and llvmpipe's
# rasterizer threads left running then now and then make its tracer fault ("Tracer caught
# signal 11", about one GL test process in four on a loaded machine). The tests and the
# tool's commands therefore draw on their own thread (LP_NUM_THREADS=0); the production's
# runs keep the rasterizer threads they have for real.
# The tests share a shader cache of their own: each GL test is a process of its own, and
# without a cache every one of them builds the machine code of every program it draws
# (over a minute for a capture test on one thread), which made this run three times as
# long. A fresh clone starts it empty.
export MESA_SHADER_CACHE_DIR=$PWD/shader-cache
unset MESA_SHADER_CACHE_DISABLE MESA_GLSL_CACHE_DISABLE
mkdir -p "$MESA_SHADER_CACHE_DIR"
# One thread each, so as many at once as there are cores, up to 8 (a sanitized GL test
# process holds up to a gigabyte).
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# The names of the tests that failed in the CTest output log $1 only because LeakSanitizer's
# own tracer faulted while it stopped the threads at exit ("Tracer caught signal", then
# "LeakSanitizer has encountered a fatal error"): a test's output block follows its result
# line and ends at the next line CTest prints.
tracer_faults() {
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / || /^ +Start +[0-9]+: / {
      if (name != "" && tracer) print name
      name = ""; tracer = 0
      if ($0 ~ /\*\*\*(Failed|Exception)/) { name = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name); sub(/ .*/, "", name) }
      next
    }
    name != "" && /Tracer caught signal/ { tracer = 1 }
    END { if (name != "" && tracer) print name }
  ' "$1" | sort -u
}

# Runs CTest with the arguments given; tests that failed only by such a tracer fault, and
# nothing else, are run once more (a leak, or any other report, fails both times).
run_ctest() {
  local log failed faults
  log=$(mktemp)
  if ctest --output-on-failure --output-log "$log" "$@"; then
    rm -f "$log"
    return 0
  fi
  failed=$(sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log | sort -u)
  faults=$(tracer_faults "$log")
  rm -f "$log"
  if [ -z "$failed" ] || [ "$failed" != "$faults" ]; then
    return 1
  fi
  echo "test-sanitized.sh: the leak check's tracer faulted at exit in: $(echo $faults); running them once more"
  ctest --output-on-failure --rerun-failed "$@"
}

status=0
LP_NUM_THREADS=0 run_ctest -j"$jobs" --timeout 900 -E '^sanitized_linux_e2e_' || status=1
# The production's runs go without the cache, as their loading then keeps every build on
# its own thread: a run that ends during loading (Escape, a closed window) ends through exit
# here, whose destructors would pull the compiler from under a side-by-side worker still
# building (the production itself ends at once, past its workers).
MESA_SHADER_CACHE_DISABLE=true run_ctest -j1 --timeout 900 -R '^sanitized_linux_e2e_' || status=1
exit "$status"
