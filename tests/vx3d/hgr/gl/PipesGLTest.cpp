// The render pipes on the real OpenGL 2.0 context (under Xvfb) with the demo data's scene
// effects: a lit mesh through the default pipe, with and without fog, the pipes' full-screen
// quad, and two frames of the glow pipe chaining its trail, checked by probe pixels and one
// small golden image each (under golden/; VX_UPDATE_GOLDEN=1 writes a missing one,
// differences go to hgr-golden/ in the working folder).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hgr/Camera.h"
#include "hgr/DefaultPipe.h"
#include "hgr/Fog.h"
#include "hgr/GlowPipe.h"
#include "hgr/Mesh.h"
#include "hgr/PipeSetup.h"
#include "io/PathName.h"
#include "surface/SurfaceFormat.h"
#include "vx3d/gr/gl/GLGolden.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"
#include "vx3d/hgr/gl/LitSquare.h"

namespace {

const uint32_t BACKGROUND = 0xFF101010;
const math::float4 DIFFUSE(0.8f, 0.4f, 0.2f, 1.0f);
const float AMBIENT = 0.1f;

::testing::AssertionResult matchesGolden(const std::string& name) {
  return vxtest::matchesGolden(std::string(VX_TEST_SOURCE_DIR) + "/vx3d/hgr/gl/golden",
                               "hgr-golden", name, vxtest::readWindow(240, 180, 320, 240, 4));
}

::testing::AssertionResult near(const vxtest::Pixel& actual, int r, int g, int b, int tolerance) {
  if (std::abs(actual.r - r) > tolerance || std::abs(actual.g - g) > tolerance ||
      std::abs(actual.b - b) > tolerance) {
    return ::testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected (" << r
           << ", " << g << ", " << b << ")";
  }
  return ::testing::AssertionSuccess();
}

class PipesGLTest : public vxtest::GLContextTest {
 protected:
  void SetUp() override {
    GLContextTest::SetUp();
    context().setShaderPath(lang::String(vxtest::demoShaderFolder().c_str()));
    scene = new hgr::Node();
    camera = new hgr::Camera();
    camera->linkTo(scene);
    setup = new hgr::PipeSetup(m_context);
  }
  void TearDown() override {
    mesh = nullptr;
    setup = nullptr;
    camera = nullptr;
    scene = nullptr;
    GLContextTest::TearDown();
  }

  // The lit square of vx3d/hgr/gl/LitSquare.h with the demo data's lit mesh shader.
  void addLitSquare() {
    shader =
        context().createShader(lang::String((vxtest::demoShaderFolder() + "/mesh-lit").c_str()), 0);
    shader->setVector("DIFFUSEC", DIFFUSE);
    shader->setVector("AMBIENTC", math::float4(AMBIENT, AMBIENT, AMBIENT, 0));
    shader->setVector("GLOWC", math::float4(1.0f, 0.5f, 0.0f, 1.0f));
    mesh = vxtest::addLitSquare(context(), shader, scene);
  }

  // The lit colour of the square: every corner sees the light at the same angle, and
  // the shader lights per vertex.
  static int lit(float diffuse) {
    const float cosine = 10.0f / std::sqrt(4.0f + 4.0f + 100.0f);
    return int(std::lround(diffuse * (AMBIENT + cosine) * 255.0f));
  }

  lang::Ptr<hgr::Node> scene;
  lang::Ptr<hgr::Camera> camera;
  lang::Ptr<hgr::PipeSetup> setup;
  lang::Ptr<hgr::Mesh> mesh;
  lang::Ptr<gr::Shader> shader;
};

TEST_F(PipesGLTest, DefaultPipeDrawsALitMeshAndItsFog) {
  addLitSquare();
  lang::Ptr<hgr::DefaultPipe> pipe = new hgr::DefaultPipe(setup, "Default", 0, 0);
  context().clear(BACKGROUND, true, true, false);
  setup->setup(camera);
  pipe->render(nullptr, m_context, nullptr, camera);

  const int r = lit(DIFFUSE.x);
  const int g = lit(DIFFUSE.y);
  const int b = lit(DIFFUSE.z);
  EXPECT_TRUE(near(vxtest::screenPixel(400, 300), r, g, b, 2));
  EXPECT_TRUE(near(vxtest::screenPixel(325, 225), r, g, b, 2));
  EXPECT_TRUE(near(vxtest::screenPixel(315, 300), 16, 16, 16, 0));
  EXPECT_TRUE(near(vxtest::screenPixel(400, 385), 16, 16, 16, 0));
  EXPECT_TRUE(matchesGolden("lit-mesh"));

  // Fog from 5 to 15 is half way at the square's depth of 10.
  const hgr::Fog fog(hgr::Fog::FOG_LINEAR, 5, 15, math::float3(0, 0, 1));
  context().clear(BACKGROUND, true, true, false);
  setup->setup(camera);
  pipe->render(nullptr, m_context, &fog, camera);
  EXPECT_TRUE(near(vxtest::screenPixel(400, 300), (r + 1) / 2, (g + 1) / 2, (b + 255 + 1) / 2, 2));

  // A range that leaves out the mesh's priority draws nothing.
  pipe->setMinPriority(1);
  pipe->setMaxPriority(5);
  context().clear(BACKGROUND, true, true, false);
  setup->setup(camera);
  pipe->render(nullptr, m_context, nullptr, camera);
  EXPECT_TRUE(near(vxtest::screenPixel(400, 300), 16, 16, 16, 0));
}

// The pipes' own names of the full-screen quad: made for a 256 x 256 target and drawn
// with the additive post-process effect, it lays its texture over the whole window.
TEST_F(PipesGLTest, ThePipeOverlayCoversTheWindowWithItsTexture) {
  lang::Ptr<gr::Texture> texture =
      context().createTexture(256, 256, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr,
                              gr::Context::USAGE_RENDERTARGET);
  context().setRenderTarget(texture);
  context().clear(0xFF402010, true, true, false);
  context().setRenderTarget(nullptr);
  context().clear(BACKGROUND, true, true, false);
  lang::Ptr<gr::Shader> add =
      context().createShader(io::PathName(context().shaderPath(), "pp-add").toString(), 0);
  lang::Ptr<gr::Primitive> quad = hgr::Pipe::createOverlayPrimitive(m_context, 256, 256);
  hgr::Pipe::renderOverlay(quad, add, texture);
  EXPECT_TRUE(vxtest::pixelsMatch(
      "pipe-overlay", 0, 0, vxtest::GL_WINDOW_WIDTH, vxtest::GL_WINDOW_HEIGHT,
      // The texture's 0x402010 added to the background's 0x101010.
      [](int, int) { return vxtest::rgb(0x503020); }, 1));
}

TEST_F(PipesGLTest, GlowPipeAddsTheBlurredGlowAndKeepsAFadingTrail) {
  addLitSquare();
  lang::Ptr<hgr::GlowPipe> pipe = new hgr::GlowPipe(setup);

  context().clear(BACKGROUND, true, true, false);
  setup->setup(camera);
  pipe->render(nullptr, m_context, nullptr, camera);
  // The glow colour (1, 0.5, 0) over the background inside the square, nothing far away.
  EXPECT_TRUE(near(vxtest::screenPixel(400, 300), 255, 16 + 128, 16, 3));
  EXPECT_TRUE(near(vxtest::screenPixel(100, 100), 16, 16, 16, 0));
  // The blur spreads the glow a little past the square's edge and fades it there.
  const vxtest::Pixel edge = vxtest::screenPixel(484, 300);
  EXPECT_GT(edge.r, 16);
  EXPECT_LT(edge.r, 255);

  // Second frame without the square: only last frame's trail, faded to three quarters.
  mesh->setEnabled(false);
  context().clear(BACKGROUND, true, true, false);
  setup->setup(camera);
  pipe->render(nullptr, m_context, nullptr, camera);
  EXPECT_TRUE(near(vxtest::screenPixel(400, 300), 16 + 191, 16 + 96, 16, 3));
  EXPECT_TRUE(near(vxtest::screenPixel(100, 100), 16, 16, 16, 0));
  EXPECT_TRUE(matchesGolden("glow-trail"));
}

}  // namespace
