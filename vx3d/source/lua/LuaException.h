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

}  // namespace lua
