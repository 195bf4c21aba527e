// Shot trails and the aiming prediction on a real game object: a real Lua state, a real
// Box2D world and the real force law of the gravity fields.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/AimStream.h"
#include "drawing/GameRenderer.h"
#include "scripting/GameLua.h"
#include "support/Failures.h"
#include "support/game/GameFixture.h"
#include "world/GravityForce.h"
#include "world/RenderObjectData.h"

namespace {

// The default step of 1/35 s. The aiming-time rows expect 60 * kStep when objects.currentTimeStep
// is nil or not a number, and the force-law test takes it as the length of one step at multiplier
// 1.
const float kStep = 1.0f / 35;

// Each test starts from one GameFixture with a zero-gravity physics world and empty blockTable,
// objects.world and objects.joints tables. Tests drive the game through Lua code and then inspect
// the world from C++.
class TrailsTest : public ::testing::Test {
 protected:
  TrailsTest() {
    game().world().resetPhysicsWorld(b2Vec2(0, 0), true);
    run("blockTable = {blocks = {['']={}}}; objects.world = {}; objects.joints = {}");
  }

  GameLua& game() { return fixture.game(); }
  // ASSERT_EQ in a void helper only returns from the helper, so a failing script marks the test
  // failed while the calling test carries on.
  void run(const std::string& code) {
    const std::string error = fixture.runError(code);
    ASSERT_EQ("", error) << code;
  }
  // Assigns the expression to the global result_ and reads it back, so any Lua expression, calls
  // included, can be checked as a float.
  float number(const std::string& expression) {
    run("result_ = " + expression);
    return game().getNumber("result_");
  }
  // Callers only ask for indices 0 and 1, the two records clearTrajectories makes.
  const PhysicsWorld::TrajectoryData& trail(int i) { return game().world().trails()[i]; }
  int current() { return game().world().currentTrailIndex(); }
  // What level loading copies from worldAttributes.
  void setSimulation(int iterations, float multiplier, int sampler) {
    // The table is built in C++ so the three values reach applyWorldAttributes exactly as given.
    // The iteration count goes in as a float and is converted by the world.
    lua::LuaTable attributes(&fixture.lua());
    attributes.setNumber("simulationIterations", float(iterations));
    attributes.setNumber("simulationTimeStepMultiplier", multiplier);
    attributes.setNumber("simulationStorePointsSampler", float(sampler));
    game().world().applyWorldAttributes(attributes, true);
  }

  // The simulation quib: a dynamic circle of radius 0.5 at (x, y) moving at (vx, vy).
  RenderObjectData* simulationQuib(float x, float y, float vx, float vy) {
    // std::to_string writes six decimals, so 0.5 becomes "0.500000", which Lua reads back as the
    // same number for the values these tests pass.
    run("createCircle('QuibSimulation', '', " + std::to_string(x) + ", " + std::to_string(y) +
        ", 0.5, 1, 0, 0, false, true, 0)");
    run("setVelocity('QuibSimulation', " + std::to_string(vx) + ", " + std::to_string(vy) + ")");
    return game().world().findObject("QuibSimulation");
  }
  // A radial gravity field: a static sensor circle of the given radius.
  RenderObjectData* field(const std::string& name, float x, float y, float radius, float maxForce,
                          bool tracked = true) {
    const std::string args = "'" + name + "', ";
    run("createCircle(" + args + "'', " + std::to_string(x) + ", " + std::to_string(y) + ", " +
        std::to_string(radius) + ", 0, 0, 0, false, false, 0)");
    run("setAsSensor(" + args + "true)");
    run("setObjectParameter(" + args + "21, 2)");  // pulling field
    run("setObjectParameter(" + args + "25, 0)");  // force at the edge
    // Parameter 26 carries the maximum force and 27 the radius the force law uses. The force-law
    // test builds its expected law from these same two values.
    run("setObjectParameter(" + args + "26, " + std::to_string(maxForce) + ")");
    run("setObjectParameter(" + args + "27, " + std::to_string(radius) + ")");
    if (tracked) {
      run("setObjectParameter(" + args + "32, 1)");
    }
    return game().world().findObject(name.c_str());
  }
  // Points from successive calls accumulate until ClearSimulationTrajectory is run.
  void predict(int iterations, float multiplier, int sampler) {
    setSimulation(iterations, multiplier, sampler);
    run("setPhysicsEnabled(true); updateQuibTrajectoryTable()");
  }
  // Converted to b2Vec2 so they compare directly with the plain-arithmetic integration in the
  // tests.
  std::vector<b2Vec2> points() {
    std::vector<b2Vec2> result;
    for (const math::float2& p : game().world().simulatedAimPoints()) {
      result.push_back(b2Vec2(p.x, p.y));
    }
    return result;
  }

