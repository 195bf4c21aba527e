#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (all, or those named as arguments,
# e.g. scripts/bench.sh lang_bench). Each compares our code with a peer in the same run.
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) they run on a virtual X
# display, as the drawing tests do; a display that is named is used as it is. A benchmark
# that fails is reported and the others still run; the script then ends with status 1.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_BENCH_BUILD_DIR:-$root/build/bench}"

# VX_SKIP_BUILD=1 runs what the build folder holds as it is: no setup, no build.
if [ "${VX_SKIP_BUILD:-}" != 1 ]; then
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF -DVX_BENCH=ON
  cmake --build "$build" -j "${VX_JOBS:-$(nproc)}"
fi

names=("$@")
if [ "${#names[@]}" -eq 0 ]; then
  mapfile -t names < <(find "$build/bench" -maxdepth 1 -type f -executable -name '*_bench' -printf '%f\n' | sort)
fi

display=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  display=(xvfb-run -a -s '-screen 0 1280x720x24')
fi

"${display[@]}" bash -c '
  build="$1"
  shift
  failed=()
  for name in "$@"; do
    echo "== $name"
    status=0
    "$build/bench/$name" --benchmark_counters_tabular=true || status=$?
    if [ "$status" -ne 0 ]; then
      echo "== $name failed with status $status" >&2
      failed+=("$name")
    fi
  done
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "bench.sh: ${#failed[@]} of $# benchmarks failed: ${failed[*]}" >&2
    exit 1
  fi
' bench.sh "$build" "${names[@]}"
