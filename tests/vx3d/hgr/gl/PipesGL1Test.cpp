// The default pipe on the fixed-function back end: the same lit mesh as on OpenGL 2.0,
// drawn with the back end's lit template, and the glow pipe, whose post-process effects
// that back end does not have.

#include <gtest/gtest.h>

#include <cmath>

#include "hgr/Camera.h"
#include "hgr/DefaultPipe.h"
#include "hgr/GlowPipe.h"
#include "hgr/PipeSetup.h"
#include "support/Failures.h"
#include "vx3d/gr/gl/GLGolden.h"
#include "vx3d/gr/gl1/GL1Test.h"
#include "vx3d/hgr/gl/LitSquare.h"

namespace {

class PipesGL1Test : public vxtest::GL1ContextTest {};

TEST_F(PipesGL1Test, DefaultPipeDrawsALitMeshWithTheLitTemplate) {
  lang::Ptr<hgr::Node> scene = new hgr::Node();
  lang::Ptr<hgr::Camera> camera = new hgr::Camera();
  camera->linkTo(scene);
  lang::Ptr<gr::Shader> shader = context().createShader("diff-plain", 0);
  shader->setVector("DIFFUSEC", math::float4(0.8f, 0.4f, 0.2f, 1.0f));
  vxtest::addLitSquare(context(), shader, scene);

  lang::Ptr<hgr::PipeSetup> setup = new hgr::PipeSetup(m_context);
  lang::Ptr<hgr::DefaultPipe> pipe = new hgr::DefaultPipe(setup, "Default", 0, 0);
  context().clear(0xFF101010, true, true, false);
  setup->setup(camera);
  pipe->render(nullptr, m_context, nullptr, camera);

  // The template lights per vertex over OpenGL's scene ambient of 0.2; every corner sees
  // the light at the same angle.
  const float lit = 0.2f + 10.0f / std::sqrt(108.0f);
  const vxtest::Pixel expected = {int(std::lround(0.8f * lit * 255)),
                                  int(std::lround(0.4f * lit * 255)),
                                  int(std::lround(0.2f * lit * 255)), 0};
  EXPECT_TRUE(vxtest::pixelNear(vxtest::screenPixel(400, 300), expected));
  EXPECT_TRUE(vxtest::pixelNear(vxtest::screenPixel(325, 225), expected));
  EXPECT_TRUE(vxtest::pixelNear(vxtest::screenPixel(315, 300), {16, 16, 16, 0}));
  EXPECT_TRUE(vxtest::pixelNear(vxtest::screenPixel(400, 385), {16, 16, 16, 0}));
}

TEST_F(PipesGL1Test, GlowPipeNeedsEffectsTheBackEndDoesNotHave) {
  lang::Ptr<hgr::PipeSetup> setup = new hgr::PipeSetup(m_context);
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { new hgr::GlowPipe(setup); });
  EXPECT_EQ("GraphicsException", thrown.kind);
  EXPECT_EQ("Shader template pp-add not found", thrown.message);
}

}  // namespace
