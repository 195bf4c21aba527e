/*
 * Tests the scripts' joint functions against the Box2D joints they make and the world's three
 * joint arrays: live joints, removal links and broken joints. Type 1 makes a distance spring, 2 a
 * weld, 3 a hinge and 4 a slider. Type 5 makes a removal link with no physics joint, and unknown
 * types make a live record without a joint. Breaking a joint only moves it to the broken list; the
 * physics joint is destroyed by game().update after the scripts' update hook has run. Every
 * refused input raises a LuaException and leaves no record, physics joint or objects.joints entry
 * behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ContactSupport.h"
#include "support/Failures.h"

namespace {

// The hinge's default upper limit is half a turn.
const float kPi = 3.14159265358979f;

using Record = RenderObjectData;

// Two dynamic boxes "a" at (0, 0) and "c" at (4, 0), and the hooks the world update
// calls.
class JointTest : public ::testing::Test {
 protected:
  // The empty hooks let game().update run, since it calls each of them.
  JointTest() {
    world.box("a", 0, 0, 1, 1, 1);
    world.box("c", 4, 0, 1, 1, 1);
    world.run(
        "function applyForcesAtPhysicsStep() end\n"
        "function removeBlocks() end\n"
        "function clearLuaForceFunctions() end\n"
        "function update() end\n");
  }

  GameLua& game() { return world.game(); }
  b2World* physics() { return game().world().getPhysicsWorld(); }
  // Counts records, including those with no physics joint, such as unknown types.
  int live() { return game().world().joints().size(); }
  int links() { return game().world().removalLinks().size(); }
  int broken() { return game().world().brokenJoints().size(); }
  // The physics joint of the first live record with that name, or null.
  b2Joint* joint(const char* name) {
    for (const PhysicsWorld::jointData& record : game().world().joints()) {
      if (record.name == name) {
        return record.joint;
      }
    }
    return nullptr;
  }
  // Always makes joint 'j' from a to c. The keys are appended to the table literal, so a later key
  // overrides nothing earlier in it.
  void create(const std::string& keys) {
    world.run("createJoint({name = 'j', end1 = 'a', end2 = 'c', " + keys + "})");
  }
  float stored(const std::string& key) { return world.number("objects.joints.j." + key); }
  bool storedFlag(const std::string& key) {
    // Compared with true, so a nil or non-boolean stored value reads as false.
    return world.boolean("objects.joints.j." + key + " == true");
  }

  ContactWorld world;
};

TEST_F(JointTest, RevoluteDefaultsAreAFreeHingeWithHalfATurnOfLimits) {
  create("type = 3");
  b2RevoluteJoint* hinge = static_cast<b2RevoluteJoint*>(joint("j"));
  ASSERT_NE(nullptr, hinge);
  ASSERT_EQ(e_revoluteJoint, hinge->GetType());
  EXPECT_FALSE(hinge->IsLimitEnabled());
  EXPECT_EQ(0, hinge->GetLowerLimit());
  EXPECT_FLOAT_EQ(kPi, hinge->GetUpperLimit());
  EXPECT_FALSE(hinge->IsMotorEnabled());
  EXPECT_EQ(0, hinge->GetMotorSpeed());
  EXPECT_EQ(10000, hinge->GetMaxMotorTorque());
  EXPECT_FALSE(hinge->GetCollideConnected());
  EXPECT_FALSE(storedFlag("limit"));
  EXPECT_FALSE(storedFlag("motor"));
  EXPECT_FALSE(storedFlag("backAndForth"));
  EXPECT_FLOAT_EQ(kPi, stored("upperLimit"));
  EXPECT_EQ(10000, stored("maxTorque"));
  EXPECT_EQ(3, stored("type"));
  // The script entry keeps the end names as strings.
  EXPECT_EQ("a", world.text("objects.joints.j.end1"));
  // The hinge sits at end1's anchor point, here its origin.
  EXPECT_NEAR(0, hinge->GetAnchorB().x, 1e-6f);
}

TEST_F(JointTest, PrismaticDefaultsAreALimitedSliderWithAStoppedMotor) {
  // worldAxisX is given because the slider needs an axis. The remaining values checked are
  // defaults.
  create("type = 4, worldAxisX = 1");
  b2PrismaticJoint* slider = static_cast<b2PrismaticJoint*>(joint("j"));
  ASSERT_NE(nullptr, slider);
  ASSERT_EQ(e_prismaticJoint, slider->GetType());
  EXPECT_TRUE(slider->IsLimitEnabled());
  EXPECT_EQ(0, slider->GetLowerLimit());
  EXPECT_EQ(5, slider->GetUpperLimit());
  EXPECT_TRUE(slider->IsMotorEnabled());
  EXPECT_EQ(0, slider->GetMotorSpeed());
  EXPECT_EQ(10000, slider->GetMaxMotorForce());
  EXPECT_TRUE(storedFlag("backAndForth"));
  EXPECT_EQ(1, stored("worldAxisX"));
  EXPECT_EQ(0, stored("worldAxisY"));
}

TEST_F(JointTest, DistanceDefaultsAreASpringOfFourHertzBetweenTheOrigins) {
  create("type = 1");
  b2DistanceJoint* spring = static_cast<b2DistanceJoint*>(joint("j"));
  ASSERT_NE(nullptr, spring);
  ASSERT_EQ(e_distanceJoint, spring->GetType());
  // The default length is the distance between the two origins, (0, 0) and (4, 0).
  EXPECT_FLOAT_EQ(4, spring->GetLength());
  float stiffness;
  float damping;
  // The expected stiffness and damping come from Box2D's own conversion of 4 Hz and ratio 0.5 with
  // the two bodies.
  b2LinearStiffness(stiffness, damping, 4, 0.5f, world.body("a"), world.body("c"));
  EXPECT_FLOAT_EQ(stiffness, spring->GetStiffness());
  EXPECT_FLOAT_EQ(damping, spring->GetDamping());
  EXPECT_EQ(4, stored("frequency"));
  EXPECT_EQ(0.5f, stored("dampingRatio"));
  EXPECT_EQ(0, stored("x1"));
  EXPECT_EQ(4, stored("x2"));
}

TEST_F(JointTest, WeldBetweenTwoOriginsIsAnchoredAtTheirMidpoint) {
  create("type = 2, x1 = 0, y1 = 0, x2 = 0, y2 = 0");
  b2Joint* weld = joint("j");
  ASSERT_NE(nullptr, weld);
  EXPECT_EQ(e_weldJoint, weld->GetType());
  // With both local offsets at 0, the weld sits midway between the origins 0 and 4, so at x = 2.
  EXPECT_NEAR(2, weld->GetAnchorA().x, 1e-6f);
  EXPECT_NEAR(0, weld->GetAnchorA().y, 1e-6f);
  EXPECT_NEAR(2, weld->GetAnchorB().x, 1e-6f);
}

TEST_F(JointTest, RemovalLinksAndUnknownTypesMakeNoPhysicsJoint) {
  // A removal link gets the default destroy timer of 1 but no physics joint, and it does not mark
  // its ends for the motion check.
  create("type = 5");
  EXPECT_EQ(1, links());
  EXPECT_EQ(0, live());
  EXPECT_EQ(1, stored("destroyTimer"));
  EXPECT_EQ(0, physics()->GetJointCount());
  EXPECT_FALSE(game().world().findObject("a")->ignoredByMotionCheck)
      << "links do not mark their ends";

  // Type 9 still adds a live record and a script entry, but no physics joint, so joint("other") is
  // null.
  world.run("createJoint({type = 9, name = 'other', end1 = 'a', end2 = 'c'})");
  EXPECT_EQ(1, live());
  EXPECT_EQ(nullptr, joint("other"));
  EXPECT_TRUE(world.boolean("objects.joints.other ~= nil"));
}

TEST_F(JointTest, JointEndsLeaveTheMotionCheckUnlessOneIsAQuib) {
  create("type = 3");
  EXPECT_TRUE(game().world().findObject("a")->ignoredByMotionCheck);
  EXPECT_TRUE(game().world().findObject("c")->ignoredByMotionCheck);

  // A quib end keeps its partner d in the motion check.
  world.circle("q", 8, 0, 0.5f, 1, true);
  world.box("d", 10, 0, 1, 1, 1);
  world.run("createJoint({type = 3, name = 'k', end1 = 'q', end2 = 'd'})");
  EXPECT_FALSE(game().world().findObject("d")->ignoredByMotionCheck);
}

TEST_F(JointTest, AJointToAnUnknownObjectIsNotCreated) {
  // An unknown end makes nothing at all: no record and no script entry.
  world.run("createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'nobody'})");
  EXPECT_EQ(0, live());
  EXPECT_TRUE(world.boolean("objects.joints.j == nil"));
}

TEST_F(JointTest, CoordTypeRoundsToTheNearestMode) {
  // 1.6 is mode 2: local anchors, length between the anchor points.
  create("type = 1, coordType = 1.6, x1 = 0.5, y1 = 0, x2 = -0.5, y2 = 0");
  b2DistanceJoint* spring = static_cast<b2DistanceJoint*>(joint("j"));
  EXPECT_EQ(2, stored("coordType"));
  EXPECT_FLOAT_EQ(3, spring->GetLength());
  EXPECT_FLOAT_EQ(0.5f, spring->GetLocalAnchorA().x);
  EXPECT_EQ(0.5f, stored("x1"));
}

TEST_F(JointTest, CoordTypeOneTakesWorldAnchorsFromTheCallsArguments) {
  // The fourth to ninth numbers are read as world anchors: (1, 0.5) on a and (3, 0) on c. That
  // gives local anchors (1, 0.5) and (-1, 0), and a length of √(2² + 0.5²) = √4.25.
  world.run(
      "createJoint(0, 0, 0, 0, 0, 1, 0.5, 3, 0, {type = 1, coordType = 1, name = 'j', "
      "end1 = 'a', end2 = 'c'})");
  b2DistanceJoint* spring = static_cast<b2DistanceJoint*>(joint("j"));
  ASSERT_NE(nullptr, spring);
  EXPECT_FLOAT_EQ(1, spring->GetLocalAnchorA().x);
  EXPECT_FLOAT_EQ(0.5f, spring->GetLocalAnchorA().y);
  EXPECT_FLOAT_EQ(-1, spring->GetLocalAnchorB().x);
  EXPECT_NEAR(std::sqrt(4.25f), spring->GetLength(), 1e-5f);
  EXPECT_EQ(3, stored("x2"));

  // Without the positional numbers, stack position 6 holds the table instead of a number, and the
  // call raises.
  vxtest::Thrown thrown = vxtest::thrownBy([&] {
    world.run("createJoint({type = 1, coordType = 1, name = 'k', end1 = 'a', end2 = 'c'})");
  });
  EXPECT_EQ("LuaException", thrown.kind);
  EXPECT_NE(std::string::npos,
            thrown.message.find("Excepted type NUMBER at stack position 6 but found"))
      << thrown.message;
}

TEST_F(JointTest, CreateJointsMakesEveryJointOfTheTable) {
  // Each element is made by type: the hinge goes to the live joints and the link to the removal
  // links.
  world.run(
      "createJoints({ {type = 3, name = 'h', end1 = 'a', end2 = 'c'},\n"
      "               {type = 5, name = 'l', end1 = 'a', end2 = 'c'} })");
  EXPECT_EQ(1, live());
  EXPECT_EQ(1, links());
}

TEST_F(JointTest, InputBox2DWouldAbortOnIsRefusedWithAScriptError) {
  // Each case is refused before Box2D sees it. The loop after the cases checks that nothing at all
  // was created.
  const vxtest::FailureCase cases[] = {
      {"both ends one object",
       [&] { world.run("createJoint({type = 2, name = 'j', end1 = 'a', end2 = 'a'})"); },
       "LuaException", "createJoint: joint 'j' joins object 'a' to itself"},
      {"hinge limits the wrong way round",
       [&] { create("type = 3, lowerLimit = 1, upperLimit = 0.5"); }, "LuaException",
       "createJoint: joint 'j' has its lower limit 1 above its upper limit 0.5"},
      {"slider lower limit above the default upper", [&] { create("type = 4, lowerLimit = 5.5"); },
       "LuaException", "createJoint: joint 'j' has its lower limit 5.5 above its upper limit 5"},
      {"a NaN anchor", [&] { create("type = 3, x1 = 0/0"); }, "LuaException",
       "createJoint: 'x1' of joint 'j' is not a finite number"},
      {"an infinite frequency", [&] { create("type = 1, frequency = 1/0"); }, "LuaException",
       "createJoint: 'frequency' of joint 'j' is not a finite number"},
      {"a NaN type", [&] { create("type = 0/0"); }, "LuaException",
       "createJoint: 'type' of joint 'j' is not a finite number"},
      {"a NaN world anchor",
       [&] {
         world.run(
             "createJoint(0, 0, 0, 0, 0, 0/0, 0, 1, 0, {type = 1, coordType = 1, name = 'j', "
             "end1 = 'a', end2 = 'c'})");
       },
       "LuaException", "createJoint: 'world anchor' of joint 'j' is not a finite number"},
  };
  for (const vxtest::FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    vxtest::Thrown thrown = vxtest::thrownBy(c.run);
    EXPECT_EQ(c.kind, thrown.kind);
    EXPECT_NE(std::string::npos, thrown.message.find(c.message)) << thrown.message;
    EXPECT_EQ(0, live());
    EXPECT_EQ(0, physics()->GetJointCount());
    EXPECT_TRUE(world.boolean("objects.joints.j == nil"));
  }
  // The last values accepted: equal limits.
  create("type = 3, lowerLimit = 0.5, upperLimit = 0.5");
  EXPECT_EQ(1, live());
}

TEST_F(JointTest, ParameterChangesBox2DWouldAbortOnAreRefusedBeforeAnyIsApplied) {
  create("type = 3, limit = true, lowerLimit = -1, upperLimit = 1");
  b2RevoluteJoint* hinge = static_cast<b2RevoluteJoint*>(joint("j"));
  const vxtest::FailureCase cases[] = {
      {"lower above the current upper",
       [&] { world.run("setJointParameters({name = 'j', motorSpeed = 7, lowerLimit = 1.5})"); },
       "LuaException",
       "setJointParameters: joint 'j' has its lower limit 1.5 above its upper limit 1"},
      {"upper below the current lower",
       [&] { world.run("setJointParameters({name = 'j', upperLimit = -2})"); }, "LuaException",
       "setJointParameters: joint 'j' has its lower limit -1 above its upper limit -2"},
      {"NaN speed", [&] { world.run("setJointParameters({name = 'j', motorSpeed = 0/0})"); },
       "LuaException", "setJointParameters: 'motorSpeed' of joint 'j' is not a finite number"},
      {"NaN motor speed by name", [&] { world.run("setRevoluteJointSpeed('j', 0/0)"); },
       "LuaException", "setRevoluteJointSpeed: 'speed' of joint 'j' is not a finite number"},
  };
  for (const vxtest::FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    vxtest::Thrown thrown = vxtest::thrownBy(c.run);
    EXPECT_EQ(c.kind, thrown.kind);
    EXPECT_NE(std::string::npos, thrown.message.find(c.message)) << thrown.message;
    EXPECT_EQ(0, hinge->GetMotorSpeed());
    EXPECT_EQ(-1, hinge->GetLowerLimit());
    EXPECT_EQ(1, hinge->GetUpperLimit());
  }
  // Both limits at once are checked as the pair they make.
  world.run("setJointParameters({name = 'j', lowerLimit = 2, upperLimit = 3})");
  EXPECT_EQ(2, hinge->GetLowerLimit());
  EXPECT_EQ(3, hinge->GetUpperLimit());
}

TEST_F(JointTest, SetJointParametersAppliesAndStoresHingeAndSliderValues) {
  for (const char* type : {"3", "4"}) {
    SCOPED_TRACE(type);
    // On the first pass no 'j' exists yet, and destroyJoint on an unknown name does nothing.
    world.run("destroyJoint('j')");
    // Motor and limit start off, so the later parameter call is what turns them on.
    create(std::string("type = ") + type + ", worldAxisX = 1, motor = false, limit = false");
    world.run(
        "setJointParameters({name = 'j', motor = true, motorSpeed = 2, maxTorque = 5, "
        "limit = true, lowerLimit = -0.5, upperLimit = 0.25})");
    EXPECT_TRUE(storedFlag("motor"));
    EXPECT_EQ(2, stored("motorSpeed"));
    EXPECT_EQ(5, stored("maxTorque"));
    EXPECT_TRUE(storedFlag("limit"));
    EXPECT_EQ(-0.5f, stored("lowerLimit"));
    EXPECT_EQ(0.25f, stored("upperLimit"));
    b2Joint* j = joint("j");
    // The slider reports its limits and maximum force through its own getters, hence the split.
    if (j->GetType() == e_revoluteJoint) {
      b2RevoluteJoint* hinge = static_cast<b2RevoluteJoint*>(j);
      EXPECT_TRUE(hinge->IsMotorEnabled());
      EXPECT_EQ(2, hinge->GetMotorSpeed());
      EXPECT_EQ(5, hinge->GetMaxMotorTorque());
      EXPECT_TRUE(hinge->IsLimitEnabled());
      EXPECT_EQ(-0.5f, hinge->GetLowerLimit());
    } else {
      b2PrismaticJoint* slider = static_cast<b2PrismaticJoint*>(j);
      EXPECT_TRUE(slider->IsMotorEnabled());
      EXPECT_EQ(2, slider->GetMotorSpeed());
      EXPECT_EQ(5, slider->GetMaxMotorForce());
      EXPECT_TRUE(slider->IsLimitEnabled());
      EXPECT_EQ(0.25f, slider->GetUpperLimit());
    }
  }
  // Unknown names change nothing.
  world.run("setJointParameters({name = 'nobody', motorSpeed = 1})");
}

// Frequency 0 gives zero stiffness with the minimum and maximum length pinned at 4, making a rigid
// rod.
TEST_F(JointTest, FrequencyZeroMakesTheSpringARigidRod) {
  create("type = 1, frequency = 0");
  b2DistanceJoint* rod = static_cast<b2DistanceJoint*>(joint("j"));
  EXPECT_EQ(0, rod->GetStiffness());
  EXPECT_FLOAT_EQ(4, rod->GetMinLength());
  EXPECT_FLOAT_EQ(4, rod->GetMaxLength());
  // Pulled apart hard, the ends stay at the rod's length.
  world.setVelocity("c", 50, 0);
  // 35 steps of 1/35 s make one second of pulling at 50.
  for (int i = 0; i < 35; ++i) {
    world.step();
  }
  float distance = (world.body("c")->GetPosition() - world.body("a")->GetPosition()).Length();
  EXPECT_NEAR(4, distance, 0.05f);

  // Back to a spring and to a rod again through the parameters.
  world.run("setJointParameters({name = 'j', frequency = 2})");
  EXPECT_GT(rod->GetStiffness(), 0);
  // A spring has no length bound, so its maximum is effectively unlimited.
  EXPECT_GT(rod->GetMaxLength(), 1e30f);
  EXPECT_EQ(2, stored("frequency"));
  world.run("setJointParameters({name = 'j', frequency = 0})");
  EXPECT_EQ(0, rod->GetStiffness());
  EXPECT_FLOAT_EQ(rod->GetLength(), rod->GetMaxLength());
}

// Box2D's conversion of frequency and damping ratio uses the bodies' masses; with the
// anchors on the bodies' centres that is the constraint's own mass, so an undamped spring
// swings at its frequency but for the error of the fixed step.
TEST_F(JointTest, AnUndampedSpringSwingsAtItsFrequency) {
  for (float frequency : {0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(frequency);
    ContactWorld w;
    w.box("anchor", 0, 0, 1, 1, 0);
    w.circle("bob", 3, 0, 0.5f, 1);
    w.run(
        "objects.joints = {}; createJoint({type = 1, name = 's', end1 = 'anchor', end2 = "
        "'bob', dampingRatio = 0, frequency = " +
        std::to_string(frequency) + "})");
    // Stretched by one unit, then let go.
    w.game().world().findObject("bob")->body->SetTransform(b2Vec2(4, 0), 0);
    float previous = 1;
    int crossings = 0;
    float firstCrossing = 0;
    float lastCrossing = 0;
    const float step = 1.0f / 35.0f;
    // This runs six periods. At 1 Hz that is about 210 steps of 1/35 s.
    for (int i = 1; i <= int(6 / frequency / step); ++i) {
      w.step();
      float stretch = w.body("bob")->GetPosition().x - 3;
      // A sign change between steps is a crossing. Its time is interpolated linearly within the
      // step, so a stretch going from 0.3 to -0.1 crosses 0.75 of the way through step i.
      if ((stretch > 0) != (previous > 0)) {
        float t = (i - 1 + previous / (previous - stretch)) * step;
        if (crossings == 0) {
          firstCrossing = t;
        }
        lastCrossing = t;
        ++crossings;
      }
      previous = stretch;
    }
    ASSERT_GE(crossings, 8);
    // Crossings come every half period, so the span divided by the number of gaps is doubled.
    float period = 2 * (lastCrossing - firstCrossing) / float(crossings - 1);
    EXPECT_NEAR(1 / frequency, period, 0.05f / frequency) << "period " << period;
    printf("spring of %g Hz: period %g s\n", frequency, period);
  }
}

TEST_F(JointTest, BreakableJointsBreakOnlyAboveTheirForce) {
  struct Case {
    const char* keys;
    float impact;
    bool breaks;
  } cases[] = {
      {"breakable = true, breakForce = 50", 50, false},
      {"breakable = true, breakForce = 50", 50.1f, true},
      {"breakable = 'yes', breakForce = 50", 1000, false},
      {"breakable = true, breakForce = '1'", 1000, false},
      {"breakForce = 1", 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " at " + std::to_string(c.impact));
    world.run("destroyJoint('j')");
    create(std::string("type = 3, ") + c.keys);
    // A break removes the live record and the script entry at once but only queues the physics
    // joint.
    world.run("removeBreakableJointsFromObject('c', " + std::to_string(c.impact) + ")");
    EXPECT_EQ(c.breaks ? 0 : 1, live());
    EXPECT_EQ(c.breaks ? 1 : 0, broken());
    EXPECT_EQ(c.breaks, world.boolean("objects.joints.j == nil"));
    // The physics joint stays until the frame's update has run.
    EXPECT_EQ(1, physics()->GetJointCount());
    game().update(0);
    EXPECT_EQ(c.breaks ? 0 : 1, physics()->GetJointCount());
    EXPECT_EQ(0, broken());
  }
}

TEST_F(JointTest, AnImpactBreaksAJointInsideTheStepAndTheUpdateDestroysIt) {
  // The quib is dropped onto c from just above it, at (4, 0.9), after activation has placed it.
  world.circle("q", 4, 2, 0.5f, 1, true);
  world.run(
      "objects.world.q.damageFactors = 'plain'; objects.world.q.definition = 'quib'\n"
      "setActive('q', true)");
  world.game().world().findObject("q")->body->SetTransform(b2Vec2(4, 0.9f), 0);
  create("type = 3, breakable = true, breakForce = 0.5");
  world.setVelocity("q", 0, -50);
  world.step();
  ASSERT_EQ(1, world.calls("quib"));
  // The impact must exceed the break force of 0.5 for the joint to break inside the step.
  EXPECT_GT(world.argument("quib", 3), 0.5f);
  EXPECT_EQ(1, broken());
  EXPECT_EQ(1, physics()->GetJointCount());
  game().update(0);
  EXPECT_EQ(0, physics()->GetJointCount());
}

// Broken joints go after the scripts' "update": one that "update" breaks is gone from the
// physics world when the frame ends.
TEST_F(JointTest, AJointTheScriptsUpdateBreaksIsDestroyedInTheSameFrame) {
  create("type = 3, breakable = true, breakForce = 50");
  // The break happens inside the scripts' update, which runs before broken joints are destroyed in
  // that same update.
  world.run("function update() removeBreakableJointsFromObject('c', 1000) end");
  game().update(0);
  EXPECT_EQ(0, broken());
  EXPECT_EQ(0, physics()->GetJointCount());
}

TEST_F(JointTest, ABrokenJointGoneWithItsBodyIsNotDestroyedAgain) {
  create("type = 3, breakable = true, breakForce = 1");
  world.run("removeBreakableJointsFromObject('a', 2)");
  ASSERT_EQ(1, broken());
  // a gets a block definition so that removeObject can remove it.
  world.run("blockTable.blocks.box = {}; objects.world.a.definition = 'box'; removeObject('a')");
  // Destroying a's body takes its joint with it, and the broken entry is dropped so update does
  // not destroy the joint a second time.
  EXPECT_EQ(0, broken()) << "Box2D said goodbye to it with its body";
  EXPECT_EQ(0, physics()->GetJointCount());
  game().update(0);
}

TEST_F(JointTest, RemovingAnObjectsJointsSchedulesItsLinkedObjects) {
  // Link j has a timer of 2. Hinge h joins c to a, and joint other joins c to d.
  create("type = 5, destroyTimer = 2");
  world.run("createJoint({type = 3, name = 'h', end1 = 'c', end2 = 'a'})");
  world.box("d", 8, 0, 1, 1, 1);
  world.run("createJoint({type = 3, name = 'other', end1 = 'c', end2 = 'd'})");
  // The link and hinge on a go, c is marked for removal with the link's timer of 2, and a itself
  // is not marked.
  world.run("removeJointsFromObject('a')");
  Record* c = game().world().findObject("c");
  EXPECT_TRUE(c->removalPending);
  EXPECT_EQ(2, c->removalTimer);
  EXPECT_FALSE(game().world().findObject("a")->removalPending);
  EXPECT_EQ(0, links());
  EXPECT_EQ(1, live());
  EXPECT_NE(nullptr, joint("other"));
  EXPECT_EQ(1, physics()->GetJointCount());
  EXPECT_TRUE(world.boolean("objects.joints.j == nil and objects.joints.h == nil"));
  // Names that match nothing do nothing.
  world.run("removeJointsFromObject('nobody'); destroyJoint('nobody')");
  EXPECT_EQ(1, live());
}

// A removal link whose objects.joints entry the scripts took away has no timer: both ways
// of releasing it start the other end's removal at once and finish their work.
TEST(RemovalLinkTest, ALinkWithoutItsScriptEntryStartsTheOtherEndAtOnce) {
  const char* const calls[] = {"removeJointsFromObject('a')", "removeObject('a')"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    ContactWorld w;
    w.box("a", 0, 0, 1, 1, 1);
    w.box("c", 4, 0, 1, 1, 1);
    w.box("d", 8, 0, 1, 1, 1);
    // Clearing objects.joints.l leaves the link with no stored timer.
    w.run(
        "blockTable.blocks.plain = {}; objects.world.a.definition = 'plain'\n"
        "createJoint({type = 5, name = 'l', end1 = 'a', end2 = 'c', destroyTimer = 3})\n"
        "createJoint({type = 3, name = 'h', end1 = 'a', end2 = 'd'})\n"
        "objects.joints.l = nil");
    // The preset value of 5 shows that the link resets the timer to 0 rather than keeping it.
    w.game().world().findObject("c")->removalTimer = 5;
    w.run(call);
    const Record* c = w.game().world().findObject("c");
    EXPECT_TRUE(c->removalPending);
    EXPECT_EQ(0, c->removalTimer);
    EXPECT_EQ(0, w.game().world().removalLinks().size());
    EXPECT_EQ(0, w.game().world().joints().size());
    EXPECT_EQ(0, w.game().world().getPhysicsWorld()->GetJointCount());
    EXPECT_TRUE(w.boolean("objects.joints.h == nil"));
  }
}

TEST_F(JointTest, RemovingAnObjectRemovesItsLinkedObjectAfterTheLinksTimer) {
  create("type = 5, destroyTimer = 2");
  // a gets a block definition before removeObject, and its link starts c's removal.
  world.run(
      "blockTable.blocks.plain = {}; objects.world.a.definition = 'plain'\n"
      "setPhysicsEnabled(true); removeObject('a')");
  Record* c = game().world().findObject("c");
  ASSERT_TRUE(c->removalPending);
  EXPECT_EQ(2, c->removalTimer);
  EXPECT_EQ(0, links());
  // Frames of 0.1 s: gone in the frame in which 2 s have passed, not before.
  for (int frame = 1; frame <= 19; ++frame) {
    game().update(0.1f);
  }
  EXPECT_TRUE(world.boolean("deadBlocks.c == nil"));
  game().update(0.11f);
  EXPECT_TRUE(world.boolean("deadBlocks.c == objects.world.c"));
  // Removal through the timer leaves c's strength at 0.
  EXPECT_EQ(0, world.number("objects.world.c.strength"));
}

TEST_F(JointTest, DestroyJointTakesLiveJointsAndLinksByName) {
  create("type = 3");
  world.run("createJoint({type = 5, name = 'l', end1 = 'a', end2 = 'c'})");
  world.run("destroyJoint('j')");
  EXPECT_EQ(0, live());
  EXPECT_EQ(0, physics()->GetJointCount());
  world.run("destroyJoint('l')");
  EXPECT_EQ(0, links());
  // Both names are gone from objects.joints, so the table is empty.
  EXPECT_TRUE(world.boolean("_G.next(objects.joints) == nil"));
}

TEST_F(JointTest, CheckJointLimitsTurnsMotorsAtTheirLimits) {
  struct Case {
    const char* keys;
    // The ends have not moved, so the hinge angle and slider translation are 0, and a limit of 0
    // counts as reached. A motor running into that limit is reversed. A speed heading away from
    // it, or a limit that is not reached, is left as it was.
    float speed;  // after the check
  } cases[] = {
      {"type = 3, motor = true, limit = true, lowerLimit = -1, upperLimit = 0, motorSpeed = 3", -3},
      {"type = 3, motor = false, limit = true, lowerLimit = -1, upperLimit = 0, motorSpeed = 3", 3},
      {"type = 3, motor = true, limit = false, lowerLimit = -1, upperLimit = 0, motorSpeed = 3", 3},
      {"type = 3, motor = true, limit = true, lowerLimit = 0, upperLimit = 1, motorSpeed = -3", 3},
      {"type = 3, motor = true, limit = true, lowerLimit = -1, upperLimit = 1, motorSpeed = 3", 3},
      {"type = 4, worldAxisX = 1, upperLimit = 0, lowerLimit = -1, motorSpeed = 2", -2},
      {"type = 4, worldAxisX = 1, upperLimit = 0, lowerLimit = -1, motorSpeed = 2, "
       "motor = false",
       2},
      // The lower end turns the slider even with limits and motor off.
      {"type = 4, worldAxisX = 1, motor = false, limit = false, motorSpeed = -2", 2},
      {"type = 4, worldAxisX = 1, lowerLimit = -1, motorSpeed = -2", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    world.run("destroyJoint('j')");
    create(c.keys);
    world.run("checkJointLimits('j')");
    b2Joint* j = joint("j");
    // The motor speed getter differs by joint class, so the class is chosen from the joint's type.
    float speed = j->GetType() == e_revoluteJoint
                      ? static_cast<b2RevoluteJoint*>(j)->GetMotorSpeed()
                      : static_cast<b2PrismaticJoint*>(j)->GetMotorSpeed();
    EXPECT_EQ(c.speed, speed);
  }
}

TEST_F(JointTest, SetRevoluteJointSpeedSetsEveryHingeOfThatName) {
  create("type = 3, motor = true");
  // The slider shares the name 'j' and comes second in the live array, which is how it is reached
  // at index 1.
  world.run("createJoint({type = 4, name = 'j', end1 = 'c', end2 = 'a', worldAxisX = 1})");
  world.run("setRevoluteJointSpeed('j', 1.5)");
  b2RevoluteJoint* hinge = static_cast<b2RevoluteJoint*>(joint("j"));
  EXPECT_EQ(1.5f, hinge->GetMotorSpeed());
  b2PrismaticJoint* slider = static_cast<b2PrismaticJoint*>(game().world().joints()[1].joint);
  EXPECT_EQ(0, slider->GetMotorSpeed()) << "sliders keep their speed";
  // True for an object with live joints, false for a name with none.
  EXPECT_TRUE(game().world().checkJointsForObject("a"));
  EXPECT_FALSE(game().world().checkJointsForObject("nobody"));
}

TEST_F(JointTest, JointsLinkSensorsGoalsAndBubblesInTheirTables) {
  world.box("s", 8, 0, 1, 1, 1);
  world.box("goal1", 12, 0, 1, 1, 1);
  world.box("goal2", 16, 0, 1, 1, 1);
  world.box("bubble1", 20, 0, 1, 1, 1);
  world.box("bubble2", 24, 0, 1, 1, 1);
  world.run(
      "blockTable.blocks.bubble = { material = 'bubble' }\n"
      "blockTable.blocks.plank = { material = 'wood' }\n"
      "objects.world.s.sensorType = 2; objects.world.c.definition = 'plank'\n"
      "objects.world.goal1.levelGoal = true; objects.world.goal2.levelGoal = 1\n"
      "objects.world.goal1.definition = 'plank'; objects.world.goal2.definition = 'plank'\n"
      "objects.world.bubble1.definition = 'bubble'; objects.world.bubble2.definition = 'bubble'\n"
      "createJoint({type = 2, name = 'j1', end1 = 's', end2 = 'a'})\n"
      "createJoint({type = 2, name = 'j2', end1 = 'goal1', end2 = 'c'})\n"
      "createJoint({type = 2, name = 'j3', end1 = 'goal1', end2 = 'bubble1'})\n"
      "createJoint({type = 2, name = 'j4', end1 = 'bubble1', end2 = 'goal2'})\n"
      "createJoint({type = 5, name = 'j5', end1 = 'goal2', end2 = 'bubble2'})\n"
      "createJoint({type = 3, name = 'menu', end1 = 'a', end2 = 'c', isMenuJoint = true})\n");
  // A sensor and its partner name each other through linkedObject.
  EXPECT_EQ("a", world.text("objects.world.s.linkedObject"));
  EXPECT_EQ("s", world.text("objects.world.a.linkedObject"));
  EXPECT_EQ("c", world.text("objects.world.goal1.linkedObject"));
  EXPECT_EQ("bubble1", world.text("objects.world.goal1.linkedBubble"));
  EXPECT_EQ("bubble2", world.text("objects.world.goal2.linkedBubble"));
  // Each bubble lists every goal joined to it, in joint order.
  EXPECT_EQ("goal1 goal2", world.text("_G.table.concat(objects.world.bubble1.linkedGrunks, ' ')"));
  EXPECT_EQ("goal2", world.text("_G.table.concat(objects.world.bubble2.linkedGrunks, ' ')"));
  // The menu joint's name is stored on objects, and only joints given isMenuJoint keep that key.
  EXPECT_EQ("menu", world.text("objects.rotatingMenuJoint"));
  EXPECT_TRUE(world.boolean("objects.joints.menu.isMenuJoint == true"));
  EXPECT_TRUE(world.boolean("objects.joints.j1.isMenuJoint == nil"));
}

TEST_F(JointTest, JointsCannotBeMadeOrDestroyedInsideACollisionCallback) {
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"createJoint({type = 3, name = 'k', end1 = 'a', end2 = 'c'})",
       "createJoint: the physics world is locked during a physics step"},
      {"destroyJoint('j')", "destroyJoint: the physics world is locked during a physics step"},
      {"removeJointsFromObject('a')",
       "removeJointsFromObject: the physics world is locked during a physics step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ContactWorld w;
    w.box("a", 0, 0, 1, 1, 1);
    w.box("c", 0.95f, 0, 1, 1, 1);
    // collideConnected keeps the welded, overlapping boxes colliding, so blockCollision runs
    // during the step.
    w.run(std::string("createJoint({type = 2, name = 'j', end1 = 'a', end2 = 'c', "
                      "collideConnected = true})\n"
                      "function blockCollision() ") +
          c.call + " end");
    vxtest::Thrown thrown = vxtest::thrownBy([&] { w.step(); });
    EXPECT_EQ("LuaException", thrown.kind);
    EXPECT_NE(std::string::npos, thrown.message.find(c.message)) << thrown.message;
    // The refused call leaves the weld as the only joint, and the world is unlocked once the step
    // ends.
    EXPECT_EQ(1, w.game().world().joints().size());
    EXPECT_EQ(1, w.game().world().getPhysicsWorld()->GetJointCount());
    EXPECT_FALSE(w.game().world().getPhysicsWorld()->IsLocked());
  }
}

}  // namespace
