/*
 * Checks the 2D helpers that turn pixel positions into clip space, test visibility, size lines,
 * map colours and source rectangles to texture coordinates. It then checks how the recording
 * context records lines, rectangles and images drawn through them. The free functions take a
 * RenderState2D plus the screen size and fill caller arrays. The fixture tests draw on an 800 by
 * 600 RecordingContext and read back what drawings() and batches() recorded, including the shader
 * chosen for each.
 */
#include "gr/Draw2D.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "gr/Context.h"
#include "support/gr/RecordingContext.h"

namespace {

using gr::RenderState2D;
using math::float2;
using math::float3;
using vxtest::RecordingContext;

// Every position that place2D and placeImageQuad produce in these tests carries the depth 0.001,
// so the helper checks z as well as the clip-space x and y.
void expectPoint(const float3& p, float x, float y) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
  EXPECT_FLOAT_EQ(p.z, 0.001f);
}

// With a default state the mapping is x * 2 / width - 1 and 1 - y * 2 / height, so pixel (0, 0)
// lands on the top-left corner (-1, 1) and (800, 600) on the bottom-right (1, -1).
TEST(Draw2DTest, DefaultStateMapsLogicalPixelsToClipSpace) {
  const RenderState2D state;
  const float2 offsets[2] = {float2(0, 0), float2(800, 600)};
  float3 out[2];
  gr::place2D(state, 800, 600, 0, 0, offsets, 2, out);
  expectPoint(out[0], -1, 1);
  expectPoint(out[1], 1, -1);
}

TEST(Draw2DTest, RotationTurnsAboutThePivotThenTranslatesAndScales) {
  RenderState2D state;
  // A quarter turn: cos, sin, -sin, cos.
  state.rotation[0] = 0;
  state.rotation[1] = 1;
  state.rotation[2] = -1;
  state.rotation[3] = 0;
  state.pivot = float2(10, 0);
  state.translation = float2(5, 5);
  // The scale multiplies the whole summed position, base point included, which is why the expected
  // x uses 4 / 800 rather than 2 / 800: 115 * 4 / 800 - 1 = -0.425.
  state.scale = float2(2, 2);
  const float2 offsets[1] = {float2(20, 0)};
  float3 out[1];
  gr::place2D(state, 800, 600, 100, 100, offsets, 1, out);
  // X = 100 + 10 + 5 + 0 * 10 + (-1) * 0 = 115; Y = 100 + 0 + 5 + 1 * 10 = 115.
  expectPoint(out[0], 115 * (4.0f / 800) - 1, 115 * (-4.0f / 600) + 1);
}

// The cases fit the rule that a box is visible when its smallest x is below 1 and its largest x is
// at least -1, with y treated the same way: touching x = 1 from inside counts as outside, while
// touching -1 counts as inside.
TEST(Draw2DTest, VisibilityEdges) {
  const struct {
    float minX, maxX, minY, maxY;
    bool visible;
  } cases[] = {
      {1.0001f, 2, 0, 0.5f, false},                             // wholly right of x = 1
      {1.0f, 2, 0, 0.5f, false},                                // smallest x exactly 1
      {0.9999f, 2, 0, 0.5f, true},    {-2, -1, 0, 0.5f, true},  // largest x exactly -1
      {-2, -1.0001f, 0, 0.5f, false}, {0, 0.5f, -2, -1, true},   {0, 0.5f, -2, -1.0001f, false},
      {0, 0.5f, 1, 2, false},         {0, 0.5f, 0.99f, 2, true},
  };
  for (const auto& c : cases) {
    // isVisible2D takes a list of points; two opposite corners are enough to describe each box.
    const float3 points[2] = {float3(c.minX, c.minY, 0), float3(c.maxX, c.maxY, 0)};
    EXPECT_EQ(gr::isVisible2D(points, 2), c.visible)
        << c.minX << " " << c.maxX << " " << c.minY << " " << c.maxY;
  }
}

