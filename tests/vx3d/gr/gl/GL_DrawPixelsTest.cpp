// 2D drawing through the demo data's effects onto the window and into a render target,
// checked on the pixels read back: an opaque sprite, premultiplied and faded sprites over
// a background, vertex-colour rectangles, a clipped draw, the display turned by 90
// degrees, and a render target drawn onto the screen. Failures leave the read and the
// expected images side by side (see GLPixels.h).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gr/Image.h"
#include "gr/Texture.h"
#include "gr/gl/GL_Shader.h"
#include "lang/Ptr.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

using gr::Context;
using gr::Rect;
using gr::SurfaceFormat;
using vxtest::Rgb;

const unsigned kBackground = 0x204060;

const int kSize = 16;

// Quadrants of a 16 x 16 picture as 0xAARRGGBB: top-left, top-right, bottom-left,
// bottom-right.
struct Quadrants {
  uint32_t colour[4];
  uint32_t at(int x, int y) const { return colour[(y >= kSize / 2 ? 2 : 0) + (x >= kSize / 2)]; }
};

const Quadrants kOpaque = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}};
// Premultiplied: half-covered orange, nothing, fully covered yellow, quarter-covered grey.
const Quadrants kPremultiplied = {{0x80804000, 0x00000000, 0xFFFFFF00, 0x40404040}};

// What straight source colour s with coverage a over the background d gives.
Rgb over(Rgb s, double a, Rgb d, bool premultiplied) {
  const double k = premultiplied ? 1.0 : a;
  auto channel = [&](int sc, int dc) { return int(std::lround(sc * k + dc * (1.0 - a))); };
  return Rgb{channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b)};
}

class GL_DrawPixelsTest : public vxtest::GLContextTest {
 protected:
  void SetUp() override {
    GLContextTest::SetUp();
    context().setShaderPath(lang::String(vxtest::demoShaderFolder().c_str()));
    context().setViewport(Rect(context().width(), context().height()));
    context().clear(0xFF000000 | kBackground, true, false, false);
  }

  lang::Ptr<gr::Image> image(const Quadrants& q, const SurfaceFormat& format) {
    lang::Ptr<gr::Image> made = context().createImage(kSize, kSize, 0, format, nullptr);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        pixels.push_back(q.at(x, y));
      }
    }
    made->blt(0, 0, pixels.data(), kSize * 4, 0, kSize, kSize, SurfaceFormat::A8R8G8B8, nullptr,
              SurfaceFormat());
    return made;
  }

  void draw(gr::Image* picture, int x, int y) {
    picture->draw(&context(), float(x), float(y), 0, 0, kSize, kSize, float(kSize), float(kSize));
    context().getBatcher()->flush();
  }

  // The block around a 16 x 16 picture drawn at logical (x, y) on an unturned window:
  // expected(lx, ly) gives the colour inside it, the background is expected outside.
  ::testing::AssertionResult around(const std::string& name, int x, int y,
                                    const std::function<Rgb(int, int)>& inside) {
    const int margin = 4;
    const int windowHeight = vxtest::GL_WINDOW_HEIGHT;
    return vxtest::pixelsMatch(
        name, x - margin, windowHeight - (y + kSize + margin), kSize + 2 * margin,
        kSize + 2 * margin,
        [&](int wx, int wy) {
          const int lx = wx - x;
          const int ly = windowHeight - 1 - wy - y;
          const bool in = lx >= 0 && lx < kSize && ly >= 0 && ly < kSize;
          return in ? inside(lx, ly) : vxtest::rgb(kBackground);
        },
        2);
  }
};

TEST_F(GL_DrawPixelsTest, EveryEffectTheEngineAsksForLoadsWithOnePass) {
  for (const char* name : {"2d-sprite-alpha-masked", "2d-sprite", "2d-sprite-alpha",
                           "2d-vertexcolor-alpha", "2d-vertexcolor"}) {
    gr::Shader* shader =
        context().createShader(lang::String((vxtest::demoShaderFolder() + "/" + name).c_str()), 0);
    EXPECT_TRUE(shader->enabled()) << name;
    EXPECT_EQ(1, shader->begin()) << name;
  }
}