  vxtest::GameFixture fixture;
};

// With no records yet, the trail and sprite calls leave the list empty and there is no current
// trail.
TEST_F(TrailsTest, TrailFunctionsDoNothingBeforeTheFirstLevelLoad) {
  ASSERT_EQ(0, game().world().trails().size());
  run("startNewTrajectory(); addToTrajectory(0, 1, 2); addPuffToTrajectory(0, 3, 4)");
  run("setNormalTrailSprite('dot'); setSpecialTrailSprite('puff')");
  EXPECT_EQ(0, game().world().trails().size());
  EXPECT_EQ(nullptr, game().world().getCurrentTrajectory());
}

// The first argument of addToTrajectory and addPuffToTrajectory (99, 0, 7) shows nowhere in the
// record. Only the positions are stored: points in call order, plus a single puff position.
TEST_F(TrailsTest, TheScriptsRecordIntoTheCurrentTrail) {
  game().world().clearTrajectories();
  ASSERT_EQ(2, game().world().trails().size());
  EXPECT_EQ(0, current());
  run("setNormalTrailSprite('dot'); setSpecialTrailSprite('puff')");
  run("addToTrajectory(99, 3, 4); addToTrajectory(0, -1.5, 2)");
  run("addPuffToTrajectory(7, 5, 6); addPuffToTrajectory(7, 8, 9)");
  const PhysicsWorld::TrajectoryData& t = trail(0);
  ASSERT_EQ(2, t.points.size());
  EXPECT_EQ(math::float2(3, 4), t.points[0]);
  EXPECT_EQ(math::float2(-1.5f, 2), t.points[1]);
  EXPECT_TRUE(t.hasPuff);
  EXPECT_EQ(math::float2(8, 9), t.puff);  // a second puff moves it
  EXPECT_EQ("dot", std::string(t.normalSprite.c_str()));
  EXPECT_EQ("puff", std::string(t.specialSprite.c_str()));
  EXPECT_EQ(0, trail(1).points.size());
  EXPECT_EQ(&trail(0), game().world().getCurrentTrajectory());
}

// startNewTrajectory moves between the two records. Going from 0 to 1 leaves record 0 intact,
// while two calls in a row wipe both records and land back on 1.
TEST_F(TrailsTest, NewTrailKeepsThePreviousShotsAndTwoInARowLeaveBothEmpty) {
  game().world().clearTrajectories();
  run("setNormalTrailSprite('dot'); addToTrajectory(0, 1, 1); addPuffToTrajectory(0, 2, 2)");
  run("startNewTrajectory(); addToTrajectory(0, 5, 5)");
  EXPECT_EQ(1, current());
  EXPECT_EQ(1, trail(0).points.size());
  EXPECT_TRUE(trail(0).hasPuff);
  EXPECT_EQ(1, trail(1).points.size());
  // Two in a row: the index returns to where it was and both records are empty.
  run("startNewTrajectory(); startNewTrajectory()");
  EXPECT_EQ(1, current());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0, trail(i).points.size());
    EXPECT_FALSE(trail(i).hasPuff);
    EXPECT_TRUE(trail(i).normalSprite.length() == 0);
    EXPECT_TRUE(trail(i).specialSprite.length() == 0);
  }
  // Clearing gives two empty records with the first current.
  run("addToTrajectory(0, 1, 1)");
  // The point added just before must not survive the clear.
  game().world().clearTrajectories();
  EXPECT_EQ(0, current());
  EXPECT_EQ(2, game().world().trails().size());
  EXPECT_EQ(0, trail(1).points.size());
}

