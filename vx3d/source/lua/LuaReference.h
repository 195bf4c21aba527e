#pragma once

// A Lua value that engine code keeps alive through a reference in the interpreter's
// registry: the common part of the table and function handles. Each handle owns its own
// reference; copies share the value, never duplicate it. Every handle must be destroyed
// before the state it belongs to.

#include "lang/Object.h"

struct lua_State;

namespace lua {

class LuaState;

class LuaReference : public lang::Object {
 public:
  // The state the value lives in; null for an unbound handle.
  LuaState* state() const { return m_state; }

 protected:
  // Unbound: no state, no reference.
  LuaReference() : m_state(nullptr), m_ref(kNoReference) {}
  // Marks the constructors that adopt a registry reference the caller has just taken.
  struct Adopt {};

  LuaReference(LuaState* state, int reference, Adopt) : m_state(state), m_ref(reference) {}
  // A new reference to other's value, when other holds one.
  LuaReference(const LuaReference& other);
  // Takes the new reference before releasing the old one, so self-assignment keeps the
  // value; assigning an unbound handle makes this one unbound.
  LuaReference& operator=(const LuaReference& other);
  ~LuaReference() override;

  // The interpreter of a bound handle; throws lua::LuaException for an unbound one.
  lua_State* boundInterpreter() const;
  // Pushes the value onto the stack of its interpreter and returns that interpreter.
  lua_State* pushValue() const;

 private:
  friend class LuaState;

  static const int kNoReference = -1;

  LuaState* m_state;
  int m_ref;
};

}  // namespace lua