TEST_F(GL_DrawPixelsTest, AnOpaqueSpriteCoversItsPixelsExactly) {
  lang::Ptr<gr::Image> picture = image(kOpaque, SurfaceFormat::R8G8B8);
  draw(picture, 100, 50);
  EXPECT_TRUE(around("opaque-sprite", 100, 50,
                     [](int lx, int ly) { return vxtest::rgb(kOpaque.at(lx, ly)); }));
  EXPECT_STREQ("2d-sprite", context().getSpriteShader()->name().c_str());
}

TEST_F(GL_DrawPixelsTest, APremultipliedSpriteBlendsOverTheBackground) {
  lang::Ptr<gr::Image> picture = image(kPremultiplied, SurfaceFormat::A8R8G8B8);
  draw(picture, 200, 120);
  EXPECT_TRUE(around("premultiplied-sprite", 200, 120, [](int lx, int ly) {
    const uint32_t c = kPremultiplied.at(lx, ly);
    return over(vxtest::rgb(c), (c >> 24) / 255.0, vxtest::rgb(kBackground), true);
  }));
}

TEST_F(GL_DrawPixelsTest, TheRenderStateAlphaFadesAnOpaqueSprite) {
  lang::Ptr<gr::Image> picture = image(kOpaque, SurfaceFormat::R8G8B8);
  context().getRenderState2D().alpha = 0.5f;
  draw(picture, 300, 200);
  EXPECT_TRUE(around("faded-sprite", 300, 200, [](int lx, int ly) {
    const Rgb c = vxtest::rgb(kOpaque.at(lx, ly));
    // The sprite effect scales all four channels: premultiplied by the factor.
    return over(Rgb{c.r / 2, c.g / 2, c.b / 2}, 0.5, vxtest::rgb(kBackground), true);
  }));
}

TEST_F(GL_DrawPixelsTest, VertexColourRectanglesUseStraightAlpha) {
  const struct {
    const char* name;
    uint32_t colour;
    float alpha;
    double coverage;
  } cases[] = {
      {"opaque-rect", 0xFFFF8000, 1.0f, 1.0},
      {"translucent-rect", 0x80FF8000, 1.0f, 128 / 255.0},
      {"faded-rect", 0xFFFF8000, 0.5f, 0.5},
  };
  int x = 20;
  for (const auto& c : cases) {
    context().getRenderState2D().alpha = c.alpha;
    context().fillRect2D(c.colour, x, 300, kSize, kSize);
    context().getBatcher()->flush();
    EXPECT_TRUE(around(c.name, x, 300, [&](int, int) {
      return over(vxtest::rgb(c.colour), c.coverage, vxtest::rgb(kBackground), false);
    }));
    x += 40;
  }
}

// A half-transparent rectangle drawn after an opaque one with the same clip and alpha
// blends over it: it is not drawn with the opaque one's shader.
TEST_F(GL_DrawPixelsTest, ATranslucentRectangleOverAnOpaqueOneBlends) {
  context().fillRect2D(0xFF0000FF, 100, 400, kSize, kSize);
  context().fillRect2D(0x80FFFFFF, 100, 400, kSize, kSize);
  context().getBatcher()->flush();
  EXPECT_TRUE(around("translucent-over-opaque", 100, 400, [](int, int) {
    return over(Rgb{255, 255, 255}, 128 / 255.0, Rgb{0, 0, 255}, false);
  }));
}

TEST_F(GL_DrawPixelsTest, TheClipRectangleCutsTheDraw) {
  lang::Ptr<gr::Image> picture = image(kOpaque, SurfaceFormat::R8G8B8);
  // Right and bottom are exclusive: 6 x 5 pixels of the picture stay.
  context().getRenderState2D().clipRect = Rect(104, 53, 110, 58);
  draw(picture, 100, 50);
  EXPECT_TRUE(around("clipped-sprite", 100, 50, [](int lx, int ly) {
    const bool kept = lx >= 4 && lx < 10 && ly >= 3 && ly < 8;
    return kept ? vxtest::rgb(kOpaque.at(lx, ly)) : vxtest::rgb(kBackground);
  }));
}

