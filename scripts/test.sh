#!/usr/bin/env bash
# Sets up the machine, builds the engine with its tests (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs every test. Drawing tests get a virtual
# X display; sound tests get OpenAL Soft's null output.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_TEST_BUILD_DIR:-$root/build/test}"
jobs="${VX_JOBS:-$(nproc)}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_TESTS=ON
cmake --build "$build" -j "$jobs"

export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
xvfb-run -a -s '-screen 0 1280x720x24' \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