TEST_F(TrailsTest, AimingTimeIsTheWholeIterationsTimesTheStep) {
  struct Case {
    const char* setup;
    float expected;
  };
  const Case cases[] = {
      {"worldAttributes = {simulationIterations = 60.9}; objects.currentTimeStep = 1/35",
       60 * kStep},
      {"worldAttributes = {simulationIterations = 60}; objects.currentTimeStep = nil", 60 * kStep},
      {"worldAttributes = {simulationIterations = 60}; objects.currentTimeStep = 'x'", 60 * kStep},
      {"worldAttributes = {simulationIterations = 60}; objects.currentTimeStep = 0.05", 3},
      {"worldAttributes = {simulationIterations = 0.99}; objects.currentTimeStep = 0.05", 0},
      {"worldAttributes = {simulationIterations = -2.5}; objects.currentTimeStep = 0.05", -0.1f},
      {"worldAttributes = {}; objects.currentTimeStep = 0.05", 0},
      // The time-step multiplier does not count.
      {"worldAttributes = {simulationIterations = 10, simulationTimeStepMultiplier = 3}; "
       "objects.currentTimeStep = 0.1",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    run(c.setup);
    EXPECT_NEAR(c.expected, number("getAimingTime()"), 1e-5f);
  }
  // Without worldAttributes at all, the call raises a Lua error instead of returning 0.
  run("worldAttributes = nil");
  EXPECT_NE("", fixture.runError("getAimingTime()"));
}

// The count is truncated toward zero, and large values become MAX_SIMULATION_ITERATIONS. Negative
// values are only bounded below by INT_MIN, and NaN becomes 0.
TEST_F(TrailsTest, TheLevelsIterationCountIsConvertedWithinTheIntRange) {
  struct Case {
    float attribute;
    int iterations;
  };
  const int most = PhysicsWorld::MAX_SIMULATION_ITERATIONS;
  const Case cases[] = {
      {60.9f, 60},
      {-2.5f, -2},
      // The last float below 2^31, and 2^31 itself: no undefined conversion on the way to
      // the bound.
      {2147483520.f, most},
      {2147483648.f, most},
      {1e30f, most},
      {-2147483648.f, INT_MIN},
      {-1e30f, INT_MIN},
      {std::nanf(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    lua::LuaTable attributes(&fixture.lua());
    attributes.setNumber("simulationIterations", c.attribute);
    // A multiplier and sampler of 1 leave the iteration count as the only value under test.
    attributes.setNumber("simulationTimeStepMultiplier", 1);
    attributes.setNumber("simulationStorePointsSampler", 1);
    game().world().applyWorldAttributes(attributes, true);
    EXPECT_EQ(c.iterations, game().world().simulationIterations());
  }
}

// A point is kept at step 0 and at every sampler-th step after it, so the count is ceil(iterations
// / sampler). For example, 60/5 gives 12, sampler 59 keeps steps 0 and 59 for 2, samplers 60 and
// 61 give 1, and 0 iterations give none.
TEST_F(TrailsTest, PredictionKeepsEverySamplerthStep) {
  struct Case {
    int iterations;
    int sampler;
    int expectedPoints;
  };
  const Case cases[] = {
      {60, 5, 12}, {60, 1, 60}, {60, 59, 2}, {60, 60, 1}, {60, 61, 1}, {1, 5, 1}, {0, 5, 0},
  };
  // The quib stays at rest in zero gravity, so only the number of points matters here.
  simulationQuib(0, 0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iterations << " iterations, sampler " << c.sampler);
    // Cleared before each row, since a prediction appends to the points already there.
    run("ClearSimulationTrajectory()");
    predict(c.iterations, 1, c.sampler);
    EXPECT_EQ(c.expectedPoints, int(points().size()));
  }
}

// A level's iteration count is truncated and bounded: past MAX_SIMULATION_ITERATIONS
// (and past the int range) the prediction runs that many steps, and the aiming time says
// so. Sampler 1: one point per step.
TEST_F(TrailsTest, PredictionStepsAreBounded) {
  const int most = PhysicsWorld::MAX_SIMULATION_ITERATIONS;
  struct Case {
    const char* iterations;
    int steps;
  };
  // -1e30: no step, and the aiming time keeps its sign.
  const Case cases[] = {
      {"10000", most}, {"10000.9", most},  {"10001", most},      {"2^31", most}, {"1e30", most},
      {"1/0", most},   {"9999", most - 1}, {"-1e30", INT32_MIN}, {"0/0", 0},
  };
  // The rows assume a bound of exactly 10000; "9999" expects most - 1.
  ASSERT_EQ(10000, most);
  simulationQuib(0, 0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iterations);
    run(std::string("worldAttributes = {simulationIterations = ") + c.iterations +
        ", simulationTimeStepMultiplier = 1, simulationStorePointsSampler = 1}; "
        "objects.currentTimeStep = 0.0625");
    // Read from the Lua table so values that only Lua can express here, such as 2^31, 1/0 and 0/0,
    // go through the same conversion as level loading.
    game().world().applyWorldAttributes(game().getTable("worldAttributes"), true);
    EXPECT_EQ(c.steps, game().world().simulationIterations());
    // The aiming time follows the bounded count. For example, 10000 * 0.0625 = 625, while
    // INT32_MIN * 0.0625 stays negative.
    EXPECT_FLOAT_EQ(float(c.steps) * 0.0625f, number("getAimingTime()"));
    run("ClearSimulationTrajectory(); setPhysicsEnabled(true); updateQuibTrajectoryTable()");
    // A zero or negative count runs no step and records no point.
    EXPECT_EQ(c.steps > 0 ? c.steps : 0, int(points().size()));
  }
}

// Predictions that are never cleared stop adding points at MAX_SIMULATED_AIM_POINTS.
TEST_F(TrailsTest, PredictedPointsAreBoundedBetweenClears) {
  const int most = PhysicsWorld::MAX_SIMULATED_AIM_POINTS;
  // The quib moves at (1, 0), so each later step sits at a larger x. With sampler 1, every step
  // adds one point.
  simulationQuib(0, 0, 1, 0);
  run("ClearSimulationTrajectory()");
  predict(most - 1, 1, 1);
  ASSERT_EQ(most - 1, int(points().size()));
  predict(1, 1, 1);  // the last point kept
  ASSERT_EQ(most, int(points().size()));
  const b2Vec2 last = points().back();
  predict(1, 1, 1);  // the first one dropped; the quib still moves
  ASSERT_EQ(most, int(points().size()));
  // The newest stored point is unchanged while the body has moved past it, so the step ran but its
  // point was not stored.
  EXPECT_EQ(last.x, points().back().x);
  EXPECT_GT(game().world().findObject("QuibSimulation")->body->GetPosition().x, last.x);
  run("ClearSimulationTrajectory()");
  // A clear resets the count, so a short prediction stores all its points again.
  predict(3, 1, 1);
  EXPECT_EQ(3, int(points().size()));
}

// With gravity on, the recorded points must follow velocity-then-position Euler steps of
// currentTimeStep * multiplier. Only the selected quib may move.
TEST_F(TrailsTest, PredictionFollowsTheSingleBodyStepAndMovesNothingElse) {
  game().world().resetPhysicsWorld(b2Vec2(0, -10), true);
  run("objects.world = {}; objects.currentTimeStep = 0.05");
  RenderObjectData* quib = simulationQuib(1, 2, 3, 4);
  run("createBox('crate', '', 1.2, 2, 1, 1, 1, 0.5, 0, true, false, 0)");
  // The crate overlaps the quib's starting position; its position is checked below to be untouched
  // by the prediction.
  const b2Vec2 cratePosition = game().world().findObject("crate")->body->GetPosition();
  // The selection is cleared by the prediction once it ends, as checked below.
  run("setSelectedQuibDuringSimulation('QuibSimulation')");
  EXPECT_EQ(quib->body, game().world().selectedSimulationBody());

  predict(60, 0.5f, 5);  // dt = 0.025
  // The same integrator in plain arithmetic: no damping, gravity (0, -10).
  std::vector<b2Vec2> expected;
  b2Vec2 p(1, 2);
  b2Vec2 v(3, 4);
  // Points are kept at i = 0, 5, ..., 55, which gives 12 points, each taken after the velocity
  // update. The first is therefore (1 + 0.025 * 3, 2 + 0.025 * 3.75) = (1.075, 2.09375).
  for (int i = 0; i < 60; ++i) {
    v += 0.025f * b2Vec2(0, -10);
    p += 0.025f * v;
    if (i % 5 == 0) {
      expected.push_back(p);
    }
  }
  const std::vector<b2Vec2> got = points();
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(expected[i].x, got[i].x, 1e-4f) << i;
    EXPECT_NEAR(expected[i].y, got[i].y, 1e-4f) << i;
  }
  // The quib is left where the prediction ended, overlapping the crate without a contact.
  EXPECT_NEAR(p.x, quib->body->GetPosition().x, 1e-4f);
  EXPECT_EQ(cratePosition, game().world().findObject("crate")->body->GetPosition());
  EXPECT_EQ(nullptr, game().world().selectedSimulationBody());
  // The aiming stream got the path.
  ASSERT_NE(nullptr, game().renderer().getAimStream());
  // The stream's point count exceeds the prediction's by exactly two.
  EXPECT_EQ(int(got.size()), game().renderer().getAimStream()->points().size() - 2);

  // A second prediction appends: the caller clears first.
  predict(10, 0.5f, 5);
  // 10 steps at sampler 5 add two points, from steps 0 and 5, to the 12 already kept.
  EXPECT_EQ(expected.size() + 2, points().size());
}

