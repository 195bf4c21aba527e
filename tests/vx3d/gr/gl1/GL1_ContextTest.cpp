// The fixed-function context: creation, sizes and orientations, viewport, clipping,
// projection, clearing and winding, with the OpenGL calls each makes.

#include "gr/gl1/GL1_Context.h"

#include <gtest/gtest.h>

#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/gl1/GL1_State.h"
#include "support/Failures.h"
#include "surface/GraphicsException.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace vxtest {

namespace {

using gr::Context;
using gr::GL1_State;

// An identity matrix with three off-diagonal entries, each in a different row and column, so that
// a transposed or rotated upload puts them in visibly different places.
math::float4x4 sampleMatrix() {
  math::float4x4 m(1.0f);
  m(0, 1) = 2;
  m(1, 3) = 3;
  m(2, 0) = -1;
  return m;
}

// Compares element by element with an absolute tolerance of 1e-6, which absorbs the rounding that
// products such as rot90 * m can introduce.
bool equal(const math::float4x4& a, const math::float4x4& b) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (std::abs(a(row, column) - b(row, column)) > 1e-6f) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// This is not a fixture test, so it resets the state cache itself and then creates the context
// through the factory rather than through createGL1Context.
TEST(GL1ContextCreation, SetsFrontFaceAndDepthTestThroughTheCache) {
  resetGL1State();
  lang::Ptr<Context> context =
      gr::GL1_createContext(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT, Context::ORIENTATION_NONE, nullptr);
  // 0x900 is the OpenGL constant GL_CW and 0xb71 is GL_DEPTH_TEST. Each is expected to be sent
  // exactly once during creation.
  EXPECT_EQ(GLCalls::count("glFrontFace"), 1);
  EXPECT_TRUE(GLCalls::contains("glFrontFace(0x900)"));
  EXPECT_EQ(GLCalls::count("glEnable"), 1);
  EXPECT_TRUE(GLCalls::contains("glEnable(0xb71)"));
  EXPECT_EQ(GL1_State::sm_current.m_frontFace, unsigned(GL_CW));
  // The factory returns the base Context, so the pointer is cast to reach shaderTemplateCount.
  EXPECT_EQ(static_cast<gr::GL1_Context*>(context.ptr())->shaderTemplateCount(), 12);
}

// Destroying the last context empties the capability tables of both the current and the default
// state records. sm_defaults is then given a newly constructed GL1_State, so that later tests do
// not start from the emptied tables.
TEST(GL1ContextCreation, ReleasesTheCapabilityTablesWhenDestroyed) {
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  // Dropping the only reference destroys the context.
  context = nullptr;
  EXPECT_EQ(GL1_State::sm_current.m_caps.size(), 0);
  EXPECT_EQ(GL1_State::sm_defaults.m_caps.size(), 0);
  GL1_State::sm_defaults = GL1_State();
}

TEST_F(GL1ContextTest, DescribesItself) {
  EXPECT_EQ(context().platform(), Context::PLATFORM_GL1);
  EXPECT_EQ(int(context().platform()), 6);
  EXPECT_STREQ(Context::getDescription(context().platform()), "OpenGL 1.4");
  EXPECT_EQ(context().surfaceFormat(), gr::SurfaceFormat::R5G6B5);
  EXPECT_TRUE(context().ready());
}

// On the 800x600 window, the quarter turns ROT90 and ROT270 report 600x800. NONE and ROT180 keep
// 800x600.
TEST(GL1ContextSizes, WidthAndHeightSwapForQuarterTurns) {
  const struct {
    Context::OrientationType orientation;
    int width;
    int height;
  } cases[] = {
      {Context::ORIENTATION_NONE, 800, 600},
      {Context::ORIENTATION_ROT90, 600, 800},
      {Context::ORIENTATION_ROT180, 800, 600},
      {Context::ORIENTATION_ROT270, 600, 800},
  };
  // Each case creates its own context. The orientation is streamed into the failure message to
  // show which case failed.
  for (const auto& c : cases) {
    lang::Ptr<gr::GL1_Context> context = createGL1Context(c.orientation);
    EXPECT_EQ(context->width(), c.width) << c.orientation;
    EXPECT_EQ(context->height(), c.height) << c.orientation;
    EXPECT_EQ(context->orientation(), c.orientation);
  }
}

// Setting the orientation the context already has logs no call at all. Switching to ROT90 only
// changes the logical viewport to 600x800.
TEST_F(GL1ContextTest, SetOrientationToTheCurrentOneDoesNothing) {
  context().setOrientation(Context::ORIENTATION_NONE);
  EXPECT_EQ(GLCalls::total(), 0);
  context().setOrientation(Context::ORIENTATION_ROT90);
  EXPECT_EQ(context().viewport(), gr::Rect(600, 800));
  // The window rectangle is the same, so the viewport cache spares the call.
  EXPECT_EQ(GLCalls::count("glViewport"), 0);
}

// A reset to the current size is a no-op. A new size of 640x480 sends exactly one glViewport
// covering it. The last reset puts the window size back before TearDown.
TEST_F(GL1ContextTest, ResetWithANewSizeResetsTheViewport) {
  context().reset(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT);
  EXPECT_EQ(GLCalls::total(), 0);
  context().reset(640, 480);
  EXPECT_EQ(context().viewport(), gr::Rect(640, 480));
  EXPECT_EQ(GLCalls::log(), std::vector<std::string>{"glViewport(0, 0, 640, 480)"});
  context().reset(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT);
}

// Worked example on the 800x600 window: the rectangle (10, 20)-(110, 70) is 100 wide and 50 high,
// and its bottom-up y is 600 - 70 = 530. 0xc11 is GL_SCISSOR_TEST.
TEST_F(GL1ContextTest, ViewportAndClipRectangleMapToBottomUpWindowPixels) {
  context().setViewport(gr::Rect(10, 20, 110, 70));
  EXPECT_TRUE(GLCalls::contains("glViewport(10, 530, 100, 50)"));
  context().setClipRect(gr::Rect(10, 20, 110, 70));
  EXPECT_TRUE(GLCalls::contains("glEnable(0xc11)"));
  EXPECT_TRUE(GLCalls::contains("glScissor(10, 530, 100, 50)"));
  // An inverted rectangle clips everything: sizes are sent as 0.
  context().setClipRect(gr::Rect(50, 50, 40, 40));
  // Here y is taken from the fourth value: 600 - 40 = 560. Both negative extents are sent as 0.
  EXPECT_TRUE(GLCalls::contains("glScissor(50, 560, 0, 0)"));
  // Puts the viewport back to the full window.
  context().setViewport(gr::Rect(800, 600));
}

// 0x4100 is GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT. The colour is read as ARGB, so red is 0x10.
TEST_F(GL1ContextTest, ClearLeavesDepthWritesOff) {
  context().clear(0xff102030, true, true, false);
  EXPECT_TRUE(GLCalls::contains("glClear(0x4100)"));
  EXPECT_FALSE(GL1_State::sm_current.m_depthMask);
  GLboolean mask = GL_TRUE;
  // The depth mask is checked in OpenGL itself, not only in the cache, to show that both agree.
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask, GL_FALSE);
  EXPECT_EQ(GL1_State::sm_current.m_red, 0x10 / 255.0f);
}

