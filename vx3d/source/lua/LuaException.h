#pragma once

// The failure of the Lua bridge: script errors (with the script's call stack where the
// interpreter can still tell it), type errors of values read from the Lua stack, and
// compile errors.

#include "lang/Exception.h"

namespace lua {

class LuaException : public lang::Exception {
 public:
  explicit LuaException(const lang::Format& message) : lang::Exception(message) {}
};

// Text run within bounds (LuaState::Bounds) went beyond them: its author cannot mend it by
// a fix in one place, and callers that keep what text assigned treat it as unreadable.
class LuaBoundsException : public LuaException {
 public:
  explicit LuaBoundsException(const lang::Format& message) : LuaException(message) {}
};

}  // namespace lua
