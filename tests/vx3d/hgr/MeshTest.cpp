// Meshes: the shader parameters a draw sets (transforms, lights, bones, time), what draws
// at which priority, billboards, the bone checks and the bounding volume.

#include "hgr/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hgr/Camera.h"
#include "hgr/Light.h"
#include "hgr/PipeSetup.h"
#include "support/Failures.h"
#include "surface/GraphicsException.h"
#include "vx3d/hgr/ParameterShader.h"

namespace {

using gr::Shader;
using vxtest::ParameterShader;

// Compares component by component within 1e-4, so products the mesh builds in another order than
// the test still match.
void expectNear(const math::float4& expected, const math::float4& actual) {
  EXPECT_NEAR(expected.x, actual.x, 1e-4f);
  EXPECT_NEAR(expected.y, actual.y, 1e-4f);
  EXPECT_NEAR(expected.z, actual.z, 1e-4f);
  EXPECT_NEAR(expected.w, actual.w, 1e-4f);
}

// Checks all sixteen elements and tags each failure with its row and column.
void expectNear(const math::float4x4& expected, const math::float4x4& actual) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(expected.m[row][column], actual.m[row][column], 1e-4f)
          << "[" << row << "][" << column << "]";
    }
  }
}

// Each test gets a recording context, a scene root, and a camera and a mesh named "box" at (1, 2,
// 20), both linked under that root. The error messages checked below quote the name "box".
class MeshTest : public ::testing::Test {
 protected:
  MeshTest()
      : context(new vxtest::RecordingContext(640, 480)),
        scene(new hgr::Node()),
        camera(new hgr::Camera()),
        mesh(new hgr::Mesh()),
        setup(new hgr::PipeSetup(context)) {
    camera->linkTo(scene);
    mesh->setName("box");
    mesh->setPosition(math::float3(1, 2, 20));
    mesh->linkTo(scene);
  }

  // Each call adds a new shader that the fixture's array keeps alive. The raw pointer returned
  // stays valid until the fixture is destroyed.
  ParameterShader* shader(int priority) {
    shaders.add(new ParameterShader(context, "lit", priority));
    return static_cast<ParameterShader*>(shaders[shaders.size() - 1].ptr());
  }

  // A triangle list of three vertices drawn with the shader; skinned ones carry bone
  // weights and use the given bones.
  gr::Primitive* primitive(gr::Shader* with, const std::vector<uint8_t>& usedBones = {},
                           bool skinned = false) {
    // Only the skinned primitives carry weights, and the mesh's bone check and its unbounded box
    // both depend on that.
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32);
    if (skinned) {
      format.addWeights(gr::VertexFormat::V4_32, gr::VertexFormat::V4_32);
    }
    lang::Ptr<gr::Primitive> made =
        context->createPrimitive(gr::Primitive::PRIM_TRI, format, 3, 0, gr::Context::USAGE_STATIC);
    // The fixture's primitive array holds its own reference, so the returned raw pointer outlives
    // the local Ptr.
    made->setShader(with);
    // With an empty list no used bones are set, so a skinned primitive can have none; the "skinned
    // without bones" case relies on that.
    if (!usedBones.empty()) {
      made->setUsedBones(usedBones.data(), int(usedBones.size()));
    }
    primitives.add(made);
    return made;
  }

  hgr::Light* light(const math::float3& position, const math::float3& colour, bool enabled = true) {
    lang::Ptr<hgr::Light> made = new hgr::Light();
    made->setPosition(position);
    made->setColor(colour);
    made->setEnabled(enabled);
    // The scene link is what keeps the light alive after the local Ptr goes out of scope. Without
    // it the light could not be found in the scene.
    made->linkTo(scene);
    return made;
  }

  // Prepares the frame and draws the priorities from minimum to maximum.
  void draw(int minimum = -100, int maximum = 100) {
    // Setup must run first because render reads the visuals, priorities and light sorter that it
    // fills.
    setup->setup(camera);
    // The default range -100 to 100 covers every priority these tests use (0, 1 and 2).
    camera->render(context, minimum, maximum, setup->visuals(), setup->priorities(),
                   setup->lightSorter());
  }

  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<hgr::Node> scene;
  lang::Ptr<hgr::Camera> camera;
  lang::Ptr<hgr::Mesh> mesh;
  lang::Ptr<hgr::PipeSetup> setup;
  lang::Array<lang::Ptr<gr::Shader> > shaders;
  lang::Array<lang::Ptr<gr::Primitive> > primitives;
};

