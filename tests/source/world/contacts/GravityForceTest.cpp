/*
 * Tests gravityForce on its own, with hand-built field and target values and no physics world.
 * Each call takes a field, a target, the number 4 and an output vector, and returns whether the
 * field acts, writing the force when it does. A radial field of radius 5 and maximum 10 scales g
 * with distance, g = distance / 5 × 10, and a mass-2 target feels 2 × 0.1 × (10 - g) towards the
 * origin. Other cases vary the quib multiplier, the category masks, directional fields and
 * degenerate sizes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "world/GravityForce.h"

namespace {

const float kPi = 3.14159265358979f;

// The radial field of the sample: minimum 0, maximum 10, radius 5, at the origin.
GravityField radialField() {
  GravityField field;
  field.sensorType = 2;
  field.minForce = 0;
  field.maxForce = 10;
  field.sensorRadius = 5;
  return field;
}

GravityTarget target(float x, float y, float mass) {
  GravityTarget t;
  t.mass = mass;
  t.position.Set(x, y);
  return t;
}

// For example, at 6.0, g = 12, so F = 2 × 0.1 × (10 - 12) = -0.4, a push outwards.
TEST(GravityForceTest, RadialFieldFallsOffLinearlyAndChangesSignBeyondItsEdge) {
  struct Case {
    float distance;
    float pull;  // towards the field's origin
  } cases[] = {
      {0.001f, 2 * 0.1f * (10 - 0.002f)},  // near the origin: the maximum
      {2.5f, 1.0f},                        // g = 5: F = 2 x 0.1 x (10 - 5)
      {4.99f, 2 * 0.1f * (10 - 9.98f)},    // just inside the edge: almost nothing
      {5.0f, 0.0f},                        // the edge
      {6.0f, -0.4f},                       // beyond it: pushes (not clamped)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    b2Vec2 force;
    ASSERT_TRUE(gravityForce(radialField(), target(c.distance, 0, 2), 4, &force));
    // The target lies on +x, so a pull towards the origin is negative in x.
    EXPECT_NEAR(-c.pull, force.x, 1e-5f);
    EXPECT_EQ(0, force.y);
  }
}

// Sensor mode 1 always gives the plain force of 1.0. Other modes give a quib four times that until
// its timer has run for a while after the first hit, fading to the plain force once the factor
// reaches 1.
TEST(GravityForceTest, QuibMultiplierFadesAfterTheFirstHit) {
  struct Case {
    const char* label;
    float timer;
    int sensorMode;
    float pull;
  } cases[] = {
      {"before the first hit", -1, -1, 4.0f},
      {"at the first hit", 0, -1, 4.0f},
      {"0.5 s after", 0.5f, -1, 3.35f},
      {"2.4 s after: k = 0.88, plain", 2.4f, -1, 1.0f},
      {"k exactly 1 is plain", 3.0f / 1.3f, -1, 1.0f},
      {"plain mode before the hit", -1, 1, 1.0f},
      {"plain mode after the hit", 0.5f, 1, 1.0f},
      {"other modes use the multiplier", -1, 0, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GravityField field = radialField();
    field.sensorMode = c.sensorMode;
    GravityTarget quib = target(2.5f, 0, 2);
    quib.isQuib = true;
    quib.timer = c.timer;
    b2Vec2 force;
    ASSERT_TRUE(gravityForce(field, quib, 4, &force));
    EXPECT_NEAR(-c.pull, force.x, 1e-5f);
  }
}

TEST(GravityForceTest, MasksCategoriesAndTypesDecideWhetherAFieldActs) {
  struct Case {
    const char* label;
    int sensorType;
    int mask;
    int category;
    bool acts;
  } cases[] = {
      {"mask and category share no bit", 2, 0b10, 0b01, false},
      {"they share a bit", 2, 0b11, 0b01, true},
      {"category -1 is pulled by every field", 2, 0b10, -1, true},
      {"mask -1 pulls every category", 2, -1, 0b01, true},
      {"mask 0 pulls nothing with a category", 2, 0, 0b01, false},
      {"mask 0 still pulls category -1", 2, 0, -1, true},
      {"type 3 is listed but never pulls", 3, -1, -1, false},
      {"a removal trigger never pulls", 4, -1, -1, false},
      {"no sensor type", -1, -1, -1, false},
  };
  // The force starts at (7, 7), so a field that does not act must leave it zeroed. Whether it acts
  // is read from a nonzero x.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GravityField field = radialField();
    field.sensorType = c.sensorType;
    field.gravityMask = c.mask;
    GravityTarget t = target(2.5f, 0, 2);
    t.gravityCategory = c.category;
    b2Vec2 force(7, 7);
    EXPECT_EQ(c.acts, gravityForce(field, t, 4, &force));
    EXPECT_EQ(c.acts, force.x != 0) << force.x;
  }
}

// A radius of -1 selects the directional form, with the size standing in for the distance scale.
// The angle 0 pulls along +y and π / 2 along +x.
TEST(GravityForceTest, DirectionalFieldPullsAlongItsAngle) {
  struct Case {
    float angle;
    b2Vec2 direction;
  } cases[] = {
      {0, b2Vec2(0, 1)},
      {kPi / 2, b2Vec2(1, 0)},
      {kPi, b2Vec2(0, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    GravityField field;
    field.sensorType = 2;
    field.minForce = 0;
    field.maxForce = 10;
    field.sensorRadius = -1;
    field.sensorSize = 10;
    field.forceAngle = c.angle;
    // Distance 2.5 from the origin whatever the direction: g = 2.5 / 5 x 10 = 5, F = 1.
    b2Vec2 force;
    ASSERT_TRUE(gravityForce(field, target(1.5f, 2, 2), 4, &force));
    EXPECT_NEAR(c.direction.x, force.x, 1e-5f);
    EXPECT_NEAR(c.direction.y, force.y, 1e-5f);
  }
}

// A reverted block gets a tenth of the 1.0 pull and with the opposite sign, so +0.1. A quib keeps
// its multiplied pull of -4.
TEST(GravityForceTest, RevertedNonQuibsArePushedWithATenthAndQuibsIgnoreTheFlag) {
  GravityTarget block = target(2.5f, 0, 2);
  block.revertGravity = true;
  b2Vec2 force;
  ASSERT_TRUE(gravityForce(radialField(), block, 4, &force));
  EXPECT_NEAR(0.1f, force.x, 1e-6f);

  GravityTarget quib = block;
  quib.isQuib = true;
  ASSERT_TRUE(gravityForce(radialField(), quib, 4, &force));
  EXPECT_NEAR(-4.0f, force.x, 1e-5f);
}

TEST(GravityForceTest, AnObjectAtTheFieldsOriginGetsItsUnnormalisedDirection) {
  // The direction is shorter than float epsilon and stays as it is: no force, no NaN.
  b2Vec2 force;
  ASSERT_TRUE(gravityForce(radialField(), target(0, 0, 2), 4, &force));
  EXPECT_EQ(0, force.x);
  EXPECT_EQ(0, force.y);
  ASSERT_TRUE(gravityForce(radialField(), target(1e-8f, 0, 2), 4, &force));
  EXPECT_TRUE(std::isfinite(force.x));
}

// A radius of 0, or a directional size of 0, would divide by zero. Instead the call returns false
// and zeroes the force.
TEST(GravityForceTest, FieldsOfSizeZeroExertNothingInsteadOfNaN) {
  GravityField radial = radialField();
  radial.sensorRadius = 0;
  GravityField directional = radialField();
  directional.sensorRadius = -1;
  directional.sensorSize = 0;
  for (const GravityField& field : {radial, directional}) {
    b2Vec2 force(7, 7);
    EXPECT_FALSE(gravityForce(field, target(1, 1, 2), 4, &force));
    EXPECT_EQ(0, force.x);
    EXPECT_EQ(0, force.y);
  }
}

}  // namespace
