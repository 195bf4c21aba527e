#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (all, or those named as arguments,
# e.g. scripts/bench.sh lang_bench). Each compares our code with a peer in the same run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_BENCH_BUILD_DIR:-$root/build/bench}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF -DVX_BENCH=ON
cmake --build "$build" -j "${VX_JOBS:-$(nproc)}"

names=("$@")
if [ "${#names[@]}" -eq 0 ]; then
  mapfile -t names < <(find "$build/bench" -maxdepth 1 -type f -executable -name '*_bench' -printf '%f\n' | sort)
fi
for name in "${names[@]}"; do
  echo "== $name"
  "$build/bench/$name" --benchmark_counters_tabular=true
done