// Corners come out top-left, top-right, bottom-left, bottom-right; the quad at (10, 20) sized 30
// by 40 spans x 10 to 40 and y 20 to 60, so corner 1 has x = 40 * 2 / 800 - 1 = -0.9.
TEST(Draw2DTest, UnrotatedImageQuadUsesTheShortForm) {
  const RenderState2D state;
  float3 corners[4];
  ASSERT_TRUE(gr::placeImageQuad(state, 800, 600, 10, 20, 30, 40, corners));
  expectPoint(corners[0], 10 * 2.0f / 800 - 1, -20 * 2.0f / 600 + 1);
  expectPoint(corners[1], 40 * 2.0f / 800 - 1, -20 * 2.0f / 600 + 1);
  expectPoint(corners[2], 10 * 2.0f / 800 - 1, -60 * 2.0f / 600 + 1);
  expectPoint(corners[3], 40 * 2.0f / 800 - 1, -60 * 2.0f / 600 + 1);
}

// Every quad is 10 by 20 pixels. x = -10 puts its right edge on pixel 0, which maps to -1 and
// still counts. y = -20 puts its bottom edge on pixel 0, clip-space y = 1, which also counts. The
// scale multiplies the base point too: with sx = -1 and x = 0.5 the quad spans -0.5 to -10.5,
// wholly left of -1.
TEST(Draw2DTest, ImageQuadsOutsideTheScreenAreDropped) {
  RenderState2D state;
  float3 corners[4];
  const struct {
    float x, y, sx, sy;
    bool placed;
  } cases[] = {
      {800, 0, 1, 1, false},  // left edge exactly at x = 1
      {799, 0, 1, 1, true},
      {-10, 0, 1, 1, true},  // right edge exactly at -1
      {-10.5f, 0, 1, 1, false},
      {0, 600, 1, 1, false},  // top edge exactly at -1
      {0, -20, 1, 1, true},   // bottom edge exactly at 1
      {0, -20.5f, 1, 1, false},
      // Mirrored by negative scales: the edges swap roles.
      {0, 0, -1, 1, true},
      {0.5f, 0, -1, 1, false},
      {0, 0, 1, -1, true},
      {0, 0.5f, 1, -1, false},
  };
  for (const auto& c : cases) {
    // The same state serves every case, so each case must set the scale it needs.
    state.scale = float2(c.sx, c.sy);
    EXPECT_EQ(gr::placeImageQuad(state, 800, 600, c.x, c.y, 10, 20, corners), c.placed)
        << c.x << "," << c.y << " scale " << c.sx << "," << c.sy;
  }
}

TEST(Draw2DTest, RotatedImageQuadUsesTheFullRule) {
  RenderState2D state;
  state.angle = std::numeric_limits<float>::quiet_NaN();  // NaN counts as rotated
  state.pivot = float2(5, 5);
  state.rotation[0] = -1;
  state.rotation[3] = -1;  // half turn about (x + 5, y + 5)
  float3 corners[4];
  // Corner 0 sits 5, 5 before the pivot and the half turn sends it 5, 5 past it, to 100 + 5 + 5 =
  // 110 on both axes, while corner 3 lands back on 100, so the two corners trade places.
  ASSERT_TRUE(gr::placeImageQuad(state, 800, 600, 100, 100, 10, 10, corners));
  expectPoint(corners[0], 110 * 2.0f / 800 - 1, -110 * 2.0f / 600 + 1);
  expectPoint(corners[3], 100 * 2.0f / 800 - 1, -100 * 2.0f / 600 + 1);
}

// vertexColor2D splits 0xAARRGGBB into red, green, blue and alpha bytes as floats from 0 to 255:
// 0x80FF4000 gives (255, 64, 0, 128).
TEST(Draw2DTest, ColoursBecome0To255Floats) {
  const math::float4 c = gr::vertexColor2D(0x80FF4000);
  EXPECT_FLOAT_EQ(c.x, 255.0f);
  EXPECT_FLOAT_EQ(c.y, 64.0f);
  EXPECT_FLOAT_EQ(c.z, 0.0f);
  EXPECT_FLOAT_EQ(c.w, 128.0f);
  float rgba[4];
  // getColorF instead scales each channel to 0..1 in red, green, blue, alpha order: 0xFF0000FF is
  // pure blue, fully opaque.
  gr::getColorF(0xFF0000FF, rgba);
  EXPECT_FLOAT_EQ(rgba[0], 0.0f);
  EXPECT_FLOAT_EQ(rgba[2], 1.0f);
  EXPECT_FLOAT_EQ(rgba[3], 1.0f);
}

