// Physics queries: the script functions, until they are built.

#include "GameLua.h"

// Each query throws through notAvailable, so no value reaches the script.
float GameLua::getAngle(const lang::String&) {
  notAvailable("getAngle");
}

// The LuaState is never read before the throw.
int GameLua::getIntersectingObjects(lua::LuaState*) {
  notAvailable("getIntersectingObjects");
}

int GameLua::getRayCastedObjects(lua::LuaState*) {
  notAvailable("getRayCastedObjects");
}

int GameLua::getWorldPoint(lua::LuaState*) {
  notAvailable("getWorldPoint");
}

int GameLua::getLocalPoint(lua::LuaState*) {
  notAvailable("getLocalPoint");
}