TEST_F(MeshTest, SetsTransformsCameraTimeAndScaleBiasAndDrawsEveryPass) {
  ParameterShader* lit = shader(0);
  lit->setPasses(2);
  gr::Primitive* triangle = primitive(lit);
  triangle->setVertexPositionScaleBias(math::float4(2, 0.5f, 0.25f, 0));
  mesh->addPrimitive(triangle);
  camera->setPosition(math::float3(0, 1, -5));
  context->setTime(3.5f);
  draw();

  // The scene root keeps its identity transform, so the mesh's local transform is also its world
  // transform.
  const math::float4x4 world(mesh->transform());
  // The total transform is view-projection times world, in that order.
  expectNear(camera->viewProjectionTransform() * world, lit->matrix(Shader::TOTALTM));
  expectNear(world, lit->matrix(Shader::WORLDTM));
  expectNear(math::float4x4(camera->cachedViewTransform()), lit->matrix(Shader::VIEWTM));
  expectNear(math::float4x4(camera->cachedWorldTransform()), lit->matrix(Shader::VIEWTMINV));
  expectNear(camera->viewProjectionTransform(), lit->matrix(Shader::VIEWPROJTM));
  // The camera position is passed as a point, with w = 1.
  expectNear(math::float4(0, 1, -5, 1), lit->vectors[Shader::CAMERAP]);
  expectNear(math::float4(2, 0.5f, 0.25f, 0), lit->getVector("SCALEBIAS"));
  EXPECT_EQ(3.5f, lit->getFloat("TIME"));
  // Two passes give two recorded draws, one per pass.
  EXPECT_EQ(2u, context->primitives().size());
  // A mesh without bones leaves the bone parameter unset.
  EXPECT_FALSE(lit->wasSet("BONEWORLDTM"));
}

// The only shader has priority 2, outside the drawn range 0 to 1. Lights and bone matrices are
// looked up only for priorities that are drawn.
TEST_F(MeshTest, OtherPrioritiesDrawNothingAndLookUpNoLightsOrBones) {
  ParameterShader* high = shader(2);
  mesh->addPrimitive(primitive(high, {0}, true));
  lang::Ptr<hgr::Node> bone = new hgr::Node();
  bone->linkTo(scene);
  mesh->addBone(bone, math::float3x4(1.0f));
  light(math::float3(0, 0, 20), math::float3(1, 1, 1));
  draw(0, 1);

  EXPECT_EQ(0, high->begins);
  EXPECT_TRUE(high->sets.empty());
  EXPECT_EQ(0, setup->lightSorter()->lights().size());
  EXPECT_EQ(0, camera->boneMatrices().size());
  EXPECT_TRUE(context->primitives().empty());
}

// Begin and end stay paired even when there is no pass to draw.
TEST_F(MeshTest, AShaderWithNoPassesIsStillEndedAndSetsNothing) {
  ParameterShader* lit = shader(0);
  lit->setPasses(0);
  mesh->addPrimitive(primitive(lit));
  draw();
  EXPECT_EQ(1, lit->begins);
  EXPECT_EQ(1, lit->ends);
  EXPECT_TRUE(lit->sets.empty());
  EXPECT_TRUE(context->primitives().empty());
}

