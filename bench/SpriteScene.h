#pragma once

// The sprite scene shared by sprite_bench and lua_sprite_bench (and drawn the same way by
// bench/love): an 800 x 600 OpenGL 2.0 context presented without frame pacing, the soft
// 32 x 32 disc, the sprites' start positions and speeds, the frame timing and the search
// for the most sprites held at 60 Hz.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/linux/OpenGLView.h"
#include "gr/gl/GL_Context.h"
#include "lang/Ptr.h"

namespace spritescene {

const int kWidth = 800;
const int kHeight = 600;
const int kSprite = 32;
const int kWarmFrames = 20;
const int kMeasuredFrames = 100;
// One frame at 60 Hz.
const double kFrameBudgetMs = 1000.0 / 60.0;

// The program's one window and context, made on the first call with the window's title.
inline gr::GL_Context& context(const char* title) {
  static framework::OpenGLView* const view =
      new framework::OpenGLView(title, kWidth, kHeight, true);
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

// The coverage of the soft disc at pixel (x, y), from 0 to 1; its colour, premultiplied,
// is (255, 160, 40) times the coverage.
inline double discAlpha(int x, int y) {
  const double dx = x + 0.5 - kSprite / 2.0;
  const double dy = y + 0.5 - kSprite / 2.0;
  const double d = std::sqrt(dx * dx + dy * dy) / (kSprite / 2.0);
  return std::clamp(1.2 - d, 0.0, 1.0);
}

struct Sprite {
  float x;
  float y;
  float vx;
  float vy;
};

// The count sprites of the scene, the same on every run.
inline std::vector<Sprite> makeSprites(int count) {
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

inline double wallMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The sprite counts every scene is measured at, each one run of the scene in manual
// time: BENCHMARK(BM_Name)->Apply(spritescene::sceneCounts).
inline void sceneCounts(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Iterations(1)->UseManualTime()->Unit(
      benchmark::kMillisecond);
}

// The most sprites whose median frame, as frameMs(count) measures it, stays within
// 16.7 ms: doubled until a frame is too slow, then halved in between to within 2 percent.
template <typename FrameMs>
int heldAt60Hz(FrameMs frameMs) {
  int low = 0;
  int high = 500;
  while (frameMs(high) <= kFrameBudgetMs && high < 1 << 20) {
    low = high;
    high *= 2;
  }
  while (high - low > std::max(50, low / 50)) {
    const int middle = (low + high) / 2;
    if (frameMs(middle) <= kFrameBudgetMs) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace spritescene
