// Cameras on the recording context: gathering, the world-transform cache, culling,
// depth order, drawing by priority and the field of view.

#include "hgr/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hgr/Light.h"
#include "hgr/Visual.h"
#include "support/Failures.h"
#include "support/gr/RecordingContext.h"

namespace {

// Builds a scene under a camera on a 640 x 480 recording context, renders it and reads back what
// was drawn from the log each ProbeVisual appends to, one "name:priority" entry per draw. The
// fixture links the camera to a fresh scene node before any visual is added. shader() keeps every
// PriorityShader alive in the fixture's array while visuals hold their own references. The render
// tests check the node statistics, the plane hints, the draw order, the cached transforms and the
// light sorter the camera fills. The ViewFrustum tests at the end call the plane, box and sphere
// tests directly on a frustum placed at the identity.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// A shader of a chosen priority.
class PriorityShader : public vxtest::RecordingShader {
 public:
  PriorityShader(vxtest::RecordingContext* context, int priority)
      : RecordingShader(context, "priority"), m_priority(priority) {}
  // The camera reads this value from each shader a visual reports. Shaders of equal priority share
  // one entry in camera->priorities().
  int priority() const override { return m_priority; }

 private:
  int m_priority;
};

// Logs "name:priority" for each draw; asks the camera for lights when told to.
class ProbeVisual : public hgr::Visual {
 public:
  // m_log is borrowed and points at the fixture's log. render() is the only member that writes
  // through it.
  ProbeVisual(const char* name, std::vector<std::string>* log) : m_log(log) { setName(name); }

  // Called once per collected priority, not once per shader. Visual "a" in
  // SharedShadersAndPrioritiesAreCollectedOnce has two priority-1 shaders and logs "a:1" a single
  // time.
  void render(gr::Context*, hgr::Camera* camera, int priority) override {
    m_log->push_back(std::string(name().c_str()) + ":" + std::to_string(priority));
    // The lights are queried here, inside the camera's draw. The same query made after render()
    // returns an empty list.
    if (lightsWanted) {
      lightsSeen = camera->getLightsSortedByDistance(worldTransform().translation()).size();
    }
  }
  // Appends every held shader without checking for duplicates. Collecting a shared shader only
  // once is left to the camera.
  void getShaders(lang::Array<gr::Shader*>& shaders) override {
    for (gr::Shader* shader : m_shaders) {
      shaders.add(shader);
    }
  }
  // Does nothing, so a call to it leaves the box and radius the tests set by hand as they are.
  void computeBound() override {}

  void addShader(gr::Shader* shader) { m_shaders.add(shader); }

  // Off by default, so a visual queries lights only when a test asks it to.
  bool lightsWanted = false;
  // Stays -1 until a draw with lightsWanted set stores a count.
  int lightsSeen = -1;

 private:
  std::vector<std::string>* m_log;
  // Holds strong references, so a shader stays alive as long as any visual that reports it.
  lang::Array<lang::Ptr<gr::Shader> > m_shaders;
};

class CameraTest : public ::testing::Test {
 protected:
  // The 640 x 480 size is where the frustum's aspect comes from, checked as 640 / 480 after
  // cacheTransforms.
  CameraTest() : context(new vxtest::RecordingContext(640, 480)), scene(new hgr::Node()) {
    camera = new hgr::Camera();
    camera->linkTo(scene);
  }

  // A bounded unit box visual at (x, y, z).
  ProbeVisual* addVisual(const char* name, float x, float y, float z) {
    // The returned raw pointer outlives this local Ptr. The tests rely on the scene holding the
    // visual once it is linked.
    lang::Ptr<ProbeVisual> visual = new ProbeVisual(name, &log);
    visual->setPosition(math::float3(x, y, z));
    visual->setBoundBox(math::float3(-1, -1, -1), math::float3(1, 1, 1));
    // 1.8 is just above the box's half diagonal, sqrt(3) ≈ 1.732, so the sphere encloses the whole
    // box.
    visual->setBoundRadius(1.8f);
    visual->linkTo(scene);
    return visual;
  }

