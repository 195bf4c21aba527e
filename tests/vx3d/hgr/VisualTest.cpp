// Visuals: the bounding volume, its world-space flag and the body transform.

#include "hgr/Visual.h"

#include <gtest/gtest.h>

namespace {

// The smallest concrete Visual: its three overrides do nothing, so the tests see only what Visual
// itself sets up.
class PlainVisual : public hgr::Visual {
 public:
  void render(gr::Context*, hgr::Camera*, int) override {}
  void getShaders(lang::Array<gr::Shader*>&) override {}
  void computeBound() override {}
};

// Compares all 12 elements within 1e-5 and prints the row and column of any mismatch.
void expectNear(const math::float3x4& expected, const math::float3x4& actual) {
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(expected.m[row][column], actual.m[row][column], 1e-5f) << row << "," << column;
    }
  }
}

// A fresh visual's box spans ±1e10 on every axis, which equals MAX_BOUND, and clone gives null for
// this subclass.
TEST(VisualTest, ANewVisualIsAnEnabledUnboundedVisual) {
  PlainVisual visual;
  EXPECT_EQ(hgr::Node::NODE_VISUAL, visual.classId());
  EXPECT_TRUE(visual.enabled());
  EXPECT_TRUE(visual.isUnbounded());
  EXPECT_EQ(math::float3(-1e10f, -1e10f, -1e10f), visual.boundBoxMin());
  EXPECT_EQ(math::float3(1e10f, 1e10f, 1e10f), visual.boundBoxMax());
  // The same bound under the name the particle systems start their world box from.
  EXPECT_EQ(visual.boundBoxMax(),
            math::float3(hgr::Visual::MAX_BOUND, hgr::Visual::MAX_BOUND, hgr::Visual::MAX_BOUND));
  EXPECT_EQ(0, visual.planeHint());
  EXPECT_EQ(nullptr, visual.clone());
}

TEST(VisualTest, BoxSpaceFlagAndInfinityKeepTheRadius) {
  PlainVisual visual;
  visual.setBoundRadius(2.f);
  visual.setBoundBoxWorld(math::float3(-1, -2, -3), math::float3(1, 2, 3));
  EXPECT_TRUE(visual.boundBoxIsWorld());
  // A world-space box adds 0x200 to the flags, taking 0x81 to 0x281, and setBoundBox clears that
  // bit again.
  EXPECT_EQ(0x281, visual.flags());
  visual.setBoundBox(math::float3(0, 0, 0), math::float3(1, 1, 1));
  EXPECT_FALSE(visual.boundBoxIsWorld());
  EXPECT_EQ(0x81, visual.flags());
  // setBoundInfinity widens the box to ±1e10 but keeps the radius 2, and isUnbounded stays false
  // afterwards.
  visual.setBoundInfinity();
  EXPECT_EQ(math::float3(1e10f, 1e10f, 1e10f), visual.boundBoxMax());
  EXPECT_EQ(2.f, visual.boundRadius());
  EXPECT_FALSE(visual.isUnbounded());
}

TEST(VisualTest, TheBodyTransformSitsAtTheBoxCentreWithOrthonormalAxes) {
  lang::Ptr<hgr::Node> parent = new hgr::Node();
  lang::Ptr<PlainVisual> visual = new PlainVisual();
  visual->linkTo(parent);
  parent->setPosition(math::float3(10, 0, 0));
  // Local transform: a quarter turn about z with the x axis doubled and a move of (0, 5, 0), under
  // a parent at (10, 0, 0).
  math::float3x4 tm(1.f);
  tm.setRotation(math::float3(0, 0, 1), 1.5707964f);
  // Scaled by 2 along its x axis.
  tm.setColumn(0, tm.getColumn(0) * 2.f);
  tm.setTranslation(math::float3(0, 5, 0));
  visual->setTransform(tm);
  visual->setBoundBox(math::float3(0, 0, 0), math::float3(2, 4, 6));

  math::float3x4 body;
  math::float3x4 bodyFromVisual;
  math::float3x4 visualFromBody;
  visual->getBodyTransform(&body, &bodyFromVisual, &visualFromBody);
  const math::float3x4 world = visual->worldTransform();
  // The centre (1, 2, 3): x scaled by 2 and turned to +y, y turned to -x.
  EXPECT_NEAR(8.f, body.translation().x, 1e-5f);
  EXPECT_NEAR(7.f, body.translation().y, 1e-5f);
  EXPECT_NEAR(3.f, body.translation().z, 1e-5f);
  // The body's x axis has length 1 although the visual's is doubled, so the scale is left out of
  // the body transform.
  EXPECT_NEAR(1.f, math::length(body.getColumn(0)), 1e-5f);
  // The two extra outputs relate the frames both ways: body = world × bodyFromVisual, and world =
  // body × visualFromBody.
  expectNear(body, world * bodyFromVisual);
  expectNear(world, body * visualFromBody);
  // Any output may be left out.
  visual->getBodyTransform(nullptr, nullptr, &visualFromBody);
  visual->getBodyTransform(nullptr, nullptr, nullptr);
}

}  // namespace
