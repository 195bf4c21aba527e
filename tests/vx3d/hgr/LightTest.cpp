// Lights: distance and cone falloff, the CPU contribution, the far-distance cap and the
// refusal of values that are not numbers; the light sorter's nearest lights.

#include "hgr/Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hgr/LightSorter.h"
#include "support/Failures.h"

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

TEST(LightTest, ANewLightIsAnEnabledOmniLightWithoutFalloff) {
  hgr::Light light;
  EXPECT_EQ(hgr::Node::NODE_LIGHT, light.classId());
  EXPECT_EQ(hgr::Light::TYPE_OMNI, light.type());
  EXPECT_EQ(0x49, light.flags());
  EXPECT_EQ(math::float3(1, 1, 1), light.color());
  // Start and end both at 1e9 mean no falloff: distance 2e9, past the end, still gets factor 1.
  EXPECT_EQ(1e9f, light.farAttenStart());
  EXPECT_EQ(1e9f, light.farAttenEnd());
  for (float distance : {0.f, 1.f, 1e6f, 2e9f}) {
    EXPECT_EQ(1.f, light.applyDistanceAtten(distance)) << distance;
  }
}

TEST(LightTest, DistanceFalloffIsASmoothstepFromStartToEnd) {
  hgr::Light light;
  light.setFarAttenStart(10);
  light.setFarAttenEnd(20);
  struct Case {
    float distance;
    float factor;
  };
  // With t = (distance − 10)/10 the factor is 1 − (3t² − 2t³): at 12.5, t = 0.25 gives 1 − (0.1875
  // − 0.03125) = 0.84375, and at 17.5, t = 0.75 gives 0.15625. Distances up to the start give 1,
  // distances at or past the end give 0, and NaN gives 0.
  const Case cases[] = {
      {0, 1}, {10, 1}, {12.5f, 0.84375f}, {15, 0.5f}, {17.5f, 0.15625f}, {20, 0}, {25, 0}, {NaN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.factor, light.applyDistanceAtten(c.distance)) << c.distance;
  }
}

TEST(LightTest, FarDistancesAreCappedAndNotANumberIsRefused) {
  struct Case {
    float given;
    float stored;
  };
  const Case cases[] = {
      {5e9f, 1e9f}, {1e9f, 1e9f}, {999999936.f, 999999936.f}, {INF, 1e9f}, {-5, -5}};
  for (const Case& c : cases) {
    hgr::Light light;
    light.setFarAttenEnd(c.given);
    light.setFarAttenStart(c.given);
    EXPECT_EQ(c.stored, light.farAttenEnd()) << c.given;
    EXPECT_EQ(c.stored, light.farAttenStart()) << c.given;
  }
  // Capped at 1e9, the end means no falloff again.
  hgr::Light light;
  light.setFarAttenStart(1);
  light.setFarAttenEnd(5e9f);
  // A smoothstep over t = (1e8 − 1)/(1e9 − 1) ≈ 0.1 would give about 0.97, but this end gives full
  // strength.
  EXPECT_EQ(1.f, light.applyDistanceAtten(1e8f));

  // The far setters refuse only NaN, since infinity is capped instead, while the cone setters
  // refuse infinity as well.
  const vxtest::FailureCase cases2[] = {
      {"end", [&] { light.setFarAttenEnd(NaN); }, "Exception",
       "Invalid light far attenuation end nan: it must be a number"},
      {"start", [&] { light.setFarAttenStart(NaN); }, "Exception",
       "Invalid light far attenuation start nan: it must be a number"},
      {"inner cone", [&] { light.setInnerCone(NaN); }, "Exception",
       "Invalid light inner cone nan: it must be a finite number"},
      {"outer cone", [&] { light.setOuterCone(INF); }, "Exception",
       "Invalid light outer cone inf: it must be a finite number"},
  };
  vxtest::expectFailures(cases2);
  // The refused calls keep the earlier values: end 1e9 from the capped 5e9, start 1, and the inner
  // cone at its default 0.
  EXPECT_EQ(1e9f, light.farAttenEnd());
  EXPECT_EQ(1.f, light.farAttenStart());
  EXPECT_EQ(0.f, light.innerCone());
}

