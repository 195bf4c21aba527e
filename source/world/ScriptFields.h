#pragma once

// Strict reads of script table fields for the contact and joint rules: a field counts as
// a number, string or boolean only when it holds exactly that Lua type (the table
// handle's own readers also take numeric strings as numbers), and a missing or mistyped
// field reads as the rule's default.

#include <lua.h>

#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace scriptfields {

template <class Key>
int typeOf(const lua::LuaTable& table, const Key& key) {
  lua::LuaState* state = table.state();
  if (!state) {
    // The handle's own accessor raises the unbound-table error.
    table.isNil(key);
    return LUA_TNIL;
  }
  lua::LuaStackRestore restore(state);
  table.pushMember(key);
  return lua_type(state->interpreter(), -1);
}

template <class Key>
bool isNumber(const lua::LuaTable& table, const Key& key) {
  return typeOf(table, key) == LUA_TNUMBER;
}

template <class Key>
bool isString(const lua::LuaTable& table, const Key& key) {
  return typeOf(table, key) == LUA_TSTRING;
}

template <class Key>
bool isBoolean(const lua::LuaTable& table, const Key& key) {
  return typeOf(table, key) == LUA_TBOOLEAN;
}

template <class Key>
float numberOr(const lua::LuaTable& table, const Key& key, float fallback) {
  return isNumber(table, key) ? table.getNumber(key) : fallback;
}

template <class Key>
bool booleanOr(const lua::LuaTable& table, const Key& key, bool fallback) {
  return isBoolean(table, key) ? table.getBoolean(key) : fallback;
}

// Only the boolean true; true values of other types do not count.
template <class Key>
bool isTrue(const lua::LuaTable& table, const Key& key) {
  return booleanOr(table, key, false);
}

// A script function the engine is about to call: a name the scripts do not define raises
// one script error naming it, not Lua's anonymous "attempt to call a nil value".
inline void requireFunction(const lua::LuaTable& table, const char* name) {
  if (typeOf(table, name) != LUA_TFUNCTION) {
    throw lua::LuaException(
        lang::Format("Script function \"{0}\" is not defined", lang::String(name)));
  }
}

}  // namespace scriptfields
