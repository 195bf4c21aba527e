// The 2D scenes drawn by the fixed-function back end on every path it can take: the
// full OpenGL of the test machine, OpenGL 1.5 (2.0 missing), and OpenGL 1.5 without the
// buffer-object and frame-buffer-object extensions; and the refusal of OpenGL 1.2.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gr/Image.h"
#include "gr/Texture.h"
#include "gr/gl/GL_createContext.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Primitive.h"
#include "gr/gl1/GL1_State.h"
#include "gr/gl1/GL1_Texture.h"
#include "lang/Throwable.h"
#include "support/Failures.h"
#include "surface/GraphicsException.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace vxtest {

namespace {

void drawAllScenes() {
  sceneOpaqueSprite();
  sceneClippedDraw();
  scenePremultipliedSprite();
  sceneTranslucentOverOpaque();
  sceneOrientation90();
}

std::string creationFailure(bool fixedFunction) {
  try {
    makeGLViewCurrent();
    lang::Ptr<gr::Context> context =
        fixedFunction ? gr::GL1_createContext(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT,
                                              gr::Context::ORIENTATION_NONE, nullptr)
                      : gr::GL_createContext(GL_WINDOW_WIDTH, GL_WINDOW_HEIGHT,
                                             gr::Context::ORIENTATION_NONE, nullptr);
  } catch (const lang::Throwable& e) {
    return messageOf(e);
  }
  return "created";
}

const std::map<std::string, std::string> kOpenGL15 = {{"MESA_GL_VERSION_OVERRIDE", "1.5"}};
const std::map<std::string, std::string> kOpenGL15WithoutBuffers = {
    {"MESA_GL_VERSION_OVERRIDE", "1.5"},
    {"MESA_EXTENSION_OVERRIDE",
     "-GL_ARB_vertex_buffer_object -GL_EXT_framebuffer_object "
     "-GL_ARB_framebuffer_object"}};
const std::map<std::string, std::string> kOpenGL12 = {{"MESA_GL_VERSION_OVERRIDE", "1.2"}};

void expectChildPasses(const std::string& test, const std::map<std::string, std::string>& env) {
  std::string output;
  const int status = runChildTest(test, env, &output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace

TEST(GL1Scenes, OpaqueSprite) {
  sceneOpaqueSprite();
}

TEST(GL1Scenes, PremultipliedSprite) {
  scenePremultipliedSprite();
}

TEST(GL1Scenes, TranslucentOverOpaque) {
  sceneTranslucentOverOpaque();
}

TEST(GL1Scenes, ClippedDraw) {
  sceneClippedDraw();
}

TEST(GL1Scenes, Orientation90) {
  sceneOrientation90();
}

TEST(GL1Scenes, RenderTargetThenScreen) {
  sceneRenderTargetThenScreen();
}

// OpenGL 1.5: the 2.0 back end refuses, this one draws every scene, with buffer objects
// for static primitives and frame buffers for render targets.
TEST(GL1Paths, OpenGL15) {
  expectChildPasses("GL1Child.DISABLED_OpenGL15", kOpenGL15);
}

TEST(GL1Child, DISABLED_OpenGL15) {
  EXPECT_EQ(creationFailure(false), "OpenGL 2.0 is not supported");
  EXPECT_EQ(creationFailure(true), "created");
  drawAllScenes();
  sceneRenderTargetThenScreen();
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  EXPECT_TRUE(gr::GL1_Context::hasBufferObjects());
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  lang::Ptr<gr::GL1_Primitive> primitive = static_cast<gr::GL1_Primitive*>(
      context->createPrimitive(gr::Primitive::PRIM_TRI, format, 3, 3, gr::Context::USAGE_STATIC));
  EXPECT_EQ(primitive->usage(), gr::Context::USAGE_STATIC);
  EXPECT_NE(primitive->vertexBuffer(gr::VertexFormat::DT_POSITION), 0u);
  EXPECT_NE(primitive->indexBuffer(), 0u);
}

// Without buffer objects and frame buffers: the same scenes from client memory; a render
// target is an ordinary texture and choosing it binds nothing, but sizes the viewport.
TEST(GL1Paths, OpenGL15WithoutBufferObjects) {
  expectChildPasses("GL1Child.DISABLED_OpenGL15WithoutBufferObjects", kOpenGL15WithoutBuffers);
}

TEST(GL1Child, DISABLED_OpenGL15WithoutBufferObjects) {
  EXPECT_EQ(creationFailure(true), "created");
  drawAllScenes();
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  EXPECT_FALSE(gr::GL1_Context::hasBufferObjects());
  EXPECT_FALSE(gr::GL1_Context::hasFramebuffers());
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  lang::Ptr<gr::GL1_Primitive> primitive = static_cast<gr::GL1_Primitive*>(
      context->createPrimitive(gr::Primitive::PRIM_TRI, format, 3, 3, gr::Context::USAGE_STATIC));
  EXPECT_EQ(primitive->usage(), gr::GL1_Primitive::USAGE_CLIENT_MEMORY);
  EXPECT_EQ(primitive->vertexBuffer(gr::VertexFormat::DT_POSITION), 0u);
  EXPECT_EQ(primitive->indexBuffer(), 0u);

  lang::Ptr<gr::Texture> target = context->createTexture(64, 32, 0, gr::SurfaceFormat::A8R8G8B8,
                                                         nullptr, gr::Context::USAGE_RENDERTARGET);
  EXPECT_EQ(static_cast<gr::GL1_Texture*>(target.ptr())->framebufferName(), 0u);
  // An ordinary texture, left bound on unit 0.
  EXPECT_EQ(gr::GL1_State::sm_current.m_bindedTexture[0],
            static_cast<gr::GL1_Texture*>(target.ptr())->textureName());
  context->setRenderTarget(target);
  EXPECT_EQ(context->viewport(), gr::Rect(64, 32));
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);
  GLint framebuffer = -1;
  glGetIntegerv(GL_DRAW_BUFFER, &framebuffer);
  EXPECT_EQ(framebuffer, GL_BACK);
  context->setRenderTarget(nullptr);
}

// OpenGL 1.2: both back ends refuse.
TEST(GL1Paths, OpenGL12) {
  expectChildPasses("GL1Child.DISABLED_OpenGL12", kOpenGL12);
}

TEST(GL1Child, DISABLED_OpenGL12) {
  EXPECT_EQ(creationFailure(true), "OpenGL 1.3 is not supported");
  EXPECT_EQ(creationFailure(false), "OpenGL 2.0 is not supported");
}

}  // namespace vxtest

namespace vxtest {

// OpenGL 1.4 with the vertex-buffer-object extension: buffer objects through the
// extension's entry points, which stand in for the missing OpenGL 1.5 ones.
TEST(GL1Paths, OpenGL14WithTheBufferObjectExtension) {
  expectChildPasses("GL1Child.DISABLED_OpenGL14", {{"MESA_GL_VERSION_OVERRIDE", "1.4"}});
}

TEST(GL1Child, DISABLED_OpenGL14) {
  EXPECT_EQ(creationFailure(true), "created");
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  ASSERT_TRUE(gr::GL1_Context::hasBufferObjects());
  GLCalls::clear();
  sceneRenderTargetThenScreen();
  // GLEW loads OpenGL 1.5's entry points only for OpenGL 1.5.
  EXPECT_EQ(glBufferData, nullptr);
  EXPECT_EQ(GLCalls::count("glBufferData"), 0);
  EXPECT_GT(GLCalls::count("glBufferDataARB"), 0);
  EXPECT_GT(GLCalls::count("glGenBuffersARB"), 0);
  drawAllScenes();
}

// The repeated image of texturizeRect2D, anchored at the logical origin.
TEST(GL1Scenes, TexturizedRectangleRepeatsTheImage) {
  lang::Ptr<gr::GL1_Context> context = createGL1Context();
  context->clear(0xff000000, true, true, false);
  lang::Ptr<gr::Image> image = context->createImage(4, 4, 0, gr::SurfaceFormat::R8G8B8, nullptr);
  const uint32_t pixels[16] = {
      0xffff0000, 0xffff0000, 0xff00ff00, 0xff00ff00, 0xffff0000, 0xffff0000,
      0xff00ff00, 0xff00ff00, 0xff0000ff, 0xff0000ff, 0xffffffff, 0xffffffff,
      0xff0000ff, 0xff0000ff, 0xffffffff, 0xffffffff,
  };
  image->blt(0, 0, pixels, 16, 0, 4, 4, gr::SurfaceFormat::A8R8G8B8, nullptr, gr::SurfaceFormat());
  context->texturizeRect2D(image, math::float4(4, 4, 0, 0), 100, 100, 8, 8);
  context->present();
  const struct {
    int x;
    int y;
    Pixel colour;
  } cases[] = {
      {100, 100, {255, 0, 0, 0}},     {102, 100, {0, 255, 0, 0}}, {100, 102, {0, 0, 255, 0}},
      {103, 103, {255, 255, 255, 0}}, {104, 104, {255, 0, 0, 0}}, {107, 105, {0, 255, 0, 0}},
      {108, 100, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(pixelNear(readPixel(c.x, GL_WINDOW_HEIGHT - 1 - c.y), c.colour))
        << c.x << ", " << c.y;
  }
}

}  // namespace vxtest