  gr::Shader* shader(int priority) {
    // The fixture's array keeps the shader referenced, so the raw pointer returned below stays
    // valid for the whole test.
    shaders.add(new PriorityShader(context, priority));
    return shaders[shaders.size() - 1];
  }

  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<hgr::Node> scene;
  lang::Ptr<hgr::Camera> camera;
  std::vector<std::string> log;
  lang::Array<lang::Ptr<gr::Shader> > shaders;
};

// Joins the entries with single spaces and no leading or trailing space. An empty log gives "".
std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    text += (text.empty() ? "" : " ") + item;
  }
  return text;
}

TEST_F(CameraTest, DrawsHighestPriorityFirstWithOddPrioritiesBackToFront) {
  ProbeVisual* near = addVisual("n", 0, 0, 10);
  ProbeVisual* middle = addVisual("m", 0, 0, 20);
  ProbeVisual* far = addVisual("f", 0, 0, 30);
  // The five priorities are added in mixed order and shared by three visuals at view depths 10, 20
  // and 30.
  for (int priority : {3, 0, -2, 5, -3}) {
    gr::Shader* s = shader(priority);
    for (ProbeVisual* visual : {near, middle, far}) {
      visual->addShader(s);
    }
  }
  camera->render(context);
  // Priorities run from high to low. Within 5, 3 and -3 the visuals go far to near (f, m, n).
  // Within 0 and -2 they go near to far (n, m, f).
  EXPECT_EQ("f:5 m:5 n:5 f:3 m:3 n:3 n:0 m:0 f:0 n:-2 m:-2 f:-2 f:-3 m:-3 n:-3", joined(log));
  // The collected priorities come out sorted from high to low, one entry per distinct value.
  ASSERT_EQ(5, camera->priorities().size());
  EXPECT_EQ(5, camera->priorities()[0]);
  EXPECT_EQ(-3, camera->priorities()[4]);
  EXPECT_EQ(5, camera->shaders().size());
}

TEST_F(CameraTest, RenderKeepsToPriorities100ToMinus100) {
  ProbeVisual* visual = addVisual("v", 0, 0, 10);
  // Of these, only 100 and -100 are drawn, so both ends of the range are inclusive. 101, -101 and
  // the two int extremes are dropped.
  for (int priority : {101, 100, -100, -101, 2147483647, -2147483647 - 1}) {
    visual->addShader(shader(priority));
  }
  camera->render(context);
  EXPECT_EQ("v:100 v:-100", joined(log));
}

TEST_F(CameraTest, SharedShadersAndPrioritiesAreCollectedOnce) {
  gr::Shader* a = shader(1);
  gr::Shader* b = shader(1);
  ProbeVisual* first = addVisual("a", 0, 0, 10);
  ProbeVisual* second = addVisual("b", 0, 0, 20);
  first->addShader(a);
  first->addShader(b);
  second->addShader(a);
  camera->render(context);
  // Two distinct shaders are counted even though "a" is reported by both visuals.
  EXPECT_EQ(2, camera->shaders().size());
  ASSERT_EQ(1, camera->priorities().size());
  // Both shaders have priority 1, so there is one pass. It is odd, so "b" at depth 20 is drawn
  // before "a" at depth 10.
  EXPECT_EQ("b:1 a:1", joined(log));
}

