#!/usr/bin/env bash
# Checks that need no test run, each failing CI on its own: every C++ file is formatted
# as .clang-format says, every include points down the library graph, and the fuzz
# harnesses build with clang and -Werror. VX_JOBS sets the parallel jobs (default: every
# core); VX_CHECK_BUILD_DIR the folder of the harness build.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${VX_JOBS:-$(nproc)}"
build="${VX_CHECK_BUILD_DIR:-$root/build/check}"
cd "$root"

"$root/scripts/setup.sh"

# Every check runs, so one CI run names every fault; the script fails if any did.
failed=()

echo "== clang-format"
mapfile -t sources < <(git ls-files -c -o --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.c' |
  while read -r file; do [ -f "$file" ] && echo "$file"; done)
mapfile -t unformatted < <(printf '%s\0' "${sources[@]}" | xargs -0 -r -n 1 -P "$jobs" \
  sh -c 'clang-format --dry-run -Werror "$1" > /dev/null 2>&1 || echo "$1"' clang-format | sort)
if [ "${#unformatted[@]}" -gt 0 ]; then
  printf 'not formatted: %s\n' "${unformatted[@]}"
  echo "clang-format: ${#unformatted[@]} files to format with clang-format -i"
  failed+=(clang-format)
else
  echo "clang-format: ${#sources[@]} files need no change"
fi

echo "== include graph"
python3 "$root/scripts/check-includes.py" "$root" || failed+=(include-graph)

echo "== fuzz harnesses (clang, -Werror)"
if ! { CC=clang CXX=clang++ cmake -S "$root/tools/fuzz" -B "$build/fuzz" -G Ninja \
  -DVX_FUZZ_WERROR=ON -DVX_DEPS_DIR="${VX_DEPS_DIR:-$root/build/deps}" > /dev/null &&
  cmake --build "$build/fuzz" -j "$jobs"; }; then
  failed+=(fuzz-harnesses)
fi

if [ "${#failed[@]}" -gt 0 ]; then
  echo "check: failed: ${failed[*]}"
  exit 1
fi
echo "check: all passed"
