#!/usr/bin/env bash
# The sprite scene in the engine (bench/sprite_bench from C++, bench/lua_sprite_bench from
# a script with res.drawSprite) and in LOVE (bench/love), run one after the other under
# the same Xvfb (llvmpipe, no frame pacing), each restricted to the same two cores. Prints
# the tables and the ratios of sprites held at 60 Hz.
#
#   scripts/bench-sprites.sh            builds sprite_bench in Release first
#   VX_BENCH_BUILD_DIR=dir  CORES=2,3   another build folder, other cores
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_BENCH_BUILD_DIR:-$root/build/bench}"
cores="${CORES:-0,1}"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF -DVX_BENCH=ON \
  >/dev/null
cmake --build "$build" --target sprite_bench lua_sprite_bench -j "${VX_JOBS:-$(nproc)}"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Mesa would otherwise wait for a vertical blank that Xvfb does not have anyway.
export vblank_mode=0
xvfb-run -a -s '-screen 0 1280x720x24' bash -c '
  set -e
  taskset -c "$1" "$2/bench/sprite_bench" --benchmark_format=json >"$3/engine.json"
  taskset -c "$1" "$2/bench/lua_sprite_bench" --benchmark_format=json >"$3/lua.json"
  taskset -c "$1" love "$4/bench/love" >"$3/love.txt"
' _ "$cores" "$build" "$out" "$root"

python3 - "$out/engine.json" "$out/love.txt" "$out/lua.json" <<'PY'
import json, re, sys
engine = json.load(open(sys.argv[1]))["benchmarks"]
love = open(sys.argv[2]).read()
scripted = json.load(open(sys.argv[3]))["benchmarks"]

def rows(prefix):
    return [b for b in engine if b["name"].startswith(prefix)]

print("%-8s %26s %26s %26s %20s" % ("sprites", "engine frame/before ms", "script frame/before ms",
                                    "LOVE frame/before ms", "draws batched/each"))
loverows = {int(m.group(1)): (float(m.group(2)), float(m.group(3)))
            for m in re.finditer(r"sprites=(\d+) median_frame_ms=([\d.]+) before_present_ms=([\d.]+)", love)}
each = {int(b["name"].split("/")[1]): b for b in rows("BM_SpritesOneDrawEach/")}
lua = {int(b["name"].split("/")[1]): b for b in scripted if b["name"].startswith("BM_LuaSprites/")}
for b in rows("BM_SpritesBatched/"):
    n = int(b["name"].split("/")[1])
    l = loverows.get(n, (float("nan"), float("nan")))
    e = each.get(n)
    s = lua.get(n, {"median_frame_ms": float("nan"), "before_present_ms": float("nan")})
    print("%-8d %14.2f / %9.2f %14.2f / %9.2f %14.2f / %9.2f %12d / %6s" % (
        n, b["median_frame_ms"], b["before_present_ms"], s["median_frame_ms"],
        s["before_present_ms"], l[0], l[1], b["draws_per_frame"],
        "%d" % e["draws_per_frame"] if e else "-"))
held = {b["name"]: b["sprites"] for b in rows("BM_SpritesHeldAt60Hz")}
batched = next(v for k, v in held.items() if "one_draw_each:0" in k)
one = next(v for k, v in held.items() if "one_draw_each:1" in k)
lheld = int(re.search(r"held_at_60hz=(\d+)", love).group(1))
sheld = next(b["sprites"] for b in scripted if b["name"].startswith("BM_LuaSpritesHeldAt60Hz"))
nan = float("nan")
print("held at 60 Hz: engine batched %d, engine one draw each %d, engine from a script %d, "
      "LOVE %d; engine/LOVE %.2f, script/LOVE %.2f"
      % (batched, one, sheld, lheld, batched / lheld if lheld else nan,
         sheld / lheld if lheld else nan))
PY
