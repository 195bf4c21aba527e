// The theme passes: sprite draws per frame of a tiled foreground strip and a background
// strip with theme sprites, against the window width and the layer scale, against the
// cheapest way to cover the screen in the same run: one full-screen rectangle. The sprite
// draws per frame are reported as a counter; a layer never draws more than 4,096 columns.

#include <benchmark/benchmark.h>

#include <string>

#include "BenchGame.h"
#include "drawing/GameRenderer.h"
#include "game/SpriteSheet.h"
#include "gr/Image.h"
#include "surface/SurfaceFormat.h"

namespace {

// A game object with a 32 x 24 strip sprite, a 6 x 6 theme sprite, and a theme whose one
// background and one foreground layer repeat the strip at the given scale.
struct ThemeGame {
  ThemeGame(int width, float scale) : g(width, 600) {
    g.context->setRecording(false);
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(
        g.context->createImage(64, 32, 1, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr));
    sheet->createSprite("stripe", 0, 0, 32, 24, 0, 24);
    sheet->createSprite("star", 48, 0, 6, 6, 3, 3);
    g.resources->addSpriteSheet("sheet", sheet);
    const std::string s = std::to_string(scale);
    g.run(
        "themesSource = {t = {skyColor = {}, groundColor = {}, bgLayers = {{'b', 'stripe', 0.5, " +
        s + "}}, fgLayers = {{'f', 'stripe', 1, " + s + "}}}}");
    lua::LuaTable blocks = g.game->blockTable();
    blocks.setTable("themes", g.game->getTable("themesSource"));
    g.run("setTheme('t'); setTopLeft(100, -200)");
    g.run("createThemeSprite('s', 'star', 40, -10, 1, 1, 0, 0, 0, false, 0, 0)");
  }
  BenchGame g;
};

void BM_ThemePasses(benchmark::State& st) {
  ThemeGame t(int(st.range(0)), float(st.range(1)) / 100.0f);
  const int before = t.g.game->renderer().themeSpriteDraws();
  for (auto _ : st) {
    t.g.game->renderer().drawBackground();
    t.g.game->renderer().drawForeground();
    t.g.context->present();
  }
  st.counters["spriteDraws"] =
      float(t.g.game->renderer().themeSpriteDraws() - before) / float(st.iterations());
}

void BM_FullScreenRectangle(benchmark::State& st) {
  ThemeGame t(int(st.range(0)), 1);
  for (auto _ : st) {
    t.g.context->fillRect2D(0xFF336699, 0, 0, t.g.context->width(), t.g.context->height());
    t.g.context->present();
  }
}

}  // namespace

// Window widths 800 and 1920; layer scales 1, 0.25 and 0.01 (in hundredths).
BENCHMARK(BM_ThemePasses)
    ->Args({800, 100})
    ->Args({1920, 100})
    ->Args({800, 25})
    ->Args({1920, 25})
    ->Args({800, 1})
    ->Args({1920, 1});
BENCHMARK(BM_FullScreenRectangle)->Arg(800)->Arg(1920);