// Only fields that overlap the quib and are on the tracked list pull. The field "far" at x = -10
// with radius 3 misses the quib at the origin.
TEST_F(TrailsTest, OverlappingFieldsPullByTheForceLaw) {
  RenderObjectData* quib = simulationQuib(0, 0, 0, 0);
  RenderObjectData* near = field("near", 2, 0, 3, 10);
  field("far", -10, 0, 3, 10);  // no overlap: no pull
  // Overlapping but not tracked: the prediction only looks at the tracked list.
  field("untracked", 0, 2, 3, 10, false);
  ASSERT_NE(nullptr, near);

  // The expected force comes from gravityForce with the same values as the field "near". This
  // checks that the prediction applies that law together with the world's force multiplier.
  GravityField law;
  law.sensorType = 2;
  law.minForce = 0;
  law.maxForce = 10;
  law.sensorRadius = 3;
  law.position = b2Vec2(2, 0);
  GravityTarget target;
  target.isQuib = true;
  target.mass = quib->body->GetMass();
  b2Vec2 force;
  ASSERT_TRUE(gravityForce(law, target, game().world().getGravityForceMultiplier(), &force));

  predict(1, 1, 1);
  // One step of kStep from rest gives a velocity of kStep * F / m. The field lies on the x axis,
  // so the y component stays 0.
  const b2Vec2 expectedVelocity = (kStep / target.mass) * force;
  EXPECT_NEAR(expectedVelocity.x, quib->body->GetLinearVelocity().x, 1e-5f);
  EXPECT_NEAR(0, quib->body->GetLinearVelocity().y, 1e-6f);
  EXPECT_GT(quib->body->GetLinearVelocity().x, 0);  // toward the field at (2, 0)
  // The force was cleared after the step.
  predict(1, 0, 1);  // dt 0: no step, so the velocity stays as it is
  EXPECT_NEAR(expectedVelocity.x, quib->body->GetLinearVelocity().x, 1e-5f);
}

