// The game object's drawing on real OpenGL, both back ends: a rectangle, a line and an
// object's sprite drawn through the scripts land on the pixels their screen positions
// say, read back from the window under Xvfb.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameLuaRecords.h"
#include "game/Resources.h"
#include "game/SpriteSheet.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_State.h"
#include "gr/gl1/GL1_Context.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lua/LuaState.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace {

using vxtest::Pixel;

const Pixel BLACK = {0, 0, 0, 0};
const Pixel RED = {255, 0, 0, 0};
const Pixel BLUE = {0, 0, 255, 0};
const Pixel GREEN = {0, 255, 0, 0};

// The pixel at screen (x, y), y counted downward as the game does.
Pixel screenPixel(int x, int y) {
  return vxtest::readPixel(x, vxtest::GL_WINDOW_HEIGHT - 1 - y);
}

// Parameter: true for the fixed-function back end.
class DrawingPixelsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    vxtest::makeGLViewCurrent();
    if (GetParam()) {
      lang::Ptr<gr::GL1_Context> context = vxtest::createGL1Context();
      m_flush = [context] { context->getBatcher()->flush(); };
      m_context = context;
    } else {
      // What a fixed-function test before may have left in the window's OpenGL state.
      vxtest::resetGL1State();
      gr::GL_State::reset();
      lang::Ptr<gr::GL_Context> context =
          new gr::GL_Context(vxtest::GL_WINDOW_WIDTH, vxtest::GL_WINDOW_HEIGHT,
                             gr::Context::ORIENTATION_NONE, nullptr);
      context->setShaderPath(lang::String(vxtest::demoShaderFolder().c_str()));
      context->setViewport(gr::Rect(context->width(), context->height()));
      m_flush = [context] { context->getBatcher()->flush(); };
      m_context = context;
    }
    const std::string user = m_folder / "user";
    vxtest::makeDirectory(user);
    io::AppDataInputStream::setRootPath(user.c_str());
    io::AppDataOutputStream::setRootPath(user.c_str());
    m_resources = new game::Resources(m_context);
    // A solid green 8 x 8 sprite with its pivot in the middle.
    lang::Ptr<gr::Image> image =
        m_context->createImage(8, 8, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr);
    const std::vector<uint32_t> pixels(64, 0xFF00FF00u);
    image->blt(0, 0, pixels.data(), 8 * 4, 0, 8, 8, gr::SurfaceFormat::A8R8G8B8, nullptr,
               gr::SurfaceFormat());
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(image);
    sheet->createSprite("solid", 0, 0, 8, 8, 4, 4);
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

  void run(const std::string& code) {
    m_lua.compile(code.data(), int(code.size()), "test", m_game.ptr());
    m_flush();
  }

  vxtest::TempFolder m_folder;
  lua::LuaState m_lua;
  lang::Ptr<gr::Context> m_context;
  std::function<void()> m_flush;
  lang::Ptr<game::Resources> m_resources;
  lang::Ptr<GameLua> m_game;
};

}  // namespace

TEST_P(DrawingPixelsTest, RectangleCoversItsScreenPixels) {
  // After a transform that drawRect without keepState drops.
  run("setRenderState(300, 300, 3, 3) drawRect(1, 0, 0, 1, 100, 100, 120, 110, false)");
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(100, 100), RED));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(119, 109), RED));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(120, 105), BLACK));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(110, 110), BLACK));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(99, 105), BLACK));
}

TEST_P(DrawingPixelsTest, LineRunsBetweenItsEnds) {
  run("drawRect(0, 0, 0, 1, 0, 0, 1, 1, false) drawLine2D(200, 300, 260, 300, 1, 0, 0, 255, 255)");
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(230, 300), BLUE));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(202, 300), BLUE));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(230, 303), BLACK));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(264, 300), BLACK));
}

TEST_P(DrawingPixelsTest, ObjectSpriteLandsAtItsScreenPosition) {
  // Physics (20, 10) is world (400, 200); camera (100, 50) and world scale 2 put the
  // pivot at (600, 300), and the 8 x 8 sprite covers 592 .. 607 on both axes.
  run("createBox('a', 'solid', 20, 10, 1, 1, 1, 0.5, 0, true, false, 3) "
      "setSprite('a', 'solid') setTopLeft(100, 50) setWorldScale(2)");
  GameLua::RenderObjectData* object = m_game->findObject("a");
  ASSERT_NE(nullptr, object);
  object->x = 20;
  object->y = 10;
  object->angle = 0;
  run("drawGameNative()");
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(600, 300), GREEN));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(593, 293), GREEN));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(606, 306), GREEN));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(610, 300), BLACK));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(600, 289), BLACK));
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, DrawingPixelsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OpenGL1" : "OpenGL2");
                         });