TEST_F(GL_DrawPixelsTest, OrientationOneTurnsTheLogicalScreenOntoTheWindow) {
  context().setOrientation(Context::ORIENTATION_ROT90);
  ASSERT_EQ(600, context().width());
  ASSERT_EQ(800, context().height());
  context().clear(0xFF000000 | kBackground, true, false, false);
  lang::Ptr<gr::Image> picture = image(kOpaque, SurfaceFormat::R8G8B8);
  const int x = 100;
  const int y = 50;
  context().getRenderState2D().clipRect = Rect(x, y, x + kSize, y + kSize - 4);
  draw(picture, x, y);
  // Window pixel (wx, wy), counted from the bottom left, shows logical pixel
  // (599 - wy, 799 - wx): the logical top edge runs down the window's right side.
  EXPECT_TRUE(vxtest::pixelsMatch(
      "turned-sprite", 800 - (y + kSize + 4), 600 - (x + kSize + 4), kSize + 8, kSize + 8,
      [&](int wx, int wy) {
        const int lx = 599 - wy - x;
        const int ly = 799 - wx - y;
        const bool in = lx >= 0 && lx < kSize && ly >= 0 && ly < kSize - 4;
        return in ? vxtest::rgb(kOpaque.at(lx, ly)) : vxtest::rgb(kBackground);
      },
      2));
}

TEST_F(GL_DrawPixelsTest, ARenderTargetDrawnOntoTheScreen) {
  if (!context().hasFramebuffers()) {
    GTEST_SKIP() << "no frame buffer objects";
  }
  // 2D drawing places by the context's logical size (800 x 600), so a 128 x 96 target
  // shows it scaled down by 6.25: the rectangle covers target pixels (8, 4) to (24, 28).
  const int side = 128;
  const int high = 96;
  lang::Ptr<gr::Texture> target = context().createTexture(side, high, 0, SurfaceFormat::A8R8G8B8,
                                                          nullptr, Context::USAGE_RENDERTARGET);
  context().setRenderTarget(target);
  context().clear(0xFF00FF00, true, false, false);
  context().fillRect2D(0xFFFF0000, 50, 25, 100, 150);
  context().getBatcher()->flush();
  auto picture = [](int lx, int ly) {
    return lx >= 8 && lx < 24 && ly >= 4 && ly < 28 ? vxtest::rgb(0xFF0000) : vxtest::rgb(0x00FF00);
  };
  // The target's logical top row is its highest row in OpenGL's bottom-up order.
  EXPECT_TRUE(vxtest::pixelsMatch(
      "render-target", 0, 0, side, high, [&](int tx, int ty) { return picture(tx, high - 1 - ty); },
      1));
  context().setRenderTarget(nullptr);
  EXPECT_EQ(Rect(800, 600), context().viewport());

  // Drawn with the sprite effect on a quad at logical (200, 100), turned upright by its
  // texture coordinates.
  gr::Shader* shader = context().getSpriteShader();
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  format.addTextureCoordinate(gr::VertexFormat::V2_32);
  gr::Primitive* quad = context().getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, 6, 0);
  const float left = 200 * 2.0f / 800 - 1;
  const float right = (200 + side) * 2.0f / 800 - 1;
  const float top = 1 - 100 * 2.0f / 600;
  const float bottom = 1 - (100 + high) * 2.0f / 600;
  const math::float4 positions[6] = {{left, top, 0, 1},    {right, top, 0, 1},
                                     {left, bottom, 0, 1}, {left, bottom, 0, 1},
                                     {right, top, 0, 1},   {right, bottom, 0, 1}};
  const math::float4 uv[6] = {{0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0},
                              {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}};
  {
    gr::ContextObject::Lock lock(quad, gr::ContextObject::LOCK_WRITE);
    quad->setVertexPositions(0, positions, 6);
    quad->setVertexTextureCoordinates(0, 0, uv, 6);
    quad->setVertexRangeEnd(6);
  }
  context().setClipRect(Rect(800, 600));
  shader->setFloat("ALPHA_FACTOR", 1.0f);
  shader->setTexture("BASEMAP", target);
  quad->setShader(shader);
  ASSERT_EQ(1, shader->begin());
  shader->setMatrix(gr::Shader::PROJTM, math::float4x4(1.0f));
  shader->beginPass(0);
  {
    quad->render();
    shader->endPass();
    shader->end();
    EXPECT_TRUE(vxtest::pixelsMatch(
        "render-target-on-screen", 200, 600 - 100 - high, side, high,
        [&](int wx, int wy) { return picture(wx - 200, 600 - 1 - wy - 100); }, 2));
  }
  shader->setTexture("BASEMAP", nullptr);
  target = nullptr;
}

