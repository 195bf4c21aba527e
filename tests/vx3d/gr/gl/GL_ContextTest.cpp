/*
 * Tests the OpenGL 2.0 context: which driver and GLSL versions it accepts, its defaults, and how
 * orientation maps viewports, clip rectangles and projections onto the window. It also checks
 * which OpenGL calls the state cache spares. Version refusals run in child processes under Mesa
 * overrides. The rest use the GLContextTest fixture, whose fresh context and empty call log let
 * each test assert exact calls and read pixels back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/Texture.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_State.h"
#include "support/Failures.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

using gr::Context;
using gr::GL_Context;
using gr::Rect;
using vxtest::GLCalls;
using vxtest::Pixel;
using vxtest::pixelNear;
using vxtest::readPixel;

TEST(GL_ContextVersion, ChecksTheGLSLVersionText) {
  struct Case {
    const char* version;
    bool supported;
  };
  // The table accepts "1.20", "120" and text trailing after a valid version, refuses "1.2", "1.19"
  // and "1.10", and takes a null text as supported.
  const Case cases[] = {
      {"1.20", true},  {"1.30 NVIDIA via Cg compiler", true},
      {"4.10", true},  {"1.10", false},
      {"1.19", false}, {"1.2", false},
      {"0.9", false},  {"120", true},
      {nullptr, true}, {"2.00", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GL_Context::isGLSLVersionSupported(c.version), c.supported)
        << (c.version ? c.version : "null");
  }
}

// Mesa's overrides stand in for older drivers; each runs in a child process so that the
// driver settings of this one stay as they are. Mesa offers no GLSL below 1.20, so the
// GLSL refusal is covered by the version-text table above.
TEST(GL_ContextVersion, RefusesDriversBelowOpenGL2AndGLSL120) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool renderTarget;
    std::string outcome;
  };
  const Case cases[] = {
      {{}, true, "created"},
      {{{"MESA_GL_VERSION_OVERRIDE", "2.0"}}, false, "created"},
      {{{"MESA_GL_VERSION_OVERRIDE", "1.5"}}, false, "OpenGL 2.0 is not supported"},
      {{{"MESA_GL_VERSION_OVERRIDE", "2.1"}, {"MESA_GLSL_VERSION_OVERRIDE", "120"}},
       false,
       "created"},
      // Without frame buffer objects the context is made, but a render target is refused
      // rather than drawn through a missing entry point.
      {{{"MESA_GL_VERSION_OVERRIDE", "2.1"},
        {"MESA_EXTENSION_OVERRIDE", "-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object"}},
       true,
       "Render targets are not supported: the OpenGL context has no frame buffer objects"},
  };
  for (const Case& c : cases) {
    // Each case spawns its own child, so no override ever reaches this process.
    EXPECT_EQ(vxtest::probeInChild(c.environment, c.renderTarget), c.outcome);
  }
}

// Takes the fresh context and empty call log of GLContextTest unchanged.
class GL_ContextTest : public vxtest::GLContextTest {};

TEST_F(GL_ContextTest, ReportsTheDefaultsOfANewContext) {
  EXPECT_EQ(context().platform(), Context::PLATFORM_GL2);
  EXPECT_STREQ(context().platformString(), "gl2");
  EXPECT_EQ(context().surfaceFormat(), gr::SurfaceFormat::R5G6B5);
  EXPECT_EQ(context().width(), 800);
  EXPECT_EQ(context().height(), 600);
  // The viewport of a new context is this wide sentinel rectangle, not the window.
  EXPECT_EQ(context().viewport(), Rect(-32000, -32000, 32000, 32000));
  EXPECT_EQ(context().nativeWidth(), 0);
  EXPECT_TRUE(context().ready());
  EXPECT_EQ(context().frontFace(), GLenum(GL_CW));
  EXPECT_EQ(context().getFovScaleBias().x, 1.0f);
  EXPECT_EQ(context().getFovScaleBias().y, 0.0f);
  EXPECT_TRUE(context().hasFramebuffers());
  // Creation forced the default state into OpenGL.
  EXPECT_TRUE(gr::GL_State::sm_current == gr::GL_State());
  GLint frontFace = 0;
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  EXPECT_EQ(frontFace, GL_CW);
}

TEST_F(GL_ContextTest, MapsViewportsAndClipRectanglesThroughTheOrientation) {
  struct Case {
    Context::OrientationType orientation;
    Rect logical;
    std::string viewport;
    std::string scissor;
  };
  // Logical rectangles are left, top, right, bottom in the oriented space, and OpenGL gets x,
  // bottom row, width, height. With ROT90 the logical space is 600 x 800, and its top 100 rows
  // become the window's right 100 columns: x = 800 - 100 = 700. With ROT180, Rect(10, 20, 110, 70)
  // lands at x = 800 - 110 = 690 and y = 20.
  const Case cases[] = {
      {Context::ORIENTATION_NONE, Rect(0, 0, 800, 600), "glViewport(0, 0, 800, 600)",
       "glScissor(0, 0, 800, 600)"},
      {Context::ORIENTATION_NONE, Rect(10, 20, 110, 70), "glViewport(10, 530, 100, 50)",
       "glScissor(10, 530, 100, 50)"},
      {Context::ORIENTATION_ROT90, Rect(0, 0, 600, 800), "glViewport(0, 0, 800, 600)",
       "glScissor(0, 0, 800, 600)"},
      {Context::ORIENTATION_ROT90, Rect(0, 0, 600, 100), "glViewport(700, 0, 100, 600)",
       "glScissor(700, 0, 100, 600)"},
      {Context::ORIENTATION_ROT180, Rect(10, 20, 110, 70), "glViewport(690, 20, 100, 50)",
       "glScissor(690, 20, 100, 50)"},
      {Context::ORIENTATION_ROT270, Rect(0, 0, 600, 100), "glViewport(0, 0, 100, 600)",
       "glScissor(0, 0, 100, 600)"},
  };
  for (const Case& c : cases) {
    // A rectangle no case uses, so that each case's call reaches OpenGL.
    context().setViewport(Rect(1, 1, 2, 2));
    context().setClipRect(Rect(1, 1, 2, 2));
    // The log is cleared after the placeholder rectangles are set, so only the calls of the case
    // are looked for.
    GLCalls::clear();
    context().setOrientation(c.orientation);
    context().setViewport(c.logical);
    context().setClipRect(c.logical);
    EXPECT_TRUE(GLCalls::contains(c.viewport)) << c.viewport;
    EXPECT_TRUE(GLCalls::contains(c.scissor)) << c.scissor;
    EXPECT_EQ(context().viewport(), c.logical);
  }
  // The last case, ROT270, is the one left in OpenGL.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 100, 600}));
}

TEST_F(GL_ContextTest, SidewaysOrientationsSwapTheLogicalSize) {
  // Turning sideways swaps width and height and resets the viewport to the whole logical area.
  context().setOrientation(Context::ORIENTATION_ROT90);
  EXPECT_EQ(context().width(), 600);
  EXPECT_EQ(context().height(), 800);
  EXPECT_EQ(context().viewport(), Rect(0, 0, 600, 800));
  context().setOrientation(Context::ORIENTATION_ROT180);
  EXPECT_EQ(context().width(), 800);
  EXPECT_EQ(context().viewport(), Rect(0, 0, 800, 600));
}

TEST_F(GL_ContextTest, RepeatedViewportsAndResetsToTheSameSizeCallOpenGLOnce) {
  context().setViewport(Rect(0, 0, 400, 300));
  // Setting the same rectangle again makes no call.
  context().setViewport(Rect(0, 0, 400, 300));
  EXPECT_EQ(GLCalls::count("glViewport"), 1);
  GLCalls::clear();
  // Resetting to the current size makes no OpenGL call and keeps the 400 x 300 viewport, while a
  // new size replaces it with the whole new area.
  context().reset(800, 600);
  EXPECT_EQ(GLCalls::total(), 0);
  EXPECT_EQ(context().viewport(), Rect(0, 0, 400, 300));
  context().reset(640, 480);
  EXPECT_EQ(context().viewport(), Rect(0, 0, 640, 480));
  EXPECT_TRUE(GLCalls::contains("glViewport(0, 0, 640, 480)"));
}

TEST_F(GL_ContextTest, AnInvertedClipRectangleClipsEverythingWithoutANegativeSize) {
  // Right 50 lies left of left 100 and bottom 50 above top 100, so width and height are clamped to
  // 0 and the bottom row is 600 - 50 = 550.
  context().setClipRect(Rect(100, 100, 50, 50));
  EXPECT_TRUE(GLCalls::contains("glScissor(100, 550, 0, 0)"));
  // A negative scissor size would raise GL_INVALID_VALUE in OpenGL.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GL_ContextTest, FlippingTheWindingTwiceRestoresClockwise) {
  context().flipWindingOrder();
  EXPECT_EQ(context().frontFace(), GLenum(GL_CCW));
  context().flipWindingOrder();
  EXPECT_EQ(context().frontFace(), GLenum(GL_CW));
  // 0x901 is GL_CCW and 0x900 is GL_CW, and each flip makes exactly one call.
  EXPECT_EQ(GLCalls::log(), (std::vector<std::string>{"glFrontFace(0x901)", "glFrontFace(0x900)"}));
}

TEST_F(GL_ContextTest, ClearFillsTheClipRectangleWithTheColour) {
  context().setViewport(Rect(0, 0, 800, 600));
  // The window is filled with blue first, so the pixels just outside the rectangle show what the
  // second clear left alone.
  context().clear(0xff0000ff, true, true, true);
  context().getRenderState2D().clipRect = Rect(100, 100, 200, 200);
  // Only the colour buffer is cleared, limited to the 2D clip rectangle, which covers columns and
  // rows 100 to 199.
  context().clear(0xff20c040, true, false, false);
  // Window rows count upward: logical y 150 is row 449.
  EXPECT_TRUE(pixelNear(readPixel(150, 449), Pixel{0x20, 0xc0, 0x40, 255}));
  // The corners: logical (100, 100) is window row 499, and (199, 199) is row 400.
  EXPECT_TRUE(pixelNear(readPixel(100, 499), Pixel{0x20, 0xc0, 0x40, 255}));
  EXPECT_TRUE(pixelNear(readPixel(199, 400), Pixel{0x20, 0xc0, 0x40, 255}));
  // Just outside the rectangle on each side.
  EXPECT_TRUE(pixelNear(readPixel(99, 449), Pixel{0, 0, 255, 255}));
  EXPECT_TRUE(pixelNear(readPixel(200, 449), Pixel{0, 0, 255, 255}));
  EXPECT_TRUE(pixelNear(readPixel(150, 500), Pixel{0, 0, 255, 255}));
  EXPECT_TRUE(pixelNear(readPixel(150, 399), Pixel{0, 0, 255, 255}));
}

TEST_F(GL_ContextTest, ClearingAnyBufferLeavesDepthWritesOff) {
  // The flags are colour, depth and stencil, and only depth is set here, which is
  // GL_DEPTH_BUFFER_BIT, 0x100.
  context().clear(0, false, true, false);
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(depthWrites, GL_FALSE);
  EXPECT_FALSE(gr::GL_State::sm_current.depthWriteEnabled);
  EXPECT_EQ(GLCalls::count("glClear"), 1);
  EXPECT_TRUE(GLCalls::contains("glClear(0x100)"));
}

TEST_F(GL_ContextTest, ClearingNothingSetsTheScissorAndLeavesDepthWritesAsTheyWere) {
  // With no buffer chosen nothing is cleared, yet the scissor is still set and depth writes stay
  // on as the reset state has them.
  context().clear(0xffffffff, false, false, false);
  EXPECT_EQ(GLCalls::count("glClear"), 0);
  EXPECT_EQ(GLCalls::count("glDepthMask"), 0);
  EXPECT_EQ(GLCalls::count("glScissor"), 1);
  EXPECT_TRUE(gr::GL_State::sm_current.depthWriteEnabled);
}

TEST_F(GL_ContextTest, AnUnchangedClearColourIsNotSentAgain) {
  context().clear(0xff336699, true, false, false);
  // The second clear finds its colour already in the cache.
  context().clear(0xff336699, true, false, false);
  EXPECT_EQ(GLCalls::count("glClearColor"), 1);
  EXPECT_EQ(GLCalls::count("glClear"), 2);
}

TEST_F(GL_ContextTest, PresentCallsTheCallbackOnce) {
  context().present();
  // sm_presents was zeroed in SetUp, so it counts only this present.
  EXPECT_EQ(sm_presents, 1);
}

TEST_F(GL_ContextTest, ProjectionsAreRotatedByTheOrientation) {
  math::float4x4 projection(1.0f);
  projection.m[0][3] = 0.5f;
  context().setProjection(projection);
  // With no orientation the projection is kept as given.
  EXPECT_EQ(context().projectionTransform().m[0][3], 0.5f);
  context().setOrientation(Context::ORIENTATION_ROT90);
  context().setProjection(projection);
  // Sideways, the context multiplies its rotation in front of the given projection.
  const math::float4x4 expected = gr::rot90 * projection;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(context().projectionTransform().m[i / 4][i % 4], expected.m[i / 4][i % 4]) << i;
  }
  context().setOrthographicProjection();
  // The orthographic projection is rotated too, so it carries rot90's entry.
  EXPECT_EQ(context().projectionTransform().m[0][1], gr::rot90.m[0][1]);
}

TEST_F(GL_ContextTest, CubeTexturesAreRefused) {
  // Expects createCubeTexture to throw a GraphicsException with this message.
  const vxtest::FailureCase cases[] = {
      {"cube texture", [&] { context().createCubeTexture("sky.dds"); }, "GraphicsException",
       "Cube textures not supported"},
  };
  vxtest::expectFailures(cases);
}

}  // namespace
