// The sprite scene of bench/sprite_bench.cpp and bench/love driven by a script, as a game
// on this engine draws: N alpha-blended 32 x 32 sprites from one sprite sheet, moved in
// Lua and drawn by name with res.drawSprite through the OpenGL 2.0 context, presented
// without frame pacing (under Xvfb on llvmpipe). Measured per frame as sprite_bench does:
// the wall time of the whole frame (median), the wall time before present and the draw
// calls; then the most sprites whose median frame stays within 16.7 ms.
// scripts/bench-sprites.sh runs the LOVE version of the scene (bench/love) beside it.

#include <benchmark/benchmark.h>
#include <lua.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SpriteScene.h"
#include "game/LuaResources.h"
#include "gr/gl/GL_Context.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "tools/reswriter/ResWriter.h"

namespace {

using namespace spritescene;

const char* const kScript =
    "sprites = {}\n"
    "function addSprite(x, y, vx, vy)\n"
    "  sprites[#sprites + 1] = {x = x, y = y, vx = vx, vy = vy}\n"
    "end\n"
    "function clearSprites() sprites = {} end\n"
    "function move()\n"
    "  local maxX, maxY = 800 - 32, 600 - 32\n"
    "  for i = 1, #sprites do\n"
    "    local s = sprites[i]\n"
    "    s.x = s.x + s.vx\n"
    "    s.y = s.y + s.vy\n"
    "    if s.x < 0 or s.x > maxX then s.vx = -s.vx end\n"
    "    if s.y < 0 or s.y > maxY then s.vy = -s.vy end\n"
    "  end\n"
    "end\n"
    "function draw()\n"
    "  local drawSprite = res.drawSprite\n"
    "  for i = 1, #sprites do\n"
    "    local s = sprites[i]\n"
    "    drawSprite('disc', s.x, s.y)\n"
    "  end\n"
    "end\n";

gr::GL_Context& context() {
  return spritescene::context("lua_sprite_bench");
}

// The soft disc of sprite_bench with premultiplied alpha, as an uncompressed 32-bit TGA
// (top-left origin, BGRA).
std::string discTga() {
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = char(kSprite);
  tga[14] = char(kSprite);
  tga[16] = 32;
  tga[17] = 0x28;
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      const double a = discAlpha(x, y);
      tga += char(std::lround(a * 40));
      tga += char(std::lround(a * 160));
      tga += char(std::lround(a * 255));
      tga += char(std::lround(a * 255));
    }
  }
  return tga;
}

// The script, its resource table and the sheet, made once in a temporary folder that is
// removed at exit.
struct Scene {
  Scene() : state(new lua::LuaState()) {
    char pattern[] = "/tmp/vx-lua-sprite-bench-XXXXXX";
    folder = mkdtemp(pattern);
    std::ofstream(folder + "/disc.tga", std::ios::binary) << discTga();
    reswriter::Sheet sheet;
    sheet.image = "disc.tga";
    sheet.sprites.push_back({"disc", 0, 0, kSprite, kSprite, 0, 0});
    reswriter::writeFile(folder + "/disc.sht", reswriter::sheetFile(sheet));
    res = new game::LuaResources(state, &context());
    res->setPath(folder.c_str());
    const std::string script = std::string("res.createSpriteSheet('disc.sht')\n") + kScript;
    state->compile(script.c_str(), int(script.size()), "bench", nullptr);
  }
  ~Scene() {
    delete res;
    state = nullptr;
    std::remove((folder + "/disc.sht").c_str());
    std::remove((folder + "/disc.tga").c_str());
    rmdir(folder.c_str());
  }

  void call(const char* function) {
    lua_getglobal(state->interpreter(), function);
    state->call(0, 0);
  }

  std::string folder;
  lang::Ptr<lua::LuaState> state;
  game::LuaResources* res;
};

Scene& scene() {
  static Scene made;
  return made;
}

// The sprites of sprite_bench (the same generator), handed to the script.
void addSprites(int count) {
  Scene& s = scene();
  s.call("clearSprites");
  lua_State* lua = s.state->interpreter();
  for (const Sprite& sprite : spritescene::makeSprites(count)) {
    lua_getglobal(lua, "addSprite");
    lua_pushnumber(lua, sprite.x);
    lua_pushnumber(lua, sprite.y);
    lua_pushnumber(lua, sprite.vx);
    lua_pushnumber(lua, sprite.vy);
    s.state->call(4, 0);
  }
}

struct FrameTimes {
  double frameMs;
  double beforePresentMs;
  int draws;
};

// One frame: move in Lua, clear, draw every sprite from Lua, present.
FrameTimes frame() {
  gr::GL_Context& gl = context();
  const double start = wallMs();
  const int drawsBefore = gl.statistics.drawCount;
  scene().call("move");
  gl.clear(0xFF203040, true, false, false);
  scene().call("draw");
  const double beforePresent = wallMs();
  gl.present();
  const double end = wallMs();
  return FrameTimes{end - start, beforePresent - start, gl.statistics.drawCount - drawsBefore};
}

FrameTimes runScene(int count) {
  addSprites(count);
  for (int i = 0; i < kWarmFrames; ++i) {
    frame();
  }
  std::vector<double> frames;
  std::vector<double> before;
  int draws = 0;
  for (int i = 0; i < kMeasuredFrames; ++i) {
    const FrameTimes t = frame();
    frames.push_back(t.frameMs);
    before.push_back(t.beforePresentMs);
    draws = t.draws;
  }
  return FrameTimes{median(frames), median(before), draws};
}

void BM_LuaSprites(benchmark::State& state) {
  FrameTimes result{};
  for (auto _ : state) {
    result = runScene(int(state.range(0)));
    state.SetIterationTime(result.frameMs / 1e3);
  }
  state.counters["median_frame_ms"] = result.frameMs;
  state.counters["before_present_ms"] = result.beforePresentMs;
  state.counters["draws_per_frame"] = result.draws;
}
BENCHMARK(BM_LuaSprites)->Apply(sceneCounts);

// The most sprites whose median frame stays within 16.7 ms, searched as sprite_bench does.
void BM_LuaSpritesHeldAt60Hz(benchmark::State& state) {
  int held = 0;
  for (auto _ : state) {
    held = heldAt60Hz([](int count) { return runScene(count).frameMs; });
    state.SetIterationTime(1);
  }
  state.counters["sprites"] = held;
}
BENCHMARK(BM_LuaSpritesHeldAt60Hz)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
