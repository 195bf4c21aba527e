// The game object's drawing on real OpenGL, both back ends: a rectangle, a line and an
// object's sprite drawn through the scripts land on the pixels their screen positions
// say, read back from the window under Xvfb.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/SpriteSheet.h"
#include "support/game/gl/GameGL.h"
#include "vx3d/gr/gl/GLTest.h"
#include "world/RenderObjectData.h"

namespace {

using vxtest::Pixel;

const Pixel BLACK = {0, 0, 0, 0};
const Pixel RED = {255, 0, 0, 0};
const Pixel BLUE = {0, 0, 255, 0};
const Pixel GREEN = {0, 255, 0, 0};

using vxtest::screenPixel;

// Parameter: true for the fixed-function back end.
class DrawingPixelsTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_gl = std::make_unique<vxtest::GameGL>(GetParam());
    // A solid green 8 x 8 sprite with its pivot in the middle.
    lang::Ptr<game::SpriteSheet> sheet =
        new game::SpriteSheet(m_gl->image(8, 8, std::vector<uint32_t>(64, 0xFF00FF00u)));
    sheet->createSprite("solid", 0, 0, 8, 8, 4, 4);
    m_gl->resources()->addSpriteSheet("sheet", sheet);
  }

  void TearDown() override { m_gl.reset(); }

  void run(const std::string& code) { m_gl->run(code); }

  std::unique_ptr<vxtest::GameGL> m_gl;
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

// A half-transparent rectangle over an opaque one blends, though both are rectangles with
// the same clip and alpha.
TEST_P(DrawingPixelsTest, ATranslucentRectangleOverAnOpaqueOneBlends) {
  run("drawRect(0, 0, 1, 1, 100, 100, 120, 110, false) "
      "drawRect(1, 1, 1, 0.5, 100, 100, 110, 110, false)");
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(105, 105), Pixel{128, 128, 255, 0}));
  EXPECT_TRUE(vxtest::pixelNear(screenPixel(115, 105), BLUE));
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
  GameLua::RenderObjectData* object = m_gl->game()->findObject("a");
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
