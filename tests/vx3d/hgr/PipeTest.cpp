// Render pipes on the recording context: the shared setup, the default pipe's range,
// technique and fog, and the glow pipe's buffers and trail (the overlay quad it draws is
// tested with the renderer's pass helper).

#include <gtest/gtest.h>

#include <string>

#include "hgr/Camera.h"
#include "hgr/DefaultPipe.h"
#include "hgr/Fog.h"
#include "hgr/GlowPipe.h"
#include "hgr/Light.h"
#include "hgr/Mesh.h"
#include "hgr/PipeSetup.h"
#include "hgr/Scene.h"
#include "support/Failures.h"
#include "vx3d/hgr/ParameterShader.h"

namespace {

using vxtest::ParameterShader;

// Each test gets a fresh 640x480 recording context, a scene root with the camera under it and a
// pipe setup on that context. Meshes are added with addMesh before setup->setup(camera) gathers
// them.
class PipeTest : public ::testing::Test {
 protected:
  PipeTest()
      : context(new vxtest::RecordingContext(640, 480)),
        scene(new hgr::Node()),
        camera(new hgr::Camera()),
        setup(new hgr::PipeSetup(context)) {
    // With the camera in the tree, setup from the camera gathers the whole tree. In the first test
    // that is 5 nodes: the root, the camera and three meshes.
    camera->linkTo(scene);
  }

  // A mesh at z drawn with a new shader of the priority.
  ParameterShader* addMesh(int priority, float z) {
    // The shader is named "p" plus its priority, so priority -1 gives "p-1", the name drawn()
    // reports. The shaders array holds the reference that keeps the returned raw pointer alive.
    shaders.add(new ParameterShader(context, ("p" + std::to_string(priority)).c_str(), priority));
    // The newest shader is the last element. The cast holds because addMesh is the only code that
    // adds to shaders.
    ParameterShader* shader = static_cast<ParameterShader*>(shaders[shaders.size() - 1].ptr());
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32);
    // A static triangle of 3 vertices with no indices and positions only. Its vertex data is never
    // filled, because the tests only look at which shaders draw, in what order and with which
    // settings.
    lang::Ptr<gr::Primitive> primitive =
        context->createPrimitive(gr::Primitive::PRIM_TRI, format, 3, 0, gr::Context::USAGE_STATIC);
    primitive->setShader(shader);
    lang::Ptr<hgr::Mesh> mesh = new hgr::Mesh();
    mesh->addPrimitive(primitive);
    // The z value ends up in transform().m[2][3]. The first test expects the visuals ordered by
    // it: meshes at 30, 10 and 20 come out with 10 first and 30 last.
    mesh->setPosition(math::float3(0, 0, z));
    mesh->linkTo(scene);
    return shader;
  }

  // The shader names of the primitives drawn, in order.
  std::string drawn() const {
    std::string names;
    for (const vxtest::DrawnPrimitive& p : context->primitives()) {
      // Joins the names with single spaces and no leading space, e.g. "p1 p0 p-1".
      names += (names.empty() ? "" : " ") + p.shader;
    }
    return names;
  }

  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<hgr::Node> scene;
  lang::Ptr<hgr::Camera> camera;
  lang::Ptr<hgr::PipeSetup> setup;
  // Owns every shader addMesh makes; each primitive points at its shader through setShader.
  lang::Array<lang::Ptr<gr::Shader> > shaders;
};

