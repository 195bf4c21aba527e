// End to end on the real OpenGL 2.0 context (under Xvfb): a scene file written by our
// scene writer from an OBJ quad, with a camera, a light, an animation that moves the quad
// and a node that carries a particle system, loads through the default resource manager,
// animates over a few frames through applyAnimations and draws through the default pipe,
// checked by probe pixels; and a chain of 100,000 meshes lit by its deepest light.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hgr/Camera.h"
#include "hgr/DefaultPipe.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystem.h"
#include "hgr/PipeSetup.h"
#include "hgr/Scene.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "support/TgaFile.h"
#include "tools/scenewriter/SceneWriter.h"
#include "vx3d/gr/gl/GLGolden.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"
#include "vx3d/hgr/ParticleText.h"

namespace {

const uint32_t BACKGROUND = 0xFF101010;

// A 4 x 4 quad in the XY plane facing -Z.
const char* const QUAD_OBJ =
    "v -2 -2 0\nv 2 -2 0\nv 2 2 0\nv -2 2 0\nvn 0 0 -1\nf 1//1 2//1 3//1 4//1\n";

bool isBackground(const vxtest::Pixel& p) {
  return p.r == 16 && p.g == 16 && p.b == 16;
}

// Lit by the shader's diffuse colour, well above the background.
bool isLit(const vxtest::Pixel& p) {
  return p.r > 100 && p.g > 50 && p.r > p.b;
}

scenewriter::Scene quadScene() {
  scenewriter::Scene s;
  scenewriter::Material lit;
  lit.name = "lit";
  lit.shader = "mesh-lit";
  lit.vectors.push_back({"DIFFUSEC", {0.8f, 0.4f, 0.2f, 1.f}});
  lit.vectors.push_back({"AMBIENTC", {0.1f, 0.1f, 0.1f, 0.f}});
  lit.vectors.push_back({"GLOWC", {0.f, 0.f, 0.f, 0.f}});
  s.materials.push_back(lit);
  s.primitives.push_back(scenewriter::readObj(QUAD_OBJ, 0));

  scenewriter::Node square;
  square.kind = scenewriter::Kind::Mesh;
  square.name = "square";
  square.position = {0, 0, 10};
  square.primitives = {0};
  scenewriter::Node eye;
  eye.kind = scenewriter::Kind::Camera;
  eye.name = "eye";
  eye.front = 1.f;
  eye.back = 100.f;
  // About 53 degrees across.
  eye.fov = 2.f * std::atan(0.5f);
  scenewriter::Node lamp;
  lamp.kind = scenewriter::Kind::Light;
  lamp.name = "lamp";
  lamp.parent = "eye";
  scenewriter::Node emitter;
  emitter.name = "emitter";
  emitter.position = {0, 3, 20};
  s.nodes = {square, eye, lamp, emitter};

  // The quad moves 2 units to the right in the first second and stays there.
  scenewriter::Animation move;
  move.node = "square";
  move.endBehaviour = 3;
  move.positionRate = 1;
  move.positions = {{0, 0, 10}, {2, 0, 10}, {2, 0, 10}};
  s.animations.push_back(move);
  s.properties.push_back({"emitter", "particle = sparks\ntime = 0"});
  return s;
}

class SceneFileGLTest : public vxtest::GLContextTest {};

TEST_F(SceneFileGLTest, WrittenSceneLoadsAnimatesAndDraws) {
  vxtest::TempFolder folder;
  folder.write("scene.hgr", scenewriter::write(quadScene()));
  folder.write("spark.tga", vxtest::tgaFile(2, 2, 0xFFFFFFFFu));
  folder.write("sparks.prs", vxtest::ParticleText().set("shadername", "particle").text());
  const lang::String shaders(vxtest::demoShaderFolder().c_str());
  context().setShaderPath(shaders);

  lang::Ptr<hgr::DefaultResourceManager> resources = new hgr::DefaultResourceManager(m_context);
  lang::Ptr<hgr::Scene> scene;
  const vxtest::Thrown thrown = vxtest::thrownBy([&] {
    scene = new hgr::Scene(m_context, (folder / "scene.hgr").c_str(), resources,
                           lang::String(folder.path().c_str()), shaders,
                           lang::String(folder.path().c_str()));
  });
  ASSERT_EQ(thrown.kind, "none") << thrown.message;
  hgr::Node* emitter = scene->getNodeByName("emitter");
  ASSERT_TRUE(emitter->firstChild());
  EXPECT_EQ(emitter->firstChild()->classId(), hgr::Node::NODE_PARTICLESYSTEM);

  hgr::Camera* camera = scene->camera();
  EXPECT_EQ(camera->name(), lang::String("eye"));
  lang::Ptr<hgr::PipeSetup> setup = new hgr::PipeSetup(m_context);
  lang::Ptr<hgr::DefaultPipe> pipe = new hgr::DefaultPipe(setup, "Default", 0, 0);
  // The quad's left and right edge on the window's middle row, each frame.
  std::vector<std::pair<int, int>> edges;
  const float step = 1.f / 4.f;
  for (int frame = 0; frame <= 4; ++frame) {
    scene->applyAnimations(float(frame) * step, step);
    context().clear(BACKGROUND, true, true, false);
    setup->setup(camera);
    pipe->render(nullptr, m_context, &scene->fog(), camera);
    const vxtest::Picture row = vxtest::readWindow(0, 300, vxtest::GL_WINDOW_WIDTH, 1);
    int left = -1;
    int right = -1;
    for (int x = 0; x < row.width; ++x) {
      vxtest::Pixel p{};
      p.r = row.rgb[size_t(x) * 3];
      p.g = row.rgb[size_t(x) * 3 + 1];
      p.b = row.rgb[size_t(x) * 3 + 2];
      if (isLit(p)) {
        right = x;
        left = left < 0 ? x : left;
      } else {
        // Only the background beside the quad.
        EXPECT_TRUE(isBackground(p)) << x;
      }
    }
    edges.emplace_back(left, right);
  }
  // Centred at first: symmetric about the middle column, 4 units wide.
  const int width = edges[0].second - edges[0].first;
  ASSERT_GT(width, 50);
  EXPECT_NEAR(edges[0].first + edges[0].second, 800, 3);
  // Moving right every frame, and 2 units (half its width) right after one second.
  for (int frame = 1; frame <= 4; ++frame) {
    EXPECT_GT(edges[size_t(frame)].first, edges[size_t(frame - 1)].first) << frame;
  }
  EXPECT_NEAR(edges[4].first - edges[0].first, width / 2, 3);
  EXPECT_NEAR(edges[4].second - edges[4].first, width, 6);
}

TEST_F(SceneFileGLTest, AVeryDeepChainOfMeshesLoadsAndDrawsLitByItsDeepestLight) {
  // 100,000 quads, each one unit behind its parent, and the only light hanging from the
  // deepest of them but placed back at the camera: the nearest quad is lit only when the
  // light's world position is taken through the whole chain. Every step that climbed the
  // chain once per node would take minutes here.
  const int count = 100000;
  scenewriter::Scene s = quadScene();
  s.animations.clear();
  s.properties.clear();
  s.nodes.clear();
  for (int i = 0; i < count; ++i) {
    scenewriter::Node quad;
    quad.kind = scenewriter::Kind::Mesh;
    quad.name = "q" + std::to_string(i);
    quad.parent = i > 0 ? "q" + std::to_string(i - 1) : "";
    quad.position = {0, 0, i > 0 ? 1.f : 10.f};
    quad.primitives = {0};
    s.nodes.push_back(quad);
  }
  scenewriter::Node eye;
  eye.kind = scenewriter::Kind::Camera;
  eye.name = "eye";
  eye.back = 100.f;
  eye.fov = 2.f * std::atan(0.5f);
  scenewriter::Node lamp;
  lamp.kind = scenewriter::Kind::Light;
  lamp.name = "lamp";
  lamp.parent = "q" + std::to_string(count - 1);
  lamp.position = {0, 0, -float(10 + count - 1)};
  s.nodes.push_back(eye);
  s.nodes.push_back(lamp);

  vxtest::TempFolder folder;
  folder.write("scene.hgr", scenewriter::write(s));
  const lang::String shaders(vxtest::demoShaderFolder().c_str());
  context().setShaderPath(shaders);
  lang::Ptr<hgr::DefaultResourceManager> resources = new hgr::DefaultResourceManager(m_context);
  lang::Ptr<hgr::Scene> scene =
      new hgr::Scene(m_context, (folder / "scene.hgr").c_str(), resources, "", shaders, "");
  hgr::Camera* camera = scene->camera();
  lang::Ptr<hgr::PipeSetup> setup = new hgr::PipeSetup(m_context);
  lang::Ptr<hgr::DefaultPipe> pipe = new hgr::DefaultPipe(setup, "Default", 0, 0);
  context().clear(BACKGROUND, true, true, false);
  setup->setup(camera);
  pipe->render(nullptr, m_context, &scene->fog(), camera);
  // The quads up to the far plane are drawn, the rest culled.
  EXPECT_EQ(count, camera->statistics.nodesTested);
  EXPECT_GT(camera->statistics.visualsAccepted, 80);
  EXPECT_LT(camera->statistics.visualsAccepted, 100);
  const vxtest::Pixel p = vxtest::readPixel(400, 300);
  EXPECT_TRUE(isLit(p)) << p.r << " " << p.g << " " << p.b;
}

}  // namespace
