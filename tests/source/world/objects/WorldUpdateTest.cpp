#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "scripting/GameLua.h"
#include "support/Failures.h"
#include "support/game/GameFixture.h"
#include "world/RenderObjectData.h"

namespace {

using vxtest::GameFixture;

constexpr float kPi = 3.14159265358979f;

// Script hooks the update calls, counting the physics steps.
const char* const kHooks =
    "steps = 0; updates = 0; removed = 0\n"
    "function applyForcesAtPhysicsStep() steps = steps + 1 end\n"
    "function removeBlocks() removed = removed + 1 end\n"
    "function clearLuaForceFunctions() end\n"
    "function selectObjectAnimation(name, speed, direction, dt) end\n"
    "function update(dt, dt2) updates = updates + 1; lastDt = dt end\n"
    "deadBlocks = {}; worldAttributes = {}; removedBefore = 0\n";

class WorldUpdateTest : public ::testing::Test {
 protected:
  WorldUpdateTest() {
    run(kHooks);
    run("setPhysicsEnabled(true)");
  }

  void run(const std::string& code) { fixture.runChecked(code); }
  // One frame; an engine exception fails the test with its message.
  void update(float dt) {
    try {
      fixture.game().update(dt);
    } catch (const lang::Throwable& e) {
      ADD_FAILURE() << vxtest::messageOf(e);
      throw;
    }
  }

  float number(const char* name) { return fixture.game().getNumber(name); }

  // A dynamic ball without gravity, friction or damping.
  RenderObjectData* ball(const char* name, float x, float y) {
    run(std::string("createCircle('") + name + "', '', " + std::to_string(x) + ", " +
        std::to_string(y) + ", 20, 1, 0, 0, true, false, 1)");
    return fixture.game().world().findObject(name);
  }