TEST_F(GL_DrawPixelsTest, TheMaskedEffectCutsATextureByTheMasksAlpha) {
  lang::Ptr<gr::Image> texture = image(kOpaque, SurfaceFormat::R8G8B8);
  // Left half of the mask transparent, right half opaque.
  const Quadrants half = {{0x00000000, 0xFF000000, 0x00000000, 0xFF000000}};
  lang::Ptr<gr::Image> mask = image(half, SurfaceFormat::A8R8G8B8);
  gr::Shader* shader = context().createShader(
      lang::String((vxtest::demoShaderFolder() + "/2d-sprite-alpha-masked").c_str()), 0);
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V4_32);
  format.addTextureCoordinate(gr::VertexFormat::V4_32);
  format.addTextureCoordinate(gr::VertexFormat::V4_32);
  gr::Primitive* quad = context().getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, 6, 0);
  const int x = 400;
  const int y = 300;
  const float left = x * 2.0f / 800 - 1;
  const float right = (x + kSize) * 2.0f / 800 - 1;
  const float top = 1 - y * 2.0f / 600;
  const float bottom = 1 - (y + kSize) * 2.0f / 600;
  const math::float4 positions[6] = {{left, top, 0, 1},    {right, top, 0, 1},
                                     {left, bottom, 0, 1}, {left, bottom, 0, 1},
                                     {right, top, 0, 1},   {right, bottom, 0, 1}};
  const math::float4 uv[6] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0},
                              {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}};
  {
    gr::ContextObject::Lock lock(quad, gr::ContextObject::LOCK_WRITE);
    quad->setVertexPositions(0, positions, 6);
    quad->setVertexTextureCoordinates(0, 0, uv, 6);
    quad->setVertexTextureCoordinates(0, 1, uv, 6);
    quad->setVertexRangeEnd(6);
  }
  context().setClipRect(Rect(800, 600));
  shader->setTexture("BASEMAP", texture->getTexture());
  shader->setTexture("BASEMAP1", mask->getTexture());
  shader->setFloat("ALPHA_FACTOR", 1.0f);
  quad->setShader(shader);
  ASSERT_EQ(1, shader->begin());
  shader->setMatrix(gr::Shader::PROJTM, math::float4x4(1.0f));
  shader->beginPass(0);
  quad->render();
  shader->endPass();
  EXPECT_TRUE(around("masked-texture", x, y, [](int lx, int ly) {
    return lx >= kSize / 2 ? vxtest::rgb(kOpaque.at(lx, ly)) : vxtest::rgb(kBackground);
  }));
}

// A primitive holds at most 65536 vertices: a larger batch is drawn as several, each of
// whole drawings, and stays one batch up to 16 primitives of quads; the drawing that
// would pass that begins the next batch.
TEST_F(GL_DrawPixelsTest, BatchesSpanPrimitivesUpToTheirVertexLimit) {
  lang::Ptr<gr::Image> picture = image(kOpaque, SurfaceFormat::R8G8B8);
  const struct {
    const char* label;
    bool lines;
    int count;
    int draws;
    int imageBatches;
  } cases[] = {
      {"10922 quads, 65532 vertices", false, 10922, 1, 1},
      {"10923 quads", false, 10923, 2, 1},
      {"174752 quads, 16 primitives", false, 16 * 10922, 16, 1},
      {"174753 quads", false, 16 * 10922 + 1, 17, 2},
      {"32768 lines, 65536 vertices", true, 32768, 1, 0},
      {"32769 lines", true, 32769, 2, 0},
  };
  for (const auto& c : cases) {
    context().statistics.reset();
    for (int i = 0; i < c.count; ++i) {
      if (c.lines) {
        context().drawLine2D(0xFFFFFFFF, i % 800, 10, i % 800, 20, 1);
      } else {
        picture->draw(&context(), float(i % 800), 10, 0, 0, 1, 1, 1, 1);
      }
    }
    EXPECT_NO_THROW(context().getBatcher()->flush()) << c.label;
    EXPECT_EQ(c.draws, context().statistics.drawCount) << c.label;
    EXPECT_EQ(c.imageBatches, context().statistics.imageBatchCount) << c.label;
  }
}

}  // namespace