// Four conditions each stop the prediction: no sampler yet, no QuibSimulation object, physics
// disabled, or an infinite time-step multiplier. In every case no point is recorded, the quib
// stays put, and the selection is not cleared.
TEST_F(TrailsTest, PredictionWithoutItsQuibOrSamplerDoesNothing) {
  struct Case {
    const char* label;
    bool withQuib;
    bool physicsEnabled;
    int sampler;
    float multiplier;
  };
  // Sampler 0: no level has given one yet (a level's sampler is at least 1), so this row
  // comes first.
  const Case cases[] = {
      {"sampler 0", true, true, 0, 1},
      {"no simulation object", false, true, 5, 1},
      {"physics disabled", true, false, 5, 1},
      {"endless time-step multiplier", true, true, 5, INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    game().world().resetPhysicsWorld(b2Vec2(0, -10), true);
    run("objects.world = {}");
    if (c.withQuib) {
      simulationQuib(0, 0, 1, 0);
    }
    // "other" is selected instead of the quib so a skipped prediction shows: the selection, which
    // a prediction that runs clears, stays set.
    run("createCircle('other', '', 5, 5, 0.5, 1, 0, 0, false, true, 0)");
    game().world().findObject("other")->body->SetLinearVelocity(b2Vec2(1, 0));
    run("ClearSimulationTrajectory(); setSelectedQuibDuringSimulation('other')");
    if (c.sampler > 0) {
      setSimulation(60, c.multiplier, c.sampler);
    }
    run(std::string("setPhysicsEnabled(") + (c.physicsEnabled ? "true" : "false") + ")");
    run("updateQuibTrajectoryTable()");
    EXPECT_EQ(0u, points().size());
    EXPECT_NE(nullptr, game().world().selectedSimulationBody());
    if (c.withQuib) {
      EXPECT_EQ(b2Vec2(0, 0), game().world().findObject("QuibSimulation")->body->GetPosition());
    }
  }
}

// An unknown name clears the selection rather than keeping the previous quib.
TEST_F(TrailsTest, SelectingAnUnknownQuibSelectsNone) {
  simulationQuib(0, 0, 0, 0);
  run("setSelectedQuibDuringSimulation('QuibSimulation')");
  EXPECT_NE(nullptr, game().world().selectedSimulationBody());
  run("setSelectedQuibDuringSimulation('nobody')");
  EXPECT_EQ(nullptr, game().world().selectedSimulationBody());
}

// The sprite name is handed to the stream. A 40-step prediction at sampler 2 feeds it before it is
// populated, and clearAimingAid(1) then stops it spawning.
TEST_F(TrailsTest, AimingAidFunctionsReachTheStream) {
  AimStream* stream = game().renderer().getAimStream();
  ASSERT_NE(nullptr, stream);
  run("setAimingAidSprite('arrow')");
  EXPECT_EQ("arrow", std::string(stream->spriteName().c_str()));
  simulationQuib(0, 0, 5, 0);
  predict(40, 1, 2);
  ASSERT_TRUE(stream->isStreamReady());
  run("populateAimingAid()");
  EXPECT_GT(stream->particles().size(), 0);
  run("clearAimingAid(1)");
  EXPECT_FALSE(stream->isSpawning());
}

}  // namespace
