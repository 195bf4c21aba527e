#pragma once

// A game object with the script side the contact rules read: callbacks that log their
// arguments, block and damage-factor tables, a score table and "deadBlocks". Objects are
// made through the scripts' creators; the world is stepped directly, one physics step at a
// time, through the game object's own step (the one the world update takes).

#include <string>

#include "lua/LuaTable.h"
#include "scripting/GameLua.h"
#include "support/game/GameFixture.h"
#include "world/RenderObjectData.h"

class ContactWorld {
 public:
  ContactWorld();

  GameLua& game() { return fixture.game(); }
  void run(const std::string& code) { fixture.run(code); }
  // The value of a Lua expression evaluated in the game's environment.
  float number(const std::string& expression);
  bool boolean(const std::string& expression);
  std::string text(const std::string& expression);

  // A circle or box made by the scripts' creators, collisions enabled; quibs are active.
  RenderObjectData* circle(const char* name, float x, float y, float radius, float density,
                           bool isQuib = false);
  RenderObjectData* box(const char* name, float x, float y, float width, float height,
                        float density);
  // A static circle made a sensor of the given type.
  RenderObjectData* sensor(const char* name, float x, float y, float radius, int type);

  b2Body* body(const char* name) { return game().world().getBody(name); }
  void setVelocity(const char* name, float vx, float vy);
  void step();

  // Number of logged calls of one callback kind ("enter", "exit", "quib", "block").
  int calls(const char* kind);
  // Argument i (from 1) of the last logged call of that kind.
  float argument(const char* kind, int i);
  std::string name(const char* kind, int i);
  bool flag(const char* kind, int i);

  vxtest::GameFixture fixture;
};