  GameFixture fixture;
};

TEST_F(WorldUpdateTest, RunsFixedStepsAndCarriesTheRest) {
  struct Case {
    const char* step;  // objects.currentTimeStep
    float frames[3];
    int steps[3];
  } cases[] = {
      {"0.05", {0.1f, 0.1f, 0.1f}, {2, 2, 2}},   {"nil", {0.1f, 0.1f, 0.1f}, {3, 4, 3}},
      {"'0.05'", {0.1f, 0.1f, 0.1f}, {3, 4, 3}},  // a string is not a step
      {"0", {0.1f, 0.1f, 0.1f}, {3, 4, 3}},      {"0.05", {0.0f, 0.03f, 0.03f}, {0, 0, 1}},
      {"-1", {0.1f, 0.1f, 0.1f}, {3, 4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    run(std::string("loadPreviousLevel('x'); objects.currentTimeStep = ") + c.step);
    for (int frame = 0; frame < 3; ++frame) {
      run("steps = 0");
      update(c.frames[frame]);
      EXPECT_EQ(c.steps[frame], int(number("steps"))) << "frame " << frame;
      EXPECT_EQ(c.steps[frame], int(number("removed") - number("removedBefore")));
      run("removedBefore = removed");
    }
  }
}

// The hooks of each step, then the one after the steps, then the scripts' "update", which
// already sees the pose this frame's steps gave.
TEST_F(WorldUpdateTest, TheScriptsUpdateComesAfterThePhysicsSteps) {
  ball("b", 0, 0);
  fixture.game().world().getBody("b")->SetLinearVelocity(b2Vec2(1, 0));
  run("order = ''\n"
      "function applyForcesAtPhysicsStep() order = order .. 'F' end\n"
      "function removeBlocks() order = order .. 'R' end\n"
      "function clearLuaForceFunctions() order = order .. 'C' end\n"
      "function update(dt) order = order .. 'U'; seenX = objects.world.b.x end\n"
      "objects.currentTimeStep = 0.05");
  update(0.125f);  // two steps, half a step left over
  EXPECT_EQ(lang::String("FRFRCU"), fixture.game().getString("order"));
  EXPECT_NEAR(0.075f, number("seenX"), 1e-4f);
}

// After each step the scripts' "removeBlocks" runs, then the velocities the contact rules
// left pending are set: a pending velocity wins over one the hook set in the same step,
// and the next step moves with it. Each hook notes the speed along x it sees.
TEST_F(WorldUpdateTest, VelocitiesOfTheScriptsAndOfTheStepInTheUpdatesOrder) {
  struct Case {
    const char* label;
    bool pending;       // a pending velocity of 3 along x
    const char* hooks;  // set velocities in the hooks
    const char* order;  // the hooks and the speeds they saw
    float x;            // where the two steps of 0.05 took the ball
  } cases[] = {
      {"a pending velocity after the hook", true,
       "function removeBlocks() note('R') "
       "setVelocity('b', 7, 0) end",
       "F1R1F3R3C7", 0.2f},
      {"the hook's velocity alone", false,
       "function removeBlocks() note('R') "
       "setVelocity('b', 7, 0) end",
       "F1R1F7R7C7", 0.4f},
      {"set before the step", true,
       "function applyForcesAtPhysicsStep() note('F') "
       "setVelocity('b', 5, 0) end",
       "F1R5F3R5C5", 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    run("loadPreviousLevel('x'); objects.currentTimeStep = 0.05");
    RenderObjectData* record = ball("b", 0, 0);
    record->body->SetLinearVelocity(b2Vec2(1, 0));
    record->hasPendingVelocity = c.pending;
    record->pendingVelocityX = 3;
    record->pendingVelocityY = 0;
    run("order = ''\n"
        "function note(hook) order = order .. hook .. getLinearVelocity('b') end\n"
        "function applyForcesAtPhysicsStep() note('F') end\n"
        "function removeBlocks() note('R') end\n"
        "function clearLuaForceFunctions() note('C') end\n"
        "function update(dt) end\n");
    run(c.hooks);
    update(0.1f);  // two steps
    EXPECT_EQ(lang::String(c.order), fixture.game().getString("order"));
    EXPECT_NEAR(c.x, record->body->GetPosition().x, 1e-4f);
    EXPECT_FALSE(record->hasPendingVelocity);
  }
}

TEST_F(WorldUpdateTest, WithPhysicsDisabledOnlyTheScriptsUpdateRuns) {
  RenderObjectData* record = ball("b", 100, 100);
  fixture.game().world().getBody("b")->SetLinearVelocity(b2Vec2(5, 0));
  run("setPhysicsEnabled(false); hasMovingObjects = 'kept'; objects.world.b.x = -1");
  update(0.1f);
  EXPECT_EQ(0, number("steps"));
  EXPECT_EQ(1, number("updates"));
  EXPECT_FLOAT_EQ(0.1f, number("lastDt"));
  EXPECT_EQ(lang::String("kept"), fixture.game().getString("hasMovingObjects"));
  run("x = objects.world.b.x");
  EXPECT_EQ(-1, number("x"));
  EXPECT_FLOAT_EQ(100, record->x);
}

TEST_F(WorldUpdateTest, ReportsMovingObjectsAboveTheThresholds) {
  struct Case {
    float speed;
    float spin;
    bool moving;
  } cases[] = {
      {3.0f, 0.1f, false},
      {3.01f, 0, true},
      {0, 0.11f, true},
      {0.5f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    run("loadPreviousLevel('x')");
    ball("b", 0, 0);
    b2Body* body = fixture.game().world().getBody("b");
    body->SetLinearVelocity(b2Vec2(c.speed, 0));
    body->SetAngularVelocity(c.spin);
    update(0.05f);
    EXPECT_EQ(c.moving, fixture.game().getBoolean("hasMovingObjects"));
    EXPECT_TRUE(fixture.game().getBoolean("hasAwakeObjects"));
    EXPECT_EQ(c.speed > 0, fixture.game().getBoolean("hasMovingObjectsZeroTolerance"));
  }
}

// Each object's table gets its drawn position, the body's own angle and its sleeping
// state; velocities only for objects that record them; an animated object's hook sees the
// drawn angle in "angle" before the body's angle replaces it.
TEST_F(WorldUpdateTest, ReportsWriteEachObjectsFields) {
  struct Case {
    const char* setup;
    bool velocity;  // xVel and yVel are written
    bool hookSeesDrawnAngle;
  } cases[] = {
      {"", false, false},
      {"setRecordVelocity('b', true)", true, false},
      {"setObjectParameter('b', 13, 1)", false, false},
      {"setRecordVelocity('b', true); setObjectParameter('b', 13, 1)", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    run("loadPreviousLevel('x'); hookAngle = nil");
    run("function selectObjectAnimation(name) hookAngle = objects.world[name].angle end");
    RenderObjectData* record = ball("b", 0, 0);
    b2Body* body = fixture.game().world().getBody("b");
    body->SetLinearVelocity(b2Vec2(2, -1));
    body->SetAngularVelocity(3);
    run(c.setup);
    run("objects.world.b.angle = 'stale'");
    update(0.05f);
    run("x = objects.world.b.x; y = objects.world.b.y; angle = objects.world.b.angle\n"
        "sleeping = objects.world.b.sleeping; xVel = objects.world.b.xVel\n"
        "yVel = objects.world.b.yVel");
    EXPECT_FLOAT_EQ(record->x, number("x"));
    EXPECT_FLOAT_EQ(record->y, number("y"));
    EXPECT_FLOAT_EQ(std::atan2(body->GetTransform().q.s, body->GetTransform().q.c),
                    number("angle"));
    EXPECT_FALSE(fixture.game().getBoolean("sleeping"));
    // Without recording, the values the creation wrote stay.
    EXPECT_FLOAT_EQ(c.velocity ? body->GetLinearVelocity().x : 0, number("xVel"));
    EXPECT_FLOAT_EQ(c.velocity ? body->GetLinearVelocity().y : 0, number("yVel"));
    if (c.hookSeesDrawnAngle) {
      EXPECT_FLOAT_EQ(record->angle, number("hookAngle"));
    } else if (record->animated) {
      EXPECT_EQ(lang::String("stale"), fixture.game().getString("hookAngle"));
    } else {
      EXPECT_TRUE(fixture.game().isNil("hookAngle"));
    }
  }
}

// A hook that removes objects, itself and others, leaves the pass walking the rest.
TEST_F(WorldUpdateTest, AnAnimationHookMayRemoveObjects) {
  const char* names[] = {"a", "b", "c", "d"};
  for (const char* name : names) {
    ball(name, 0, float(name[0] - 'a') * 100);
    run(std::string("setObjectParameter('") + name + "', 13, 1); objects.world." + name +
        ".definition = 'box'");
  }
  // removeObject looks up the object's block definition.
  lua::LuaTable blockTable = fixture.game().blockTable();
  lua::LuaTable blocks(fixture.game().state());
  blocks.setTable("box", lua::LuaTable(fixture.game().state()));
  blockTable.setTable("blocks", blocks);
  run("calls = 0\n"
      "function selectObjectAnimation(name) calls = calls + 1\n"
      "  if calls == 1 then removeObject(name == 'a' and 'b' or 'a'); removeObject(name) end\n"
      "end");
  update(0.05f);
  // The first call took its own object and one other; the two left were still reported.
  EXPECT_EQ(3, number("calls"));
}

TEST_F(WorldUpdateTest, AnEmptyWorldReportsNothing) {
  run("hasMovingObjects = true; hasAwakeObjects = true");
  update(0.1f);
  EXPECT_FALSE(fixture.game().getBoolean("hasMovingObjects"));
  EXPECT_FALSE(fixture.game().getBoolean("hasAwakeObjects"));
  EXPECT_FALSE(fixture.game().getBoolean("hasMovingObjectsZeroTolerance"));
}

TEST_F(WorldUpdateTest, InterpolatesAnglesTheShortWayRound) {
  struct Case {
    float newer, older, alpha, expected;
  } cases[] = {
      {1.0f, 0.0f, 0.5f, 0.5f},
      {-3.1f, 3.1f, 0.5f, -kPi},   // across -pi: halfway is pi, not 0
      {3.1f, -3.1f, 0.5f, kPi},    // across +pi
      {3.0f, -0.1f, 0.0f, -0.1f},  // just under pi apart: the plain blend
      {kPi - 0.01f, -0.01f, 1.0f, kPi - 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.newer << " " << c.older);
    EXPECT_NEAR(c.expected, PhysicsWorld::interpolateAngle(c.newer, c.older, c.alpha), 1e-4f);
  }
}

TEST_F(WorldUpdateTest, RollingVolumeScalesWithSpinAndCapsAtOne) {
  EXPECT_FLOAT_EQ(1, PhysicsWorld::rollingVolume(30, 20, 1));
  EXPECT_FLOAT_EQ(0.5f, PhysicsWorld::rollingVolume(10, 20, 1));
  EXPECT_FLOAT_EQ(0.5f, PhysicsWorld::rollingVolume(-10, 20, 1));
  EXPECT_FLOAT_EQ(1, PhysicsWorld::rollingVolume(20, 20, 1));
  EXPECT_FLOAT_EQ(0, PhysicsWorld::rollingVolume(0, 20, 1));
}

TEST_F(WorldUpdateTest, ARemovalTimerEndsWhenTheFrameTimesReachIt) {
  RenderObjectData* record = ball("b", 0, 0);
  record->removalPending = true;
  record->removalTimer = 0.5f;
  run("objects.world.b.strength = 10");
  update(0.25f);
  run("dead = deadBlocks.b ~= nil");
  EXPECT_FALSE(fixture.game().getBoolean("dead"));
  update(0.25f);
  run("dead = deadBlocks.b == objects.world.b; strength = objects.world.b.strength");
  EXPECT_TRUE(fixture.game().getBoolean("dead"));
  EXPECT_EQ(0, number("strength"));
  EXPECT_FALSE(record->removalPending);
}

TEST_F(WorldUpdateTest, InterpolatesPositionsBetweenTheLastTwoSteps) {
  RenderObjectData* record = ball("b", 0, 0);
  fixture.game().world().getBody("b")->SetLinearVelocity(b2Vec2(1, 0));
  run("objects.currentTimeStep = 0.05");
  update(0.125f);  // two steps, half a step left over
  // Two steps at speed 1 took the body to 0.05 and 0.1; the drawn pose lies halfway.
  EXPECT_NEAR(0.075f, record->x, 1e-4f);
  run("x = objects.world.b.x");
  EXPECT_NEAR(record->x, number("x"), 1e-6f);
}

TEST_F(WorldUpdateTest, AWobbleEndsWhenItsAmplitudeFades) {
  RenderObjectData* record = ball("b", 0, 0);
  record->wobbling = true;
  record->wobbleStartAmplitude = 0.5f;
  record->wobbleDamping = 1;
  record->wobbleFrequency = 1;
  record->baseXScale = 1;
  record->baseYScale = 2;
  update(0.1f);
  EXPECT_TRUE(record->wobbling);
  EXPECT_NEAR(0.45f, record->wobbleAmplitude, 1e-5f);
  // The two axes swing half a turn apart: what one gains, the other loses.
  EXPECT_GT(std::fabs(record->xScale - 1), 0.1f);
  EXPECT_NEAR(-(record->xScale - 1), record->yScale - 2, 1e-5f);
  update(0.9f);
  EXPECT_FALSE(record->wobbling);
  EXPECT_EQ(0, record->wobbleAmplitude);
  EXPECT_EQ(0, record->wobbleTime);
}

TEST_F(WorldUpdateTest, AFailingScriptHookLeavesTheUpdate) {
  run("function removeBlocks() error('boom') end");
  EXPECT_THROW(fixture.game().update(0.1f), lang::Exception);
  run("removeBlocks = nil");
  EXPECT_THROW(fixture.game().update(0.1f), lang::Exception);
}

// A frame that cannot catch up runs at most MAX_STEPS_PER_FRAME steps and drops the time
// beyond them; its last steps still record the poses. The step is a power of two, so the
// accumulator counts exactly.
TEST_F(WorldUpdateTest, OneFrameRunsAtMostTheBoundedSteps) {
  const int most = PhysicsWorld::MAX_STEPS_PER_FRAME;
  const float step = 0.0625f;
  struct Case {
    float frame;
    int steps;
    int stepsOfTheNextEmptyFrame;
  } cases[] = {
      {float(most) * step, most, 0},         // the last frame that runs all its time
      {float(most) * step + step, most, 0},  // one step more: dropped, not carried
      {float(most) * step + 0.5f * step, most, 0},
      {1e30f, most, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    run("loadPreviousLevel('x'); objects.currentTimeStep = 0.0625; steps = 0");
    RenderObjectData* record = ball("b", 0, 0);
    fixture.game().world().getBody("b")->SetLinearVelocity(b2Vec2(1, 0));
    update(c.frame);
    EXPECT_EQ(c.steps, int(number("steps")));
    // The poses of the last two steps: alpha is 0, so the older one.
    EXPECT_NEAR(float(most - 1) * step, record->x, 1e-3f);
    run("steps = 0");
    update(0);
    EXPECT_EQ(c.stepsOfTheNextEmptyFrame, int(number("steps")));
  }
}

// The step is raised to MIN_TIME_STEP (below it one frame would run millions of steps);
// the aiming time, one iteration long, shows the step in use.
TEST_F(WorldUpdateTest, TheStepIsAtLeastTheBound) {
  const float least = PhysicsWorld::MIN_TIME_STEP;
  struct Case {
    double step;
    float used;
  } cases[] = {
      {least, least},  {std::nextafter(least, 0.0f), least}, {1e-9, least}, {1e-30, least},
      {1e-300, least},  // a float 0 once converted: the default step
      {0.05, 0.05f},
  };
  run("worldAttributes = {simulationIterations = 1}");
  for (const Case& c : cases) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", c.step);
    SCOPED_TRACE(text);
    run(std::string("objects.currentTimeStep = ") + text);
    run("aimingTime = getAimingTime()");
    if (c.step < 1e-100) {
      EXPECT_FLOAT_EQ(1.0f / 35, number("aimingTime"));
      continue;
    }
    EXPECT_FLOAT_EQ(c.used, number("aimingTime"));
    // A frame of 1/60 s at the least step runs 166 or 167 of them, never millions.
    run("steps = 0");
    update(1.0f / 60);
    EXPECT_LE(int(number("steps")), 167);
  }
}

}  // namespace