// The width is multiplied by the scale component across the line: a horizontal line takes the y
// scale (1, width 3) and a vertical one the x scale (2, width 6). A diagonal at unit scale stays
// 1, and a zero width still gives 1.
TEST(Draw2DTest, LineWidthFollowsTheScaleAcrossTheLine) {
  RenderState2D state;
  state.scale = float2(2, 1);
  EXPECT_EQ(gr::lineWidth2D(state, 0, 0, 10, 0, 3), 3);
  EXPECT_EQ(gr::lineWidth2D(state, 0, 0, 0, 10, 3), 6);
  state.scale = float2(1, 1);
  EXPECT_EQ(gr::lineWidth2D(state, 0, 0, 10, 10, 1), 1);
  EXPECT_EQ(gr::lineWidth2D(state, 0, 0, 10, 0, 0), 1);
  // Outside values saturate instead of reaching an int conversion.
  state.scale = float2(1, 1e30f);
  // A scale of 1e30 across the line gives INT_MAX rather than an out-of-range conversion.
  EXPECT_EQ(gr::lineWidth2D(state, 0, 0, 10, 0, 5), INT_MAX);
  state.scale = float2(std::numeric_limits<float>::quiet_NaN(), 1);
  // A NaN scale gives the smallest width, 1, just as a zero width does.
  EXPECT_EQ(gr::lineWidth2D(state, 0, 0, 0, 10, 5), 1);
  // Endpoints spanning the whole int range still give the unscaled width.
  EXPECT_EQ(gr::lineWidth2D(RenderState2D(), INT_MIN, 0, INT_MAX, 0, 2), 2);
}

// UVs are source pixels over texture size: a 100 by 30 source in a 128 by 32 texture reaches u =
// 100 / 128 = 0.78125 and v = 30 / 32 = 0.9375 at corner 3, the bottom-right.
TEST(Draw2DTest, SourceRectangleTextureCoordinates) {
  math::float2 uv[4];
  gr::sourceRectUV(0, 0, 100, 30, 128, 32, uv);
  EXPECT_FLOAT_EQ(uv[0].x, 0);
  EXPECT_FLOAT_EQ(uv[1].x, 100.0f / 128);
  EXPECT_FLOAT_EQ(uv[2].y, 30.0f / 32);
  EXPECT_FLOAT_EQ(uv[3].x, 100.0f / 128);
  EXPECT_FLOAT_EQ(uv[3].y, 30.0f / 32);
}

// Each test gets a fresh 800 by 600 recording context, so drawings() starts empty.
class ContextDrawingTest : public ::testing::Test {
 protected:
  RecordingContext context{800, 600};
};

TEST_F(ContextDrawingTest, LineWithEqualEndsDrawsNothing) {
  // A zero-length line is dropped before anything is recorded.
  context.drawLine2D(0xFFFFFFFF, 5, 5, 5, 5, 1);
  EXPECT_TRUE(context.drawings().empty());
  // A line along the top edge lies at clip-space y = 1: outside.
  context.drawLine2D(0xFFFFFFFF, 0, 0, 10, 0, 1);
  EXPECT_TRUE(context.drawings().empty());
}

// The alpha shader is picked when the colour's alpha byte is below 0xFF (0xFE already counts) or
// when the state's alpha is below 1 (0.99 counts). Otherwise the plain vertex-colour shader is
// used.
TEST_F(ContextDrawingTest, LinesAndRectanglesPickTheirShaderByAlpha) {
  context.drawLine2D(0xFFFFFFFF, 0, 5, 10, 5, 1);
  context.drawLine2D(0xFEFFFFFF, 0, 5, 10, 5, 1);
  context.fillRect2D(0xFF000000, 0, 0, 10, 10);
  context.getRenderState2D().alpha = 0.99f;
  context.fillRect2D(0xFF000000, 0, 0, 10, 10);
  const auto& d = context.drawings();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].shader, "2d-vertexcolor");
  EXPECT_EQ(d[1].shader, "2d-vertexcolor-alpha");
  EXPECT_EQ(d[2].shader, "2d-vertexcolor");
  EXPECT_EQ(d[3].shader, "2d-vertexcolor-alpha");
  // A filled rectangle records one colour per corner, with the alpha byte 0xFF read back as 255,
  // and no texture coordinates.
  EXPECT_EQ(d[2].kind, gr::RenderBatcher::TYPE_RECT);
  EXPECT_EQ(d[2].colours.size(), 4u);
  EXPECT_EQ(d[2].colours[3].w, 255.0f);
  EXPECT_TRUE(d[2].uv.empty());
}

