#include "lua/LuaFunction.h"

#include <lauxlib.h>
#include <lua.h>

#include "lua/LuaState.h"

namespace lua {

namespace {

// A registry reference to the number, or none without a state.
int referenceToNumber(LuaState* state, int value) {
  if (!state) {
    return -1;
  }
  lua_State* lua = state->interpreter();
  lua_pushnumber(lua, lua_Number(value));
  return luaL_ref(lua, LUA_REGISTRYINDEX);
}

}  // namespace

LuaFunction::LuaFunction(LuaState* state, int value)
    : LuaReference(state, referenceToNumber(state, value), Adopt()) {}

void LuaFunction::operator()() {
  pushValue();
  state()->call(0, 0);
}

}  // namespace lua