TEST_F(CameraTest, CullsAgainstTheFrustumAndRemembersTheRejectingPlane) {
  ProbeVisual* inside = addVisual("in", 0, 0, 10);
  // Wide enough to straddle the side planes: only the near plane rejects it.
  ProbeVisual* behind = addVisual("behind", 0, 0, -10);
  behind->setBoundBox(math::float3(-100, -100, -1), math::float3(100, 100, 1));
  ProbeVisual* beyond = addVisual("beyond", 0, 0, 20000);
  ProbeVisual* left = addVisual("left", -100, 0, 10);
  ProbeVisual* straddling = addVisual("straddling", 0, 0, 1);
  ProbeVisual* unbounded = addVisual("unbounded", 0, 0, -50);
  unbounded->setBoundRadius(hgr::Visual::UNBOUNDED);
  ProbeVisual* disabled = addVisual("disabled", 0, 0, 12);
  disabled->setEnabled(false);
  // There are seven visuals. The disabled one is never tested, which leaves the six counted in
  // nodesTested.
  for (ProbeVisual* visual : {inside, behind, beyond, left, straddling, unbounded, disabled}) {
    visual->addShader(shader(0));
  }
  camera->render(context);
  // Priority 0 is drawn near to far by view depth: -50 for the unbounded visual, then 1, then 10.
  // The unbounded one is accepted although it sits behind the camera.
  EXPECT_EQ("unbounded:0 straddling:0 in:0", joined(log));
  EXPECT_EQ(6, camera->statistics.nodesTested);
  EXPECT_EQ(3, camera->statistics.visualsAccepted);
  // planeHint keeps the index of the plane that rejected the visual. Here that is 2 for behind the
  // camera, 3 for past the default back distance of 10000, and 0 for the box at x -100.
  EXPECT_EQ(2, behind->planeHint());
  EXPECT_EQ(3, beyond->planeHint());
  EXPECT_EQ(0, left->planeHint());

  // A world-space box is tested where it stands, not moved by the node.
  inside->setBoundBoxWorld(math::float3(-100, -100, -12), math::float3(100, 100, -10));
  log.clear();
  camera->render(context);
  EXPECT_EQ("unbounded:0 straddling:0", joined(log));
  // The new world box spans z -12..-10 and is 200 wide, so only the near plane rejects it, as with
  // "behind" above.
  EXPECT_EQ(2, inside->planeHint());

  // The orthographic kind culls nothing.
  camera->setOrthographicProjection();
  log.clear();
  camera->render(context);
  // All six enabled visuals are accepted, including the four that were culled before.
  EXPECT_EQ(6, camera->statistics.visualsAccepted);
}

TEST_F(CameraTest, SortsByViewDepthOfTheTurnedCamera) {
  addVisual("a", 10, 0, 0)->addShader(shader(0));
  addVisual("b", 20, 0, 0)->addShader(shader(0));
  addVisual("c", -10, 0, 0)->addShader(shader(0));
  camera->setPosition(math::float3(0, 0, 0));
  // The camera now looks along +x from the origin, so depth is measured along x.
  camera->lookAt(math::float3(1, 0, 0), math::float3(0, 1, 0));
  camera->render(context);
  // "c" at x -10 lies behind the turned camera and is culled. "a" at depth 10 is drawn before "b"
  // at depth 20.
  EXPECT_EQ("a:0 b:0", joined(log));
}