TEST_F(MeshTest, ADisabledOwnLightKeepsItsSlot) {
  ParameterShader* lit = shader(0);
  mesh->addPrimitive(primitive(lit));
  // A mesh's own lights take the place of the scene's lights; both lights here are also in the
  // scene. A disabled light sets neither of its parameters, but the enabled light after it still
  // takes slot 1, not slot 0.
  mesh->addLight(light(math::float3(5, 0, 0), math::float3(1, 0, 0), false));
  mesh->addLight(light(math::float3(0, 6, 0), math::float3(0, 0.5f, 1)));
  draw();
  EXPECT_FALSE(lit->wasSet("LIGHTP0"));
  EXPECT_FALSE(lit->wasSet("LIGHTC0"));
  expectNear(math::float4(0, 6, 0, 1), lit->vectors[Shader::LIGHTP1]);
  expectNear(math::float4(0, 0.5f, 1, 1), lit->vectors[Shader::LIGHTC1]);
  // Only two own lights exist, so slot 2 stays unset even though the scene has more lights.
  EXPECT_FALSE(lit->wasSet("LIGHTP2"));
}

TEST_F(MeshTest, WithoutOwnLightsTheEightNearestOfTheSceneAreUsedNearestFirst) {
  ParameterShader* lit = shader(0);
  mesh->addPrimitive(primitive(lit));
  // Ten lights at distances 10 down to 1 from the mesh, added farthest first.
  for (int distance = 10; distance >= 1; --distance) {
    // For example, distance 3 puts a light at (4, 2, 20) with colour (3, 0, 0). The red channel
    // records each light's distance, so every slot can be checked.
    light(math::float3(1 + float(distance), 2, 20), math::float3(float(distance), 0, 0));
  }
  draw();
  for (int slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    const float distance = float(slot + 1);
    expectNear(math::float4(1 + distance, 2, 20, 1),
               lit->vectors[Shader::ParamType(Shader::LIGHTP0 + slot)]);
    expectNear(math::float4(distance, 0, 0, 1),
               lit->vectors[Shader::ParamType(Shader::LIGHTC0 + slot)]);
  }
  // The sorter keeps only eight of the ten lights.
  EXPECT_EQ(8, setup->lightSorter()->lights().size());
}

TEST_F(MeshTest, ABillboardFollowsTheCameraAxesAndKeepsItsScaleAndPosition) {
  ParameterShader* lit = shader(0);
  mesh->addPrimitive(primitive(lit));
  mesh->setBillBoard(true);
  mesh->setTransform(
      math::float3x4(math::float3x3(1.0f), math::float3(1, 2, 20), math::float3(2, 1, 1)));
  // Turning the camera 0.5 about Y gives it non-identity axes, so copying them into the billboard
  // can be seen.
  camera->setRotation(math::float3x3(math::float3(0, 1, 0), 0.5f));
  draw();

  const math::float4x4& world = lit->matrix(Shader::WORLDTM);
  const math::float3x4& axes = camera->cachedWorldTransform();
  const float scale[3] = {2, 1, 1};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Column c of the world rotation is camera axis c scaled by the mesh's scale in c. With
      // scale (2, 1, 1) only the first column is doubled.
      EXPECT_NEAR(axes.m[row][column] * scale[column], world.m[row][column], 1e-5f);
    }
  }
  expectNear(math::float4(1, 2, 20, 1),
             math::float4(world.m[0][3], world.m[1][3], world.m[2][3], world.m[3][3]));
}

