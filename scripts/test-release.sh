#!/usr/bin/env bash
# Builds the engine in Release without sanitizers, as a user builds it, with its tests
# and benchmarks, and runs every test there: a test that passes only under the sanitizers'
# allocator, or code that builds only without optimisation, fails here. The benchmarks are
# built, not run (scripts/bench.sh runs them). CI runs it after scripts/test.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_RELEASE_BUILD_DIR:-$root/build/release-tests}"
jobs="${VX_JOBS:-$(nproc)}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_SANITIZE=OFF \
  -DVX_TESTS=ON -DVX_BENCH=ON
cmake --build "$build" -j "$jobs"

export ALSOFT_DRIVERS=null
xvfb-run -a -s '-screen 0 1280x720x24' \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