TEST_F(CameraTest, TheCacheFollowsTheTreeAndTheCustomModelTransform) {
  lang::Ptr<hgr::Node> group = new hgr::Node();
  group->linkTo(scene);
  group->setPosition(math::float3(1, 2, 3));
  lang::Ptr<hgr::Node> child = new hgr::Node();
  child->linkTo(group);
  child->setPosition(math::float3(10, 0, 0));

  lang::Array<hgr::Node*> nodes;
  // Given child, getNodes returns its whole tree from the root: scene, group, child and camera,
  // four nodes in all.
  hgr::Camera::getNodes(child, nodes);
  ASSERT_EQ(4, nodes.size());
  EXPECT_EQ(scene.ptr(), nodes[0]);
  camera->cacheTransforms(context, nodes);
  // The child's world translation is the group's (1, 2, 3) plus its own (10, 0, 0).
  EXPECT_EQ(math::float3(11, 2, 3), camera->getCachedWorldTransform(child).translation());
  // The camera was linked first, so it comes last.
  EXPECT_EQ(2, child->cachedTransformIndex());
  EXPECT_EQ(camera.ptr(), nodes[3]);

  // A list without the parent falls back to the full world transform.
  lang::Array<hgr::Node*> orphan;
  orphan.add(child);
  orphan.add(group);
  camera->cacheTransforms(context, orphan);
  EXPECT_EQ(math::float3(11, 2, 3), camera->getCachedWorldTransform(child).translation());

  math::float3x4 model(1.f);
  model.setTranslation(math::float3(0, 100, 0));
  // Once enabled, the custom model transform is applied to every cached world transform.
  context->setCustomModelTransform(model);
  context->setCustomModelTransformEnabled(true);
  camera->cacheTransforms(context, nodes);
  // The same tree moved by (0, 100, 0): 2 + 100 = 102 in y.
  EXPECT_EQ(math::float3(11, 102, 3), camera->getCachedWorldTransform(child).translation());
  // cacheTransforms also sets the frustum's aspect from the context's size.
  EXPECT_FLOAT_EQ(640.f / 480.f, camera->frustum().aspect());
}

TEST_F(CameraTest, TreesOfMoreThan32767NodesIndexTheirCache) {
  hgr::Node* parent = scene;
  hgr::Node* first = nullptr;
  // 40000 nodes, each 0.001 further along z than its parent.
  for (int i = 0; i < 40000; ++i) {
    lang::Ptr<hgr::Node> node = new hgr::Node();
    node->setPosition(math::float3(0, 0, 0.001f));
    // Chains of ten keep the tree shallow.
    node->linkTo(i % 10 == 0 ? scene.ptr() : parent);
    parent = node;
    // Keeps the head of the first chain, the first node created.
    first = first ? first : node.ptr();
  }
  // The first chain was linked to the scene first, so its subtree is walked last.
  lang::Ptr<ProbeVisual> last = new ProbeVisual("last", &log);
  // Hanging "last" under that first chain is what places its cache index near the end of the
  // 40000-node walk.
  last->linkTo(first);
  last->setPosition(math::float3(0, 0, 5));
  lang::Array<hgr::Node*> nodes;
  hgr::Camera::getNodes(scene, nodes);
  camera->cacheTransforms(context, nodes);
  // The index must pass 32767 for the cached lookup below to test large indices.
  ASSERT_GT(last->cachedTransformIndex(), 32767);
  // The world transform is computed from the node's own ancestors and serves as the reference
  // value.
  const math::float3 expected = last->worldTransform().translation();
  EXPECT_EQ(expected, camera->getCachedWorldTransform(last).translation());
}

TEST_F(CameraTest, TheFieldOfViewRoundTripsAndSurvivesRender) {
  // The defaults fit vertical = 2·atan(tan(h/2) / 1.33) with h = 1.57. That gives tan(0.785) ≈
  // 0.9992, divided by 1.33 ≈ 0.7513, atan ≈ 0.6443, doubled ≈ 1.2886.
  EXPECT_NEAR(1.2886412f, camera->verticalFov(), 1e-6f);
  EXPECT_NEAR(1.57f, camera->horizontalFov(), 1e-6f);
  EXPECT_NEAR(1.2886412f, hgr::ViewFrustum::getVerticalFov(1.57f, 1.f, 1.33f), 1e-6f);
  EXPECT_NEAR(1.57f, hgr::ViewFrustum::getHorizontalFov(1.2886412f, 1.f, 1.33f), 1e-6f);

  // Scale 2 and bias 0.1 turn the horizontal angle 1 into 1 × 2 + 0.1 = 2.1, but only inside the
  // projection.
  context->setFovScaleBias(math::float2(2.f, 0.1f));
  camera->setHorizontalFov(1.f);
  addVisual("v", 0, 0, 10)->addShader(shader(0));
  camera->render(context);
  EXPECT_FALSE(camera->frustum().fovIsVertical());
  // The stored angle stays 1 after render: the scaled one is not written back.
  EXPECT_EQ(1.f, camera->frustum().fov());
  // The projection used the scaled angle: x scale = 1 / tan(2.1 / 2).
  EXPECT_NEAR(1.f / std::tan(1.05f), context->projectionTransform().m[0][0], 1e-5f);
}

