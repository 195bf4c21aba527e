/*
 * Builds the script-visible table of an engine object, stores native closures in it while keeping
 * a registry list of them, and calls or resumes script functions found in it by name. The
 * destructor walks that list to null each closure's object upvalue and clears key 0.
 */
#include "lua/LuaObject.h"

#include <lauxlib.h>

namespace lua {

LuaObject::LuaObject(LuaState* state) : LuaTable(state), m_closuresRef(-1) {
  // The restore guard returns the stack to its height on entry, whatever the pushes below leave.
  LuaStackRestore restore(boundInterpreter());
  LuaState::pushTable(state->interpreter(), this);
  state->pushLightUserData(this);
  state->rawSetI(-2, 0);
  state->pushString("_G");
  state->push(LUA_GLOBALSINDEX);
  state->setTable(-3);
  state->pushString("this");
  LuaState::pushTable(state->interpreter(), this);
  state->setTable(-3);
}

LuaObject::~LuaObject() {
  LuaState* luaState = state();
  if (!luaState) {
    return;  // the interpreter, and every closure with it, is gone already
  }
  lua_State* lua = luaState->interpreter();
  LuaStackRestore restore(lua);
  // Scripts may keep the closures anywhere: a null object makes each of them fail as a
  // script error from now on.
  if (m_closuresRef >= 0) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, m_closuresRef);
    // Upvalue 1 of each listed closure is its object pointer, replaced here by a null light
    // userdata.
    const int count = int(lua_objlen(lua, -1));
    for (int i = 1; i <= count; ++i) {
      lua_rawgeti(lua, -1, i);
      lua_pushlightuserdata(lua, nullptr);
      lua_setupvalue(lua, -2, 1);
      lua_pop(lua, 1);
    }
    lua_pop(lua, 1);
    luaL_unref(lua, LUA_REGISTRYINDEX, m_closuresRef);
  }
  // Key 0 no longer names an object.
  pushValue();
  lua_pushnil(lua);
  lua_rawseti(lua, -2, 0);
}

void LuaObject::storeClosure(const char* name) {
  lua_State* lua = boundInterpreter();
  const int closure = lua_gettop(lua);
  // The list is created on the first registration, so m_closuresRef stays -1 for an object without
  // closures.
  if (m_closuresRef < 0) {
    lua_newtable(lua);
    m_closuresRef = luaL_ref(lua, LUA_REGISTRYINDEX);
  }
  lua_rawgeti(lua, LUA_REGISTRYINDEX, m_closuresRef);
  lua_pushvalue(lua, closure);
  lua_rawseti(lua, -2, int(lua_objlen(lua, -2)) + 1);
  lua_pop(lua, 1);
  pushValue();
  state()->pushString(name);
  lua_pushvalue(lua, closure);
  state()->setTable(-3);
  // Drops the closure and everything pushed above it, leaving the stack as it was before the
  // closure was pushed.
  lua_settop(lua, closure - 1);
}

void LuaObject::registerClosure(const char* name, const LuaFunctor* functor,
                                int (*dispatch)(lua_State*)) {
  LuaStackRestore restore(boundInterpreter());
  state()->pushFunctorClosure(*functor, dispatch);
  storeClosure(name);
}

void LuaObject::call(const char* name) {
  LuaStackRestore restore(boundInterpreter());
  pushMember(name);
  state()->call(0, 0);
}

int LuaObject::resume(const char* name) {
  LuaStackRestore restore(boundInterpreter());
  pushMember(name);
  return state()->resume(0);
}

}  // namespace lua