TEST_F(PipeTest, SetupKeepsTheSortedVisualsShadersAndPrioritiesAndRestoresTheAngle) {
  addMesh(0, 30);
  addMesh(1, 10);
  addMesh(-1, 20);
  camera->setHorizontalFov(1.0f);
  // With scale 0.5 and bias 0.25, the context's projection uses 1.0 x 0.5 + 0.25 = 0.75 as its
  // horizontal angle, which the expected matrix below rebuilds.
  context->setFovScaleBias(math::float2(0.5f, 0.25f));
  setup->setup(camera);

  ASSERT_EQ(3, setup->visuals().size());
  EXPECT_EQ(10.0f, setup->visuals()[0]->transform().m[2][3]);
  EXPECT_EQ(30.0f, setup->visuals()[2]->transform().m[2][3]);
  EXPECT_EQ(3, setup->shaders().size());
  ASSERT_EQ(3, setup->priorities().size());
  // Priorities come out highest first (1 first, -1 last) while the visuals run by z from 10 to 30.
  // The two lists are in different orders: the priority 1 mesh is at z 10, but the priority 0 mesh
  // is at z 30.
  EXPECT_EQ(1, setup->priorities()[0]);
  EXPECT_EQ(-1, setup->priorities()[2]);
  EXPECT_EQ(5, setup->nodes().size());
  // The camera's own angle is back at 1.0 once setup returns; only the context's projection used
  // the scaled angle.
  EXPECT_FLOAT_EQ(1.0f, camera->horizontalFov());
  math::float4x4 expected(0.0f);
  expected.setPerspectiveProjection(0.75f, camera->front(), camera->back(), 640.0f / 480.0f);
  EXPECT_FLOAT_EQ(expected.m[0][0], context->projectionTransform().m[0][0]);
}

// The class-level form takes each light's world transform; the camera's cache gives the
// same positions until a custom model transform moves the cached nodes.
TEST_F(PipeTest, BothLightGatheringFormsCollectTheEnabledLights) {
  lang::Ptr<hgr::Node> moved = new hgr::Node();
  // Raising the parent by 5 in y makes the world positions checked below, (3, 5, 0) and (1, 5, 0),
  // differ from the lights' local positions.
  moved->setPosition(math::float3(0, 5, 0));
  moved->linkTo(scene);
  const math::float3 places[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  for (const math::float3& place : places) {
    lang::Ptr<hgr::Light> light = new hgr::Light();
    light->setPosition(place);
    light->linkTo(moved);
    // The light at x = 2 is disabled, so two of the three lights are gathered.
    light->setEnabled(place.x != 2);
  }
  lang::Array<hgr::Node*> nodes;
  hgr::PipeSetup::getNodes(camera, nodes);
  hgr::LightSorter fromTree;
  hgr::PipeSetup::getLights(nodes, fromTree);
  // The cache form reads the transforms the camera cached for these nodes, so the cache is filled
  // before getLights(camera, ...).
  camera->cacheTransforms(context, nodes);
  hgr::LightSorter fromCache;
  hgr::PipeSetup::getLights(camera, nodes, fromCache);

  ASSERT_EQ(2, fromTree.size());
  ASSERT_EQ(2, fromCache.size());
  for (int i = 0; i < 2; ++i) {
    const hgr::LightSorter::LightData& data = fromTree.lightData(i);
    EXPECT_EQ(data.light->worldTransform().translation(), data.worldPosition);
    EXPECT_EQ(fromCache.lightData(i).light, data.light);
    EXPECT_EQ(fromCache.lightData(i).worldPosition, data.worldPosition);
  }
  // Pre-order meets the last linked light first; the disabled one is left out.
  EXPECT_EQ(math::float3(3, 5, 0), fromTree.lightData(0).worldPosition);
  EXPECT_EQ(math::float3(1, 5, 0), fromTree.lightData(1).worldPosition);

  math::float3x4 model(1.f);
  model.setTranslation(math::float3(0, 0, 100));
  context->setCustomModelTransform(model);
  context->setCustomModelTransformEnabled(true);
  // Recaching with the custom model transform on shifts every cached position by (0, 0, 100). The
  // tree form still reads world transforms, so the two forms differ by exactly that offset.
  camera->cacheTransforms(context, nodes);
  hgr::PipeSetup::getLights(camera, nodes, fromCache);
  hgr::PipeSetup::getLights(nodes, fromTree);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fromTree.lightData(i).worldPosition + math::float3(0, 0, 100),
              fromCache.lightData(i).worldPosition);
  }
}

