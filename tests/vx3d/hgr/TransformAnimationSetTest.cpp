// Animation sets: the animations of a hierarchy by node name, changed all at once.

#include "hgr/TransformAnimationSet.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hgr/Node.h"

namespace {

typedef hgr::TransformAnimation Anim;
using math::float3;
using math::quaternion;

// Angles in these tests are in radians, so PI / 2 is a quarter turn.
const float PI = 3.14159265f;

quaternion aboutZ(float angle) {
  // Unit quaternion in (x, y, z, w) order for a turn about the z axis, built from the half angle:
  // aboutZ(PI / 2) is (0, 0, sin(PI / 4), cos(PI / 4)).
  return quaternion(0.f, 0.f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// Compares all twelve elements of a 3x4 transform within 1e-5, so results of trigonometry and
// blending pass despite float rounding; the label and the row and column name the failing case and
// element.
void expectMatrix(const math::float3x4& expected, const math::float3x4& actual,
                  const char* label = "") {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(expected.m[r][c], actual.m[r][c], 1e-5f) << label << " " << r << "," << c;
    }
  }
}

// One position, rotation and scale key.
lang::Ptr<Anim> still(const float3& position, const quaternion& rotation, const float3& scale) {
  lang::Ptr<Anim> animation = new Anim(Anim::STOP, 1, 1, 1, 10, 10, 10);
  animation->setPositionKey(0, position);
  animation->setRotationKey(0, rotation);
  animation->setScaleKey(0, scale);
  return animation;
}

lang::Ptr<hgr::Node> nodeNamed(const char* name, hgr::Node* parent = nullptr) {
  lang::Ptr<hgr::Node> node = new hgr::Node();
  node->setName(name);
  if (parent) {
    // Linking makes the node a child of the parent, which is how rotate and scale find the root's
    // children by name.
    node->linkTo(parent);
  }
  return node;
}

TEST(TransformAnimationSet, EndTimeIsThatOfTheFirstAnimationThatMoves) {
  hgr::TransformAnimationSet still(4);
  still.put("a", new Anim(Anim::REPEAT, 1, 1, 0, 10, 10, 10));
  still.put("b", new Anim(Anim::REPEAT, 1, 1, 3, 10, 10, 10));
  still.put("empty", nullptr);
  // Null entries are skipped, and neither single keys nor scale keys alone give an end time, so
  // this set and an empty set both report 0.
  EXPECT_EQ(0.f, still.endTime());
  EXPECT_EQ(0.f, hgr::TransformAnimationSet(1).endTime());

  hgr::TransformAnimationSet moving(4);
  moving.put("position", new Anim(Anim::REPEAT, 10, 1, 0, 5, 5, 5));
  // With ten position keys, the set takes its end time from this animation and the test expects 2.
  EXPECT_EQ(2.f, moving.endTime());

  // Two rotation keys move too, whatever the position keys say.
  hgr::TransformAnimationSet turning(4);
  Anim* rotation = new Anim(Anim::REPEAT, 1, 2, 0, 4, 4, 4);
  turning.put("rotation", rotation);
  // The end time is changed after the put and the set still reports it, so the set reads the
  // animation it was given when endTime is called.
  rotation->setEndTime(3.f);
  EXPECT_EQ(3.f, turning.endTime());
}

TEST(TransformAnimationSet, ChangesEveryAnimation) {
  hgr::TransformAnimationSet set(4);
  lang::Ptr<Anim> a = new Anim(Anim::REPEAT, 5, 1, 0, 10, 10, 10);
  lang::Ptr<Anim> b = new Anim(Anim::OSCILLATE, 3, 1, 2, 10, 10, 10);
  set.put("a", a);
  set.put("b", b);
  set.put("empty", nullptr);
  // A name that was never put gives a null pointer.
  EXPECT_EQ(nullptr, set.get("missing").ptr());

  set.setEndBehaviour(Anim::STOP);
  EXPECT_EQ(Anim::STOP, a->endBehaviour());
  EXPECT_EQ(Anim::STOP, b->endBehaviour());

  // After optimize, the key sequences are gone and curves are present in their place, for every
  // animation in the set.
  set.optimize();
  EXPECT_EQ(nullptr, a->positionSequence());
  EXPECT_NE(nullptr, a->positionCurve());
  EXPECT_EQ(nullptr, b->scaleSequence());
  EXPECT_NE(nullptr, b->scaleCurve());
}

TEST(TransformAnimationSet, RotateAndScaleReachOnlyTheRootsDirectChildren) {
  lang::Ptr<hgr::Node> root = nodeNamed("root");
  lang::Ptr<hgr::Node> a = nodeNamed("a", root);
  lang::Ptr<hgr::Node> b = nodeNamed("b", root);
  lang::Ptr<hgr::Node> deep = nodeNamed("deep", a);
  hgr::TransformAnimationSet set(4);
  for (const char* name : {"root", "a", "b", "deep"}) {
    set.put(name, still(float3(1, 0, 0), quaternion(0, 0, 0, 1), float3(1, 1, 1)));
  }
  // The quarter turn about z moves the children's position key (1, 0, 0) to (0, 1, 0), and the
  // scale by 2 then makes it (0, 2, 0) and the scale keys (2, 2, 2); the root and the grandchild
  // keep their keys.
  set.rotate(root, math::float3x3(float3(0, 0, 1), PI / 2));
  set.scale(root, 2.f);
  for (const char* name : {"a", "b"}) {
    const float3 p = set.get(name)->getPositionKey(0);
    EXPECT_NEAR(0.f, p.x, 1e-6f) << name;
    EXPECT_NEAR(2.f, p.y, 1e-6f) << name;
    EXPECT_EQ(float3(2, 2, 2), set.get(name)->getScaleKey(0)) << name;
  }
  for (const char* name : {"root", "deep"}) {
    EXPECT_EQ(float3(1, 0, 0), set.get(name)->getPositionKey(0)) << name;
    EXPECT_EQ(float3(1, 1, 1), set.get(name)->getScaleKey(0)) << name;
  }
  // A child that no animation names, and a null root, change nothing.
  nodeNamed("unnamed", root);
  // The identity rotation leaves the named children as they are, and the unnamed child has no
  // animation to change.
  set.rotate(root, math::float3x3(1.f));
  set.scale(nullptr, 3.f);
  EXPECT_EQ(float3(2, 2, 2), set.get("a")->getScaleKey(0));
}

TEST(TransformAnimationSet, BlendOfOneSetIsThatAnimationsTransform) {
  lang::Ptr<hgr::Node> node = nodeNamed("n");
  hgr::TransformAnimationSet set(2);
  lang::Ptr<Anim> animation = new Anim(Anim::REPEAT, 4, 2, 0, 2, 2, 2);
  for (int i = 0; i < 4; ++i) {
    animation->setPositionKey(i, float3(float(i), 1, -float(i)));
  }
  animation->setRotationKey(1, aboutZ(1.f));
  set.put("n", animation);
  hgr::TransformAnimationSet* sets[] = {&set};
  const float times[] = {0.8f};
  const float weights[] = {1.f};
  // A single set with weight 1 must give exactly what the animation's own eval gives at the same
  // time.
  hgr::TransformAnimationSet::blend(sets, times, weights, 1, node);
  math::float3x4 expected;
  animation->eval(0.8f, &expected);
  expectMatrix(expected, node->transform());
}

TEST(TransformAnimationSet, BlendWeighsPositionsScalesAndRotations) {
  hgr::TransformAnimationSet first(2);
  hgr::TransformAnimationSet second(2);
  first.put("n", still(float3(2, 0, 0), quaternion(0, 0, 0, 1), float3(1, 1, 1)));
  second.put("n", still(float3(0, 4, 0), aboutZ(PI / 2), float3(3, 3, 3)));
  hgr::TransformAnimationSet* sets[] = {&first, &second};
  const float times[] = {0.f, 0.f};
  // Each case gives the weights and the transform the blend is expected to produce. Positions and
  // scales are weighted sums, for example 0.75 * 2 = 1.5 and 0.25 * 4 = 1. The rotation moves from
  // the first toward the second by the second's share of the total weight, so a quarter share
  // gives PI / 8.
  const struct {
    const char* label;
    float weights[2];
    float3 position;
    quaternion rotation;
    float scale;
  } cases[] = {
      {"halves give the mean", {0.5f, 0.5f}, float3(1, 2, 0), aboutZ(PI / 4), 2.f},
      {"a total of 2 gives the sum", {1.f, 1.f}, float3(2, 4, 0), aboutZ(PI / 4), 4.f},
      {"a quarter of the second", {0.75f, 0.25f}, float3(1.5f, 1, 0), aboutZ(PI / 8), 1.5f},
      // The first entry sets the rotation however small its weight.
      {"tiny first weight", {1e-7f, 1.f}, float3(2e-7f, 4, 0), aboutZ(PI / 2), 3.f},
  };
  for (const auto& c : cases) {
    // A fresh node for each case keeps one blend's result from reaching the next.
    lang::Ptr<hgr::Node> node = nodeNamed("n");
    hgr::TransformAnimationSet::blend(sets, times, c.weights, 2, node);
    expectMatrix(math::float3x4(c.rotation, c.position, float3(c.scale, c.scale, c.scale)),
                 node->transform(), c.label);
  }
}

TEST(TransformAnimationSet, BlendOfAnUnanimatedNodeKeepsItsPlaceWithUnitScale) {
  lang::Ptr<hgr::Node> node = nodeNamed("n");
  node->setTransform(math::float3x4(aboutZ(0.5f), float3(1, 2, 3), float3(4, 5, 6)));
  hgr::TransformAnimationSet other(2);
  other.put("someone else", still(float3(9, 9, 9), aboutZ(2.f), float3(9, 9, 9)));
  // A null set, and a set without an animation for "n", leave the node's rotation and position
  // alone but reset its scale to 1.
  hgr::TransformAnimationSet* sets[] = {&other, nullptr};
  const float times[] = {0.f, 0.f};
  const float weights[] = {0.5f, 0.5f};
  hgr::TransformAnimationSet::blend(sets, times, weights, 2, node);
  expectMatrix(math::float3x4(aboutZ(0.5f), float3(1, 2, 3), float3(1, 1, 1)), node->transform());
}

TEST(TransformAnimationSet, BlendWithCancellingWeightsOrNoEntriesStaysFinite) {
  hgr::TransformAnimationSet first(2);
  hgr::TransformAnimationSet second(2);
  first.put("n", still(float3(2, 0, 0), aboutZ(0.3f), float3(1, 1, 1)));
  second.put("n", still(float3(0, 4, 0), aboutZ(1.f), float3(3, 3, 3)));
  hgr::TransformAnimationSet* sets[] = {&first, &second};
  const float times[] = {0.f, 0.f};
  const float weights[] = {1.f, -1.f};
  lang::Ptr<hgr::Node> node = nodeNamed("n");
  hgr::TransformAnimationSet::blend(sets, times, weights, 2, node);
  // The total weight is 0: the rotation stays that of the first entry.
  expectMatrix(math::float3x4(aboutZ(0.3f), float3(2, -4, 0), float3(-2, -2, -2)),
               node->transform());

  const math::float3x4 before = node->transform();
  // A count of 0 blends nothing and leaves the transform as it was.
  hgr::TransformAnimationSet::blend(sets, times, weights, 0, node);
  expectMatrix(before, node->transform());
  // A null target node is accepted without a crash.
  hgr::TransformAnimationSet::blend(sets, times, weights, 2, nullptr);
}

}  // namespace