// With no buffer to clear, clear still flushes the pending fillRect2D as a single glDrawArrays. It
// also leaves scissoring on, with a rectangle far larger than the window, so nothing visible is
// cut.
TEST_F(GL1ContextTest, ClearWithoutBuffersOnlyFlushesAndClips) {
  context().fillRect2D(0xffffffff, 0, 0, 10, 10);
  context().clear(0xff000000, false, false, false);
  EXPECT_EQ(GLCalls::count("glClear"), 0);
  EXPECT_EQ(GLCalls::count("glDrawArrays"), 1);
  EXPECT_TRUE(GL1_State::sm_current.m_caps[GL_SCISSOR_TEST]);
  EXPECT_EQ(GL1_State::sm_current.m_scissor, gr::Rect(-32000, -31400, 32000, 32600));
}

// The projection is stored as given, and is premultiplied by gr::rot90 under ROT90. It is stored
// unrotated again while a USAGE_RENDERTARGET_NOROTATE target is bound.
TEST_F(GL1ContextTest, ProjectionIsRotatedByTheOrientationUnlessARenderTargetIsSet) {
  const math::float4x4 m = sampleMatrix();
  context().setProjection(m);
  EXPECT_TRUE(equal(context().projectionTransform(), m));
  EXPECT_EQ(GLCalls::count("glLoadMatrixf"), 1);
  context().setOrientation(Context::ORIENTATION_ROT90);
  context().setProjection(m);
  EXPECT_TRUE(equal(context().projectionTransform(), gr::rot90 * m));
  lang::Ptr<gr::Texture> target = context().createTexture(
      32, 32, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, Context::USAGE_RENDERTARGET_NOROTATE);
  context().setRenderTarget(target);
  context().setProjection(m);
  EXPECT_TRUE(equal(context().projectionTransform(), m));
  // Unbinds the target and restores the orientation, so that the final upload is of m itself.
  context().setRenderTarget(nullptr);
  context().setOrientation(Context::ORIENTATION_NONE);
  // The projection reaches OpenGL's projection matrix, transposed.
  context().setProjection(m);
  float loaded[16];
  glGetFloatv(GL_PROJECTION_MATRIX, loaded);
  // The upload is column-major, so element (r, c) sits at index c*4 + r. That puts m(0,1)=2 at 4,
  // m(1,3)=3 at 13, and m(2,0)=-1 at 2.
  EXPECT_EQ(loaded[1 * 4 + 0], 2.0f);
  EXPECT_EQ(loaded[3 * 4 + 1], 3.0f);
  EXPECT_EQ(loaded[0 * 4 + 2], -1.0f);
}

