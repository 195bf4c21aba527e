// The shell's frame loop under Xvfb (Mesa llvmpipe): one frame of the loop (its locks, the
// input drain, the clamped step, an empty application that only presents) against a bare
// SDL buffer swap on the same window; and the CPU an idle window takes per second of wall
// time with the frame clock pacing it, against a loop that swaps without pacing.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "framework/App.h"
#include "framework/linux/AppDelegate.h"

namespace {

class EmptyApp : public framework::App {
 public:
  explicit EmptyApp(framework::OSInterface* os) : framework::App(os) {}
  void update(float, gr::Context* context, int) override { context->present(); }
};

void configure(framework::App::Configuration&, framework::OSInterface&) {}

framework::App* init(framework::OSInterface* os, gr::Context*) {
  return new EmptyApp(os);
}

// One window for every benchmark: the driver starts once.
framework::AppDelegate& delegate() {
  static framework::AppDelegate* const shared = [] {
    framework::AppDelegate::Settings settings;
    settings.configure = configure;
    settings.init = init;
    settings.windowTitle = "shell_bench";
    auto* made = new framework::AppDelegate(settings);
    if (!made->applicationDidFinishLaunching()) {
      std::abort();
    }
    return made;
  }();
  return *shared;
}

double processSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_FrameLoopEmptyApp(benchmark::State& state) {
  framework::OpenGLView& view = *delegate().view();
  view.makeCurrent();
  delegate().startUpdate();
  delegate().stopUpdate();
  view.makeCurrent();
  for (auto _ : state) {
    view.updateGame();
  }
}
BENCHMARK(BM_FrameLoopEmptyApp);

void BM_BareSdlSwap(benchmark::State& state) {
  framework::OpenGLView& view = *delegate().view();
  view.makeCurrent();
  for (auto _ : state) {
    SDL_GL_SwapWindow(view.window());
  }
}
BENCHMARK(BM_BareSdlSwap);

// CPU seconds per wall second over one second of each way of running an idle window.
void reportCpu(benchmark::State& state, double cpu, double wall) {
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
}

void BM_IdleWindowPacedByFrameClock(benchmark::State& state) {
  framework::AppDelegate& shell = delegate();
  for (auto _ : state) {
    const double cpuBefore = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    shell.startUpdate();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    shell.stopUpdate();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    reportCpu(state, processSeconds() - cpuBefore, wall);
    state.counters["frames"] = double(shell.view()->frames());
  }
}
BENCHMARK(BM_IdleWindowPacedByFrameClock)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleWindowUnpacedSwapLoop(benchmark::State& state) {
  framework::OpenGLView& view = *delegate().view();
  view.makeCurrent();
  for (auto _ : state) {
    const double cpuBefore = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
      SDL_GL_SwapWindow(view.window());
      ++frames;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    reportCpu(state, processSeconds() - cpuBefore, wall);
    state.counters["frames"] = double(frames);
  }
}
BENCHMARK(BM_IdleWindowUnpacedSwapLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
