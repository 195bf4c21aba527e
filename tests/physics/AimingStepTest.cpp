// Stepping one body alone, in a real Box2D world with other bodies that must not move.

#include <gtest/gtest.h>

#include <cmath>

#include "physics/AimingStep.h"

namespace {

// Each test gets its own world with gravity (0, -10): a dynamic circle of radius 0.5 and density 1
// at the origin, and a second, identical circle at (0.2, 0) that overlaps it.
struct World {
  b2World world{b2Vec2(0, -10)};
  b2Body* body = nullptr;
  b2Body* other = nullptr;

  // Both bodies are made from the one definition, so the damping values apply to each; only the
  // position is changed before the second is created.
  explicit World(float linearDamping = 0, float angularDamping = 0) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.linearDamping = linearDamping;
    def.angularDamping = angularDamping;
    body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 1.0f);
    // A second body right on top of the first: a real step would push them apart.
    def.position.Set(0.2f, 0);
    other = world.CreateBody(&def);
    other->CreateFixture(&circle, 1.0f);
  }
};

}  // namespace

TEST(AimingStepTest, IntegratesOneBodyAsTheWorldStepWould) {
  struct Case {
    const char* label;
    float dt;
    b2Vec2 velocity;
    float linearDamping;
    b2Vec2 expectedVelocity;
    b2Vec2 expectedPosition;
  };
  // The expected values follow a speed cap of 20 (2 units in a step of 0.1) and a damping factor
  // of max(0, 1 - dt * damping). For example, (30, 41) becomes (30, 40) after gravity; its length
  // is 50, and scaling by 20/50 gives (12, 16) and a position of (1.2, 1.6). With damping 5, the
  // factor is 1 - 0.5, so 4 becomes 2.
  const Case cases[] = {
      {"at rest under gravity", 0.1f, b2Vec2(0, 0), 0, b2Vec2(0, -1), b2Vec2(0, -0.1f)},
      // Gravity takes 1 off the vertical speed first.
      {"speed 30 limited to 2 units", 0.1f, b2Vec2(30, 1), 0, b2Vec2(20, 0), b2Vec2(2, 0)},
      {"speed 20.5 just over the limit", 0.1f, b2Vec2(20.5f, 1), 0, b2Vec2(20, 0), b2Vec2(2, 0)},
      {"speed 20 at the limit", 0.1f, b2Vec2(20, 1), 0, b2Vec2(20, 0), b2Vec2(2, 0)},
      {"speed 19 under the limit", 0.1f, b2Vec2(19, 1), 0, b2Vec2(19, 0), b2Vec2(1.9f, 0)},
      {"limit keeps the direction", 0.1f, b2Vec2(30, 41), 0, b2Vec2(12, 16), b2Vec2(1.2f, 1.6f)},
      {"damping 20 keeps nothing", 0.1f, b2Vec2(5, 5), 20, b2Vec2(0, 0), b2Vec2(0, 0)},
      {"damping 5 halves", 0.1f, b2Vec2(4, 1), 5, b2Vec2(2, 0), b2Vec2(0.2f, 0)},
      {"dt 0 does nothing", 0, b2Vec2(3, 4), 0, b2Vec2(3, 4), b2Vec2(0, 0)},
      {"negative dt does nothing", -0.1f, b2Vec2(3, 4), 0, b2Vec2(3, 4), b2Vec2(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh world per case, so no velocity, position or contact carries over from the case
    // before.
    World w(c.linearDamping);
    w.body->SetLinearVelocity(c.velocity);
    physics::StepForAiming(&w.world, c.dt, 10, 10, w.body);
    EXPECT_NEAR(c.expectedVelocity.x, w.body->GetLinearVelocity().x, 1e-4f);
    EXPECT_NEAR(c.expectedVelocity.y, w.body->GetLinearVelocity().y, 1e-4f);
    EXPECT_NEAR(c.expectedPosition.x, w.body->GetPosition().x, 1e-5f);
    EXPECT_NEAR(c.expectedPosition.y, w.body->GetPosition().y, 1e-5f);
    // Only x is checked for the world centre; a circle centred on the body origin has its centre
    // at the position, so y would repeat the previous check.
    EXPECT_NEAR(c.expectedPosition.x, w.body->GetWorldCenter().x, 1e-5f);
    // Nothing else moved, and no contact was made.
    EXPECT_EQ(b2Vec2(0.2f, 0), w.other->GetPosition());
    EXPECT_EQ(b2Vec2(0, 0), w.other->GetLinearVelocity());
    EXPECT_EQ(0, w.world.GetContactCount());
  }
}

TEST(AimingStepTest, RotationIsDampedAndLimitedToAQuarterTurn) {
  struct Case {
    const char* label;
    float angularVelocity;
    float angularDamping;
    float expectedAngularVelocity;
  };
  // About 15.708 rad/s, the speed that turns a quarter turn, pi/2, in one step of 0.1. For
  // example, 40 rad/s would turn 4 radians in that step.
  const float quarterTurnPerStep = 0.5f * b2_pi / 0.1f;
  const Case cases[] = {
      {"slow spin", 2, 0, 2},
      {"just under a quarter turn", quarterTurnPerStep - 0.1f, 0, quarterTurnPerStep - 0.1f},
      {"over a quarter turn", 40, 0, quarterTurnPerStep},
      {"backwards over a quarter turn", -40, 0, -quarterTurnPerStep},
      {"damping 2", 10, 2, 8},
      {"damping 10 stops it", 10, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    World w(0, c.angularDamping);
    w.body->SetAngularVelocity(c.angularVelocity);
    physics::StepForAiming(&w.world, 0.1f, 10, 10, w.body);
    EXPECT_NEAR(c.expectedAngularVelocity, w.body->GetAngularVelocity(), 1e-4f);
    // The angle must be dt times the resulting speed, and the transform's rotation must have been
    // refreshed to match that angle.
    EXPECT_NEAR(0.1f * c.expectedAngularVelocity, w.body->GetAngle(), 1e-5f);
    EXPECT_NEAR(std::cos(w.body->GetAngle()), w.body->GetTransform().q.c, 1e-6f);
  }
}

TEST(AimingStepTest, ForcesActUntilCleared) {
  World w;
  // The circle's mass is pi * 0.25, about 0.785. A force of 10 * mass gives an acceleration of
  // (10, 10), and the y part cancels gravity, so each step of 0.1 adds 1 to x only.
  const float mass = w.body->GetMass();
  w.body->ApplyForceToCenter(b2Vec2(10 * mass, 10 * mass), true);
  w.body->ApplyTorque(3, true);
  EXPECT_EQ(b2Vec2(10 * mass, 10 * mass), physics::GetBodyForce(w.body));
  EXPECT_EQ(3, physics::GetBodyTorque(w.body));

  // The step leaves the force in place: two steps accelerate twice.
  physics::StepForAiming(&w.world, 0.1f, 10, 10, w.body);
  physics::StepForAiming(&w.world, 0.1f, 10, 10, w.body);
  EXPECT_NEAR(2, w.body->GetLinearVelocity().x, 1e-5f);
  EXPECT_NEAR(0, w.body->GetLinearVelocity().y, 1e-5f);
  EXPECT_GT(w.body->GetAngularVelocity(), 0);

  // Once the force is cleared, only gravity acts: y falls by 1 in the step, x stays at 2, and the
  // spin is unchanged, since there is no torque and no angular damping.
  physics::ClearBodyForces(&w.world, w.body);
  EXPECT_EQ(b2Vec2(0, 0), physics::GetBodyForce(w.body));
  EXPECT_EQ(0, physics::GetBodyTorque(w.body));
  const float spin = w.body->GetAngularVelocity();
  physics::StepForAiming(&w.world, 0.1f, 10, 10, w.body);
  EXPECT_NEAR(2, w.body->GetLinearVelocity().x, 1e-5f);
  EXPECT_NEAR(-1, w.body->GetLinearVelocity().y, 1e-5f);
  EXPECT_FLOAT_EQ(spin, w.body->GetAngularVelocity());
}

TEST(AimingStepTest, OffCentreBodyTurnsAboutItsCentreOfMass) {
  b2World world(b2Vec2(0, 0));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  // The box's centre of mass is at (1, 0), away from the body origin, so turning about it moves
  // the origin.
  box.SetAsBox(0.5f, 0.5f, b2Vec2(1, 0), 0);
  body->CreateFixture(&box, 1.0f);
  body->SetAngularVelocity(0.5f * b2_pi / 0.1f);
  physics::StepForAiming(&world, 0.1f, 10, 10, body);
  // A quarter turn about (1, 0) brings the origin to (1, -1).
  EXPECT_NEAR(1, body->GetPosition().x, 1e-5f);
  EXPECT_NEAR(-1, body->GetPosition().y, 1e-5f);
  EXPECT_NEAR(1, body->GetWorldCenter().x, 1e-5f);
  EXPECT_NEAR(0, body->GetWorldCenter().y, 1e-5f);
}

TEST(AimingStepTest, WorldStepAfterwardsStartsFromTheSteppedState) {
  // The broad phase was not told about the move; the next world step must cope.
  World w;
  w.body->SetLinearVelocity(b2Vec2(10, 0));
  // At 10 units/s, under the cap of 20, five steps of 1/35 move the body 50/35, about 1.43. This
  // takes it clear of the other body it overlapped.
  for (int i = 0; i < 5; ++i) {
    physics::StepForAiming(&w.world, 1.0f / 35, 10, 10, w.body);
  }
  const float x = w.body->GetPosition().x;
  EXPECT_NEAR(5 * 10.0f / 35, x, 1e-4f);
  w.world.Step(1.0f / 35, 10, 10);
  // Only forward progress is checked, because the real step also applies gravity and solves any
  // contacts.
  EXPECT_GT(w.body->GetPosition().x, x);
}
