// The sprite scene 2D engines are judged by: N alpha-blended 32 x 32 sprites from one
// texture, each moving every frame, drawn through the OpenGL 2.0 context and presented
// without frame pacing (under Xvfb on llvmpipe). Measured per frame: the wall time of the
// whole frame (median), the main thread's CPU time and the wall time spent before
// present (moving the sprites and handing them to the context), and the OpenGL draw
// calls. The peer in the same run is the same scene drawn with one draw call per sprite;
// scripts/bench-sprites.sh runs the LOVE version of the scene (bench/love) beside it.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/linux/OpenGLView.h"
#include "gr/Image.h"
#include "gr/gl/GL_Context.h"
#include "lang/Ptr.h"

namespace {

const int kWidth = 800;
const int kHeight = 600;
const int kSprite = 32;
const int kWarmFrames = 20;
const int kMeasuredFrames = 100;
// One frame at 60 Hz.
const double kFrameBudgetMs = 1000.0 / 60.0;

gr::GL_Context& context() {
  static framework::OpenGLView* const view =
      new framework::OpenGLView("sprite_bench", kWidth, kHeight, true);
  // Kept to the end of the program, like the window.
  static gr::GL_Context* const shared = [] {
    view->makeCurrent();
    gr::GL_Context* made = new gr::GL_Context(kWidth, kHeight, gr::Context::ORIENTATION_NONE,
                                              &framework::OpenGLView::presentCurrent);
    new lang::Ptr<gr::GL_Context>(made);
    made->setShaderPath(VX_SOURCE_DIR "/data/shadersOSX");
    made->reset(kWidth, kHeight);
    made->setViewport(gr::Rect(kWidth, kHeight));
    return made;
  }();
  return *shared;
}

// A soft disc with premultiplied alpha, the same picture the LOVE scene makes.
gr::Image* spriteImage() {
  static gr::Image* const image = [] {
    gr::Image* made =
        context().createImage(kSprite, kSprite, 0, gr::SurfaceFormat::A8R8G8B8, nullptr);
    new lang::Ptr<gr::Image>(made);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kSprite; ++y) {
      for (int x = 0; x < kSprite; ++x) {
        const double dx = x + 0.5 - kSprite / 2.0;
        const double dy = y + 0.5 - kSprite / 2.0;
        const double d = std::sqrt(dx * dx + dy * dy) / (kSprite / 2.0);
        const double a = std::clamp(1.2 - d, 0.0, 1.0);
        const uint32_t alpha = uint32_t(std::lround(a * 255));
        const uint32_t r = uint32_t(std::lround(a * 255));
        const uint32_t g = uint32_t(std::lround(a * 160));
        const uint32_t b = uint32_t(std::lround(a * 40));
        pixels.push_back(alpha << 24 | r << 16 | g << 8 | b);
      }
    }
    made->blt(0, 0, pixels.data(), kSprite * 4, 0, kSprite, kSprite, gr::SurfaceFormat::A8R8G8B8,
              nullptr, gr::SurfaceFormat());
    return made;
  }();
  return image;
}

struct Sprite {
  float x;
  float y;
  float vx;
  float vy;
};

std::vector<Sprite> makeSprites(int count) {
  std::vector<Sprite> sprites;
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1 << 24);
  };
  for (int i = 0; i < count; ++i) {
    sprites.push_back(Sprite{next() * (kWidth - kSprite), next() * (kHeight - kSprite),
                             (next() - 0.5f) * 4, (next() - 0.5f) * 4});
  }
  return sprites;
}

double threadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double wallMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct FrameTimes {
  double frameMs;
  double beforePresentMs;
  double beforePresentCpuMs;
  int draws;
};

