// Drawing a sprite by name from a script, through res.drawSprite (the script loop, the
// raw native method with its argument checks, the manager's registry lookup and the
// sprite's draw), against its floor in the same run: a C++ loop calling Sprite::draw on
// a sprite pointer held in hand, and the manager's drawSprite by name from C++ between
// the two. All three draw into the recording graphics context of the tests, whose
// records are cleared after every batch of 1024 draws. A last run calls res.drawSprite
// with a name that draws nothing, which shows the script side's own cost.

#include <benchmark/benchmark.h>
#include <lua.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchContext.h"
#include "game/LuaResources.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "lua/LuaState.h"
#include "support/gr/RecordingContext.h"
#include "tools/reswriter/ResWriter.h"

#include <unistd.h>

namespace {

const int kBatch = 1024;
const int kSprites = 1000;

// One sheet of kSprites sprites in a temporary folder, loaded into the script table.
struct Scene {
  Scene() : ctx(new BenchContext), state(new lua::LuaState()) {
    char pattern[] = "/tmp/vx-res-bench-XXXXXX";
    folder = mkdtemp(pattern);
    reswriter::Sheet sheet;
    sheet.image = "sheet.png";
    for (int i = 0; i < kSprites; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "sprite%04d", i);
      sheet.sprites.push_back({name, i % 64 * 16, i / 64 % 64 * 16, 16, 16, 8, 8});
    }
    reswriter::writeFile(folder + "/sheet.sht", reswriter::sheetFile(sheet));
    res = new game::LuaResources(state, ctx);
    res->setPath(folder.c_str());
    const std::string script =
        "res.createSpriteSheet('sheet.sht')\n"
        "function drawMany(n, name)\n"
        "  local drawSprite = res.drawSprite\n"
        "  for i = 1, n do drawSprite(name, 100, 50) end\n"
        "end\n";
    state->compile(script.c_str(), int(script.size()), "bench", nullptr);
  }
  ~Scene() {
    delete res;
    state = nullptr;
    std::remove((folder + "/sheet.sht").c_str());
    rmdir(folder.c_str());
  }

  std::string folder;
  lang::Ptr<BenchContext> ctx;
  lang::Ptr<lua::LuaState> state;
  game::LuaResources* res;
};

void BM_SpriteDrawDirect(benchmark::State& st) {
  Scene scene;
  game::Sprite* sprite = scene.res->getResources()->getSprite("sprite0042");
  const game::Anchor anchor;
  for (auto _ : st) {
    for (int i = 0; i < kBatch; ++i) {
      sprite->draw(scene.ctx, 100, 50, anchor);
    }
    scene.ctx->clearRecords();
  }
  st.SetItemsProcessed(st.iterations() * kBatch);
}
BENCHMARK(BM_SpriteDrawDirect);

void BM_ManagerDrawSpriteByName(benchmark::State& st) {
  Scene scene;
  game::Resources* manager = scene.res->getResources();
  const lang::String name("sprite0042");
  const game::Anchor anchor;
  for (auto _ : st) {
    for (int i = 0; i < kBatch; ++i) {
      manager->drawSprite(name, 100, 50, anchor);
    }
    scene.ctx->clearRecords();
  }
  st.SetItemsProcessed(st.iterations() * kBatch);
}
BENCHMARK(BM_ManagerDrawSpriteByName);

void drawFromScript(benchmark::State& st, const char* name) {
  Scene scene;
  lua_State* lua = scene.state->interpreter();
  for (auto _ : st) {
    lua_getglobal(lua, "drawMany");
    lua_pushnumber(lua, kBatch);
    lua_pushstring(lua, name);
    scene.state->call(2, 0);
    scene.ctx->clearRecords();
  }
  st.SetItemsProcessed(st.iterations() * kBatch);
}

void BM_LuaResDrawSprite(benchmark::State& st) {
  drawFromScript(st, "sprite0042");
}
BENCHMARK(BM_LuaResDrawSprite);

// The script side alone: a name not registered draws nothing, so this is the loop, the
// native call with its argument checks and the registry lookup.
void BM_LuaResDrawSpriteNotRegistered(benchmark::State& st) {
  drawFromScript(st, "missing");
}
BENCHMARK(BM_LuaResDrawSpriteNotRegistered);

}  // namespace
