#pragma once

// A fixture for the objects tests: a game object with an empty physics world,
// objects.world, objects.joints and blockTable.blocks ready for the scripts.

#include <gtest/gtest.h>

#include <string>

#include "scripting/GameLua.h"
#include "support/game/GameFixture.h"
#include "world/RenderObjectData.h"

namespace objtest {

class ObjectsTest : public ::testing::Test {
 protected:
  ObjectsTest() {
    game().world().resetPhysicsWorld(b2Vec2(0, 0), true);
    lua::LuaTable blocks(&fixture.lua());
    lua::LuaTable blockTable = game().blockTable();
    blockTable.setTable("blocks", blocks);
    game().setTable("blockTable", blockTable);
    run("objects.world = {}; objects.joints = {}");
  }

  GameLua& game() { return fixture.game(); }
  // One Box2D step without the game's contact rules (the creation tests look at bodies and
  // shapes alone; the rules need the scripts' tables and would keep their failures).
  void stepBodiesOnly(float dt, int velocityIterations, int positionIterations) {
    b2World* physics = game().world().getPhysicsWorld();
    b2ContactListener* rules = physics->GetContactManager().m_contactListener;
    b2ContactListener none;
    physics->SetContactListener(&none);
    physics->Step(dt, velocityIterations, positionIterations);
    physics->SetContactListener(rules);
  }
  void run(const std::string& code) { fixture.run(code); }
  float number(const std::string& expression) {
    run("result_ = " + expression);
    return game().getNumber("result_");
  }
  std::string text(const std::string& expression) {
    run("result_ = " + expression);
    return game().getString("result_").c_str();
  }
  RenderObjectData* record(const char* name) { return game().world().findObject(name); }
  // A dynamic 1 x 1 box of density 1 at (x, y).
  RenderObjectData* box(const std::string& name, float x = 0, float y = 0, float z = 1) {
    run("createBox('" + name + "', '', " + std::to_string(x) + ", " + std::to_string(y) +
        ", 1, 1, 1, 0.5, 0, true, false, " + std::to_string(z) + ")");
    return game().world().findObject(name.c_str());
  }
  RenderObjectData* circle(const std::string& name, float x = 0, float y = 0, bool quib = false) {
    run("createCircle('" + name + "', '', " + std::to_string(x) + ", " + std::to_string(y) +
        ", 0.5, 1, 0.5, 0, true, " + (quib ? "true" : "false") + ", 1)");
    return game().world().findObject(name.c_str());
  }

  vxtest::GameFixture fixture;
};

}  // namespace objtest