TEST_F(PipeTest, ASetupWithoutAContextAndAPipeWithoutASetupAreRefused) {
  const vxtest::FailureCase cases[] = {
      {"setup", [] { lang::Ptr<hgr::PipeSetup> made = new hgr::PipeSetup(nullptr); }, "Exception",
       "Cannot make a pipe setup without a graphics context"},
      {"default pipe",
       [] { lang::Ptr<hgr::Pipe> made = new hgr::DefaultPipe(nullptr, "", -100, 100); },
       "Exception", "Cannot make a pipe without a pipe setup"},
      {"glow pipe", [] { lang::Ptr<hgr::Pipe> made = new hgr::GlowPipe(nullptr); }, "Exception",
       "Cannot make a pipe without a pipe setup"},
  };
  // Runs each case and checks the thrown exception kind and message.
  vxtest::expectFailures(cases);
}

TEST_F(PipeTest, ValidUntilTheContextsFirstCounterMoves) {
  addMesh(0, 10);
  // Before any setup, valid() is false while the context's vertex count is 0 and true when it is
  // -1. So it compares a stored count, -1 before setup, with the context's current count.
  EXPECT_FALSE(setup->valid());
  context->statistics.vertexCount = -1;
  EXPECT_TRUE(setup->valid());
  context->statistics.vertexCount = 0;
  setup->setup(camera);
  EXPECT_TRUE(setup->valid());
  hgr::DefaultPipe pipe(setup, "", 0, 0);
  // Drawing the mesh moves the context's vertex count, so the setup no longer matches and must be
  // run again.
  pipe.render(nullptr, context, nullptr, camera);
  EXPECT_FALSE(setup->valid());
}

TEST_F(PipeTest, DefaultPipeDrawsItsPriorityRangeWithItsTechnique) {
  ParameterShader* zero = addMesh(0, 10);
  addMesh(1, 10);
  addMesh(-1, 10);
  setup->setup(camera);
  // The range 0 to 0 keeps only the priority 0 mesh, and "Lit" is the technique handed to its
  // shader.
  lang::Ptr<hgr::DefaultPipe> pipe = new hgr::DefaultPipe(setup, "Lit", 0, 0);
  pipe->render(nullptr, context, nullptr, camera);
  EXPECT_EQ("p0", drawn());
  ASSERT_EQ(1u, zero->techniques.size());
  EXPECT_EQ("Lit", zero->techniques[0]);
  // A null target renders to the window.
  EXPECT_EQ("setRenderTarget(window)", context->callsStartingWith("setRenderTarget")[0]);

  context->clearRecords();
  pipe->setMinPriority(-1);
  pipe->setMaxPriority(1);
  pipe->render(nullptr, context, nullptr, camera);
  // With the range widened to -1..1, all three meshes draw, highest priority first.
  EXPECT_EQ("p1 p0 p-1", drawn());
}

TEST_F(PipeTest, TechniqueNamesKeepTheirFirst31Characters) {
  const std::string long40(40, 'x');
  struct Case {
    std::string given;
    std::string kept;
  };
  const Case cases[] = {
      {std::string(31, 'a'), std::string(31, 'a')},
      {std::string(31, 'a') + "b", std::string(31, 'a')},
      {long40, std::string(31, 'x')},
      {"", ""},
  };
  for (const Case& c : cases) {
    const hgr::DefaultPipe pipe(setup, lang::String(c.given.c_str()), 0, 0);
    EXPECT_EQ(c.kept, pipe.technique());
  }
}

