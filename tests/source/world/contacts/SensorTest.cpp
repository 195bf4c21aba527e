#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ContactSupport.h"
#include "support/Failures.h"

namespace {

using Record = RenderObjectData;

bool lists(const Record* object, const Record* sensor) {
  for (const Record* listed : object->gravitySensors) {
    if (listed == sensor) {
      return true;
    }
  }
  return false;
}

TEST(SensorTest, GravityFieldsAreListedOnEnteringAndDroppedOnLeaving) {
  ContactWorld w;
  Record* field1 = w.sensor("field1", 0, 0, 2, 2);
  Record* field2 = w.sensor("field2", 1, 0, 2, 2);
  Record* ball = w.circle("ball", 0.5f, 0, 0.5f, 1);
  w.step();
  EXPECT_EQ(2, w.calls("enter"));
  EXPECT_TRUE(lists(ball, field1));
  EXPECT_TRUE(lists(ball, field2));
  EXPECT_TRUE(w.boolean("objects.world.ball.insideGravity == true"));
  EXPECT_TRUE(w.body("ball")->IsAwake());

  // Out of the first field only: still inside gravity.
  w.body("ball")->SetTransform(b2Vec2(3, 0), 0);
  w.step();
  EXPECT_EQ(1, w.calls("exit"));
  EXPECT_FALSE(lists(ball, field1));
  EXPECT_TRUE(lists(ball, field2));
  EXPECT_TRUE(w.boolean("objects.world.ball.insideGravity == true"));

  // Out of the last one.
  w.body("ball")->SetTransform(b2Vec2(10, 0), 0);
  w.step();
  EXPECT_EQ(2, w.calls("exit"));
  EXPECT_EQ(0, ball->gravitySensors.size());
  EXPECT_TRUE(w.boolean("objects.world.ball.insideGravity == false"));
}

TEST(SensorTest, SilentFieldsAreListedWithoutMarkingTheObject) {
  ContactWorld w;
  Record* field = w.sensor("field", 0, 0, 2, 3);
  Record* ball = w.circle("ball", 0.5f, 0, 0.5f, 1);
  w.step();
  EXPECT_TRUE(lists(ball, field));
  EXPECT_TRUE(w.boolean("objects.world.ball.insideGravity == nil"));
}

TEST(SensorTest, SensorContactsNameTheirFixturesInOrderAndDealNoDamage) {
  ContactWorld w;
  w.sensor("field", 0, 0, 2, 2);
  w.circle("q", 0.5f, 0, 0.5f, 1, true);
  w.run("objects.world.field.strength = 1; objects.world.q.strength = 1");
  w.setVelocity("q", 50, 0);
  w.step();
  ASSERT_EQ(1, w.calls("enter"));
  std::string a = w.name("enter", 1);
  std::string b = w.name("enter", 2);
  EXPECT_TRUE((a == "field" && b == "q") || (a == "q" && b == "field")) << a << " " << b;
  EXPECT_EQ(0, w.calls("quib"));
  EXPECT_EQ(1, w.number("objects.world.field.strength"));
}

TEST(SensorTest, RemovalTriggersGoWhenSomethingSolidTouchesThem) {
  struct Case {
    const char* label;
    bool otherIsSensor;
    bool removes;
  } cases[] = {
      {"a solid object", false, true},
      {"another sensor", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ContactWorld w;
    Record* trigger = w.sensor("trigger", 0, 0, 1, 4);
    if (c.otherIsSensor) {
      w.circle("other", 0.5f, 0, 0.5f, 1);
      w.run("setAsSensor('other', true)");
    } else {
      w.circle("other", 0.5f, 0, 0.5f, 1);
    }
    w.step();
    EXPECT_EQ(1, w.calls("enter"));
    EXPECT_EQ(c.removes, trigger->removalPending);
    EXPECT_EQ(0, trigger->removalTimer) << "so it goes at the next frame";
  }
}

TEST(SensorTest, DisabledCollisionNeverTouchesWhateverTheFixtureFilter) {
  struct Case {
    const char* label;
    const char* setup;
    bool touches;
  } cases[] = {
      {"enabled, Box2D's filter would refuse", "", true},
      {"collision disabled on one", "setCollisionEnabled('b', false)", false},
      {"no collision with immovables: immovable",
       "setObjectParameter('a', 15, 1)\n"
       "setMaterial('b', 'immovable')",
       false},
      {"no collision with immovables: rock",
       "setObjectParameter('a', 15, 1)\n"
       "setMaterial('b', 'rock')",
       true},
      {"the immovable one refuses nothing itself",
       "setObjectParameter('b', 15, 1)\n"
       "setMaterial('b', 'immovable')",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ContactWorld w;
    w.box("a", 0, 0, 1, 1, 1);
    w.box("b", 0.95f, 0, 1, 1, 1);
    // Filter data that Box2D's own filter would never let collide.
    b2Filter filter;
    filter.categoryBits = 0x0001;
    filter.maskBits = 0x0000;
    w.body("a")->GetFixtureList()->SetFilterData(filter);
    w.run(c.setup);
    w.step();
    EXPECT_EQ(c.touches ? 1 : 0, w.calls("block"));
  }
}

TEST(SensorTest, LeavingAKillingVolumeStopsOrRemovesWhatLeft) {
  struct Case {
    const char* label;
    bool quib;
    const char* setup;
  } cases[] = {
      {"a quib", true, ""},
      {"an object removed on leaving", false, "setObjectParameter('o', 34, 1)"},
      {"a launched object", false, "setObjectParameter('o', 1, 1)"},
      {"anything else", false, ""},
      {"another killing volume", false, "setObjectParameter('o', 19, 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ContactWorld w;
    w.sensor("volume", 0, 0, 2, -1);
    w.run("setObjectParameter('volume', 19, 1)");
    Record* o = w.circle("o", 0.5f, 0, 0.5f, 1, c.quib);
    w.run(c.setup);
    w.step();
    w.setVelocity("o", 5, 0);
    w.body("o")->SetTransform(b2Vec2(10, 0), 0);
    w.step();
    ASSERT_EQ(1, w.calls("exit"));
    bool timer = w.boolean("objects.world.o.killingVolumeRemovalTimerEnabled == true");
    float damping = w.body("o")->GetLinearDamping();
    float speed = w.body("o")->GetLinearVelocity().Length();
    std::string label = c.label;
    if (label == "a quib") {
      EXPECT_TRUE(timer);
      EXPECT_FALSE(o->removalPending);
    } else if (label == "an object removed on leaving") {
      EXPECT_FALSE(timer);
      EXPECT_EQ(100, damping);
      EXPECT_TRUE(o->removalPending);
    } else if (label == "a launched object") {
      EXPECT_EQ(100, damping);
      EXPECT_EQ(0, speed);
      EXPECT_FALSE(o->removalPending);
    } else {
      EXPECT_FALSE(timer);
      EXPECT_EQ(0, damping);
      EXPECT_FALSE(o->removalPending);
      EXPECT_NEAR(5, speed, 1e-3f);
    }
  }
}

// A script error in a callback cannot unwind through Box2D's step: it is kept, the step
// finishes, and the error comes out of the step with the world unlocked and usable.
TEST(SensorTest, ScriptErrorsInCallbacksAreRaisedAfterTheStep) {
  struct Case {
    const char* callback;
    const char* message;
  } cases[] = {
      {"function enterCollision() _G.error('field trouble') end", "field trouble"},
      {"function enterCollision() createBox('new', '', 5, 5, 1, 1, 1, 0, 0, true, false, 1) end",
       "createBox: the physics world is locked during a physics step"},
      {"function enterCollision() removeObject('ball') end",
       "removeObject: the physics world is locked during a physics step"},
      {"enterCollision = nil", "enterCollision"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    ContactWorld w;
    Record* field1 = w.sensor("field1", 0, 0, 2, 2);
    Record* field2 = w.sensor("field2", 1, 0, 2, 2);
    Record* ball = w.circle("ball", 0.5f, 0, 0.5f, 1);
    w.run(c.callback);
    vxtest::Thrown thrown = vxtest::thrownBy([&] { w.step(); });
    EXPECT_EQ("LuaException", thrown.kind);
    EXPECT_NE(std::string::npos, thrown.message.find(c.message)) << thrown.message;
    b2World* physics = w.game().world().getPhysicsWorld();
    EXPECT_FALSE(physics->IsLocked());
    EXPECT_EQ(3, physics->GetBodyCount());
    // The engine's side of both contacts was kept up although the script failed.
    EXPECT_TRUE(lists(ball, field1));
    EXPECT_TRUE(lists(ball, field2));
    // The error is raised once; the next steps run.
    w.run("function enterCollision() end");
    w.step();
    w.body("ball")->SetTransform(b2Vec2(10, 0), 0);
    w.step();
    EXPECT_EQ(0, ball->gravitySensors.size());
  }
}

// A level load from a callback would destroy bodies inside Box2D's step.
TEST(SensorTest, LevelLoadsFromCallbacksAreRefusedWhileTheWorldSteps) {
  const char* const calls[] = {"loadLevel('x', false)", "loadPreviousLevel('x')"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    ContactWorld w;
    w.sensor("field", 0, 0, 2, 2);
    w.circle("ball", 0.5f, 0, 0.5f, 1);
    w.run(std::string("function enterCollision() ") + call + " end");
    vxtest::Thrown thrown = vxtest::thrownBy([&] { w.step(); });
    const std::string name = std::string(call).substr(0, std::string(call).find('('));
    EXPECT_NE(std::string::npos,
              thrown.message.find(name + ": the physics world is locked during a physics step"))
        << thrown.message;
    EXPECT_EQ(2, w.game().world().getPhysicsWorld()->GetBodyCount());
    w.run("function enterCollision() end");
    w.step();
  }
}

// Box2D ends contacts (and calls exitCollision) while it destroys or disables a body, in
// the middle of walking that body's contacts: a change to the world from there is
// refused, and the error comes out of the call that made Box2D call back, once it is done.
TEST(SensorTest, WorldChangesFromCallbacksOutsideTheStepAreRefusedAfterTheCall) {
  const char* const changes[] = {
      "removeObject('field')",
      "setActive('field', false)",
      "setCollisionEnabled('field', false)",
      "loadLevel('x', false)",
      "loadPreviousLevel('x')",
      "createBox('new', '', 5, 5, 1, 1, 1, 0, 0, true, false, 1)",
  };
  struct Trigger {
    const char* call;
    int bodiesAfter;
  } triggers[] = {
      {"removeObject('ball')", 1},
      {"setActive('ball', false)", 2},
      {"setCollisionEnabled('ball', true)", 2},
      // A new body type ends the body's contacts too.
      {"setObjectParameter('ball', 2, 0)", 2},
      {"loadLevel('none', false)", 0},
      {"loadPreviousLevel('none')", 0},
  };
  for (const char* change : changes) {
    for (const Trigger& trigger : triggers) {
      SCOPED_TRACE(std::string(change) + " from " + trigger.call);
      ContactWorld w;
      Record* field = w.sensor("field", 0, 0, 2, 2);
      Record* ball = w.circle("ball", 0.5f, 0, 0.5f, 1);
      w.run(
          "blockTable.blocks.plain = {} objects.world.field.definition = 'plain'"
          " objects.world.ball.definition = 'plain' worldAttributes = {}");
      w.step();
      ASSERT_TRUE(lists(ball, field));
      w.run(std::string("function exitCollision(a, b) record('exit', a, b); ") + change + " end");
      vxtest::Thrown thrown = vxtest::thrownBy([&] { w.run(trigger.call); });
      const std::string name = std::string(change).substr(0, std::string(change).find('('));
      EXPECT_NE(std::string::npos,
                thrown.message.find(
                    name + ": the physics world is locked while a body is removed or disabled"))
          << thrown.message;
      EXPECT_EQ(1, w.calls("exit"));
      b2World* physics = w.game().world().getPhysicsWorld();
      EXPECT_EQ(trigger.bodiesAfter, physics->GetBodyCount());
      if (Record* left = w.game().world().findObject("ball")) {
        EXPECT_EQ(0, left->gravitySensors.size());
      }
      // Raised once: the world goes on.
      w.run("function exitCollision() end");
      w.step();
      w.run("removeObject('field'); removeObject('ball')");
      EXPECT_EQ(0, physics->GetBodyCount());
    }
  }
}

// A sensor contact touches without points; Box2D collides a contact again only while one
// of its bodies is awake. Turned solid over a sleeping body (or inside the step that
// found the overlap), the contact must not reach the solver as a solid one without points.
TEST(SensorTest, ASensorTurnedSolidOverASleepingBodyStepsSafely) {
  struct Case {
    const char* label;
    float sensorDensity;
    bool fromCallback;
  } cases[] = {
      {"a static sensor, between steps", 0, false},
      {"a dynamic sensor, between steps", 1, false},
      {"a static sensor, from enterCollision", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ContactWorld w;
    w.circle("field", 0, 0, 2, c.sensorDensity);
    w.run("setAsSensor('field', true)");
    w.box("crate", 0.5f, 0, 1, 1, 1);
    w.box("pusher", 5, 0, 1, 1, 1);
    if (c.fromCallback) {
      w.run("function enterCollision(a, b) setAsSensor('field', false) end");
    }
    w.step();
    if (!c.fromCallback) {
      ASSERT_EQ(1, w.calls("enter"));
    }
    w.run("setSleeping('crate', true)");
    if (c.sensorDensity > 0) {
      w.run("setSleeping('field', true)");
    }
    if (!c.fromCallback) {
      w.run("setAsSensor('field', false)");
    }
    for (int i = 0; i < 3; ++i) {
      w.step();
    }
    // Something solid wakes the crate through the island: still no contact without points.
    w.setVelocity("pusher", -20, 0);
    for (int i = 0; i < 20; ++i) {
      w.step();
    }
    EXPECT_FALSE(w.game().world().findObject("field")->body->GetFixtureList()->IsSensor());
    // The field is solid now: the crate was pushed out of it.
    const b2Vec2 crate = w.body("crate")->GetPosition();
    EXPECT_TRUE(std::isfinite(crate.x) && std::isfinite(crate.y));
  }
}

TEST(SensorTest, TheFirstOfSeveralCallbackErrorsIsTheOneRaised) {
  ContactWorld w;
  w.sensor("field1", 0, 0, 2, 2);
  w.sensor("field2", 1, 0, 2, 2);
  w.circle("ball", 0.5f, 0, 0.5f, 1);
  w.run("calls = 0; function enterCollision() calls = calls + 1; _G.error('call ' .. calls) end");
  vxtest::Thrown thrown = vxtest::thrownBy([&] { w.step(); });
  EXPECT_NE(std::string::npos, thrown.message.find("call 1")) << thrown.message;
  EXPECT_EQ(1, w.number("calls")) << "no script runs after a failure in the same step";
}

// The horizontal force on a body, seen as the velocity one step of it gives (Box2D keeps
// no readable force sum).
float forceOn(ContactWorld& w, const char* name) {
  b2Body* body = w.body(name);
  body->SetLinearVelocity(b2Vec2(0, 0));
  w.step();
  w.game().world().getPhysicsWorld()->ClearForces();
  return body->GetLinearVelocity().x * body->GetMass() * 35.0f;
}

TEST(SensorTest, GravityFieldsPullWhatTheyList) {
  ContactWorld w;
  w.sensor("field", 0, 0, 5, 2);
  w.run("setSensorMinimumAndMaximumForces('field', 0, 10); setObjectParameter('field', 27, 5)");
  Record* ball = w.circle("ball", 2.5f, 0, 0.5f, 1);
  w.step();
  ASSERT_EQ(1, ball->gravitySensors.size());
  Record* field = w.game().world().findObject("field");
  EXPECT_EQ(0, field->minForce);
  EXPECT_EQ(10, field->maxForce);
  w.body("ball")->SetTransform(b2Vec2(2.5f, 0), 0);
  w.game().world().applySensorForceToObject(field, ball);
  float mass = w.body("ball")->GetMass();
  // g = 2.5 / 5 x 10 = 5: F = m x 0.1 x 5, towards the field.
  EXPECT_NEAR(-mass * 0.5f, forceOn(w, "ball"), 1e-3f);

  // Masks and categories through the scripts; unknown names are ignored.
  w.run(
      "setSensorGravityMask('field', 2); setObjectGravityCategory('ball', 1)\n"
      "setSensorGravityMask('nobody', 2); setObjectGravityCategory('nobody', 1)\n"
      "setSensorMinimumAndMaximumForces('nobody', 1, 2); linkSensor('field')");
  w.body("ball")->SetTransform(b2Vec2(2.5f, 0), 0);
  w.game().world().applySensorForceToObject(field, ball);
  EXPECT_EQ(0, forceOn(w, "ball"));
  w.run("setObjectGravityCategory('ball', 3)");
  w.game().world().applySensorForceToObject(field, ball);
  EXPECT_LT(forceOn(w, "ball"), 0);

  // A static object is never pushed, nor woken.
  w.sensor("rock", 2.5f, 1, 0.5f, -1);
  w.game().world().applySensorForceToObject(field, w.game().world().findObject("rock"));
  EXPECT_EQ(b2Vec2(0, 0), w.body("rock")->GetLinearVelocity());
  EXPECT_EQ(4, w.number("getGravityForceMultiplier()"));
  w.run("setGravityForceMultiplier(2.5)");
  EXPECT_EQ(2.5f, w.number("getGravityForceMultiplier()"));
}

// Box2D ends the contacts of a body it destroys: an object inside a field that is removed
// drops the field from its list, so no record points at the freed sensor.
TEST(SensorTest, RemovingAFieldTakesItOutOfTheListsOfWhatWasInside) {
  ContactWorld w;
  w.sensor("field", 0, 0, 2, 2);
  Record* ball = w.circle("ball", 0.5f, 0, 0.5f, 1);
  w.run("blockTable.blocks.plain = {}; objects.world.field.definition = 'plain'");
  w.step();
  ASSERT_EQ(1, ball->gravitySensors.size());
  w.run("function exitCollision(a, b) record('exit', a, b); _G.error('exit trouble') end");
  // The script's failure while Box2D destroys the body is raised once the removal is done.
  vxtest::Thrown thrown = vxtest::thrownBy([&] { w.run("removeObject('field')"); });
  EXPECT_NE(std::string::npos, thrown.message.find("exit trouble")) << thrown.message;
  EXPECT_EQ(nullptr, w.game().world().findObject("field"));
  EXPECT_EQ(0, ball->gravitySensors.size());
  EXPECT_TRUE(w.boolean("objects.world.ball.insideGravity == false"));
  EXPECT_EQ(1, w.calls("exit"));
  w.step();
}

// The world update applies the listed fields before every step.
TEST(SensorTest, TheWorldUpdatePullsObjectsTowardsTheFieldsTheyAreIn) {
  ContactWorld w;
  w.run(
      "function applyForcesAtPhysicsStep() end\n"
      "function removeBlocks() end\n"
      "function clearLuaForceFunctions() end\n"
      "function update() end\n"
      "setPhysicsEnabled(true)");
  w.sensor("field", 0, 0, 5, 2);
  w.run("setSensorMinimumAndMaximumForces('field', 0, 10); setObjectParameter('field', 27, 5)");
  w.circle("ball", 2.5f, 0, 0.5f, 1);
  w.circle("outside", 0, 10, 0.5f, 1);
  for (int frame = 0; frame < 10; ++frame) {
    w.game().update(0.1f);
  }
  EXPECT_LT(w.body("ball")->GetLinearVelocity().x, -0.1f);
  EXPECT_EQ(b2Vec2(0, 0), w.body("outside")->GetLinearVelocity());
}

}  // namespace