TEST_F(CameraTest, ValuesOutsideTheirRangeAreRefused) {
  const vxtest::FailureCase cases[] = {
      {"vertical nan", [&] { camera->setVerticalFov(NaN); }, "Exception",
       "Invalid camera vertical field of view nan: it must be an angle above 0 and below pi "
       "radians"},
      {"horizontal 0", [&] { camera->setHorizontalFov(0.f); }, "Exception",
       "Invalid camera horizontal field of view 0: it must be an angle above 0 and below pi "
       "radians"},
      {"horizontal pi", [&] { camera->setHorizontalFov(3.1415927f); }, "Exception",
       "Invalid camera horizontal field of view 3.14159: it must be an angle above 0 and below pi "
       "radians"},
      {"front 0", [&] { camera->setFront(0.f); }, "Exception",
       "Invalid camera front distance 0: it must be a finite number above 0"},
      {"front nan", [&] { camera->setFront(NaN); }, "Exception",
       "Invalid camera front distance nan: it must be a finite number above 0"},
      {"back inf", [&] { camera->setBack(INF); }, "Exception",
       "Invalid camera back distance inf: it must be a finite number above 0"},
  };
  // Each case gives the exception kind and the exact message its call must throw.
  vxtest::expectFailures(cases);
  // The refused calls changed nothing: front 1, back 10000 and the default vertical angle remain.
  EXPECT_EQ(1.f, camera->front());
  EXPECT_EQ(10000.f, camera->back());
  EXPECT_NEAR(1.2886412f, camera->verticalFov(), 1e-6f);
  // The last values accepted.
  camera->setHorizontalFov(3.1415925f);
  camera->setVerticalFov(1e-30f);
  camera->setFront(1e-30f);
  EXPECT_EQ(1e-30f, camera->front());
}

TEST_F(CameraTest, LightsAreAnsweredOnlyDuringTheDraw) {
  for (int i = 0; i < 10; ++i) {
    lang::Ptr<hgr::Light> light = new hgr::Light();
    light->setPosition(math::float3(float(i), 0, 0));
    light->linkTo(scene);
    // Light 3 is disabled, so nine of the ten lights are enabled.
    if (i == 3) {
      light->setEnabled(false);
    }
  }
  ProbeVisual* visual = addVisual("v", 0, 0, 10);
  visual->addShader(shader(0));
  visual->lightsWanted = true;
  camera->render(context);
  // The visual's query during the draw returns eight lights, while nine reach the sorter.
  EXPECT_EQ(8, visual->lightsSeen);
  EXPECT_EQ(9, camera->lightSorter().size());
  // The same query after render() returns none.
  EXPECT_EQ(0, camera->getLightsSortedByDistance(math::float3(0, 0, 0)).size());
}