// One frame: move, clear, draw every sprite, present.
FrameTimes frame(std::vector<Sprite>& sprites, bool oneDrawEach) {
  gr::GL_Context& gl = context();
  gr::Image* image = spriteImage();
  const double start = wallMs();
  const double startCpu = threadCpuMs();
  const int drawsBefore = gl.statistics.drawCount;
  for (Sprite& s : sprites) {
    s.x += s.vx;
    s.y += s.vy;
    if (s.x < 0 || s.x > kWidth - kSprite) {
      s.vx = -s.vx;
    }
    if (s.y < 0 || s.y > kHeight - kSprite) {
      s.vy = -s.vy;
    }
  }
  gl.clear(0xFF203040, true, false, false);
  for (const Sprite& s : sprites) {
    image->draw(&gl, s.x, s.y, 0, 0, kSprite, kSprite, float(kSprite), float(kSprite));
    if (oneDrawEach) {
      gl.getBatcher()->flush();
    }
  }
  const double beforePresent = wallMs();
  const double beforePresentCpu = threadCpuMs();
  gl.present();
  const double end = wallMs();
  return FrameTimes{end - start, beforePresent - start, beforePresentCpu - startCpu,
                    gl.statistics.drawCount - drawsBefore};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct SceneResult {
  double frameMs;
  double beforePresentMs;
  double beforePresentCpuMs;
  int draws;
};

SceneResult runScene(int count, bool oneDrawEach) {
  std::vector<Sprite> sprites = makeSprites(count);
  for (int i = 0; i < kWarmFrames; ++i) {
    frame(sprites, oneDrawEach);
  }
  std::vector<double> frames;
  std::vector<double> before;
  std::vector<double> beforeCpu;
  int draws = 0;
  for (int i = 0; i < kMeasuredFrames; ++i) {
    const FrameTimes t = frame(sprites, oneDrawEach);
    frames.push_back(t.frameMs);
    before.push_back(t.beforePresentMs);
    beforeCpu.push_back(t.beforePresentCpuMs);
    draws = t.draws;
  }
  return SceneResult{median(frames), median(before), median(beforeCpu), draws};
}

void report(benchmark::State& state, const SceneResult& r) {
  state.counters["median_frame_ms"] = r.frameMs;
  state.counters["before_present_ms"] = r.beforePresentMs;
  state.counters["before_present_cpu_ms"] = r.beforePresentCpuMs;
  state.counters["draws_per_frame"] = r.draws;
}

// Frames of N sprites through the batcher: one draw call for all of them.
void BM_SpritesBatched(benchmark::State& state) {
  SceneResult result{};
  for (auto _ : state) {
    result = runScene(int(state.range(0)), false);
    state.SetIterationTime(result.frameMs / 1e3);
  }
  report(state, result);
}
BENCHMARK(BM_SpritesBatched)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The peer: the same frames with the batch drawn after every sprite.
void BM_SpritesOneDrawEach(benchmark::State& state) {
  SceneResult result{};
  for (auto _ : state) {
    result = runScene(int(state.range(0)), true);
    state.SetIterationTime(result.frameMs / 1e3);
  }
  report(state, result);
}
BENCHMARK(BM_SpritesOneDrawEach)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The most sprites whose median frame stays within 16.7 ms: doubled until a frame is
// too slow, then halved in between to within 2 percent.
void BM_SpritesHeldAt60Hz(benchmark::State& state) {
  const bool oneDrawEach = state.range(0) != 0;
  int held = 0;
  for (auto _ : state) {
    int low = 0;
    int high = 500;
    while (runScene(high, oneDrawEach).frameMs <= kFrameBudgetMs && high < 1 << 20) {
      low = high;
      high *= 2;
    }
    while (high - low > std::max(50, low / 50)) {
      const int middle = (low + high) / 2;
      if (runScene(middle, oneDrawEach).frameMs <= kFrameBudgetMs) {
        low = middle;
      } else {
        high = middle;
      }
    }
    held = low;
    state.SetIterationTime(1);
  }
  state.counters["sprites"] = held;
}
BENCHMARK(BM_SpritesHeldAt60Hz)
    ->ArgName("one_draw_each")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
