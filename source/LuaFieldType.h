#pragma once

// The raw Lua type of a table field; scriptfields::typeOf (ScriptFields.h) is the one to
// use, this name stays until its last callers move over.

#include "ScriptFields.h"

inline int luaFieldType(const lua::LuaTable& table, const char* key) {
  return scriptfields::typeOf(table, key);
}
