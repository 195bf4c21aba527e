#pragma once

// A game object for the game-world benchmarks: a GameLua on a real Lua state and a
// recording context, its per-user files in a temporary folder removed afterwards.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "game/Resources.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Ptr.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "scripting/GameLua.h"
#include "support/gr/RecordingContext.h"

struct BenchGame {
  explicit BenchGame(int width = 800, int height = 600)
      : state(new lua::LuaState()), context(new vxtest::RecordingContext(width, height)) {
    char pattern[] = "/tmp/vx-bench-XXXXXX";
    folder = mkdtemp(pattern);
    io::AppDataInputStream::setRootPath(folder.c_str());
    io::AppDataOutputStream::setRootPath(folder.c_str());
    resources = new game::Resources(context.ptr());
    game = new GameLua(nullptr, resources.ptr(), state.get(), context.ptr());
  }
  ~BenchGame() {
    game = nullptr;
    resources = nullptr;
    io::AppDataInputStream::setRootPath("");
    io::AppDataOutputStream::setRootPath("");
    std::remove((folder + "/settings.lua").c_str());
    std::remove((folder + "/highscores.lua").c_str());
    rmdir(folder.c_str());
  }
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  // Runs script code with the game object as its environment.
  void run(const std::string& code) {
    try {
      state->compile(code.data(), int(code.size()), "bench", game.ptr());
    } catch (const lang::Throwable& e) {
      std::fprintf(stderr, "%s\n", e.getMessage().format().c_str());
      throw;
    }
  }

  std::string folder;
  std::unique_ptr<lua::LuaState> state;
  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<game::Resources> resources;
  lang::Ptr<GameLua> game;
};