TEST_F(PipeTest, DefaultPipeSetsTheFogOnEveryShader) {
  ParameterShader* a = addMesh(0, 10);
  ParameterShader* b = addMesh(5, 10);
  setup->setup(camera);
  hgr::DefaultPipe pipe(setup, "", 0, 0);
  // Neither the default fog nor the fog built with 2 as its first argument sets values. Both leave
  // zeros in FOG_RANGE and FOG_COLOR on both shaders, overwriting the 9s set on a.
  const hgr::Fog fogs[] = {hgr::Fog(), hgr::Fog(2, 1, 2, math::float3(1, 1, 1))};
  for (const hgr::Fog& off : fogs) {
    a->setVector("FOG_RANGE", math::float4(9, 9, 9, 9));
    pipe.render(nullptr, context, &off, camera);
    for (ParameterShader* shader : {a, b}) {
      EXPECT_EQ(math::float4(0, 0, 0, 0), shader->getVector("FOG_RANGE"));
      EXPECT_EQ(math::float4(0, 0, 0, 0), shader->getVector("FOG_COLOR"));
    }
  }
  const hgr::Fog linear(hgr::Fog::FOG_LINEAR, 10, 20, math::float3(0.5f, 0.25f, 1));
  pipe.render(nullptr, context, &linear, camera);
  for (ParameterShader* shader : {a, b}) {
    // Linear fog from 10 to 20 gives the range (10, 20, 1 / (20 - 10) = 0.1, 0) and the colour
    // with alpha 1.
    EXPECT_EQ(math::float4(10, 20, 0.1f, 0), shader->getVector("FOG_RANGE"));
    EXPECT_EQ(math::float4(0.5f, 0.25f, 1, 1), shader->getVector("FOG_COLOR"));
  }
  // A null fog sets the zeros again.
  pipe.render(nullptr, context, nullptr, camera);
  EXPECT_EQ(math::float4(0, 0, 0, 0), b->getVector("FOG_COLOR"));
}

