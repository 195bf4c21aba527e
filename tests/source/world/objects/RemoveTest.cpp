#include <functional>
#include <string>
#include <vector>

#include "ObjectsTest.h"
#include "physics/B2Adapter.h"
#include "support/Failures.h"

namespace {

using Record = RenderObjectData;
using objtest::ObjectsTest;

class RemoveTest : public ObjectsTest {
 protected:
  RemoveTest() {
    run("blockTable.blocks[''] = {}; blockTable.blocks.Bubble = {material = 'bubble'}");
  }
  b2World* world() { return game().world().getPhysicsWorld(); }
  bool inAnyBucket(const char* name) {
    for (auto it = game().world().depthBuckets().getIterator(); it; ++it) {
      if (it.value().indexOf(name) >= 0) {
        return true;
      }
    }
    return false;
  }
  // A revolute joint between two objects, made by the scripts' joint builder.
  void joint(const char* name, const char* a, const char* b) {
    run(std::string("createJoint({name = '") + name + "', type = 3, end1 = '" + a + "', end2 = '" +
        b + "'})");
  }
  // A removal link between two objects with the other end's timer.
  void link(const char* name, const char* a, const char* b, float timer) {
    run(std::string("createJoint({name = '") + name + "', type = 5, end1 = '" + a + "', end2 = '" +
        b + "', destroyTimer = " + std::to_string(timer) + "})");
  }
};

TEST_F(RemoveTest, TakesTheObjectOutOfEverything) {
  Record* a = box("a", 0, 0, 2.5f);
  Record* b = box("b", 3, 0);
  b->gravitySensors.add(a);
  a->decorations = new GameDecorationData();
  a->ownsDecorations = true;
  run("setObjectParameter('a', 32, 1); setObjectParameter('b', 32, 1);"
      "setObjectParameter('a', 32, 1)");
  ASSERT_EQ(3, game().world().trackedObjects().size());
  const int bodies = world()->GetBodyCount();

  run("removeObject('a')");
  EXPECT_EQ(nullptr, record("a"));
  EXPECT_EQ(bodies - 1, world()->GetBodyCount());
  EXPECT_FALSE(inAnyBucket("a"));
  EXPECT_TRUE(inAnyBucket("b"));
  // The tracked list keeps no pointer to it, however often it was entered.
  ASSERT_EQ(1, game().world().trackedObjects().size());
  EXPECT_EQ(b, game().world().trackedObjects()[0]);
  EXPECT_EQ(0, b->gravitySensors.size());
  // Its script table stays: the scripts reset objects.world themselves.
  EXPECT_EQ(0, number("objects.world.a.x"));
  // A second removal and an unknown name do nothing.
  run("removeObject('a'); removeObject('nobody')");
  EXPECT_EQ(bodies - 1, world()->GetBodyCount());
}

TEST_F(RemoveTest, QuibsLeaveTheQuibAndLaunchedTables) {
  circle("q1", 0, 0, true);
  circle("q2", 5, 0, true);
  circle("q3", 10, 0, true);
  run("setObjectParameter('q1', 1, 1)");  // launched
  ASSERT_TRUE(game().world().launchedObjects().containsKey("q1"));
  ASSERT_EQ(3, game().world().quibs().size());
  run("removeObject('q1'); removeObject('q2')");
  EXPECT_FALSE(game().world().launchedObjects().containsKey("q1"));
  EXPECT_FALSE(game().world().quibs().containsKey("q1"));
  EXPECT_FALSE(game().world().quibs().containsKey("q2"));
  EXPECT_TRUE(game().world().quibs().containsKey("q3"));
  for (auto it = game().world().quibs().getIterator(); it; ++it) {
    EXPECT_EQ(record("q3"), it.value());  // no freed record is left behind
  }
}

TEST_F(RemoveTest, BubblesFreeTheirGrunks) {
  struct Case {
    const char* definition;
    const char* expected;  // linkedBubble of the grunks afterwards
  } cases[] = {{"Bubble", ""}, {"", "bub"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    box("bub");
    box("g1");
    box("g2");
    run(std::string("objects.world.bub.definition = '") + c.definition +
        "'; objects.world.bub.linkedGrunks = {'g1', 'g2', 'gone'};"
        "objects.world.g1.linkedBubble = 'bub'; objects.world.g2.linkedBubble = 'bub'");
    run("removeObject('bub')");
    EXPECT_EQ(c.expected, text("objects.world.g1.linkedBubble"));
    EXPECT_EQ(c.expected, text("objects.world.g2.linkedBubble"));
    run("removeObject('g1'); removeObject('g2'); objects.world = {}");
  }
}

TEST_F(RemoveTest, RemovalLinksStartTheOtherEndsTimer) {
  box("a");
  box("b", 3, 0);
  box("c", 6, 0);
  box("x", 9, 0);
  link("ab", "a", "b", 2);
  link("ca", "c", "a", 0.5f);
  link("ax", "a", "x", 1);
  link("bc", "b", "c", 4);
  run("removeObject('x')");
  EXPECT_EQ(3, game().world().removalLinks().size());
  run("removeObject('a')");
  EXPECT_TRUE(record("b")->removalPending);
  EXPECT_EQ(2, record("b")->removalTimer);
  EXPECT_TRUE(record("c")->removalPending);
  EXPECT_EQ(0.5f, record("c")->removalTimer);
  ASSERT_EQ(1, game().world().removalLinks().size());
  EXPECT_EQ(lang::String("bc"), game().world().removalLinks()[0].name);
  EXPECT_TRUE(game().getTable("objects").getTable("joints").isNil("ab"));
  EXPECT_TRUE(game().getTable("objects").getTable("joints").isNil("ca"));
  EXPECT_TRUE(game().getTable("objects").getTable("joints").isNil("ax"));
  EXPECT_TRUE(game().getTable("objects").getTable("joints").isTable("bc"));
}

TEST_F(RemoveTest, LiveJointsGoWithEitherEnd) {
  box("a");
  box("b", 1, 0);
  box("c", 2, 0);
  joint("ab", "a", "b");
  joint("bc", "b", "c");
  joint("ca", "c", "a");
  ASSERT_EQ(3, world()->GetJointCount());
  run("removeObject('a')");
  EXPECT_EQ(1, world()->GetJointCount());
  ASSERT_EQ(1, game().world().joints().size());
  EXPECT_EQ(lang::String("bc"), game().world().joints()[0].name);
  lua::LuaTable joints = game().getTable("objects").getTable("joints");
  EXPECT_TRUE(joints.isNil("ab"));
  EXPECT_TRUE(joints.isNil("ca"));
  EXPECT_TRUE(joints.isTable("bc"));

  // A name that is not in the object table removes nothing.
  run("removeObject('ghost')");
  EXPECT_EQ(1, game().world().joints().size());
  EXPECT_TRUE(joints.isTable("bc"));
}

// Both ways of taking an object's joints away walk the joint list removing as they go: a
// walk that steps past the entry after a removed one keeps a record of a joint Box2D freed
// with the body, and the next walk over it destroys the joint again.
TEST_F(RemoveTest, EveryJointOfTheObjectGoesWhereverItIsListed) {
  struct Joint {
    const char* name;
    const char* end1;
    const char* end2;
  };
  struct Case {
    const char* label;
    std::vector<Joint> joints;
  };
  const Case layouts[] = {
      {"apart", {{"ab", "a", "b"}, {"bc", "b", "c"}, {"ca", "c", "a"}}},
      {"one after the other", {{"ab", "a", "b"}, {"ac", "a", "c"}, {"bc", "b", "c"}}},
      {"one after the other, as second end",
       {{"ba", "b", "a"}, {"ca", "c", "a"}, {"bc", "b", "c"}}},
      {"last two", {{"bc", "b", "c"}, {"ab", "a", "b"}, {"ca", "c", "a"}}},
      {"three in a row", {{"ab", "a", "b"}, {"ca", "c", "a"}, {"ab2", "a", "b"}, {"bc", "b", "c"}}},
  };
  for (const char* removal : {"removeObject('a')", "removeJointsFromObject('a')"}) {
    for (const Case& c : layouts) {
      SCOPED_TRACE(std::string(removal) + ", " + c.label);
      box("a");
      box("b", 1, 0);
      box("c", 2, 0);
      for (const Joint& j : c.joints) {
        joint(j.name, j.end1, j.end2);
      }
      run(removal);
      ASSERT_EQ(1, game().world().joints().size());
      EXPECT_EQ(lang::String("bc"), game().world().joints()[0].name);
      EXPECT_EQ(1, world()->GetJointCount());
      EXPECT_EQ(1, number("(function() local n = 0 for _ in _G.pairs(objects.joints) do n = n + 1 "
                          "end return n end)()"));
      // The joints left are walked again without meeting a freed one.
      run("removeJointsFromObject('b'); removeJointsFromObject('c')");
      EXPECT_EQ(0, game().world().joints().size());
      EXPECT_EQ(0, world()->GetJointCount());
      run("removeObject('a'); removeObject('b'); removeObject('c')");
    }
  }
}

TEST_F(RemoveTest, AMissingBlockDefinitionLeavesTheObjectWhole) {
  circle("q", 0, 0, true);
  run("setObjectParameter('q', 32, 1); objects.world.q.definition = 'Unknown'");
  const std::string error = fixture.runError("removeObject('q')");
  EXPECT_NE(std::string::npos, error.find("Unknown")) << error;
  ASSERT_NE(nullptr, record("q"));
  EXPECT_TRUE(game().world().quibs().containsKey("q"));
  EXPECT_EQ(1, game().world().trackedObjects().size());
  EXPECT_TRUE(inAnyBucket("q"));
}

// Scripts called back while Box2D destroys a body (the destruction listener).
class ScriptsInGoodbyes : public b2DestructionListener {
 public:
  explicit ScriptsInGoodbyes(std::function<void()> call) : m_call(std::move(call)) {}
  void SayGoodbye(b2Joint*) override { m_call(); }
  void SayGoodbye(b2Fixture*) override { m_call(); }

 private:
  std::function<void()> m_call;
};

// While Box2D destroys a body it walks that body's contacts and joints: a removal called
// back from there is refused, and the first removal finishes whole.
TEST_F(RemoveTest, CallbacksDuringRemovalCannotRemoveObjects) {
  box("a");
  box("b", 1, 0);
  box("c", 2, 0);
  joint("ab", "a", "b");
  std::vector<std::string> errors;
  ScriptsInGoodbyes listener(
      [&] { errors.push_back(fixture.runError("removeObject('a'); removeObject('c')")); });
  world()->SetDestructionListener(&listener);
  run("removeObject('a')");
  world()->SetDestructionListener(nullptr);
  EXPECT_FALSE(errors.empty());
  for (const std::string& e : errors) {
    EXPECT_EQ("removeObject: the physics world is locked while a body is removed or disabled", e);
  }
  EXPECT_EQ(nullptr, record("a"));
  EXPECT_NE(nullptr, record("c"));
  EXPECT_NE(nullptr, record("b"));
  EXPECT_EQ(2, world()->GetBodyCount());
  EXPECT_EQ(0, game().world().joints().size());
}

TEST_F(RemoveTest, ANewWorldTakesEveryObjectWithIt) {
  box("a");
  box("b", 1, 0);
  circle("q", 3, 0, true);
  joint("ab", "a", "b");
  link("link", "a", "b", 1);
  run("setObjectParameter('a', 32, 1); setObjectParameter('q', 1, 1)");
  record("b")->decorations = new GameDecorationData();
  record("b")->ownsDecorations = true;

  game().world().resetPhysicsWorld(b2Vec2(0, -10), false);
  EXPECT_NE(nullptr, world());
  EXPECT_EQ(0, world()->GetBodyCount());
  EXPECT_EQ(b2Vec2(0, -10), world()->GetGravity());
  EXPECT_FALSE(world()->GetAllowSleeping());
  EXPECT_FALSE(world()->GetAutoClearForces());
  EXPECT_EQ(nullptr, record("a"));
  EXPECT_EQ(0, game().world().quibs().size());
  EXPECT_EQ(0, game().world().launchedObjects().size());
  EXPECT_EQ(0, game().world().trackedObjects().size());
  EXPECT_EQ(0, game().world().joints().size());
  EXPECT_EQ(0, game().world().removalLinks().size());
  EXPECT_FALSE(inAnyBucket("a"));

  // The new world works as the old one did.
  box("a");
  EXPECT_EQ(1, world()->GetBodyCount());
}

}  // namespace
