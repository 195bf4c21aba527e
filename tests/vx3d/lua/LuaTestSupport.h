#pragma once

// Shared pieces of the Lua bridge tests: a fixture with a fresh interpreter, chunk
// running, message rendering and a check of the Lua stack height around engine calls.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "lang/Ptr.h"
#include "lang/Throwable.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "support/Failures.h"

namespace lua {

using vxtest::messageOf;

class LuaStateTestBase : public ::testing::Test {
 protected:
  LuaStateTestBase() : state(new LuaState()) {}

  // Compiles and runs a chunk under the given name.
  void run(const char* source, const char* name = "test") {
    state->compile(source, int(std::strlen(source)), name, nullptr);
  }

  // The message of the lua::LuaException that running the engine call throws; fails the
  // test when it throws nothing.
  std::string luaErrorOf(const std::function<void()>& engineCall) {
    try {
      engineCall();
    } catch (const LuaException& error) {
      return messageOf(error);
    }
    ADD_FAILURE() << "no lua::LuaException";
    return std::string();
  }

  // Runs an engine call with two values already on the stack and checks that the stack
  // is as high afterwards as before, whether the call returns or throws.
  void expectStackKept(const std::function<void()>& engineCall) {
    state->pushNumber(1);
    state->pushString("below");
    int before = state->top();
    try {
      engineCall();
    } catch (...) {
      EXPECT_EQ(before, state->top());
      state->pop(2);
      throw;
    }
    EXPECT_EQ(before, state->top());
    state->pop(2);
  }

  // The global's value as a number, for checking what a script did.
  float globalNumber(const char* name) { return state->globals()->getNumber(name); }

  lang::Ptr<LuaState> state;
};

}  // namespace lua
