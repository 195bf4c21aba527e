#pragma once

// A Lua value that engine code keeps alive through a reference in the interpreter's
// registry: the common part of the table and function handles. Each handle owns its own
// reference; copies share the value, never duplicate it. A handle should be destroyed
// before its state; one that outlives it becomes unbound when the state goes (it reaches
// the state through the state's anchor), so it never touches a closed interpreter.

#include "lang/Object.h"

struct lua_State;

namespace lua {

class LuaState;

// What a handle holds of its state: a small counted record that the state clears when it
// is destroyed. A thread state's record also holds the record of the state that created
// the interpreter, since closing that interpreter ends the thread too. Single-threaded
// like the interpreter, so the count is a plain int.
struct LuaStateAnchor {
  LuaStateAnchor(LuaState* owner, LuaStateAnchor* interpreter)
      : state(owner), creator(interpreter ? interpreter->acquire() : nullptr), refs(1) {}
  LuaStateAnchor(const LuaStateAnchor&) = delete;
  LuaStateAnchor& operator=(const LuaStateAnchor&) = delete;

  // The state while both it and its interpreter are open; null afterwards.
  LuaState* live() const { return creator && !creator->state ? nullptr : state; }

  LuaStateAnchor* acquire() {
    ++refs;
    return this;
  }
  void release() {
    if (--refs == 0) {
      if (creator) {
        creator->release();
      }
      delete this;
    }
  }

  LuaState* state;
  LuaStateAnchor* creator;
  int refs;
};

class LuaReference : public lang::Object {
 public:
  // The state the value lives in; null for an unbound handle and once the state is gone.
  LuaState* state() const { return m_anchor ? m_anchor->live() : nullptr; }

 protected:
  // Unbound: no state, no reference.
  LuaReference() : m_anchor(nullptr), m_ref(kNoReference) {}
  // Marks the constructors that adopt a registry reference the caller has just taken.
  struct Adopt {};

  LuaReference(LuaState* state, int reference, Adopt);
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

  // Drops the anchor and the reference without touching the interpreter.
  void detach();

  LuaStateAnchor* m_anchor;
  int m_ref;
};

}  // namespace lua
