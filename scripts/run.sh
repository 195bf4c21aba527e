#!/usr/bin/env bash
# Sets up the machine, builds the engine in Release and runs it on its default data: the
# demo game in data/, whose enciphered scripts and levels, sprites, font and sounds the
# build makes from data/source and the tools under tools/demo.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_RUN_BUILD_DIR:-$root/build/release}"

# VX_SKIP_BUILD=1 starts what the build folder holds as it is: no setup, no build.
if [ "${VX_SKIP_BUILD:-}" != 1 ]; then
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF
  cmake --build "$build" -j "${VX_JOBS:-$(nproc)}"
fi

# The game reads <resource folder>/data, so the repository's data/ folder is what it plays.
export VX_RESOURCE_DIR="${VX_RESOURCE_DIR:-$root}"
# The program itself keeps the display rule: it opens its window on the display DISPLAY or
# WAYLAND_DISPLAY names, or on the video driver SDL_VIDEODRIVER names, or says why it
# could not and ends with status 1.
exec "$build/source/vx-program"