TEST_F(MeshTest, BoneMatricesOfTheUsedBonesInTheSkinningLayout) {
  ParameterShader* lit = shader(0);
  // The primitive uses bones 2 and 0, and their matrices are expected in that order, not in bone
  // order.
  mesh->addPrimitive(primitive(lit, {2, 0}, true));
  lang::Ptr<hgr::Node> bones[3] = {new hgr::Node(), new hgr::Node(), new hgr::Node()};
  for (int i = 0; i < 3; ++i) {
    bones[i]->setPosition(math::float3(float(i), 10, 0));
    bones[i]->linkTo(scene);
    // Each inverse rest transform moves by (0, 0, 1). Bone i sits at (i, 10, 0), so it composes to
    // (i, 10, 1).
    mesh->addBone(bones[i], math::float3x4(math::float3x3(1.0f), math::float3(0, 0, 1)));
  }
  draw();

  ASSERT_EQ(2u, lit->matrixArray.size());
  const float x[2] = {2, 0};
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE(j);
    math::float4x4 expected(1.0f);
    // The skinning layout stores the translation in row 3 and sets m[3][3] to 0. For bone 2 that
    // row is (2, 10, 1, 0).
    expected.m[3][0] = x[j];
    expected.m[3][1] = 10;
    expected.m[3][2] = 1;
    expected.m[3][3] = 0;
    expectNear(expected, lit->matrixArray[size_t(j)]);
  }
  // The camera computes a matrix for each of the three bones, not only the two in use.
  EXPECT_EQ(3, camera->boneMatrices().size());

  // Asked for more matrices than the mesh has bones, it fills one per bone.
  math::float4x4 out[5];
  for (math::float4x4& m : out) {
    m = math::float4x4(7.0f);
  }
  // With 5 slots and 3 bones, only out[0] to out[2] are written. The 7.0 fill left in out[3] and
  // out[4] shows that nothing else is touched.
  mesh->getBoneMatrix4x3Array(camera, out, 5);
  EXPECT_EQ(0.0f, out[2].m[3][3]);
  EXPECT_EQ(7.0f, out[3].m[3][3]);
  EXPECT_EQ(7.0f, out[4].m[0][0]);
}

TEST_F(MeshTest, SkinnedPrimitivesMustUseBonesTheMeshHas) {
  ParameterShader* lit = shader(0);
  lang::Ptr<hgr::Node> bone = new hgr::Node();
  bone->linkTo(scene);
  struct Case {
    const char* label;
    int bones;
    std::vector<uint8_t> used;
    const char* message;
  };
  const Case cases[] = {
      {"skinned without bones",
       0,
       {},
       "Mesh \"box\": primitive 0 is skinned, but the mesh has no bones"},
      {"last bone", 2, {1}, ""},
      {"bone count", 2, {0, 2}, "Mesh \"box\": primitive 0 uses bone 2, but the mesh has 2 bones"},
      {"far past", 2, {255}, "Mesh \"box\": primitive 0 uses bone 255, but the mesh has 2 bones"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    mesh->removePrimitives();
    // Removing index 0 until none are left clears the bones from the previous case.
    while (mesh->bones() > 0) {
      mesh->removeBone(0);
    }
    for (int i = 0; i < c.bones; ++i) {
      // The same node is added as each bone; a duplicate bone is accepted.
      mesh->addBone(bone, math::float3x4(1.0f));
    }
    mesh->addPrimitive(primitive(lit, c.used, true));
    const int begins = lit->begins;
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { draw(); });
    EXPECT_EQ(c.message, thrown.message);
    // An empty message means the draw must not throw. When it does throw, the unchanged begin
    // count shows the check ran before any shader began.
    if (*c.message) {
      EXPECT_EQ("GraphicsException", thrown.kind);
      EXPECT_EQ(begins, lit->begins);
    }
  }
}