// The scene form hands the pipe the scene's own fog; a null scene or a scene without
// linear fog sets zeros.
TEST_F(PipeTest, TheSceneFormDrawsWithTheScenesFog) {
  ParameterShader* shader = addMesh(0, 10);
  setup->setup(camera);
  hgr::DefaultPipe pipe(setup, "", 0, 0);
  lang::Ptr<hgr::Scene> foggy = new hgr::Scene();
  foggy->setFog(hgr::Fog::FOG_LINEAR, 10, 20, math::float3(0.5f, 0.25f, 1));
  lang::Ptr<hgr::Scene> clear = new hgr::Scene();
  struct Case {
    const char* label;
    const hgr::Scene* scene;
    math::float4 range;
    math::float4 colour;
  };
  const Case cases[] = {
      {"linear fog", foggy, math::float4(10, 20, 0.1f, 0), math::float4(0.5f, 0.25f, 1, 1)},
      {"no fog", clear, math::float4(0, 0, 0, 0), math::float4(0, 0, 0, 0)},
      {"no scene", nullptr, math::float4(0, 0, 0, 0), math::float4(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    shader->setVector("FOG_RANGE", math::float4(9, 9, 9, 9));
    context->clearRecords();
    // A scene pointer selects the render form that takes its fog from the scene. The records are
    // cleared for each case, so drawn() shows only this render.
    pipe.render(nullptr, context, c.scene, camera);
    EXPECT_EQ(c.range, shader->getVector("FOG_RANGE"));
    EXPECT_EQ(c.colour, shader->getVector("FOG_COLOR"));
    EXPECT_EQ("p0", drawn());
  }
  // Through the base, and on the glow pipe, which has no use for the fog.
  hgr::Pipe& base = pipe;
  base.render(nullptr, context, foggy.ptr(), camera);
  EXPECT_EQ(math::float4(10, 20, 0.1f, 0), shader->getVector("FOG_RANGE"));
  lang::Ptr<hgr::GlowPipe> glow = new hgr::GlowPipe(setup);
  context->clearRecords();
  glow->render(nullptr, context, foggy.ptr(), camera);
  // The glow pipe draws the mesh and then its four screen passes, whatever the scene's fog.
  EXPECT_EQ("p0 pp-blurh pp-blurv pp-trail pp-add", drawn());
}

TEST_F(PipeTest, GlowPipeMakesItsBuffersAndShadersAndClearsBothTrails) {
  context->setShaderPath("shaders");
  // Construction alone makes five 256x256 buffers, five shaders and one 4-vertex quad, clears two
  // buffers and switches back to the window.
  lang::Ptr<hgr::GlowPipe> pipe = new hgr::GlowPipe(setup);
  const std::vector<std::string> expected = {
      "createTexture(256,256,0,A8R8G8B8,8)",
      "createTexture(256,256,0,A8R8G8B8,8)",
      "createTexture(256,256,0,A8R8G8B8,8)",
      "createTexture(256,256,0,A8R8G8B8,8)",
      "createTexture(256,256,0,A8R8G8B8,8)",
      "createShader(pp-add,0)",
      "createShader(pp-trail,0)",
      "createShader(pp-mula,0)",
      "createShader(pp-blurh,0)",
      "createShader(pp-blurv,0)",
      "createPrimitive(4,(DT_POSITION=V3_32, DT_TEX0=V2_32),4,0,2)",
      "setRenderTarget(256x256)",
      "clear(00000000,1,1,1)",
      "setRenderTarget(256x256)",
      "clear(00000000,1,1,1)",
      "setRenderTarget(window)",
  };
  std::vector<std::string> calls;
  for (const std::string& call : context->calls()) {
    // Viewport and clip calls are dropped, so the comparison covers only creation, targets and
    // clears.
    if (call.rfind("setViewport", 0) != 0 && call.rfind("setClipRect", 0) != 0) {
      calls.push_back(call);
    }
  }
  EXPECT_EQ(expected, calls);
  // Afterwards the context's target is null, which is the window.
  EXPECT_EQ(nullptr, context->renderTarget());
}

TEST_F(PipeTest, GlowFramesChainTheTrailThroughTheTwoTrailBuffers) {
  ParameterShader* glowing = addMesh(0, 10);
  // The priority 101 mesh is not drawn: the expected list holds only p0 before the four passes.
  addMesh(101, 10);
  lang::Ptr<hgr::GlowPipe> pipe = new hgr::GlowPipe(setup);
  lang::Ptr<gr::Texture> target =
      context->createTexture(64, 64, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 8);

  setup->setup(camera);
  context->clearRecords();
  pipe->render(target, context, nullptr, camera);
  EXPECT_EQ("p0 pp-blurh pp-blurv pp-trail pp-add", drawn());
  // The glowing mesh is drawn with the technique "GLOW".
  EXPECT_EQ("GLOW", glowing->techniques.back());
  const std::vector<vxtest::DrawnPrimitive> first = context->primitives();
  EXPECT_EQ(pipe->glowBuffer(), first[1].texture);
  EXPECT_EQ(pipe->horizontalBlurBuffer(), first[2].texture);
  // After the frame the buffers have swapped: the one just drawn is the previous trail.
  gr::Texture* firstTrail = pipe->previousTrailBuffer();
  EXPECT_EQ(firstTrail, first[4].texture);
  // The caller's 64x64 target stays bound after the frame.
  EXPECT_EQ(target.ptr(), context->renderTarget());
  // Each trail step reads this frame's blur and the last frame's trail.
  EXPECT_EQ(pipe->verticalBlurBuffer(), first[3].texture1);
  EXPECT_EQ(pipe->trailBuffer(), first[3].texture2);

  context->clearRecords();
  pipe->render(target, context, nullptr, camera);
  const std::vector<vxtest::DrawnPrimitive>& second = context->primitives();
  ASSERT_EQ(5u, second.size());
  // The second frame's trail reads the first frame's and writes into the other buffer.
  EXPECT_EQ(pipe->verticalBlurBuffer(), second[3].texture1);
  // The second frame's trail pass reads the first frame's result and writes into the other buffer.
  // The pair then swaps again, so trailBuffer() is the first frame's buffer once more.
  EXPECT_EQ(firstTrail, second[3].texture2);
  EXPECT_EQ(pipe->previousTrailBuffer(), second[4].texture);
  EXPECT_NE(firstTrail, second[4].texture);
  EXPECT_EQ(firstTrail, pipe->trailBuffer());
}

}  // namespace