// The context's perspective must equal float4x4::setPerspectiveProjection called with the same
// arguments. The orthographic projection is the identity.
TEST_F(GL1ContextTest, PerspectiveAndOrthographicProjections) {
  context().setPerspectiveProjection(1.0f, 1.0f, 100.0f, 4.0f / 3.0f);
  math::float4x4 expected;
  expected.setPerspectiveProjection(1.0f, 1.0f, 100.0f, 4.0f / 3.0f);
  EXPECT_TRUE(equal(context().projectionTransform(), expected));
  context().setOrthographicProjection();
  EXPECT_TRUE(equal(context().projectionTransform(), math::float4x4(1.0f)));
}

// Each flip sends one glFrontFace: 0x901 is GL_CCW and 0x900 is GL_CW. The fixture starts from CW.
TEST_F(GL1ContextTest, FlipWindingOrderTogglesTheFrontFace) {
  context().flipWindingOrder();
  EXPECT_EQ(context().frontFace(), unsigned(GL_CCW));
  context().flipWindingOrder();
  EXPECT_EQ(context().frontFace(), unsigned(GL_CW));
  EXPECT_EQ(GLCalls::log(), (std::vector<std::string>{"glFrontFace(0x901)", "glFrontFace(0x900)"}));
}

// The world matrix moves x by 5, the view matrix doubles y, and the scale and bias are (3, 1, 2,
// 0).
TEST_F(GL1ContextTest, ModelViewIsViewTimesWorldWithScaleAndBias) {
  math::float4x4 world(1.0f);
  world(0, 3) = 5;
  math::float4x4 view(1.0f);
  view(1, 1) = 2;
  context().setWorldMatrix(world);
  context().setViewMatrix(view);
  context().applyModelViewMatrix(math::float4(3, 1, 2, 0));
  // A point p goes to view . world . (3 (p + (1, 2, 0))).
  float loaded[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, loaded);
  // Traced for p = (1, 1, 1): the scale and bias give (6, 9, 3, 1), the world matrix gives (11, 9,
  // 3, 1), and the view matrix gives (11, 18, 3, 1).
  const math::float4 p(1, 1, 1, 1);
  const math::float4 expected =
      (view * world) * math::float4(3 * (p.x + 1), 3 * (p.y + 2), 3 * p.z, 1);
  float got[4];
  // Multiplies the column-major matrix read back from OpenGL by p, reading element (row, column)
  // at loaded[column*4 + row].
  for (int row = 0; row < 4; ++row) {
    got[row] = 0;
    for (int column = 0; column < 4; ++column) {
      got[row] += loaded[column * 4 + row] * (&p.x)[column];
    }
  }
  EXPECT_FLOAT_EQ(got[0], expected.x);
  EXPECT_FLOAT_EQ(got[1], expected.y);
  EXPECT_FLOAT_EQ(got[2], expected.z);
  EXPECT_FLOAT_EQ(got[3], expected.w);
}