TEST(LightTest, ConeFalloffAppliesToTheSpotTypeOnly) {
  hgr::Light light;
  light.setInnerCone(0.5f);
  light.setOuterCone(1.0f);
  // For each type other than spot the shape factor is 1, even for cosine 0, a point 90° off the
  // axis.
  for (hgr::Light::Type type :
       {hgr::Light::TYPE_AMBIENT, hgr::Light::TYPE_DIRECT, hgr::Light::TYPE_OMNI}) {
    light.setType(type);
    EXPECT_EQ(type, light.type());
    EXPECT_EQ(1.f, light.applyShapeAtten(0.f));
  }
  light.setType(hgr::Light::TYPE_SPOT);
  // The cones go through std::cos, so they are angles in radians and the factor is judged on
  // cosines: 1 at or inside cos(0.5), 0 at or beyond cos(1.0), 0.5 midway between the two cosines,
  // and 0 for NaN.
  const float ci = std::cos(0.5f);
  const float co = std::cos(1.0f);
  struct Case {
    float cosine;
    float factor;
  };
  const Case cases[] = {
      {1, 1}, {ci, 1}, {(ci + co) / 2, 0.5f}, {co, 0}, {co - 1e-3f, 0}, {-1, 0}, {NaN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.factor, light.applyShapeAtten(c.cosine), 1e-5f) << c.cosine;
  }
  // The type lives in flag bits 2-3 and leaves the rest alone.
  EXPECT_EQ(0x4D, light.flags());
}

TEST(LightTest, IlluminateGivesColourTimesCosineTimesFalloff) {
  hgr::Light light;
  light.setColor(math::float3(1, 0.5f, 0.25f));
  light.setPosition(math::float3(0, 10, 0));
  const math::float3 up(0, 1, 0);
  struct Case {
    const char* label;
    math::float3 point;
    math::float3 normal;
    float factor;
  };
  const float c45 = std::sqrt(0.5f);
  // The light sits 10 above the origin. From (10, 0, 0) the direction to it is (−10, 10, 0)/√200,
  // whose cosine with the up normal is √0.5. A normal facing away gives 0, and so does a point at
  // the light itself.
  const Case cases[] = {
      {"straight below", math::float3(0, 0, 0), up, 1},
      {"at 45 degrees", math::float3(10, 0, 0), up, c45},
      {"facing away", math::float3(0, 0, 0), -up, 0},
      {"at the light", math::float3(0, 10, 0), up, 0},
  };
  for (const Case& c : cases) {
    // Prefilled with 9s so that each case shows illuminate overwriting all three components.
    math::float3 out(9, 9, 9);
    light.illuminate(c.point, c.normal, &out);
    EXPECT_NEAR(c.factor, out.x, 1e-5f) << c.label;
    EXPECT_NEAR(c.factor * 0.5f, out.y, 1e-5f) << c.label;
    EXPECT_NEAR(c.factor * 0.25f, out.z, 1e-5f) << c.label;
  }
  // With falloff from 5 to 15, the point at distance 10 gets half.
  light.setFarAttenStart(5);
  light.setFarAttenEnd(15);
  math::float3 out;
  // Distance 10 lies midway between 5 and 15, so the smoothstep gives 0.5.
  light.illuminate(math::float3(0, 0, 0), up, &out);
  EXPECT_NEAR(0.5f, out.x, 1e-5f);
  // (0, −5, 0) is 15 from the light, the falloff end, so the result is zero.
  light.illuminate(math::float3(0, -5, 0), up, &out);
  EXPECT_EQ(math::float3(0, 0, 0), out);
  light.setEnabled(false);
  // A disabled light writes zero even for the point it lit at full strength before.
  light.illuminate(math::float3(0, 0, 0), up, &out);
  EXPECT_EQ(math::float3(0, 0, 0), out);
}