TEST_F(MeshTest, BoundsOfThePrimitives) {
  struct Box {
    math::float3 min;
    math::float3 max;
    float radius;
  };
  struct Case {
    const char* label;
    std::vector<Box> boxes;
    math::float3 min;
    math::float3 max;
    float radius;
  };
  const Case cases[] = {
      {"none", {}, {0, 0, 0}, {0, 0, 0}, 0},
      {"one", {{{-1, -1, -1}, {1, 1, 1}, 1.5f}}, {-1, -1, -1}, {1, 1, 1}, 1.5f},
      // The grown box has its centre at x = 2; each sphere reaches 2 + 1 from it.
      {"two apart",
       {{{-1, -1, -1}, {1, 1, 1}, 1}, {{3, -1, -1}, {5, 1, 1}, 1}},
       {-1, -1, -1},
       {5, 1, 1},
       3},
      {"one inside another",
       {{{-4, -4, -4}, {4, 4, 4}, 7}, {{0, 0, 0}, {1, 1, 1}, 0.5f}},
       {-4, -4, -4},
       {4, 4, 4},
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    mesh->removePrimitives();
    for (const Box& box : c.boxes) {
      // A new shader per box; the bound does not depend on it.
      gr::Primitive* part = primitive(shader(0));
      part->setBound(box.min, box.max, box.radius);
      mesh->addPrimitive(part);
    }
    mesh->computeBound();
    EXPECT_EQ(c.min, mesh->boundBoxMin());
    EXPECT_EQ(c.max, mesh->boundBoxMax());
    EXPECT_NEAR(c.radius, mesh->boundRadius(), 1e-5f);
    // The computed box stays in the mesh's local space.
    EXPECT_FALSE(mesh->boundBoxIsWorld());
  }
}

TEST_F(MeshTest, ASkinnedPrimitiveMakesTheBoxUnboundedAndKeepsTheRadius) {
  gr::Primitive* plain = primitive(shader(0));
  plain->setBound(math::float3(0, 0, 0), math::float3(1, 1, 1), 1);
  mesh->addPrimitive(plain);
  mesh->addPrimitive(primitive(shader(0), {}, true));
  mesh->setBoundRadius(5);
  mesh->computeBound();
  // The skinned primitive widens the box to ±1e10 whatever the plain primitive's box is.
  EXPECT_EQ(math::float3(-1e10f, -1e10f, -1e10f), mesh->boundBoxMin());
  EXPECT_EQ(math::float3(1e10f, 1e10f, 1e10f), mesh->boundBoxMax());
  // The radius set before the computation is kept, not recomputed from the primitives.
  EXPECT_EQ(5.0f, mesh->boundRadius());
}

TEST_F(MeshTest, ACopySharesPrimitivesAndLightsAndCopiesBonesAndTheBillboard) {
  mesh->addPrimitive(primitive(shader(0)));
  mesh->addLight(light(math::float3(0, 0, 0), math::float3(1, 1, 1)));
  // Any node can be a bone, even the scene root. The diagonal of 2 lets the copied inverse rest
  // transform be told apart from identity.
  mesh->addBone(scene, math::float3x4(2.0f));
  mesh->setBillBoard(true);
  lang::Ptr<hgr::Node> copied = mesh->clone();
  hgr::Mesh* copy = static_cast<hgr::Mesh*>(copied.ptr());
  // The copy reports the mesh class, which the static_cast above relies on.
  EXPECT_EQ(hgr::Node::NODE_MESH, copy->classId());
  // The same primitive object, not a copy of it.
  EXPECT_EQ(mesh->getPrimitive(0), copy->getPrimitive(0));
  EXPECT_EQ(1, copy->lights());
  ASSERT_EQ(1, copy->bones());
  EXPECT_EQ(scene.ptr(), copy->getBone(0));
  EXPECT_EQ(2.0f, copy->getBoneInverseRestTransform(0).m[1][1]);
  EXPECT_TRUE(copy->billboard());
}

TEST_F(MeshTest, NullPrimitivesBonesAndLightsAreRefusedAsLinkingRefusesANullParent) {
  const vxtest::FailureCase cases[] = {
      {"primitive", [&] { mesh->addPrimitive(nullptr); }, "Exception",
       "Cannot add a null primitive to mesh \"box\""},
      {"bone", [&] { mesh->addBone(nullptr, math::float3x4(1.0f)); }, "Exception",
       "Cannot add a null bone to mesh \"box\""},
      {"light", [&] { mesh->addLight(nullptr); }, "Exception",
       "Cannot add a null light to mesh \"box\""},
  };
  // After each refusal the mesh keeps its counts at zero and stays usable, as the rest of the test
  // shows.
  vxtest::expectFailures(cases);
  EXPECT_EQ(0, mesh->primitives());
  EXPECT_EQ(0, mesh->bones());
  EXPECT_EQ(0, mesh->lights());
  // The mesh still draws, collects its shaders and bounds itself.
  ParameterShader* lit = shader(0);
  mesh->addPrimitive(primitive(lit));
  mesh->computeBound();
  draw();
  EXPECT_TRUE(lit->wasSet("WORLDTM"));
}

TEST_F(MeshTest, ShadersInPrimitiveOrderWithDuplicates) {
  ParameterShader* a = shader(0);
  ParameterShader* b = shader(1);
  mesh->addPrimitive(primitive(a));
  mesh->addPrimitive(primitive(b));
  mesh->addPrimitive(primitive(a));
  lang::Array<gr::Shader*> found;
  // One shader per primitive, in primitive order, with repeats kept.
  mesh->getShaders(found);
  ASSERT_EQ(3, found.size());
  EXPECT_EQ(a, found[0]);
  EXPECT_EQ(b, found[1]);
  EXPECT_EQ(a, found[2]);
}

TEST_F(MeshTest, AnOwnLightOutsideTheCamerasTreeIsPlacedFromItsOwnTree) {
  ParameterShader* lit = shader(0);
  mesh->addPrimitive(primitive(lit));
  lang::Ptr<hgr::Node> elsewhere = new hgr::Node();
  elsewhere->setPosition(math::float3(0, 100, 0));
  lang::Ptr<hgr::Light> own = new hgr::Light();
  own->setPosition(math::float3(3, 0, 0));
  own->linkTo(elsewhere);
  // The light is not in the camera's tree, so this cached index cannot come from the camera's
  // frame. Its position (3, 100, 0) must come from climbing its own parents.
  own->setCachedTransformIndex(1000);
  mesh->addLight(own);
  draw();
  expectNear(math::float4(3, 100, 0, 1), lit->vectors[Shader::LIGHTP0]);
}

TEST_F(MeshTest, AMeshTheCameraDidNotPrepareIsPlacedFromItsTree) {
  ParameterShader* lit = shader(0);
  mesh->addPrimitive(primitive(lit));
  // Rendering without setup leaves the camera with no cached data for the mesh, so its world
  // transform comes from its own tree.
  mesh->render(context, camera, 0);
  expectNear(math::float4x4(mesh->worldTransform()), lit->matrix(Shader::WORLDTM));
}

TEST_F(MeshTest, OnTheN3dPlatformTheCameraTransformsAreLeftAloneAndBillboardsMirrorX) {
  lang::Ptr<vxtest::RecordingContext> n3d = new vxtest::RecordingContext(
      640, 480, gr::Context::ORIENTATION_NONE, gr::Context::PLATFORM_N3D);
  // The context and setup are replaced before the shader and primitive are made, so both are
  // created on the new context.
  context = n3d;
  setup = new hgr::PipeSetup(context);
  ParameterShader* lit = shader(0);
  mesh->addPrimitive(primitive(lit));
  mesh->setBillBoard(true);
  draw();
  for (const char* name : {"CAMERAP", "TOTALTM", "VIEWTMINV", "VIEWPROJTM"}) {
    EXPECT_FALSE(lit->wasSet(name)) << name;
  }
  EXPECT_TRUE(lit->wasSet("WORLDTM"));
  // The camera is unrotated, so the billboard's axes are identity except X, which is negated.
  EXPECT_EQ(-1.0f, lit->matrix(Shader::WORLDTM).m[0][0]);
  EXPECT_EQ(1.0f, lit->matrix(Shader::WORLDTM).m[1][1]);
}

}  // namespace
