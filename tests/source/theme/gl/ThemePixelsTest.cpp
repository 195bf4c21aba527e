// The theme passes on real OpenGL 2.0 under Xvfb, against two small golden images: a
// tiled foreground strip scrolled by its parallax, and a background layer stretched over
// the screen. The window is sampled every 8 pixels; a golden image is a binary PPM under
// golden/. When one is missing, or the picture differs, the test writes what it got (and
// the golden image it expected) into theme-golden/ in the working folder. Setting
// VX_UPDATE_GOLDEN=1 writes missing golden images instead of failing.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingSupport.h"
#include "GameLua.h"
#include "game/Resources.h"
#include "game/SpriteSheet.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_State.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lua/LuaState.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace {

const int STEP = 8;
const int SAMPLED_WIDTH = vxtest::GL_WINDOW_WIDTH / STEP;
const int SAMPLED_HEIGHT = vxtest::GL_WINDOW_HEIGHT / STEP;
// A sample differs when a channel is off by more than this; a picture differs when more
// than MAX_DIFFERENT_SAMPLES do (edges of scaled sprites may land a pixel apart).
const int CHANNEL_TOLERANCE = 8;
const int MAX_DIFFERENT_SAMPLES = SAMPLED_WIDTH * SAMPLED_HEIGHT / 100;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

Picture sampleWindow() {
  Picture picture;
  picture.width = SAMPLED_WIDTH;
  picture.height = SAMPLED_HEIGHT;
  for (int row = 0; row < SAMPLED_HEIGHT; ++row) {
    for (int column = 0; column < SAMPLED_WIDTH; ++column) {
      // Screen rows count downward; OpenGL's upward.
      const vxtest::Pixel pixel = vxtest::readPixel(
          column * STEP + STEP / 2, vxtest::GL_WINDOW_HEIGHT - 1 - (row * STEP + STEP / 2));
      picture.rgb.push_back(uint8_t(pixel.r));
      picture.rgb.push_back(uint8_t(pixel.g));
      picture.rgb.push_back(uint8_t(pixel.b));
    }
  }
  return picture;
}

bool readPpm(const std::string& path, Picture* picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> picture->width >> picture->height >> maximum) || magic != "P6" ||
      maximum != 255 || picture->width <= 0 || picture->height <= 0 || picture->width > 4096 ||
      picture->height > 4096) {
    return false;
  }
  in.get();
  picture->rgb.resize(size_t(picture->width) * size_t(picture->height) * 3);
  return bool(
      in.read(reinterpret_cast<char*>(picture->rgb.data()), std::streamsize(picture->rgb.size())));
}

void writePpm(const std::string& path, const Picture& picture) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
}

int differentSamples(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) {
    return a.width * a.height;
  }
  int different = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > CHANNEL_TOLERANCE) {
        ++different;
        break;
      }
    }
  }
  return different;
}

::testing::AssertionResult matchesGolden(const std::string& name) {
  const Picture actual = sampleWindow();
  const std::string golden =
      std::string(VX_TEST_SOURCE_DIR) + "/source/theme/gl/golden/" + name + ".ppm";
  Picture expected;
  const bool found = readPpm(golden, &expected);
  if (!found && std::getenv("VX_UPDATE_GOLDEN")) {
    writePpm(golden, actual);
    return ::testing::AssertionSuccess() << "wrote " << golden;
  }
  const int different = found ? differentSamples(actual, expected) : -1;
  if (found && different <= MAX_DIFFERENT_SAMPLES) {
    return ::testing::AssertionSuccess();
  }
  vxtest::makeDirectory("theme-golden");
  writePpm("theme-golden/" + name + ".actual.ppm", actual);
  if (found) {
    writePpm("theme-golden/" + name + ".expected.ppm", expected);
    return ::testing::AssertionFailure()
           << name << ": " << different << " of " << actual.width * actual.height
           << " samples differ; see theme-golden/" << name << ".actual.ppm";
  }
  return ::testing::AssertionFailure()
         << "no golden image " << golden << " (VX_UPDATE_GOLDEN=1 writes it)";
}

// Fills a w x h block of the sheet with one colour.
void fill(std::vector<uint32_t>& pixels, int sheetWidth, int x, int y, int w, int h,
          uint32_t colour) {
  for (int row = y; row < y + h; ++row) {
    for (int column = x; column < x + w; ++column) {
      pixels[size_t(row) * size_t(sheetWidth) + size_t(column)] = colour;
    }
  }
}

class ThemePixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vxtest::makeGLViewCurrent();
    vxtest::resetGL1State();
    gr::GL_State::reset();
    lang::Ptr<gr::GL_Context> context = new gr::GL_Context(
        vxtest::GL_WINDOW_WIDTH, vxtest::GL_WINDOW_HEIGHT, gr::Context::ORIENTATION_NONE, nullptr);
    context->setShaderPath(lang::String(vxtest::demoShaderFolder().c_str()));
    context->setViewport(gr::Rect(context->width(), context->height()));
    m_context = context;
    const std::string user = m_folder / "user";
    vxtest::makeDirectory(user);
    io::AppDataInputStream::setRootPath(user.c_str());
    io::AppDataOutputStream::setRootPath(user.c_str());
    m_resources = new game::Resources(m_context);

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
    lang::Ptr<gr::Image> image = m_context->createImage(
        width, 32, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr);
    image->blt(0, 0, pixels.data(), width * 4, 0, width, 32, gr::SurfaceFormat::A8R8G8B8, nullptr,
               gr::SurfaceFormat());
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(image);
    sheet->createSprite("stripe", 0, 0, 32, 24, 0, 24);
    sheet->createSprite("sky", 32, 0, 16, 16, 8, 8);
    sheet->createSprite("star", 48, 0, 6, 6, 3, 3);
    m_resources->addSpriteSheet("sheet", sheet);
    m_game = new GameLua(nullptr, m_resources, &m_lua, m_context);
    m_context->clear(0xFF000000, true, false, false);
  }

  void TearDown() override {
    m_game = nullptr;
    m_resources = nullptr;
    m_context = nullptr;
    io::AppDataInputStream::setRootPath("");
    io::AppDataOutputStream::setRootPath("");
  }

  void setThemes(const std::string& themes) {
    run("themesSource = " + themes);
    DrawingTestAccess::blockTable(*m_game).setTable("themes", m_game->getTable("themesSource"));
  }

  void run(const std::string& code) {
    m_lua.compile(code.data(), int(code.size()), "test", m_game.ptr());
    static_cast<gr::GL_Context*>(m_context.ptr())->getBatcher()->flush();
  }

  vxtest::TempFolder m_folder;
  lua::LuaState m_lua;
  lang::Ptr<gr::Context> m_context;
  lang::Ptr<game::Resources> m_resources;
  lang::Ptr<GameLua> m_game;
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