// As with lineWidth2D, under scale (2, 1) the horizontal line keeps width 3 and the vertical one
// doubles to 6. The two widths cannot share a batch, so present() yields two.
TEST_F(ContextDrawingTest, LinesCarryTheirDrawnWidth) {
  context.getRenderState2D().scale = float2(2, 1);
  context.drawLine2D(0xFFFFFFFF, 0, 5, 10, 5, 3);
  context.drawLine2D(0xFFFFFFFF, 5, 0, 5, 10, 3);
  context.present();
  const auto batches = context.batches();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].lineWidth, 3);
  EXPECT_EQ(batches[1].lineWidth, 6);
  EXPECT_EQ(batches[0].type, gr::Primitive::PRIM_LINE);
}

// x = 800 starts exactly on the right edge and is dropped; x = -10 ends exactly on the left edge
// and is kept, so one drawing is recorded.
TEST_F(ContextDrawingTest, RectanglesOffScreenAreDropped) {
  context.fillRect2D(0xFFFFFFFF, 800, 0, 10, 10);
  context.fillRect2D(0xFFFFFFFF, -10, 0, 10, 10);
  EXPECT_EQ(context.drawings().size(), 1u);
}

TEST_F(ContextDrawingTest, ImagesDrawTheirSourceRectangle) {
  // In these tests each side of an image's texture is rounded up to a power of two: 100 by 30 gets
  // 128 by 32, and the drawing's UVs are scaled to that texture.
  lang::Ptr<gr::Image> image = context.createImage(100, 30, 0, gr::SurfaceFormat::R5G6B5, nullptr);
  EXPECT_EQ(image->width(), 100);
  EXPECT_EQ(image->height(), 30);
  EXPECT_EQ(image->getTexture()->width(), 128);
  EXPECT_EQ(image->getTexture()->height(), 32);
  image->draw(&context, 10, 20, 0, 0, 100, 30, 100, 30);
  ASSERT_EQ(context.drawings().size(), 1u);
  const vxtest::Drawing2D& d = context.drawings()[0];
  // Image drawings use the sprite shader, carry no per-vertex colours and record a line width of
  // 1.
  EXPECT_EQ(d.kind, gr::RenderBatcher::TYPE_IMAGE);
  EXPECT_EQ(d.image, image.ptr());
  EXPECT_EQ(d.shader, "2d-sprite");
  EXPECT_FLOAT_EQ(d.positions[0].x, 10 * 2.0f / 800 - 1);
  EXPECT_FLOAT_EQ(d.positions[0].y, -20 * 2.0f / 600 + 1);
  EXPECT_FLOAT_EQ(d.uv[3].x, 100.0f / 128);
  EXPECT_FLOAT_EQ(d.uv[3].y, 30.0f / 32);
  EXPECT_TRUE(d.colours.empty());
  EXPECT_EQ(d.lineWidth, 1);
}

TEST_F(ContextDrawingTest, ImagesPickTheAlphaShaderForAlphaFormatsOrStates) {
  // An alpha-bearing format (A8R8G8B8) or a state alpha below 1 selects 2d-sprite-alpha, while
  // R5G6B5 at full alpha keeps 2d-sprite. The recorded drawing also keeps the state alpha it was
  // drawn with.
  lang::Ptr<gr::Image> opaque = context.createImage(16, 16, 0, gr::SurfaceFormat::R5G6B5, nullptr);
  lang::Ptr<gr::Image> alpha = context.createImage(16, 16, 0, gr::SurfaceFormat::A8R8G8B8, nullptr);
  const math::float2 uv[4] = {float2(0, 0), float2(1, 0), float2(0, 1), float2(1, 1)};
  opaque->draw(&context, 0, 0, 16, 16, uv);
  alpha->draw(&context, 0, 0, 16, 16, uv);
  context.getRenderState2D().alpha = 0.5f;
  opaque->draw(&context, 0, 0, 16, 16, uv);
  const auto& d = context.drawings();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].shader, "2d-sprite");
  EXPECT_EQ(d[1].shader, "2d-sprite-alpha");
  EXPECT_EQ(d[2].shader, "2d-sprite-alpha");
  EXPECT_EQ(d[2].uv[1].x, 1.0f);
  EXPECT_EQ(d[2].alpha, 0.5f);
}

}  // namespace
