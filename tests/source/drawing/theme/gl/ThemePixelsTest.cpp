// The theme passes on real OpenGL 2.0 under Xvfb, against two small golden images under
// golden/: a tiled foreground strip scrolled by its parallax, and a background layer
// stretched over the screen. The window is sampled every 8 pixels; edges of scaled sprites
// may land a pixel apart, so 1% of the samples may differ. A failure writes what it got
// into theme-golden/ in the working folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/SpriteSheet.h"
#include "scripting/GameLua.h"
#include "support/game/gl/GameGL.h"

namespace {

const int STEP = 8;
const int SAMPLES = (vxtest::GL_WINDOW_WIDTH / STEP) * (vxtest::GL_WINDOW_HEIGHT / STEP);

// Fills a w x h block of the sheet with one colour.
void fill(std::vector<uint32_t>& pixels, int sheetWidth, int x, int y, int w, int h,
          uint32_t colour) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      pixels[size_t(row) * size_t(sheetWidth) + size_t(column)] = colour;
    }
  }
}

::testing::AssertionResult matchesGolden(const std::string& name) {
  return vxtest::matchesGolden(
      std::string(VX_TEST_SOURCE_DIR) + "/source/drawing/theme/gl/golden", "theme-golden", name,
      vxtest::readWindow(0, 0, vxtest::GL_WINDOW_WIDTH, vxtest::GL_WINDOW_HEIGHT, STEP),
      SAMPLES / 100);
}

class ThemePixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_gl = std::make_unique<vxtest::GameGL>();
    // "stripe": 32 x 24, red and blue halves with a white band at the top; pivot at its
    // bottom-left. "sky": 16 x 16, green above yellow, pivot in the middle. "star": 6 x 6
    // white.
    const int width = 64;
    std::vector<uint32_t> pixels(size_t(width) * 32, 0);
    fill(pixels, width, 0, 0, 16, 24, 0xFFFF0000u);
    fill(pixels, width, 16, 0, 16, 24, 0xFF0000FFu);
    fill(pixels, width, 0, 0, 32, 4, 0xFFFFFFFFu);
    fill(pixels, width, 32, 0, 16, 8, 0xFF00C000u);
    fill(pixels, width, 32, 8, 16, 8, 0xFFE0E000u);
    fill(pixels, width, 48, 0, 6, 6, 0xFFFFFFFFu);
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(m_gl->image(width, 32, pixels));
    sheet->createSprite("stripe", 0, 0, 32, 24, 0, 24);
    sheet->createSprite("sky", 32, 0, 16, 16, 8, 8);
    sheet->createSprite("star", 48, 0, 6, 6, 3, 3);
    m_gl->resources()->addSpriteSheet("sheet", sheet);
  }

  void TearDown() override { m_gl.reset(); }

  void setThemes(const std::string& themes) {
    run("themesSource = " + themes);
    lua::LuaTable blocks = m_gl->game()->blockTable();
    blocks.setTable("themes", m_gl->game()->getTable("themesSource"));
  }

  void run(const std::string& code) { m_gl->run(code); }

  std::unique_ptr<vxtest::GameGL> m_gl;
};

TEST_F(ThemePixelsTest, TiledStripScrolledByItsParallax) {
  // Parallax 0.5 and scale 2: the camera at x = 37 moves the strip by 18.5 units; a star
  // rides along in every column.
  setThemes(
      "{strip = {skyColor = {}, groundColor = {r = 40, g = 40, b = 40},"
      " bgLayers = {}, fgLayers = {{'front', 'stripe', 0.5, 2, posY = 150}}}}");
  run("setTheme('strip'); setTopLeft(37, -100)");
  run("createThemeSprite('s', 'star', 302.5, -30, 1, 1, 0, 0, 0, false, 0, 0)");
  run("drawForegroundNative()");
  EXPECT_TRUE(matchesGolden("strip"));
}

TEST_F(ThemePixelsTest, BackgroundLayerStretchedOverTheScreen) {
  setThemes(
      "{sky = {skyColor = {r = 10, g = 20, b = 30}, groundColor = {},"
      " bgLayers = {{'sky', 'sky', 1, 1, bgLayer = true, scaleSpeed = 0}}, fgLayers = {}}}");
  run("setTheme('sky'); setWorldScale(1); setTopLeft(0, 0)");
  run("createThemeSprite('s', 'star', 2, 3, 2, 2, 0.5, 0, 0, false, 0, 0)");
  run("drawBackgroundNative()");
  EXPECT_TRUE(matchesGolden("background"));
}

}  // namespace
