#pragma once

// The engine's handle on one Lua value kept alive in the registry, normally a script
// function that engine code holds on to and calls later. Copies share the value (see
// lua::LuaReference).

#include "lua/LuaReference.h"

namespace lua {

class LuaFunction : public LuaReference {
 public:
  // Unbound: no state, no value.
  LuaFunction() {}
  // A handle on the number value; unbound for a null state.
  LuaFunction(LuaState* state, int value);

  // Calls the value with no arguments and no results; a script error arrives as an
  // exception. Throws lua::LuaException on an unbound handle.
  void operator()();

  // Pushes the value onto the Lua stack and leaves it there; throws lua::LuaException on
  // an unbound handle.
  void getRef() { pushValue(); }

 private:
  friend class LuaState;

  LuaFunction(LuaState* state, int reference, Adopt) : LuaReference(state, reference, Adopt()) {}
};

}  // namespace lua
