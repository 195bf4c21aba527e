// A pile of 200 blocks settling on the ground under gravity: the game's contact listener
// and filter (damage rules and the script callbacks "blockCollision", "enterCollision",
// "exitCollision" on every begun and ended contact) against Box2D's null listener and
// default filter, in the same run, on the same bodies made by the game's creators. Each
// iteration rebuilds the pile (untimed) and times 175 physics steps of 1/35 s (5 s).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/Resources.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lua/LuaState.h"
#include "scripting/GameLua.h"
#include "support/gr/RecordingContext.h"

namespace {

const int kSteps = 175;
const float kStep = 1.0f / 35.0f;
// 16 rows from 20 blocks down to 5: 200 blocks.
const int kBottomRow = 20;
const int kTopRow = 5;

const char* const kScriptSide =
    "begun = 0\n"
    "function blockCollision(a, b, impact, damaged) begun = begun + 1 end\n"
    "function quibCollision() end\n"
    "function enterCollision() end\n"
    "function exitCollision() end\n"
    "deadBlocks = {}\n"
    "scoreTable = { blocks = { score = 0 } }\n"
    "objects.joints = {}\n"
    "function buildPile(bottom, top)\n"
    "  createBox('ground', '', 0, 10, 60, 1, 0, 0.6, 0, true, false, 1)\n"
    "  local n = 0\n"
    "  for row = 0, bottom - top do\n"
    "    local width = bottom - row\n"
    "    for i = 0, width - 1 do\n"
    "      n = n + 1\n"
    "      local name = 'block' .. n\n"
    "      createBox(name, '', (i - width / 2) * 1.03, 9 - row * 1.03, 1, 1, 1, 0.6, 0,\n"
    "                true, false, 1)\n"
    "      objects.world[name].material = 'wood'\n"
    "      objects.world[name].strength = 1e9\n"
    "    end\n"
    "  end\n"
    "  return n\n"
    "end\n";

class NullListener : public b2ContactListener {};

struct Game {
  Game() : state(new lua::LuaState()), context(new vxtest::RecordingContext(800, 600)) {
    char pattern[] = "/tmp/vx-contacts-bench-XXXXXX";
    folder = mkdtemp(pattern);
    io::AppDataInputStream::setRootPath(folder.c_str());
    io::AppDataOutputStream::setRootPath(folder.c_str());
    resources = new game::Resources(context.ptr());
    game = new GameLua(nullptr, resources.ptr(), state, context.ptr());
    compile(kScriptSide);
  }
  ~Game() {
    game = nullptr;
    resources = nullptr;
    delete state;
    // The game object saves its two files into the per-user folder when it goes.
    for (const char* name : {"/settings.lua", "/highscores.lua"}) {
      std::remove((folder + name).c_str());
    }
    rmdir(folder.c_str());
    io::AppDataInputStream::setRootPath("");
    io::AppDataOutputStream::setRootPath("");
  }

  void compile(const std::string& code) {
    state->compile(code.c_str(), int(code.size()), "bench", game.ptr());
  }

  // A fresh world with the pile in it; the game's listener unless told otherwise.
  void buildPile(bool gameListener) {
    game->world().resetPhysicsWorld(b2Vec2(0, 10), true);
    compile("objects.world = {}; blocks = buildPile(" + std::to_string(kBottomRow) + ", " +
            std::to_string(kTopRow) + ")");
    if (!gameListener) {
      game->world().getPhysicsWorld()->SetContactListener(&nullListener);
      game->world().getPhysicsWorld()->SetContactFilter(&defaultFilter);
    }
  }

  std::string folder;
  lua::LuaState* state;
  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<game::Resources> resources;
  lang::Ptr<GameLua> game;
  NullListener nullListener;
  b2ContactFilter defaultFilter;
};

void settle(benchmark::State& run, bool gameListener) {
  Game g;
  double contacts = 0;
  for (auto _ : run) {
    run.PauseTiming();
    g.buildPile(gameListener);
    g.compile("begun = 0");
    run.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      g.game->world().stepWorld(kStep);
      g.game->world().getPhysicsWorld()->ClearForces();
    }
    run.PauseTiming();
    contacts += g.game->world().getPhysicsWorld()->GetContactCount();
    run.ResumeTiming();
  }
  run.counters["blocks"] = g.game->getNumber("blocks");
  run.counters["contacts_at_rest"] = contacts / double(run.iterations());
  run.counters["script_block_callbacks"] = g.game->getNumber("begun");
}

void BM_PileSettles_GameListener(benchmark::State& run) {
  settle(run, true);
}

void BM_PileSettles_NullListener(benchmark::State& run) {
  settle(run, false);
}

BENCHMARK(BM_PileSettles_GameListener)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PileSettles_NullListener)->Unit(benchmark::kMillisecond);

}  // namespace
