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
The engine's libraries are built: core runtime, math, image readers, the Lua bridge,
the renderer with its OpenGL 2.0 and 1.x back ends, audio, and the 2D resources with
their script table. There is no game program to start yet: the application shell, the
game world, game drawing and the scene graph are still to come. Run scripts/test.sh to
exercise what exists.
MSG
