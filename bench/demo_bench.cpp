// The demo game (data/) under Xvfb through OpenGL 2.0 on Mesa llvmpipe.
//
// On its busiest level (level 2: two planets with overlapping fields, 13 blocks, settled):
// one whole frame of the game application (update with the physics steps and script
// hooks, clear, the script's draw of theme, world and interface, present), against the
// physics step alone and the draw alone (clear, draw, present), all on the same game in
// the same run.
//
// Start-up to the first presented frame: the engine's program on the demo, against LÖVE
// starting a small game of its own (bench/love-startup) to its first frame. Both get the
// same preloaded library (first_frame_exit.cpp), which ends the process as soon as its
// first frame is presented, so the time from spawn to exit is start-up to the first frame.
//
// Run it under xvfb-run -a -s '-screen 0 1280x720x24' with the demo's data made (the
// build's vx-demo-data target).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "framework/linux/AppDelegate.h"
#include "framework/linux/OpenGLView.h"

// After the engine's headers: it defines LOCK_READ and LOCK_WRITE, names of the context's
// lock types.
#include <fcntl.h>

extern char** environ;

namespace {

const std::string kRoot = VX_SOURCE_DIR;

std::string tempFolder() {
  static const std::string folder = [] {
    char name[] = "/tmp/demo_bench.XXXXXX";
    return std::string(mkdtemp(name));
  }();
  return folder;
}

// One window and one game for every frame benchmark: the driver and the game start once.
framework::AppDelegate& delegate() {
  static framework::AppDelegate* const shared = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    framework::AppDelegate::Settings settings;
    settings.configure = framework::configure;
    settings.init = framework::init;
    settings.windowTitle = "demo_bench";
    settings.appId = "demo_bench";
    settings.resourceFolder = kRoot.c_str();
    settings.dataHome = tempFolder().c_str();
    auto* made = new framework::AppDelegate(settings);
    if (!made->applicationDidFinishLaunching()) {
      std::abort();
    }
    // The frame thread stays stopped: the benchmarks run the frames themselves.
    made->startUpdate();
    made->stopUpdate();
    made->view()->makeCurrent();
    GameApp* app = GameApp::of(made->app());
    if (!app) {
      std::abort();
    }
    // Level 2, settled: two seconds of frames.
    const std::string start = "startLevel(2)";
    app->getLuaState()->compile(start.data(), int(start.size()), "bench", app->getGameLua());
    for (int i = 0; i < 120; ++i) {
      app->update(1.0f / 60, made->view()->context(), 0);
    }
    return made;
  }();
  return *shared;
}

GameApp& game() {
  return *GameApp::of(delegate().app());
}

gr::Context* context() {
  return delegate().view()->context();
}

// Argument 0: the level as it settled, its blocks asleep; 1: every body woken before each
// frame, as while a quib knocks the structures about.
void wakeAllIf(bool wake, GameLua& lua) {
  if (wake) {
    for (b2Body* body = lua.world().getPhysicsWorld()->GetBodyList(); body;
         body = body->GetNext()) {
      body->SetAwake(true);
    }
  }
}

void BM_DemoWholeFrame(benchmark::State& state) {
  GameApp& app = game();
  GameLua& lua = *app.getGameLua();
  for (auto _ : state) {
    wakeAllIf(state.range(0) == 1, lua);
    app.update(1.0f / 60, context(), 0);
  }
  state.counters["blocks"] = float(lua.getTable("demo").getNumber("targets"));
}
BENCHMARK(BM_DemoWholeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DemoPhysicsStepAlone(benchmark::State& state) {
  GameLua& lua = *game().getGameLua();
  for (auto _ : state) {
    wakeAllIf(state.range(0) == 1, lua);
    lua.world().stepWorld(1.0f / 35);
  }
}
BENCHMARK(BM_DemoPhysicsStepAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DemoDrawAlone(benchmark::State& state) {
  GameLua& lua = *game().getGameLua();
  gr::Context* ctx = context();
  for (auto _ : state) {
    {
      gr::Context::RenderScene scene(ctx);
      ctx->clear(uint32_t(lua.getBGColor()), true, true, true);
      lua.draw();
    }
    ctx->present();
    ctx->statistics.reset();
  }
}
BENCHMARK(BM_DemoDrawAlone)->Unit(benchmark::kMicrosecond);

// Spawns the command with extra environment entries and waits for it; false on failure.
bool runToExit(const std::vector<std::string>& argv, const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    entries.push_back(*e);
  }
  entries.insert(entries.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& entry : entries) {
    envp.push_back(&entry[0]);
  }
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args) {
    argp.push_back(&arg[0]);
  }
  argp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return false;
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void timeStartUps(benchmark::State& state, const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!runToExit(argv, environment)) {
      state.SkipWithError("the program did not run to a clean exit");
      return;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_StartUpToFirstFrameDemo(benchmark::State& state) {
  timeStartUps(state, {VX_DEMO_PROGRAM},
               {"VX_RESOURCE_DIR=" + kRoot, "XDG_DATA_HOME=" + tempFolder(), "ALSOFT_DRIVERS=null",
                "LD_PRELOAD=" VX_FIRST_FRAME_EXIT});
}
BENCHMARK(BM_StartUpToFirstFrameDemo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_StartUpToFirstFrameLove(benchmark::State& state) {
  timeStartUps(
      state, {"love", kRoot + "/bench/love-startup"},
      {"XDG_DATA_HOME=" + tempFolder(), "ALSOFT_DRIVERS=null", "LD_PRELOAD=" VX_FIRST_FRAME_EXIT});
}
BENCHMARK(BM_StartUpToFirstFrameLove)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
