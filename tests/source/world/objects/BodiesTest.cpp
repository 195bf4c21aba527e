/*
 * Tests the script functions that push, move, turn, put to sleep and reconfigure physics bodies.
 * It runs script text through the ObjectsTest fixture and reads the results back from the Box2D
 * body, the object's record and its objects.world table. BodiesTest adds a static-box helper and a
 * raw Box2D step that bypasses the game's own stepping. The failure tests check the exact
 * LuaException message and that the targeted body is left unchanged. The last test runs scripts
 * from a contact listener during that raw step, while Box2D's world is locked, and checks that
 * each listed call is refused there but works once the step has returned.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ObjectsTest.h"
#include "physics/B2Adapter.h"
#include "support/Failures.h"

namespace {

using Record = RenderObjectData;
using objtest::ObjectsTest;

// Test-local π, used to state the expected angles after setRotation folds them into [0, 2π).
constexpr float kPi = 3.14159265358979f;

class BodiesTest : public ObjectsTest {
 protected:
  // Every test starts with an empty table under the empty key of blockTable.blocks, the same entry
  // CreateTest sets itself before its create-and-remove loops.
  BodiesTest() { run("blockTable.blocks[''] = {}"); }
  // The Box2D world held by the game's world, used for raw steps, body counts and the contact
  // listener.
  b2World* world() { return game().world().getPhysicsWorld(); }
  // Steps Box2D directly: one 1/60 s step with 8 velocity and 3 position iterations. Contact
  // callbacks therefore run inside b2World::Step, while the world is locked.
  void step() { world()->Step(1 / 60.0f, 8, 3); }
  // A static box.
  Record* wall(const std::string& name, float x = 0, float y = 0) {
    // The arguments are name, sprite, x, y, width 1, height 1, density 0, friction, restitution,
    // collision on, not a quib, and depth 1. Density 0 is what makes the body static, as
    // CreateTest.BodyTypesFollowTheDensity shows. std::to_string prints six decimals (2 becomes
    // 2.000000), which the script reads as the same number.
    run("createBox('" + name + "', '', " + std::to_string(x) + ", " + std::to_string(y) +
        ", 1, 1, 0, 0, 0, true, false, 1)");
    return record(name.c_str());
  }
};

TEST_F(BodiesTest, PushingMovesDynamicBodiesOnly) {
  Record* s = wall("s");
  Record* d = box("d");  // 1 x 1, density 1: mass 1
  run("applyImpulse('s', 3, 0, 0, 0); applyForceNative('s', 3, 0, 0, 0)");
  // A static body is neither woken nor moved by either push, so it stays asleep with zero
  // velocity.
  EXPECT_FALSE(s->body->IsAwake());
  EXPECT_EQ(0, s->body->GetLinearVelocity().x);

  // The body is put to sleep first, so the next check proves that the impulse itself woke it.
  d->body->SetAwake(false);
  run("applyImpulse('d', 2, 0, 0, 0.5)");  // above the centre: a turn as well
  EXPECT_TRUE(d->body->IsAwake());
  // The change in velocity is impulse over mass: 2 / 1 = 2.
  EXPECT_FLOAT_EQ(2, d->body->GetLinearVelocity().x);
  // The point (0, 0.5) crossed with the impulse (2, 0) gives 0*0 - 0.5*2 = -1. That is a clockwise
  // torque, hence a negative angular velocity.
  EXPECT_LT(d->body->GetAngularVelocity(), 0);

  Record* f = box("f", 10, 0);
  f->body->SetAwake(false);
  // A force of 60 applied at (10, 0), the centre of f, so it causes no turn. Unlike the impulse,
  // the force only changes velocity once a step integrates it.
  run("applyForceNative('f', 60, 0, 10, 0)");
  EXPECT_TRUE(f->body->IsAwake());
  step();
  // One step of 1/60 s at mass 1 gives 60 * 1/60 = 1; the tolerance allows for float error in the
  // solver.
  EXPECT_NEAR(1, f->body->GetLinearVelocity().x, 1e-4);

  // Unknown names do nothing.
  run("applyImpulse('x', 1, 1, 0, 0); applyForceNative('x', 1, 1, 0, 0)");
}

TEST_F(BodiesTest, Velocities) {
  Record* d = box("d");
  run("setVelocity('d', 3, 4)");
  // getVelocity returns the speed, the length of (3, 4): sqrt(9 + 16) = 5.
  EXPECT_EQ(5, number("getVelocity('d')"));
  run("vx, vy = getLinearVelocity('d')");
  EXPECT_EQ(3, game().getNumber("vx"));
  EXPECT_EQ(4, game().getNumber("vy"));
  // Scales both components: (3, 4) * -0.5 = (-1.5, -2), which reverses the direction.
  run("multiplyVelocity('d', -0.5)");
  EXPECT_FLOAT_EQ(-1.5f, d->body->GetLinearVelocity().x);
  EXPECT_FLOAT_EQ(-2, d->body->GetLinearVelocity().y);
  run("setAngularVelocity('d', 2.5)");
  EXPECT_EQ(2.5f, number("getAngularVelocity('d')"));
  run("setLinearDamping('d', 0.75)");
  EXPECT_EQ(0.75f, d->body->GetLinearDamping());

  // Zero on a sleeping body stops it without waking it; anything else wakes it.
  d->body->SetAwake(false);
  run("setVelocity('d', 0, 0); setAngularVelocity('d', 0)");
  EXPECT_FALSE(d->body->IsAwake());
  run("setVelocity('d', 1, 0)");
  EXPECT_TRUE(d->body->IsAwake());

  // Static bodies keep still.
  Record* s = wall("s");
  // Neither call gives the static body any motion, as the two zero readings show.
  run("setVelocity('s', 1, 1); setAngularVelocity('s', 1)");
  EXPECT_EQ(0, s->body->GetLinearVelocity().x);
  EXPECT_EQ(0, s->body->GetAngularVelocity());

  // Unknown names: nothing, and zero.
  run("setVelocity('x', 1, 1); multiplyVelocity('x', 2); setLinearDamping('x', 1);"
      "setAngularVelocity('x', 1); setAsSensor('x', true)");
  // Getters on an unknown name return 0 rather than throwing, unlike getLinearVelocity, which
  // BadValuesAndUnknownNames expects to throw.
  EXPECT_EQ(0, number("getVelocity('x')"));
  EXPECT_EQ(0, number("getAngularVelocity('x')"));
}

TEST_F(BodiesTest, SensorsOfEveryFixture) {
  // Three vertices make a chain of two segments with one edge fixture each, so two sensors are
  // expected below.
  run("clearVertices(); addVertex(0, 0); addVertex(1, 0); addVertex(2, 1)");
  run("createLineShape('l', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)");
  run("setAsSensor('l', true)");
  int sensors = 0;
  // Counts the sensor fixtures over the whole fixture list, showing that setAsSensor reaches every
  // fixture and not only the first.
  for (b2Fixture* f = record("l")->body->GetFixtureList(); f; f = f->GetNext()) {
    sensors += f->IsSensor() ? 1 : 0;
  }
  EXPECT_EQ(2, sensors);
  run("setAsSensor('l', false)");
  // Only the first fixture is checked when the flag is cleared.
  EXPECT_FALSE(record("l")->body->GetFixtureList()->IsSensor());
}

TEST_F(BodiesTest, PoseGoesToBodyRecordAndScriptTable) {
  Record* r = box("b", 1, 1);
  // Sets an angle straight through Box2D, bypassing the game, so the checks below can show that
  // setPosition keeps the body's current angle.
  r->body->SetTransform(r->body->GetPosition(), 0.5f);
  run("setPosition('b', 4, -3)");
  EXPECT_EQ(b2Vec2(4, -3), r->body->GetPosition());
  EXPECT_FLOAT_EQ(0.5f, r->body->GetAngle());
  // setPosition writes the record's x and y and both stepStates entries, as well as the body and
  // objects.world.b.
  EXPECT_EQ(4, r->x);
  EXPECT_EQ(-3, r->stepStates[0].y);
  EXPECT_EQ(4, r->stepStates[1].x);
  EXPECT_EQ(-3, number("objects.world.b.y"));

  // Each angle given to setRotation is stored folded into [0, 2π). For example, -π/2 becomes 3π/2,
  // 7 becomes 7 - 2π ≈ 0.717, -7 becomes 4π - 7 ≈ 5.566, and 2π becomes 0.
  struct Case {
    float angle;
    float stored;
  } cases[] = {
      {-kPi / 2, 3 * kPi / 2}, {0, 0}, {7, 7 - 2 * kPi}, {-7, 4 * kPi - 7}, {2 * kPi, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    // Calls the world's setRotation from C++ rather than from script. Every stored copy of the
    // angle must agree, and the position set above must stay as it was.
    game().world().setRotation("b", c.angle);
    EXPECT_NEAR(c.stored, r->body->GetAngle(), 1e-5);
    EXPECT_NEAR(c.stored, r->angle, 1e-5);
    EXPECT_NEAR(c.stored, r->stepStates[0].angle, 1e-5);
    EXPECT_NEAR(c.stored, r->stepStates[1].angle, 1e-5);
    EXPECT_NEAR(c.stored, number("objects.world.b.angle"), 1e-5);
    EXPECT_EQ(b2Vec2(4, -3), r->body->GetPosition());
  }
  // The first angle given stays the initial one.
  EXPECT_TRUE(r->hasInitialAngle);
  // The first setRotation was -π/2, stored as 3π/2. The direct SetTransform earlier in the test
  // does not count as an initial angle.
  EXPECT_NEAR(3 * kPi / 2, r->initialAngle, 1e-5);
}

TEST_F(BodiesTest, SleepActivityAndCollision) {
  Record* d = box("d");
  // Sending a moving body to sleep also zeroes its velocity, as the next two checks show.
  run("setVelocity('d', 2, 0); setSleeping('d', true)");
  EXPECT_FALSE(d->body->IsAwake());
  EXPECT_EQ(0, d->body->GetLinearVelocity().x);
  run("setSleeping('d', false)");
  EXPECT_TRUE(d->body->IsAwake());

  run("setActive('d', false)");
  EXPECT_FALSE(physics::isActive(d->body));
  run("setActive('d', true)");
  EXPECT_TRUE(physics::isActive(d->body));

  // Collision on an inactive quib activates it; off keeps the body active.
  Record* q = circle("q", 0, 0, true);
  EXPECT_FALSE(physics::isActive(q->body));
  run("setCollisionEnabled('q', true)");
  EXPECT_TRUE(physics::isActive(q->body));
  EXPECT_TRUE(q->collisionEnabled);
  run("setCollisionEnabled('q', false)");
  EXPECT_TRUE(physics::isActive(q->body));
  EXPECT_FALSE(q->collisionEnabled);

  // physicsScale reads back the value given to setPhysicsSimulationScale.
  run("setPhysicsEnabled(true); on = isPhysicsEnabled(); setPhysicsSimulationScale(0.5)");
  EXPECT_TRUE(game().getBoolean("on"));
  EXPECT_EQ(0.5f, game().world().physicsScale());
  run("setPhysicsEnabled(false); on = isPhysicsEnabled()");
  EXPECT_FALSE(game().getBoolean("on"));
}

TEST_F(BodiesTest, BadValuesAndUnknownNames) {
  Record* d = box("d", 1, 2);
  // A non-zero velocity is set directly so that the final checks can show no refused call changed
  // it.
  d->body->SetLinearVelocity(b2Vec2(1, 1));
  // Each case runs one script and names the exception kind and exact message expected. NaN from
  // 0/0 is quoted as -nan and 1/0 as inf. A finite value outside -10000 to 10000 is quoted
  // together with that range.
  const vxtest::FailureCase cases[] = {
      {"impulse", [this] { run("applyImpulse('d', 0/0, 0, 0, 0)"); }, "LuaException",
       "applyImpulse: object 'd': the impulse x is -nan, not a finite number"},
      {"impulse point", [this] { run("applyImpulse('d', 1, 0, 0, 1/0)"); }, "LuaException",
       "applyImpulse: object 'd': the point y is inf, not a finite number"},
      {"force", [this] { run("applyForceNative('d', 1, -1/0, 0, 0)"); }, "LuaException",
       "applyForceNative: object 'd': the force y is -inf, not a finite number"},
      {"position", [this] { run("setPosition('d', 0/0, 0)"); }, "LuaException",
       "setPosition: object 'd': x is -nan, not a finite number"},
      // y alone wrong, x fine: a check that looks at x twice lets these through.
      {"position y", [this] { run("setPosition('d', 0, 1/0)"); }, "LuaException",
       "setPosition: object 'd': y is inf, not a finite number"},
      {"position y out of range", [this] { run("setPosition('d', 0, 1e30)"); }, "LuaException",
       "setPosition: object 'd': y is 1e+30, outside the range -10000 to 10000"},
      {"rotation", [this] { run("setRotation('d', 1/0)"); }, "LuaException",
       "setRotation: object 'd': the angle is inf, not a finite number"},
      {"velocity", [this] { run("setVelocity('d', 1, 0/0)"); }, "LuaException",
       "setVelocity: object 'd': vy is -nan, not a finite number"},
      {"angular velocity", [this] { run("setAngularVelocity('d', 1/0)"); }, "LuaException",
       "setAngularVelocity: object 'd': the angular velocity is inf, not a finite number"},
      {"factor", [this] { run("multiplyVelocity('d', 0/0)"); }, "LuaException",
       "multiplyVelocity: object 'd': the factor is -nan, not a finite number"},
      {"damping", [this] { run("setLinearDamping('d', 1/0)"); }, "LuaException",
       "setLinearDamping: object 'd': the damping is inf, not a finite number"},
      {"unknown position", [this] { run("setPosition('x', 0, 0)"); }, "LuaException",
       "setPosition: no object named 'x'"},
      {"unknown rotation", [this] { run("setRotation('x', 0)"); }, "LuaException",
       "setRotation: no object named 'x'"},
      {"unknown sleeping", [this] { run("setSleeping('x', true)"); }, "LuaException",
       "setSleeping: no object named 'x'"},
      {"unknown active", [this] { run("setActive('x', true)"); }, "LuaException",
       "setActive: no object named 'x'"},
      {"unknown collision", [this] { run("setCollisionEnabled('x', true)"); }, "LuaException",
       "setCollisionEnabled: no object named 'x'"},
      {"unknown velocity", [this] { run("getLinearVelocity('x')"); }, "LuaException",
       "getLinearVelocity: no object named 'x'"},
  };
  // Runs every case in turn and checks that each one throws as described.
  vxtest::expectFailures(cases);
  // The body keeps the pose and velocity it had before, so every bad value was refused before the
  // body was touched.
  EXPECT_EQ(b2Vec2(1, 2), d->body->GetPosition());
  EXPECT_EQ(b2Vec2(1, 1), d->body->GetLinearVelocity());
  EXPECT_EQ(0, d->body->GetAngle());
}

// Calls scripts from inside Box2D's step, as a contact callback of the game would.
class ScriptsInContacts : public b2ContactListener {
 public:
  // run executes script text, and calls holds the scripts to try during the first contact.
  ScriptsInContacts(std::function<void(const std::string&)> run, std::vector<std::string> calls)
      : m_run(std::move(run)), m_calls(std::move(calls)) {}
  // Runs each queued script once and keeps the message it threw. It then clears the queue, so
  // later BeginContact calls in the same step run nothing.
  void BeginContact(b2Contact*) override {
    for (const std::string& call : m_calls) {
      thrown.push_back(vxtest::thrownBy([&] { m_run(call); }).message);
    }
    m_calls.clear();
  }
  // The messages thrown, one per call, in call order.
  std::vector<std::string> thrown;

 private:
  std::function<void(const std::string&)> m_run;
  std::vector<std::string> m_calls;
};

TEST_F(BodiesTest, TheLockedWorldGivesScriptErrors) {
  // a and b overlap (b sits 0.5 above a, and both are 1 x 1), so the first step starts a contact
  // and BeginContact fires.
  Record* a = box("a", 0, 0);
  box("b", 0, 0.5f);
  // The body count before the step; none of the calls may add or remove a body.
  const int bodies = world()->GetBodyCount();
  const std::vector<std::string> calls = {
      "createBox('n', '', 5, 5, 1, 1, 1, 0, 0, true, false, 0)",
      "createCircle('n', '', 5, 5, 1, 1, 0, 0, true, false, 0)",
      "removeObject('b')",
      "setActive('b', false)",
      "setCollisionEnabled('b', false)",
      "setPosition('b', 9, 9)",
      "setRotation('b', 1)",
      "setObjectParameter('b', 2, 0)",
  };
  ScriptsInContacts listener([this](const std::string& code) { run(code); }, calls);
  // The listener is a local object, so it is detached right after the step, before it goes out of
  // scope and would leave the world pointing at nothing.
  world()->SetContactListener(&listener);
  step();
  world()->SetContactListener(nullptr);
  const std::vector<std::string> expected = {
      "createBox: the physics world is locked during a physics step",
      "createCircle: the physics world is locked during a physics step",
      "removeObject: the physics world is locked during a physics step",
      "setActive: the physics world is locked during a physics step",
      "setCollisionEnabled: the physics world is locked during a physics step",
      "setPosition: the physics world is locked during a physics step",
      "setRotation: the physics world is locked during a physics step",
      "setObjectParameter: the physics world is locked during a physics step",
  };
  EXPECT_EQ(expected, listener.thrown);
  // None of the refused calls took effect: there is no object n, and b is still present, dynamic,
  // active and not moved to x 9.
  EXPECT_EQ(bodies, world()->GetBodyCount());
  EXPECT_EQ(nullptr, record("n"));
  ASSERT_NE(nullptr, record("b"));
  EXPECT_EQ(b2_dynamicBody, record("b")->body->GetType());
  EXPECT_TRUE(physics::isActive(record("b")->body));
  EXPECT_NE(9, record("b")->x);
  // After the step the same calls work.
  run("removeObject('b'); setPosition('a', 9, 9)");
  EXPECT_EQ(nullptr, record("b"));
  EXPECT_EQ(9, a->body->GetPosition().x);
}

}  // namespace
