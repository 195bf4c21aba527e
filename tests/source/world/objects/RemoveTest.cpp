#include <functional>
#include <string>
#include <vector>

#include "ObjectsTestAccess.h"
#include "physics/B2Adapter.h"
#include "support/Failures.h"

namespace {

using Record = GameLua::RenderObjectData;
using objtest::ObjectsTest;

class RemoveTest : public ObjectsTest {
 protected:
  RemoveTest() {
    run("blockTable.blocks[''] = {}; blockTable.blocks.Bubble = {material = 'bubble'}");
  }
  b2World* world() { return game().getPhysicsWorld(); }
  bool inAnyBucket(const char* name) {
    for (auto it = ObjectsTestAccess::buckets(game()).getIterator(); it; ++it) {
      if (it.value().indexOf(name) >= 0) {
        return true;
      }
    }
    return false;
  }
  // A revolute joint between two objects, recorded as the joint builder records it.
  void joint(const char* name, const char* a, const char* b) {
    b2RevoluteJointDef def;
    def.Initialize(record(a)->body, record(b)->body, record(a)->body->GetPosition());
    GameLua::jointData data;
    data.name = name;
    data.end1 = a;
    data.end2 = b;
    data.joint = world()->CreateJoint(&def);
    ObjectsTestAccess::joints(game()).add(data);
    run(std::string("objects.joints['") + name + "'] = {}");
  }
  void link(const char* name, const char* a, const char* b, float timer) {
    GameLua::jointData data;
    data.name = name;
    data.end1 = a;
    data.end2 = b;
    ObjectsTestAccess::removalLinks(game()).add(data);
    run(std::string("objects.joints['") + name + "'] = {destroyTimer = " + std::to_string(timer) +
        "}");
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
  ASSERT_EQ(3, ObjectsTestAccess::tracked(game()).size());
  const int bodies = world()->GetBodyCount();

  run("removeObject('a')");
  EXPECT_EQ(nullptr, record("a"));
  EXPECT_EQ(bodies - 1, world()->GetBodyCount());
  EXPECT_FALSE(inAnyBucket("a"));
  EXPECT_TRUE(inAnyBucket("b"));
  // The tracked list keeps no pointer to it, however often it was entered.
  ASSERT_EQ(1, ObjectsTestAccess::tracked(game()).size());
  EXPECT_EQ(b, ObjectsTestAccess::tracked(game())[0]);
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
  ASSERT_TRUE(ObjectsTestAccess::launched(game()).containsKey("q1"));
  ASSERT_EQ(3, ObjectsTestAccess::quibs(game()).size());
  run("removeObject('q1'); removeObject('q2')");
  EXPECT_FALSE(ObjectsTestAccess::launched(game()).containsKey("q1"));
  EXPECT_FALSE(ObjectsTestAccess::quibs(game()).containsKey("q1"));
  EXPECT_FALSE(ObjectsTestAccess::quibs(game()).containsKey("q2"));
  EXPECT_TRUE(ObjectsTestAccess::quibs(game()).containsKey("q3"));
  for (auto it = ObjectsTestAccess::quibs(game()).getIterator(); it; ++it) {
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
  link("ab", "a", "b", 2);
  link("ca", "c", "a", 0.5f);
  link("ax", "a", "gone", 1);
  link("bc", "b", "c", 4);
  run("removeObject('a')");
  EXPECT_TRUE(record("b")->removalPending);
  EXPECT_EQ(2, record("b")->removalTimer);
  EXPECT_TRUE(record("c")->removalPending);
  EXPECT_EQ(0.5f, record("c")->removalTimer);
  ASSERT_EQ(1, ObjectsTestAccess::removalLinks(game()).size());
  EXPECT_EQ(lang::String("bc"), ObjectsTestAccess::removalLinks(game())[0].name);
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
  ASSERT_EQ(1, ObjectsTestAccess::joints(game()).size());
  EXPECT_EQ(lang::String("bc"), ObjectsTestAccess::joints(game())[0].name);
  lua::LuaTable joints = game().getTable("objects").getTable("joints");
  EXPECT_TRUE(joints.isNil("ab"));
  EXPECT_TRUE(joints.isNil("ca"));
  EXPECT_TRUE(joints.isTable("bc"));

  // A name that is not in the object table still loses its joint records.
  GameLua::jointData ghost;
  ghost.name = "ghostJoint";
  ghost.end1 = "ghost";
  ghost.end2 = "b";
  ObjectsTestAccess::joints(game()).add(ghost);
  run("objects.joints.ghostJoint = {}; removeObject('ghost')");
  EXPECT_EQ(1, ObjectsTestAccess::joints(game()).size());
  EXPECT_TRUE(joints.isNil("ghostJoint"));
}

TEST_F(RemoveTest, AMissingBlockDefinitionLeavesTheObjectWhole) {
  circle("q", 0, 0, true);
  run("setObjectParameter('q', 32, 1); objects.world.q.definition = 'Unknown'");
  const std::string error = fixture.runError("removeObject('q')");
  EXPECT_NE(std::string::npos, error.find("Unknown")) << error;
  ASSERT_NE(nullptr, record("q"));
  EXPECT_TRUE(ObjectsTestAccess::quibs(game()).containsKey("q"));
  EXPECT_EQ(1, ObjectsTestAccess::tracked(game()).size());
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
  EXPECT_EQ(0, ObjectsTestAccess::joints(game()).size());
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

  game().resetPhysicsWorld(b2Vec2(0, -10), false);
  EXPECT_NE(nullptr, world());
  EXPECT_EQ(0, world()->GetBodyCount());
  EXPECT_EQ(b2Vec2(0, -10), world()->GetGravity());
  EXPECT_FALSE(world()->GetAllowSleeping());
  EXPECT_FALSE(world()->GetAutoClearForces());
  EXPECT_EQ(nullptr, record("a"));
  EXPECT_EQ(0, ObjectsTestAccess::quibs(game()).size());
  EXPECT_EQ(0, ObjectsTestAccess::launched(game()).size());
  EXPECT_EQ(0, ObjectsTestAccess::tracked(game()).size());
  EXPECT_EQ(0, ObjectsTestAccess::joints(game()).size());
  EXPECT_EQ(0, ObjectsTestAccess::removalLinks(game()).size());
  EXPECT_FALSE(inAnyBucket("a"));

  // The new world works as the old one did.
  box("a");
  EXPECT_EQ(1, world()->GetBodyCount());
}

}  // namespace