TEST_F(CameraTest, EachFramesLightsAreReadFromTheCacheAlongAVeryDeepChain) {
  // 100,000 unit steps, every tenth node a light: a light placed from its own chain of
  // ancestors would take minutes here.
  hgr::Node* parent = scene;
  hgr::Light* last = nullptr;
  for (int i = 1; i <= 100000; ++i) {
    // Every tenth of the 100000 nodes is a light, 10000 lights in all, and each node sits 1
    // further along x than its parent.
    lang::Ptr<hgr::Node> node = i % 10 == 0 ? new hgr::Light() : new hgr::Node();
    node->setPosition(math::float3(1, 0, 0));
    node->linkTo(parent);
    parent = node;
    if (i % 10 == 0) {
      last = static_cast<hgr::Light*>(node.ptr());
    }
  }
  // The custom model transform moves the lights with every other cached node, so the
  // distances to the meshes that query them are measured in one space.
  math::float3x4 model(1.f);
  model.setTranslation(math::float3(0, 100, 0));
  context->setCustomModelTransform(model);
  context->setCustomModelTransformEnabled(true);
  camera->render(context);
  ASSERT_EQ(10000, camera->lightSorter().size());
  const hgr::LightSorter::LightData& data = camera->lightSorter().lightData(9999);
  EXPECT_EQ(last, data.light.ptr());
  // The deepest light sits at x = 100000 from its 100000 steps, and the model transform adds 100
  // in y.
  EXPECT_EQ(math::float3(100000, 100, 0), data.worldPosition);
  // The sorter's position matches the camera's cache entry for the same node.
  EXPECT_EQ(camera->getCachedWorldTransform(last).translation(), data.worldPosition);
}

TEST_F(CameraTest, ACopyKeepsTheProjectionButNotTheLists) {
  camera->setFront(2.f);
  camera->setCustomProjection(math::float4x4(2.f));
  addVisual("v", 0, 0, 10)->addShader(shader(0));
  camera->render(context);
  // The clone is taken after a render, so the original's lists have been filled.
  lang::Ptr<hgr::Node> copy = camera->clone();
  const hgr::Camera* copied = dynamic_cast<const hgr::Camera*>(copy.ptr());
  ASSERT_NE(nullptr, copied);
  EXPECT_EQ(hgr::Node::NODE_CAMERA, copied->classId());
  EXPECT_EQ(hgr::Camera::PROJECTION_CUSTOM, copied->projectionType());
  EXPECT_EQ(2.f, copied->front());
  // The visual and node lists start empty in the copy even though the original's were filled.
  EXPECT_EQ(0, copied->visuals().size());
  EXPECT_EQ(0, copied->nodes().size());
}

TEST_F(CameraTest, MirrorXAxisNegatesTheFirstColumnAndViewTransformInverts) {
  math::float3x4 tm(1.f);
  tm.setRotation(math::float3(0, 1, 0), 0.5f);
  tm.setTranslation(math::float3(1, 2, 3));
  camera->setTransform(tm);
  camera->mirrorXAxis();
  // Only the first column is negated. The second column and the translation are unchanged.
  EXPECT_EQ(-tm.getColumn(0), camera->transform().getColumn(0));
  EXPECT_EQ(tm.getColumn(1), camera->transform().getColumn(1));
  EXPECT_EQ(tm.translation(), camera->transform().translation());
  camera->mirrorXAxis();
  // After the second mirror, view × world must be the 3 x 4 identity within 1e-5, so the view
  // transform inverts the world transform.
  const math::float3x4 product = camera->viewTransform() * camera->worldTransform();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(row == column ? 1.f : 0.f, product.m[row][column], 1e-5f);
    }
  }
}

TEST_F(CameraTest, TheListFormDrawsOnlyTheRequestedRange) {
  ProbeVisual* visual = addVisual("v", 0, 0, 10);
  lang::Array<hgr::Visual*> visuals;
  visuals.add(visual);
  lang::Array<int> priorities;
  for (int priority : {9, 4, 3, 2, -1}) {
    priorities.add(priority);
  }
  // Only the priorities from 2 to 4 are drawn, in the list's order: 9 and -1 fall outside and are
  // skipped.
  camera->render(context, 2, 4, visuals, priorities, nullptr);
  EXPECT_EQ("v:4 v:3 v:2", joined(log));
}