TEST(LightTest, ACopyKeepsTheLightsValues) {
  hgr::Light light;
  light.setType(hgr::Light::TYPE_SPOT);
  light.setColor(math::float3(0.1f, 0.2f, 0.3f));
  light.setFarAttenStart(3);
  light.setFarAttenEnd(4);
  light.setInnerCone(0.2f);
  light.setOuterCone(0.4f);
  lang::Ptr<hgr::Node> copy = light.clone();
  const hgr::Light* copied = dynamic_cast<const hgr::Light*>(copy.ptr());
  ASSERT_NE(nullptr, copied);
  EXPECT_EQ(hgr::Light::TYPE_SPOT, copied->type());
  EXPECT_EQ(light.color(), copied->color());
  EXPECT_EQ(3.f, copied->farAttenStart());
  EXPECT_EQ(4.f, copied->farAttenEnd());
  // Equal shape factors at one cosine show that the cone values were carried into the copy.
  EXPECT_EQ(light.applyShapeAtten(0.95f), copied->applyShapeAtten(0.95f));
}

lang::Ptr<hgr::Light> lightAt(float x, float y, float z) {
  lang::Ptr<hgr::Light> light = new hgr::Light();
  light->setPosition(math::float3(x, y, z));
  return light;
}

TEST(LightSorterTest, ReturnsTheNearestLightsFirstUpToTheMaximum) {
  hgr::LightSorter sorter;
  // From the origin the distances are 5, 1, 4, 2 and 3, so the nearest-first order is lights 1, 3,
  // 4, 2, 0.
  lang::Ptr<hgr::Light> lights[5] = {lightAt(5, 0, 0), lightAt(1, 0, 0), lightAt(-4, 0, 0),
                                     lightAt(0, 2, 0), lightAt(0, 0, 3)};
  for (hgr::Light* light : lights) {
    sorter.addLight(light);
  }
  struct Case {
    int maximum;
    int count;
  };
  // min(maximum, 5).
  const Case cases[] = {{8, 5}, {6, 5}, {5, 5}, {4, 4}, {1, 1}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) {
    const lang::Array<hgr::Light*>& nearest =
        sorter.getLightsByDistance(math::float3(0, 0, 0), c.maximum);
    ASSERT_EQ(c.count, nearest.size()) << c.maximum;
    const hgr::Light* order[] = {lights[1], lights[3], lights[4], lights[2], lights[0]};
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(order[i], nearest[i]) << c.maximum << " " << i;
    }
  }
  // Two references, the array's and the sorter's; removeLights drops the sorter's.
  EXPECT_EQ(2, lights[0]->referenceCount());
  sorter.removeLights();
  EXPECT_EQ(1, lights[0]->referenceCount());
  EXPECT_EQ(0, sorter.getLightsByDistance(math::float3(0, 0, 0), 8).size());
}

TEST(LightSorterTest, KeepsThePositionsTakenWhenTheLightsWereAdded) {
  hgr::LightSorter sorter;
  lang::Ptr<hgr::Light> a = lightAt(1, 0, 0);
  lang::Ptr<hgr::Light> b = lightAt(2, 0, 0);
  sorter.addLight(a);
  sorter.addLight(b);
  // Moving a after it was added leaves the sorter's stored position (1, 0, 0), so a is still the
  // nearest.
  a->setPosition(math::float3(100, 0, 0));
  EXPECT_EQ(a.ptr(), sorter.getLightsByDistance(math::float3(0, 0, 0), 1)[0]);
}

TEST(LightSorterTest, CollectsTheEnabledLightsOfASubtreeInPreOrder) {
  lang::Ptr<hgr::Node> root = new hgr::Node();
  lang::Ptr<hgr::Light> on = lightAt(0, 0, 1);
  lang::Ptr<hgr::Light> off = lightAt(0, 0, 2);
  lang::Ptr<hgr::Light> nested = lightAt(0, 0, 3);
  lang::Ptr<hgr::Node> group = new hgr::Node();
  on->linkTo(root);
  off->linkTo(root);
  group->linkTo(root);
  nested->linkTo(group);
  // The group's move puts nested at world (10, 0, 3). Only on and nested are collected, since off
  // is disabled, and nested comes at index 0.
  group->setPosition(math::float3(10, 0, 0));
  off->setEnabled(false);
  hgr::LightSorter sorter;
  sorter.collectLights(root);
  ASSERT_EQ(2, sorter.size());
  EXPECT_EQ(nested.ptr(), sorter.lightData(0).light.ptr());
  EXPECT_EQ(math::float3(10, 0, 3), sorter.lightData(0).worldPosition);
  EXPECT_EQ(on.ptr(), sorter.lightData(1).light.ptr());
  // The last query's result stays until the next query.
  sorter.getLightsByDistance(math::float3(0, 0, 0), 8);
  sorter.collectLights(group);
  // lights() still holds the two lights from the earlier query, while a new query sees only the
  // one light under group.
  EXPECT_EQ(2, sorter.lights().size());
  EXPECT_EQ(1, sorter.getLightsByDistance(math::float3(0, 0, 0), 8).size());
}