// These setters only store values: reading them back returns what was set, and OpenGL sees no
// call.
TEST_F(GL1ContextTest, StoresWhatItIsGiven) {
  context().setTime(2.5f);
  context().setShaderPath("shaders");
  context().setNativeSize(320, 240);
  context().setFovScaleBias(math::float2(2, 3));
  context().setCustomModelTransformEnabled(true);
  EXPECT_EQ(context().time(), 2.5f);
  EXPECT_EQ(context().shaderPath(), lang::String("shaders"));
  EXPECT_EQ(context().nativeWidth(), 320);
  EXPECT_EQ(context().nativeHeight(), 240);
  EXPECT_EQ(context().getFovScaleBias().x, 2.0f);
  EXPECT_TRUE(context().customModelTransformEnabled());
  // The 2D shaders are looked up by base name: a folder does not matter.
  EXPECT_EQ(context().getSpriteShader()->name(), lang::String("sprite"));
  EXPECT_EQ(GLCalls::total(), 0);
}

// 0x80ff0040 is read as ARGB: alpha 0x80 = 128, red 0xff, green 0, blue 0x40 = 64. The output
// order is RGBA.
TEST_F(GL1ContextTest, ColoursAsFloats) {
  float rgba[4];
  gr::GL1_Context::getColorF(0x80ff0040, rgba);
  EXPECT_FLOAT_EQ(rgba[0], 1.0f);
  EXPECT_FLOAT_EQ(rgba[1], 0.0f);
  EXPECT_FLOAT_EQ(rgba[2], 64 / 255.0f);
  EXPECT_FLOAT_EQ(rgba[3], 128 / 255.0f);
}

// The maximum size is queried from the driver, so the expected messages match whatever limit the
// device reports. A name that is only a prefix of a template, such as sprite-alph, is not found
// either.
TEST_F(GL1ContextTest, Failures) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const std::string max = std::to_string(maxSize);
  const FailureCase cases[] = {
      {"unknown template", [this] { context().createShader("data/sprite-alphax.fx", 0); },
       "GraphicsException", "Shader template data/sprite-alphax.fx not found"},
      {"template name cut short", [this] { context().createShader("sprite-alph", 0); },
       "GraphicsException", "Shader template sprite-alph not found"},
      {"cube texture", [this] { context().createCubeTexture("sky.dds"); }, "GraphicsException",
       "Cube textures not supported"},
      {"texture one wider than the device allows",
       [this, maxSize] {
         // One texel wider than the limit, with a height of 1.
         context().createTexture(maxSize + 1, 1, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
       },
       "GraphicsException",
       "Texture is too large: " + std::to_string(maxSize + 1) +
           "x1, maximum supported size: " + max + "x" + max},
      {"texture one taller than the device allows",
       [this, maxSize] {
         context().createTexture(1, maxSize + 1, 0, gr::SurfaceFormat::L8, nullptr, 0);
       },
       "GraphicsException",
       "Texture is too large: 1x" + std::to_string(maxSize + 1) +
           ", maximum supported size: " + max + "x" + max},
      {"negative texture size",
       [this] { context().createTexture(-1, 4, 0, gr::SurfaceFormat::L8, nullptr, 0); },
       "GraphicsException", "Invalid texture size: -1x4"},
  };
  expectFailures(cases);
  // None of the failed creations may leave a live texture or count one in the statistics.
  EXPECT_EQ(context().liveTextureCount(), 0);
  EXPECT_EQ(context().statistics.textureCount, 0);
}

}  // namespace vxtest
