#pragma once

// Scope guard that puts the Lua stack height back when engine code is done with the
// stack, also when an exception leaves the scope. Every table access and every script
// call from the engine holds one.

#include <lua.h>

#include "lua/LuaState.h"

namespace lua {

class LuaStackRestore {
 public:
  explicit LuaStackRestore(LuaState* state) : LuaStackRestore(state->interpreter()) {}
  explicit LuaStackRestore(lua_State* lua) : m_lua(lua), m_top(lua_gettop(lua)) {}

  // Drops what was pushed since construction, or fills with nils when the stack has
  // become shorter.
  ~LuaStackRestore() { lua_settop(m_lua, m_top); }

  LuaStackRestore(const LuaStackRestore&) = delete;
  LuaStackRestore& operator=(const LuaStackRestore&) = delete;

 private:
  lua_State* m_lua;
  int m_top;
};

}  // namespace lua
