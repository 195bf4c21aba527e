#!/usr/bin/env bash
# Sets up the machine, builds the engine in Release and runs it on its default data.
# Until the application shell exists, this builds every library and says what can run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_RUN_BUILD_DIR:-$root/build/release}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF
cmake --build "$build" -j "${VX_JOBS:-$(nproc)}"

cat <<'MSG'
The engine's libraries are built (core runtime, math, image readers, Lua bridge).
There is no game program to start yet: the application shell, renderer, audio and
game world are still to come. Run scripts/test.sh to exercise what exists.
MSG
