// The sprite scene 2D engines are judged by: N alpha-blended 32 x 32 sprites from one
// texture, each moving every frame, drawn through the OpenGL 2.0 context and presented
// without frame pacing (under Xvfb on llvmpipe). Measured per frame: the wall time of the
// whole frame (median), the main thread's CPU time and the wall time spent before
// present (moving the sprites and handing them to the context), and the OpenGL draw
// calls. The peer in the same run is the same scene drawn with one draw call per sprite;
// scripts/bench-sprites.sh runs the LOVE version of the scene (bench/love) beside it.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "SpriteScene.h"
#include "gr/Image.h"
#include "gr/gl/GL_Context.h"
#include "lang/Ptr.h"

namespace {

using namespace spritescene;

gr::GL_Context& context() {
  return spritescene::context("sprite_bench");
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
        const double a = discAlpha(x, y);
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

double threadCpuMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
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
BENCHMARK(BM_SpritesBatched)->Apply(sceneCounts);

// The peer: the same frames with the batch drawn after every sprite.
void BM_SpritesOneDrawEach(benchmark::State& state) {
  SceneResult result{};
  for (auto _ : state) {
    result = runScene(int(state.range(0)), true);
    state.SetIterationTime(result.frameMs / 1e3);
  }
  report(state, result);
}
BENCHMARK(BM_SpritesOneDrawEach)->Apply(sceneCounts);

// The most sprites whose median frame stays within 16.7 ms.
void BM_SpritesHeldAt60Hz(benchmark::State& state) {
  const bool oneDrawEach = state.range(0) != 0;
  int held = 0;
  for (auto _ : state) {
    held = heldAt60Hz([&](int count) { return runScene(count, oneDrawEach).frameMs; });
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
