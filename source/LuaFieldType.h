#pragma once

// The Lua type of a table field (LUA_TNUMBER, LUA_TSTRING...), without the conversions of
// lua::LuaTable's typed getters: where a number is wanted, a string that reads as one is
// still a string.

#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

inline int luaFieldType(const lua::LuaTable& table, const char* key) {
  lua_State* lua = table.state()->interpreter();
  lua::LuaStackRestore restore(lua);
  table.pushMember(key);
  return lua_type(lua, -1);
}