TEST(LightSorterTest, ALightAtAPositionThatIsNotANumberSortsLast) {
  hgr::LightSorter sorter;
  lang::Ptr<hgr::Light> lost = lightAt(NaN, 0, 0);
  lang::Ptr<hgr::Light> near = lightAt(1, 0, 0);
  lang::Ptr<hgr::Light> far = lightAt(9, 0, 0);
  // A NaN position gives no usable distance, yet that light is expected after both finite ones
  // although it was added first.
  sorter.addLight(lost);
  sorter.addLight(far);
  sorter.addLight(near);
  const lang::Array<hgr::Light*>& order = sorter.getLightsByDistance(math::float3(0, 0, 0), 3);
  ASSERT_EQ(3, order.size());
  EXPECT_EQ(near.ptr(), order[0]);
  EXPECT_EQ(far.ptr(), order[1]);
  EXPECT_EQ(lost.ptr(), order[2]);
}

TEST(LightSorterTest, ANullLightIsRefusedAndChangesNothing) {
  hgr::LightSorter sorter;
  lang::Ptr<hgr::Light> kept = lightAt(1, 0, 0);
  sorter.addLight(kept);
  // Both addLight overloads refuse null with the same message.
  const vxtest::FailureCase cases[] = {
      {"from the tree", [&] { sorter.addLight(nullptr); }, "Exception",
       "Cannot add a null light to a light sorter"},
      {"at a position", [&] { sorter.addLight(nullptr, math::float3(0, 0, 0)); }, "Exception",
       "Cannot add a null light to a light sorter"},
  };
  vxtest::expectFailures(cases);
  // The refused calls leave the one earlier light in place.
  ASSERT_EQ(1, sorter.size());
  EXPECT_EQ(kept.ptr(), sorter.lightData(0).light.ptr());
}

TEST(LightSorterTest, CollectingFromNoTreeLeavesNoLights) {
  hgr::LightSorter sorter;
  sorter.addLight(lightAt(1, 0, 0));
  // A null root clears the light added before and adds none.
  sorter.collectLights(nullptr);
  EXPECT_EQ(0, sorter.size());
  EXPECT_EQ(0, sorter.getLightsByDistance(math::float3(0, 0, 0), 8).size());
}

TEST(LightSorterTest, CollectsFromASubtreeAtWorldPositionsAlongAVeryDeepChain) {
  // A chain of 100,000 unit steps below a moved parent, every tenth node a light: a
  // world transform per light would take minutes here.
  lang::Ptr<hgr::Node> parent = new hgr::Node();
  parent->setPosition(math::float3(0, 7, 0));
  lang::Ptr<hgr::Node> top = new hgr::Node();
  top->linkTo(parent);
  hgr::Node* last = top;
  for (int i = 1; i <= 100000; ++i) {
    lang::Ptr<hgr::Node> node = i % 10 == 0 ? new hgr::Light() : new hgr::Node();
    node->setPosition(math::float3(1, 0, 0));
    node->linkTo(last);
    last = node;
  }
  hgr::LightSorter sorter;
  sorter.collectLights(top);
  ASSERT_EQ(10000, sorter.size());
  // The first light is node 10, ten unit steps along x, with the parent's y of 7; the last is node
  // 100000.
  EXPECT_EQ(math::float3(10, 7, 0), sorter.lightData(0).worldPosition);
  EXPECT_EQ(math::float3(100000, 7, 0), sorter.lightData(9999).worldPosition);
  EXPECT_EQ(last, sorter.lightData(9999).light.ptr());
}

}  // namespace
