/*
 * Tests the platform name tables, the frame statistics, the default 2D render state and the
 * orientation mappings of the graphics context. Most tests go through a recording context that
 * logs, as strings, the calls made on it. The orientation tests trace fixed points and rectangles
 * through the window-to-logical and logical-to-window mappings and check that the two undo each
 * other. A turned orientation swaps the logical width and height, so an 800 by 600 window is a 600
 * by 800 surface at 90 or 270 degrees. Scene brackets, unsupported cube textures and the base
 * hibernation hooks are checked last.
 */
#include "gr/Context.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "gr/RenderState2D.h"
#include "support/Failures.h"
#include "support/gr/RecordingContext.h"
#include "surface/GraphicsException.h"

namespace {

using gr::Context;
using gr::Rect;

TEST(ContextTest, PlatformNamesAndDescriptions) {
  const char* names[] = {"dx", "egl", "psp", "sw", "n3d", "gles2", "gl1", "gl2", "openvg"};
  const char* descriptions[] = {"DirectX",           "OpenGL ES 1.1", "Playstation Portable",
                                "Software Renderer", "Nokia N3D",     "OpenGL ES 2.0",
                                "OpenGL 1.4",        "OpenGL 2.0",    "OpenVG 1.1"};
  // Platform types 0 to 8 index both tables in the order listed above.
  for (int i = 0; i < 9; ++i) {
    EXPECT_STREQ(Context::getString(Context::PlatformType(i)), names[i]);
    EXPECT_STREQ(Context::getDescription(Context::PlatformType(i)), descriptions[i]);
  }
  EXPECT_STREQ(Context::getDescription(Context::PLATFORM_GL2), "OpenGL 2.0");
  EXPECT_STREQ(Context::getDescription(Context::PLATFORM_GL1), "OpenGL 1.4");
  EXPECT_STREQ(Context::getString(Context::PLATFORM_GLES2), "gles2");
  // Outside the table: a name, never a read past it.
  EXPECT_STREQ(Context::getString(Context::PlatformType(9)), "unknown");
  // A negative type is also outside the table and gets the same answer.
  EXPECT_STREQ(Context::getDescription(Context::PlatformType(-1)), "unknown");
  // A recording context reports the platform it was built with by its short name.
  vxtest::RecordingContext gl1(800, 600, Context::ORIENTATION_NONE, Context::PLATFORM_GL1);
  EXPECT_STREQ(gl1.platformString(), "gl1");
}

TEST(ContextTest, StatisticsStartAtZeroAndReset) {
  vxtest::RecordingContext context(800, 600);
  Context::Statistics& s = context.statistics;
  // All nine counters are checked at zero, then set to 7 so that reset has something to clear.
  int* counters[] = {&s.vertexCount,    &s.triangleCount,   &s.drawCount,
                     &s.imageDrawCount, &s.imageBatchCount, &s.textureMemory,
                     &s.textureCount,   &s.imageMemory,     &s.imageCount};
  for (int* counter : counters) {
    EXPECT_EQ(*counter, 0);
    *counter = 7;
  }
  s.reset();
  for (int* counter : counters) {
    EXPECT_EQ(*counter, 0);
  }
}

TEST(ContextTest, RenderStateStartsWithTheDefaults) {
  const gr::RenderState2D state;
  // The default clip rectangle spans -32000 to 32000 on both axes, and the rotation is the 2 by 2
  // identity.
  EXPECT_EQ(state.clipRect, Rect(-32000, -32000, 32000, 32000));
  EXPECT_EQ(state.rotation[0], 1.0f);
  EXPECT_EQ(state.rotation[1], 0.0f);
  EXPECT_EQ(state.rotation[2], 0.0f);
  EXPECT_EQ(state.rotation[3], 1.0f);
  EXPECT_EQ(state.translation.x, 0.0f);
  EXPECT_EQ(state.translation.y, 0.0f);
  EXPECT_EQ(state.scale.x, 1.0f);
  EXPECT_EQ(state.scale.y, 1.0f);
  EXPECT_EQ(state.pivot.x, 0.0f);
  EXPECT_EQ(state.pivot.y, 0.0f);
  EXPECT_EQ(state.origin.x, 0.0f);
  EXPECT_EQ(state.alpha, 1.0f);
  EXPECT_EQ(state.angle, 0.0f);
  EXPECT_TRUE(state.enabled);
  EXPECT_EQ(state.srcBlend, 1);
  EXPECT_EQ(state.dstBlend, 5);
}

TEST(ContextTest, RenderSceneBracketsAndHoldsTheContext) {
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(800, 600);
  {
    // RenderScene calls beginScene when built and endScene when destroyed, and it holds a
    // reference to the context in between, so the count is 2 inside the block.
    Context::RenderScene scene(context);
    EXPECT_EQ(context->referenceCount(), 2);
    EXPECT_EQ(context->calls().back(), "beginScene()");
  }
  EXPECT_EQ(context->referenceCount(), 1);
  EXPECT_EQ(context->calls().back(), "endScene()");
}

TEST(ContextTest, AspectIsWidthOverHeightOfTheLogicalSurface) {
  vxtest::RecordingContext flat(800, 600);
  EXPECT_FLOAT_EQ(flat.aspect(), 800.0f / 600.0f);
  // Turning by 90 degrees swaps the logical size to 600 by 800, so the aspect becomes 600 / 800 =
  // 0.75.
  vxtest::RecordingContext turned(800, 600, Context::ORIENTATION_ROT90);
  EXPECT_EQ(turned.width(), 600);
  EXPECT_EQ(turned.height(), 800);
  EXPECT_FLOAT_EQ(turned.aspect(), 600.0f / 800.0f);
}

TEST(ContextTest, WindowPointsBecomeLogicalPoints) {
  struct Case {
    Context::OrientationType orientation;
    int x, y;
  } cases[] = {
      {Context::ORIENTATION_NONE, 100, 50},
      {Context::ORIENTATION_ROT90, 50, 700},
      {Context::ORIENTATION_ROT180, 700, 550},
      {Context::ORIENTATION_ROT270, 550, 100},
  };
  for (const Case& c : cases) {
    // Window point (100, 50) on an 800 by 600 window: ROT90 gives (50, 800 - 100) = (50, 700),
    // ROT180 gives (800 - 100, 600 - 50) = (700, 550), and ROT270 gives (600 - 50, 100) = (550,
    // 100).
    vxtest::RecordingContext context(800, 600, c.orientation);
    int x = 100;
    int y = 50;
    context.transformPointToScreen(x, y);
    EXPECT_EQ(x, c.x) << "orientation " << c.orientation;
    EXPECT_EQ(y, c.y) << "orientation " << c.orientation;
  }
}

TEST(ContextTest, LogicalRectanglesBecomeWindowRectangles) {
  // Logical sizes: 600 x 800 for orientations 1 and 3, 800 x 600 otherwise.
  EXPECT_EQ(gr::logicalToWindowRect(Rect(0, 0, 600, 100), Context::ORIENTATION_ROT90, 600, 800),
            Rect(700, 0, 800, 600));
  EXPECT_EQ(gr::logicalToWindowRect(Rect(10, 20, 30, 60), Context::ORIENTATION_NONE, 800, 600),
            Rect(10, 20, 30, 60));
  // For ROT180 each edge is mirrored and the sides swap: left 10 becomes 800 - 30 = 770 and top 20
  // becomes 600 - 60 = 540.
  EXPECT_EQ(gr::logicalToWindowRect(Rect(10, 20, 30, 60), Context::ORIENTATION_ROT180, 800, 600),
            Rect(770, 540, 790, 580));
  // For ROT270 with logical size 600 by 800, left and right come from the logical top and bottom
  // (20, 60), while top and bottom are 600 minus the logical right and left (570, 590).
  EXPECT_EQ(gr::logicalToWindowRect(Rect(10, 20, 30, 60), Context::ORIENTATION_ROT270, 600, 800),
            Rect(20, 570, 60, 590));
}

// Each corner of a mapped rectangle, turned back by the point mapping, is a corner of the
// logical rectangle: the two mappings are inverse to each other.
TEST(ContextTest, RectangleAndPointMappingsAreInverse) {
  const Context::OrientationType orientations[] = {
      Context::ORIENTATION_NONE, Context::ORIENTATION_ROT90, Context::ORIENTATION_ROT180,
      Context::ORIENTATION_ROT270};
  const Rect logical(10, 20, 30, 60);
  for (Context::OrientationType o : orientations) {
    // Turned orientations use the swapped logical size, 600 by 800.
    const bool turned = o == Context::ORIENTATION_ROT90 || o == Context::ORIENTATION_ROT270;
    const int w = turned ? 600 : 800;
    const int h = turned ? 800 : 600;
    const Rect window = gr::logicalToWindowRect(logical, o, w, h);
    int xs[2] = {window.left(), window.right()};
    int ys[2] = {window.top(), window.bottom()};
    // Starts inverted at INT_MAX and INT_MIN, so the first corner sets every edge and each later
    // corner can only widen the rectangle.
    Rect back(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int x : xs) {
      for (int y : ys) {
        int px = x;
        int py = y;
        gr::windowToLogicalPoint(px, py, o, w, h);
        back |= Rect(px, py, px, py);
      }
    }
    EXPECT_EQ(back, logical) << "orientation " << o;
  }
}

TEST(ContextTest, OrientationRotationsTurnAboutZ) {
  const math::float4 x(1.0f, 0.0f, 0.0f, 1.0f);
  struct Case {
    Context::OrientationType orientation;
    float x, y;
  } cases[] = {{Context::ORIENTATION_NONE, 1.0f, 0.0f},
               {Context::ORIENTATION_ROT90, 0.0f, -1.0f},
               {Context::ORIENTATION_ROT180, -1.0f, 0.0f},
               {Context::ORIENTATION_ROT270, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    // The x axis turns to (0, -1) for ROT90, (-1, 0) for ROT180 and (0, 1) for ROT270, while z and
    // w stay as they were, so each rotation is about z.
    const math::float4 turned = gr::orientationRotation(c.orientation).transform(x);
    EXPECT_NEAR(turned.x, c.x, 1e-6f);
    EXPECT_NEAR(turned.y, c.y, 1e-6f);
    EXPECT_EQ(turned.z, 0.0f);
    EXPECT_EQ(turned.w, 1.0f);
  }
}

TEST(ContextTest, ProjectionsArePreRotatedByTheOrientation) {
  vxtest::RecordingContext context(800, 600, Context::ORIENTATION_ROT90);
  context.setOrthographicProjection();
  // The orthographic projection of a ROT90 context sends the x axis to (0, -1), the same turn that
  // orientationRotation gives for ROT90.
  const math::float4 p = context.projectionTransform().transform(math::float4(1, 0, 0, 1));
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, -1.0f, 1e-6f);
}

TEST(ContextTest, CubeTexturesAreNotSupported) {
  vxtest::RecordingContext context(800, 600);
  // Each failure case gives a label, the call, the expected exception type and its message.
  const vxtest::FailureCase cases[] = {
      {"cube", [&] { context.createCubeTexture("sky.dds"); }, "GraphicsException",
       "Cube textures not supported"},
  };
  vxtest::expectFailures(cases);
}

TEST(ContextTest, BaseHibernationDoesNothing) {
  vxtest::RecordingContext context(800, 600);
  // The base hooks make no calls on the context, so the log stays empty; texture shadowing starts
  // off and the setter turns it on.
  context.hibernateContext();
  context.resumeContext();
  EXPECT_TRUE(context.calls().empty());
  EXPECT_FALSE(context.isTextureShadowingEnabled());
  context.enableTextureShadowing(true);
  EXPECT_TRUE(context.isTextureShadowingEnabled());
}

}  // namespace
