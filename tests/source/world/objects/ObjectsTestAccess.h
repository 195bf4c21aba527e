#pragma once

// The objects tests' view of the game object's tables, and a fixture with an empty world,
// objects.world, objects.joints and blockTable.blocks ready for the scripts.

#include <gtest/gtest.h>

#include <string>

#include "scripting/GameLua.h"
#include "support/game/GameFixture.h"
#include "world/RenderObjectData.h"

struct ObjectsTestAccess {
  using Record = GameLua::RenderObjectData;
  static lang::Hashtable<lang::String, Record*, lang::Hash<lang::String> >& quibs(GameLua& g) {
    return g.m_quibs;
  }
  static lang::Hashtable<lang::String, Record*, lang::Hash<lang::String> >& launched(GameLua& g) {
    return g.m_launchedObjects;
  }
  static lang::Hashtable<int, lang::Array<lang::String>, lang::Hash<int> >& buckets(GameLua& g) {
    return g.m_depthBuckets;
  }
  static lang::Array<Record*>& tracked(GameLua& g) { return g.m_trackedObjects; }
  static lang::Array<GameLua::jointData>& joints(GameLua& g) { return g.m_joints; }
  static lang::Array<GameLua::jointData>& removalLinks(GameLua& g) { return g.m_removalLinks; }
  static lang::Array<GameLua::jointData>& brokenJoints(GameLua& g) { return g.m_brokenJoints; }
  static lua::LuaTable blockTable(GameLua& g) { return g.blockTable(); }
  static float physicsScale(GameLua& g) { return g.m_physicsScale; }
  // One Box2D step without the game's contact rules (the creation tests look at bodies and
  // shapes alone; the rules need the scripts' tables and would keep their failures).
  static void stepBodiesOnly(GameLua& g, float dt, int velocityIterations, int positionIterations) {
    b2ContactListener none;
    g.m_world->SetContactListener(&none);
    g.m_world->Step(dt, velocityIterations, positionIterations);
    g.m_world->SetContactListener(static_cast<b2ContactListener*>(&g));
  }
};

namespace objtest {

class ObjectsTest : public ::testing::Test {
 protected:
  ObjectsTest() {
    game().resetPhysicsWorld(b2Vec2(0, 0), true);
    lua::LuaTable blocks(&fixture.lua());
    ObjectsTestAccess::blockTable(game()).setTable("blocks", blocks);
    game().setTable("blockTable", ObjectsTestAccess::blockTable(game()));
    run("objects.world = {}; objects.joints = {}");
  }

  GameLua& game() { return fixture.game(); }
  void run(const std::string& code) { fixture.run(code); }
  float number(const std::string& expression) {
    run("result_ = " + expression);
    return game().getNumber("result_");
  }
  std::string text(const std::string& expression) {
    run("result_ = " + expression);
    return game().getString("result_").c_str();
  }
  GameLua::RenderObjectData* record(const char* name) { return game().findObject(name); }
  // A dynamic 1 x 1 box of density 1 at (x, y).
  GameLua::RenderObjectData* box(const std::string& name, float x = 0, float y = 0, float z = 1) {
    run("createBox('" + name + "', '', " + std::to_string(x) + ", " + std::to_string(y) +
        ", 1, 1, 1, 0.5, 0, true, false, " + std::to_string(z) + ")");
    return game().findObject(name.c_str());
  }
  GameLua::RenderObjectData* circle(const std::string& name, float x = 0, float y = 0,
                                    bool quib = false) {
    run("createCircle('" + name + "', '', " + std::to_string(x) + ", " + std::to_string(y) +
        ", 0.5, 1, 0.5, 0, true, " + (quib ? "true" : "false") + ", 1)");
    return game().findObject(name.c_str());
  }

  vxtest::GameFixture fixture;
};

}  // namespace objtest
