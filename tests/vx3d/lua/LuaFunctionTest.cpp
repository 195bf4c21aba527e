/*
 * Tests for LuaFunction handles, which keep their own reference to a Lua function after the stack
 * slot it came from is gone. The fixture's function() reads a global into a handle under a stack
 * guard. collected() runs a full collection and then checks whether a function watched through a
 * weak-valued table is still referenced anywhere. The tests use both helpers to check calls,
 * errors, copies, pushing and unbound handles.
 */
#include "lua/LuaFunction.h"

#include <gtest/gtest.h>

#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "vx3d/lua/LuaTestSupport.h"

namespace lua {
namespace {

class LuaFunctionTest : public LuaStateTestBase {
 protected:
  // A handle on the global function of that name.
  LuaFunction function(const char* name) {
    // The guard pops the global on return, so the returned handle works only because it holds a
    // reference of its own, not the stack slot.
    LuaStackRestore restore(state.ptr());
    lua_getglobal(state->interpreter(), name);
    return state->toFunction(-1);
  }

  // True once nothing keeps the function that the weak table watches alive.
  bool collected() {
    // The table's values are weak, so after a full collection slot 1 is nil unless some handle
    // still references the function.
    lua_gc(state->interpreter(), LUA_GCCOLLECT, 0);
    return state->globals()->getTable("watched").isNil(1);
  }
};

TEST_F(LuaFunctionTest, CallRunsTheFunctionAndKeepsTheStack) {
  run("calls = 0 function count() calls = calls + 1 end");
  LuaFunction count = function("count");
  // The first call runs inside the stack check and the second outside it, so calls reaches 2.
  expectStackKept([&] { count(); });
  count();
  EXPECT_EQ(2.0f, globalNumber("calls"));
}

TEST_F(LuaFunctionTest, ScriptErrorsArriveAsExceptions) {
  run("function broken()\n  error('broken')\nend", "script");
  LuaFunction broken = function("broken");
  EXPECT_EQ("broken\nCall stack:\nscript(2)\n(end)\n",
            luaErrorOf([&] { expectStackKept([&] { broken(); }); }));
}

TEST_F(LuaFunctionTest, CopiesKeepTheFunctionAlive) {
  run("calls = 0 watched = setmetatable({(function() calls = calls + 1 end)}, {__mode = 'v'})");
  lua_State* lua = state->interpreter();
  lua_getglobal(lua, "watched");
  lua_rawgeti(lua, -1, 1);
  // The stack is cleared on the next line, so from here on the weak table and the handles are the
  // only things reaching the function.
  LuaFunction* first = new LuaFunction(state->toFunction(-1));
  state->setTop(0);
  LuaFunction copy(*first);
  delete first;
  EXPECT_FALSE(collected());
  copy();
  EXPECT_EQ(1.0f, globalNumber("calls"));

  LuaFunction& alias = copy;
  // Assigning a handle to itself must keep the reference; the collect and the call that follow
  // both prove it is still held.
  copy = alias;
  EXPECT_FALSE(collected());
  copy();
  EXPECT_EQ(2.0f, globalNumber("calls"));

  // Assigning an unbound handle drops the last reference, so the function becomes collectable.
  copy = LuaFunction();
  EXPECT_EQ(nullptr, copy.state());
  EXPECT_TRUE(collected());
}

TEST_F(LuaFunctionTest, GetRefPushesTheValue) {
  run("function f() end");
  LuaFunction f = function("f");
  int before = state->top();
  f.getRef();
  EXPECT_EQ(before + 1, state->top());
  EXPECT_TRUE(state->isFunction(-1));
  LuaFunction other;
  // toValue fills an existing handle from the stack, binding it to the same state.
  state->toValue(-1, other);
  EXPECT_EQ(state.ptr(), other.state());
  LuaState::pushFunction(state->interpreter(), &other);
  // Pushing the handle again yields the very same function, which rawEqual confirms without
  // calling any metamethods.
  EXPECT_TRUE(state->rawEqual(-1, -2));
  // A null handle pointer pushes nil, not an error.
  LuaState::pushFunction(state->interpreter(), nullptr);
  EXPECT_TRUE(state->isNil(-1));
}

TEST_F(LuaFunctionTest, NumberHandleHoldsTheNumber) {
  // Any value can back a handle; here it is the number 5, which getRef pushes back unchanged,
  // while calling it fails as Lua would.
  LuaFunction number(state.ptr(), 5);
  number.getRef();
  EXPECT_EQ(5.0f, state->toNumber(-1));
  state->pop(1);
  EXPECT_EQ("attempt to call a number value (call stack not available)",
            luaErrorOf([&] { number(); }));
  // A handle made with no state stays unbound.
  EXPECT_EQ(nullptr, LuaFunction(nullptr, 5).state());
}

TEST_F(LuaFunctionTest, UnboundHandlesRefuseCalls) {
  LuaFunction unbound;
  EXPECT_EQ("Access to a Lua value through an unbound handle", luaErrorOf([&] { unbound(); }));
  EXPECT_THROW(unbound.getRef(), LuaException);
  // The failed getRef leaves nothing on the stack.
  EXPECT_EQ(0, state->top());
  LuaState::pushFunction(state->interpreter(), &unbound);
  EXPECT_TRUE(state->isNil(-1));
}

}  // namespace
}  // namespace lua