TEST(ViewFrustumTest, BoxTestsVisitTheHintFirstAndAcceptStraddlingBoxes) {
  hgr::ViewFrustum frustum;
  math::float4 planes[6];
  // The planes are taken for a default frustum at the identity, so it looks along +z. Its near
  // plane is at z 1 and its far plane at z 10000.
  frustum.getPlanes(math::float3x4(1.f), planes);
  struct Case {
    const char* label;
    math::float3 min;
    math::float3 max;
    bool inside;
    int hint;
  };
  // Every case starts its search at plane 4. A box outside several planes therefore reports 4 when
  // 4 is among them, as the narrow box behind the camera does.
  const Case cases[] = {
      {"inside", {-1, -1, 5}, {1, 1, 7}, true, 4},
      {"straddles the near plane", {-1, -1, 0}, {1, 1, 2}, true, 4},
      // Wide enough to straddle the side planes.
      {"behind", {-100, -100, -3}, {100, 100, -2}, false, 2},
      // A narrow box behind the camera is outside a side plane as well: the hint's first.
      {"narrow behind", {-1, -1, -3}, {1, 1, -2}, false, 4},
      {"beyond the far plane", {-1, -1, 10001}, {1, 1, 10002}, false, 3},
      {"far right", {500, -1, 10}, {501, 1, 11}, false, 1},
      {"far above", {-1, 500, 10}, {1, 501, 11}, false, 4},
      {"far below", {-1, -501, 10}, {1, -500, 11}, false, 5},
  };
  for (const Case& c : cases) {
    int hint = 4;
    // hint is in and out: it is kept on acceptance and set to the rejecting plane's index on
    // rejection.
    EXPECT_EQ(c.inside, hgr::ViewFrustum::testAABox(c.min, c.max, planes, hint)) << c.label;
    EXPECT_EQ(c.hint, hint) << c.label;
    int obHint = 4;
    // With an identity placement, the oriented-box test must agree with the axis-aligned one on
    // result and hint.
    EXPECT_EQ(c.inside,
              hgr::ViewFrustum::testOBox(math::float3x4(1.f), c.min, c.max, planes, obHint))
        << c.label;
    EXPECT_EQ(c.hint, obHint) << c.label;
  }
  // A hint outside 0..5 is treated as 0.
  int hint = 99;
  EXPECT_FALSE(hgr::ViewFrustum::testAABox(math::float3(-100, -100, -3), math::float3(100, 100, -2),
                                           planes, hint));
  // The wide box is outside only plane 2, so the search started from plane 0 still ends at 2.
  EXPECT_EQ(2, hint);
}

TEST(ViewFrustumTest, SphereTestScalesTheRadiusByTheLargestAxis) {
  hgr::ViewFrustum frustum;
  math::float4 planes[6];
  frustum.getPlanes(math::float3x4(1.f), planes);
  math::float3x4 world(1.f);
  world.setTranslation(math::float3(0, 0, -2));
  int hint = 0;
  // At z -2 the radius 1.5 reaches only z -0.5, short of the near plane at z 1, so plane 2 rejects
  // the sphere.
  EXPECT_FALSE(hgr::ViewFrustum::testSphere(world, 1.5f, planes, hint));
  EXPECT_EQ(2, hint);
  // Scaled by 2, the sphere reaches 3 and touches the near side.
  world.m[0][0] = 2.f;
  // A sphere that only touches the near plane counts as inside.
  EXPECT_TRUE(hgr::ViewFrustum::testSphere(world, 1.5f, planes, hint));
}

TEST(ViewFrustumTest, ViewDimensionsFollowTheHorizontalAngle) {
  hgr::ViewFrustum frustum;
  frustum.setHorizontalFov(1.5707964f);
  frustum.setFront(2.f);
  frustum.setAspect(2.f);
  float width = 0;
  float height = 0;
  float front = 0;
  frustum.getViewDimensions(&width, &height, &front);
  // The numbers fit width = 2 × front × tan(fov / 2) = 2 × 2 × 1 = 4, and height = width / aspect
  // = 4 / 2 = 2.
  EXPECT_NEAR(4.f, width, 1e-5f);
  EXPECT_NEAR(2.f, height, 1e-5f);
  EXPECT_EQ(2.f, front);
}

}  // namespace
