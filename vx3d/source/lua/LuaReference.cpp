#include "lua/LuaReference.h"

#include <lauxlib.h>
#include <lua.h>

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"

namespace lua {

LuaReference::LuaReference(const LuaReference& other)
    : lang::Object(), m_state(other.m_state), m_ref(kNoReference) {
  if (m_state && other.m_ref >= 0) {
    lua_State* lua = m_state->interpreter();
    lua_rawgeti(lua, LUA_REGISTRYINDEX, other.m_ref);
    m_ref = luaL_ref(lua, LUA_REGISTRYINDEX);
  }
}

LuaReference& LuaReference::operator=(const LuaReference& other) {
  lua_State* oldLua = m_state ? m_state->interpreter() : nullptr;
  int oldRef = m_ref;
  lua_State* lua = other.m_state ? other.m_state->interpreter() : nullptr;
  if (lua && other.m_ref >= 0) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, other.m_ref);
    m_ref = luaL_ref(lua, LUA_REGISTRYINDEX);
    m_state = other.m_state;
  } else {
    m_state = nullptr;
    m_ref = kNoReference;
  }
  if (oldLua && oldRef >= 0) {
    luaL_unref(oldLua, LUA_REGISTRYINDEX, oldRef);
  }
  return *this;
}

LuaReference::~LuaReference() {
  if (m_state && m_ref >= 0) {
    luaL_unref(m_state->interpreter(), LUA_REGISTRYINDEX, m_ref);
  }
}

lua_State* LuaReference::boundInterpreter() const {
  if (!m_state || m_ref < 0) {
    lang::throwError(LuaException(lang::Format("Access to a Lua value through an unbound handle")));
  }
  return m_state->interpreter();
}

lua_State* LuaReference::pushValue() const {
  lua_State* lua = boundInterpreter();
  lua_rawgeti(lua, LUA_REGISTRYINDEX, m_ref);
  return lua;
}

}  // namespace lua
