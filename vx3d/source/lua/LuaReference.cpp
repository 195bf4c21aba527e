/*
 * Manages the registry reference and state anchor of a Lua value handle: copying takes a fresh
 * registry reference to the same value, destruction releases the reference only while the state is
 * still open, and every access first checks that the handle is bound.
 */
#include "lua/LuaReference.h"

#include <lauxlib.h>
#include <lua.h>

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"

namespace lua {

LuaReference::LuaReference(LuaState* state, int reference, Adopt)
    : m_anchor(state ? state->anchor()->acquire() : nullptr),
      m_ref(state ? reference : kNoReference) {}

LuaReference::LuaReference(const LuaReference& other)
    : lang::Object(), m_anchor(nullptr), m_ref(kNoReference) {
  LuaState* otherState = other.state();
  if (otherState) {
    // The anchor is shared even when other holds no reference; lua_rawgeti pushes the value and
    // luaL_ref pops it into a new reference.
    m_anchor = other.m_anchor->acquire();
    if (other.m_ref >= 0) {
      lua_State* lua = otherState->interpreter();
      lua_rawgeti(lua, LUA_REGISTRYINDEX, other.m_ref);
      m_ref = luaL_ref(lua, LUA_REGISTRYINDEX);
    }
  }
}

LuaReference& LuaReference::operator=(const LuaReference& other) {
  LuaStateAnchor* oldAnchor = m_anchor;
  int oldRef = m_ref;
  LuaState* otherState = other.state();
  if (otherState && other.m_ref >= 0) {
    lua_State* lua = otherState->interpreter();
    lua_rawgeti(lua, LUA_REGISTRYINDEX, other.m_ref);
    m_ref = luaL_ref(lua, LUA_REGISTRYINDEX);
    m_anchor = other.m_anchor->acquire();
  } else {
    // Unlike the copy constructor, assigning from a handle without a reference also drops the
    // anchor.
    m_anchor = nullptr;
    m_ref = kNoReference;
  }
  if (oldAnchor) {
    // An interpreter that is already closed is not touched; the anchor is released either way.
    if (oldAnchor->live() && oldRef >= 0) {
      luaL_unref(oldAnchor->live()->interpreter(), LUA_REGISTRYINDEX, oldRef);
    }
    oldAnchor->release();
  }
  return *this;
}

LuaReference::~LuaReference() {
  if (m_anchor) {
    if (m_anchor->live() && m_ref >= 0) {
      luaL_unref(m_anchor->live()->interpreter(), LUA_REGISTRYINDEX, m_ref);
    }
    m_anchor->release();
  }
}

void LuaReference::detach() {
  if (m_anchor) {
    m_anchor->release();
  }
  m_anchor = nullptr;
  m_ref = kNoReference;
}

lua_State* LuaReference::boundInterpreter() const {
  LuaState* bound = state();
  if (!bound || m_ref < 0) {
    lang::throwError(LuaException(lang::Format("Access to a Lua value through an unbound handle")));
  }
  return bound->interpreter();
}

lua_State* LuaReference::pushValue() const {
  lua_State* lua = boundInterpreter();
  lua_rawgeti(lua, LUA_REGISTRYINDEX, m_ref);
  return lua;
}

}  // namespace lua
