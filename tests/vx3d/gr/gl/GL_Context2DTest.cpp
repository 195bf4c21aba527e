/*
 * Tests the 2D drawing of GL_Context through a subclass that hands shader creation and dynamic
 * primitives to a RecordingContext. Each flushed batch then appears in drawn() with its shader,
 * texture, positions and texture coordinates. A test draws, presents to flush the batch, and
 * checks the recorded primitives, the OpenGL state cache and the counted OpenGL calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/Image.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_State.h"
#include "lang/Ptr.h"
#include "support/gr/RecordingContext.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl/GLTest.h"

// The 2D drawing of the OpenGL 2.0 context: its placement, shader choice, batching and
// line widths, with effect shaders and pooled primitives that record what they draw
// (the OpenGL ones are built on this context elsewhere).

namespace {

using gr::Context;
using gr::SurfaceFormat;
using vxtest::DrawnPrimitive;
using vxtest::GLCalls;

// Only shader creation and dynamic primitives go to the recorder; the viewport, scissor and line
// width still go through GL_Context to OpenGL.
class RecordedEffectsContext : public gr::GL_Context {
 public:
  explicit RecordedEffectsContext(vxtest::RecordingContext* recorder)
      : GL_Context(vxtest::GL_WINDOW_WIDTH, vxtest::GL_WINDOW_HEIGHT, ORIENTATION_NONE, nullptr),
        m_recorder(recorder) {}

  gr::Shader* createShader(const lang::String& name, int flags) override {
    return m_recorder->createShader(name, flags);
  }
  gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format,
                                     int vertices, int indices) override {
    return m_recorder->getDynamicPrimitive(type, format, vertices, indices);
  }

 private:
  // Not owned: it points to the fixture's recorder.
  vxtest::RecordingContext* m_recorder;
};

class GL_Context2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vxtest::makeGLViewCurrent();
    gr::GL_State::reset();
    m_context = new RecordedEffectsContext(&m_recorder);
    // The viewport is set before the log is cleared, so its glViewport call is not counted by the
    // tests.
    m_context->setViewport(gr::Rect(0, 0, 800, 600));
    GLCalls::clear();
  }

  void TearDown() override {
    // The context is released while the recorder it points to still exists.
    m_context = nullptr;
    // Batches enable the scissor, so it is turned off for the next test.
    glDisable(GL_SCISSOR_TEST);
  }

  const std::vector<DrawnPrimitive>& drawn() { return m_recorder.primitives(); }

  vxtest::RecordingContext m_recorder{vxtest::GL_WINDOW_WIDTH, vxtest::GL_WINDOW_HEIGHT};
  lang::Ptr<RecordedEffectsContext> m_context;
};

TEST_F(GL_Context2DTest, LineWidthsFollowTheScaleAcrossTheLine) {
  struct Case {
    float scaleX;
    float scaleY;
    int x1;
    int y1;
    int width;
    float drawn;
  };
  // The drawn width is the width times the scale across the line, and at least 1. With scale (2,
  // 1), a horizontal line gives 3 x 1 = 3 and a vertical one 3 x 2 = 6, while 2 x 0.25 = 0.5 is
  // raised to 1.
  const Case cases[] = {
      {2, 1, 100, 0, 3, 3},          // horizontal: the y scale counts
      {2, 1, 0, 100, 3, 6},          // vertical: the x scale counts
      {1, 1, 70, 70, 1, 1},          // diagonal
      {0.25f, 0.25f, 100, 0, 2, 1},  // never below one pixel
  };
  for (const Case& c : cases) {
    m_context->getRenderState2D().scale = math::float2(c.scaleX, c.scaleY);
    // From (10, 10): a shape touching the top edge of the clip square is dropped.
    m_context->drawLine2D(0xffffffff, 10, 10, 10 + c.x1, 10 + c.y1, c.width);
    // The width is checked after present has flushed the line.
    m_context->present();
    EXPECT_EQ(gr::GL_State::sm_current.lineWidth, c.drawn);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, c.drawn);
  }
  // The widths run 3, 6, 1, 1, and the last one repeats the one before it.
  EXPECT_EQ(GLCalls::count("glLineWidth"), 3) << "a repeated width makes no call";
  // There is one primitive per present, since each present flushes its one line.
  ASSERT_EQ(drawn().size(), 4u);
  EXPECT_EQ(drawn()[0].type, gr::Primitive::PRIM_LINE);
}

TEST_F(GL_Context2DTest, ADegenerateLineDrawsNothing) {
  // The start and end are the same point.
  m_context->drawLine2D(0xffffffff, 5, 5, 5, 5, 1);
  m_context->present();
  EXPECT_TRUE(drawn().empty());
}

TEST_F(GL_Context2DTest, OpaqueShapesUseThePlainShaderAndOthersTheAlphaOne) {
  // A top byte of 0xff is opaque and takes the plain shader, while 0xfe already takes the alpha
  // one.
  m_context->fillRect2D(0xff00ff00, 0, 0, 10, 10);
  m_context->present();
  m_context->fillRect2D(0xfe00ff00, 0, 0, 10, 10);
  m_context->present();
  // An opaque colour drawn at render-state alpha 0.5 also takes the alpha shader, with 0.5 as its
  // alpha factor.
  m_context->getRenderState2D().alpha = 0.5f;
  m_context->drawLine2D(0xff00ff00, 0, 0, 10, 10, 1);
  m_context->present();
  ASSERT_EQ(drawn().size(), 3u);
  EXPECT_EQ(drawn()[0].shader, "2d-vertexcolor");
  EXPECT_EQ(drawn()[1].shader, "2d-vertexcolor-alpha");
  EXPECT_EQ(drawn()[2].shader, "2d-vertexcolor-alpha");
  EXPECT_EQ(drawn()[2].alphaFactor, 0.5f);
}

TEST_F(GL_Context2DTest, ImagesMapTheirSourceRectangleIntoThePowerOfTwoTexture) {
  // The 100 x 30 image lies in a 128 x 32 texture, so its right edge is u = 100 / 128 = 0.78125
  // and its bottom edge v = 30 / 32 = 0.9375.
  lang::Ptr<gr::Image> image = m_context->createImage(100, 30, 0, SurfaceFormat::R5G6B5, nullptr);
  image->draw(m_context, 10, 20, 0, 0, 100, 30, 100, 30);
  m_context->present();
  ASSERT_EQ(drawn().size(), 1u);
  const DrawnPrimitive& quad = drawn()[0];
  EXPECT_EQ(quad.shader, "2d-sprite");
  EXPECT_EQ(quad.texture, image->getTexture());
  ASSERT_EQ(quad.uv.size(), 6u);
  // Corners in the order top-left, top-right, bottom-left, bottom-left, top-right,
  // bottom-right.
  EXPECT_FLOAT_EQ(quad.uv[0].x, 0.0f);
  EXPECT_FLOAT_EQ(quad.uv[1].x, 100.0f / 128.0f);
  EXPECT_FLOAT_EQ(quad.uv[2].y, 30.0f / 32.0f);
  // Window pixels become clip space with y flipped: x 10 gives 10 x 2 / 800 - 1 = -0.975, and y 20
  // gives -(20 x 2 / 600) + 1, about 0.933.
  EXPECT_FLOAT_EQ(quad.positions[0].x, 10.0f * 2 / 800 - 1);
  EXPECT_FLOAT_EQ(quad.positions[0].y, -20.0f * 2 / 600 + 1);
  EXPECT_FLOAT_EQ(quad.positions[5].x, 110.0f * 2 / 800 - 1);
  // The one image is drawn in one batch.
  EXPECT_EQ(m_context->statistics.imageDrawCount, 1);
  EXPECT_EQ(m_context->statistics.imageBatchCount, 1);
}

TEST_F(GL_Context2DTest, ImagesWithAlphaOrDrawnTranslucentUseTheSpriteAlphaShader) {
  lang::Ptr<gr::Image> opaque = m_context->createImage(8, 8, 0, SurfaceFormat::R5G6B5, nullptr);
  // A format with an alpha channel takes the sprite alpha shader even at full render-state alpha.
  lang::Ptr<gr::Image> withAlpha =
      m_context->createImage(8, 8, 0, SurfaceFormat::A8R8G8B8, nullptr);
  withAlpha->draw(m_context, 0, 0, 0, 0, 8, 8, 8, 8);
  m_context->present();
  m_context->getRenderState2D().alpha = 0.5f;
  opaque->draw(m_context, 0, 0, 0, 0, 8, 8, 8, 8);
  m_context->present();
  ASSERT_EQ(drawn().size(), 2u);
  EXPECT_EQ(drawn()[0].shader, "2d-sprite-alpha");
  EXPECT_EQ(drawn()[1].shader, "2d-sprite-alpha");
}

// Each batch is drawn inside its clip rectangle, mapped onto the window by this context.
TEST_F(GL_Context2DTest, BatchesSetTheirClipRectangleThroughTheScissor) {
  // Rect takes left, top, right, bottom. The scissor gets width 110 - 10 = 100, height 70 - 20 =
  // 50 and bottom row 600 - 70 = 530.
  m_context->getRenderState2D().clipRect = gr::Rect(10, 20, 110, 70);
  m_context->fillRect2D(0xff00ff00, 0, 0, 10, 10);
  m_context->present();
  EXPECT_TRUE(GLCalls::contains("glScissor(10, 530, 100, 50)"));
  EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_TRUE);
}

}  // namespace
