// Drawing a world of 2,000 objects spread over the 170 depth buckets through the world
// pass (bucket walk, name lookups, render-state set-up and a sprite draw per object)
// against its floor in the same run: the same 2,000 sprites at the same screen places
// drawn by a flat loop of sprite draws. Both go through the recording context's real 2D
// batcher with recording off; the context's statistics give the sprite draws and the
// batches per frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "drawing/GameRenderer.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "lang/Ptr.h"
#include "world/RenderObjectData.h"

namespace {

const int kObjects = 2000;
const int kSprites = 8;

// A game object with one sprite sheet of eight sprites and 2,000 boxes over the depths
// 0 .. 169, all on the screen.
struct World : BenchGame {
  World() {
    sheet = new game::SpriteSheet(
        context->createImage(256, 256, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr));
    for (int i = 0; i < kSprites; ++i) {
      sheet->createSprite(spriteName(i).c_str(), i * 32, 0, 24, 16, 12, 8);
    }
    resources->addSpriteSheet("sheet", sheet);
    run("for i = 0, 1999 do\n"
        "  createBox('box' .. i, 'sprite' .. (i % 8), (i % 50) * 0.8, (i - i % 50) / 50 * 0.35,"
        "            1, 1, 1, 0.5, 0.1, true, false, i % 170)\n"
        "end\n"
        "setTopLeft(-10, -10)");
    context->setRecording(false);
  }
  static std::string spriteName(int i) { return "sprite" + std::to_string(i); }

  lang::Ptr<game::SpriteSheet> sheet;
};

void report(benchmark::State& st, const gr::Context::Statistics& frame) {
  st.counters["sprites/frame"] = frame.imageDrawCount;
  st.counters["batches/frame"] = frame.imageBatchCount;
  st.SetItemsProcessed(st.iterations() * kObjects);
}

void BM_WorldPass(benchmark::State& st) {
  World w;
  gr::Context::Statistics frame;
  for (auto _ : st) {
    w.context->statistics.reset();
    w.game->renderer().drawGame();
    w.context->present();
    frame = w.context->statistics;
  }
  if (frame.imageDrawCount != kObjects) {
    st.SkipWithError("the world pass did not draw every object");
  }
  report(st, frame);
}

void BM_FlatSpriteLoop(benchmark::State& st) {
  World w;
  // The same sprites in the order the world pass draws them, at the same screen places.
  struct Draw {
    game::Sprite* sprite;
    float x, y;
  };
  std::vector<Draw> draws;
  for (int depth = 0; depth < 170; ++depth) {
    for (int i = depth; i < kObjects; i += 170) {
      RenderObjectData* object = w.game->world().findObject(("box" + std::to_string(i)).c_str());
      draws.push_back({object->sprite, (object->x * 20 + 10), (object->y * 20 + 10)});
    }
  }
  w.context->setRenderState2D(gr::RenderState2D());
  gr::Context::Statistics frame;
  for (auto _ : st) {
    w.context->statistics.reset();
    for (const Draw& d : draws) {
      d.sprite->draw(w.context.ptr(), d.x, d.y, game::Anchor());
    }
    w.context->present();
    frame = w.context->statistics;
  }
  report(st, frame);
}

}  // namespace

BENCHMARK(BM_WorldPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatSpriteLoop)->Unit(benchmark::kMicrosecond);
