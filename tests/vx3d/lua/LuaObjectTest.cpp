/*
 * Tests for LuaObject, the engine object that scripts see as a table holding its registered native
 * methods. Sample, LoudSample, Miscounting and Calculator each register their methods in their
 * constructors, and most of them then publish themselves as the global obj or calc. The tests
 * drive those methods from scripts run through the fixture. They check return counts, the
 * arguments a method sees, overrides, failures, limits on coroutines, and calls from the engine
 * into script functions stored on the table.
 */
#include "lua/LuaObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/String.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "vx3d/lua/LuaTestSupport.h"

namespace lua {
namespace {

// Copies by length rather than up to the first zero byte, so strings with embedded zeros stay
// whole.
std::string text(const lang::String& value) {
  return std::string(value.c_str(), value.length());
}

// A script object with raw methods of every shape the tests need, published as "obj".
class Sample : public LuaObject {
 public:
  explicit Sample(LuaState* state) : LuaObject(state) {
    registerLuaMethod("pair", this, &Sample::pair);
    registerLuaMethod("nothing", this, &Sample::nothing);
    registerLuaMethod("arguments", this, &Sample::arguments);
    registerLuaMethod("fail", this, &Sample::fail);
    registerLuaMethod("wantsNumber", this, &Sample::wantsNumber);
    registerLuaMethod<Sample>("speak", this, &Sample::speak);
    // Publishing in the constructor means every test that builds a Sample can use obj from scripts
    // right away.
    state->globals()->setTable("obj", this);
  }

  int pair(LuaState* state) {
    state->pushNumber(1);
    state->pushString("two");
    return 2;
  }

  int nothing(LuaState* state) {
    state->pushNumber(99);
    // Pushes a value but counts none, so the script receives zero results; select('#') then gives
    // 0.
    return 0;
  }

  int arguments(LuaState* state) {
    // Records the stack as the method saw it: top is the argument count, and types holds one name
    // per position starting at 1.
    top = state->top();
    types.clear();
    for (int i = 1; i <= top; ++i) {
      types.push_back(LuaState::toString(state->type(i)));
    }
    return 0;
  }

  int fail(LuaState*) {
    lang::throwError(io::IOException(lang::Format("Failed to open {0} with errno {1}", "x", 2)));
  }

  int wantsNumber(LuaState* state) {
    state->pushNumber(state->toNumber(1) * 2);
    return 1;
  }

  virtual int speak(LuaState* state) {
    state->pushString("base");
    return 1;
  }

  // top starts at -1 so a test can tell that arguments never ran.
  int top = -1;
  std::vector<std::string> types;
};

class LoudSample : public Sample {
 public:
  using Sample::Sample;

  int speak(LuaState* state) override {
    state->pushString("derived");
    return 1;
  }
};

class LuaObjectTest : public LuaStateTestBase {
 protected:
  std::string globalString(const char* name) { return text(state->globals()->getString(name)); }
};

TEST_F(LuaObjectTest, NewTableHoldsTheReservedEntriesOnly) {
  LuaObject object(state.ptr());
  EXPECT_EQ(3, object.size());
  state->globals()->setTable("obj", object);
  run("selfLink = obj.this == obj and obj.this.this == obj; globalLink = obj._G == _G; "
      "keyType = type(obj[0])");
  EXPECT_TRUE(state->globals()->getBoolean("selfLink"));
  EXPECT_TRUE(state->globals()->getBoolean("globalLink"));
  EXPECT_EQ("userdata", globalString("keyType"));
  object.pushMember(0);
  // Key 0 holds the C++ object's own address as light userdata.
  EXPECT_EQ(static_cast<void*>(&object), state->toLightUserData(-1));
}

TEST_F(LuaObjectTest, GetThisPtrFindsTheObjectOrExplains) {
  LuaObject object(state.ptr());
  LuaState::pushTable(state->interpreter(), object);
  // The table pushed at position 1 carries the object's address under key 0, and getThisPtr reads
  // it back from there.
  EXPECT_EQ(static_cast<void*>(&object), LuaState::getThisPtr(state->interpreter(), 1));
  state->newTable();
  state->pushNumber(3);
  // Both failures must leave the plain table and the number on the stack where they were.
  expectStackKept([&] {
    EXPECT_EQ(
        "Failed to get this pointer because table at stack index 2 has no user data zero "
        "element  (call stack not available)",
        luaErrorOf([&] { LuaState::getThisPtr(state->interpreter(), 2); }));
    EXPECT_EQ(
        "Failed to get this pointer because value at stack index 3 is NUMBER  (call stack not "
        "available)",
        luaErrorOf([&] { LuaState::getThisPtr(state->interpreter(), 3); }));
  });
}

TEST_F(LuaObjectTest, RawMethodsReturnWhatTheyCount) {
  Sample sample(state.ptr());
  run("a, b = obj.pair() n = select('#', obj.nothing())");
  EXPECT_EQ(1.0f, globalNumber("a"));
  EXPECT_EQ("two", globalString("b"));
  EXPECT_EQ(0.0f, globalNumber("n"));
}

TEST_F(LuaObjectTest, RawMethodsSeeTheArgumentsAsPassed) {
  Sample sample(state.ptr());
  run("obj.arguments(1, 'a', nil, {}, true)");
  // Five arguments, including the nil in the middle, are all on the stack, so top is 5.
  EXPECT_EQ(5, sample.top);
  EXPECT_EQ((std::vector<std::string>{"NUMBER", "STRING", "NIL", "TABLE", "BOOLEAN"}),
            sample.types);
  // A colon call passes obj itself as the first argument, so the method sees one TABLE.
  run("obj:arguments()");
  EXPECT_EQ((std::vector<std::string>{"TABLE"}), sample.types);
}

// Raw methods whose count disagrees with what they pushed.
class Miscounting : public LuaObject {
 public:
  explicit Miscounting(LuaState* state) : LuaObject(state) {
    registerLuaMethod("tooMany", this, &Miscounting::tooMany);
    registerLuaMethod("negative", this, &Miscounting::negative);
    registerLuaMethod("pause", this, &Miscounting::pause);
    state->globals()->setTable("obj", this);
  }

  int tooMany(LuaState* state) {
    state->pushNumber(1);
    // Claims 3 results with only one value pushed above its argument.
    return 3;
  }
  int negative(LuaState*) { return -2; }
  // The count of a yield is negative too, and stays allowed.
  int pause(LuaState* state) {
    state->pushNumber(7);
    // The negative count that yield returns must pass the result check, unlike the count from
    // negative().
    return state->yield(1);
  }
};

// The interpreter would hand the script values from below the method's stack frame, or
// take a negative count for a yield.
TEST_F(LuaObjectTest, RawMethodCountsBeyondWhatWasPushedFail) {
  Miscounting object(state.ptr());
  // The nil argument plus the one pushed number make 2 values, fewer than the 3 claimed, so the
  // call fails and the stack is restored.
  EXPECT_EQ("Native method returned 3 results with 2 values on its Lua stack",
            luaErrorOf([&] { expectStackKept([&] { run("obj.tooMany(nil)"); }); }));
  EXPECT_EQ("Native method returned -2 results with 0 values on its Lua stack",
            luaErrorOf([&] { expectStackKept([&] { run("obj.negative()"); }); }));
  // The same count error is catchable by pcall inside the script.
  run("ok = pcall(obj.tooMany)");
  EXPECT_FALSE(state->globals()->getBoolean("ok"));

  run("function steps() got = obj.pause() end");
  LuaState* thread = state->newThread();
  lua_getglobal(thread->interpreter(), "steps");
  // The method's yield suspends the whole coroutine, and 7 is what it hands back to the resumer.
  EXPECT_EQ(LUA_YIELD, thread->resume(0));
  EXPECT_EQ(7.0f, thread->toNumber(-1));
  thread->pushNumber(5);
  // The 5 resumed with becomes the result of obj.pause(), so got is 5 once steps finishes.
  EXPECT_EQ(0, thread->resume(1));
  EXPECT_EQ(5.0f, globalNumber("got"));
  // newThread returns a state that the caller must delete.
  delete thread;
}

TEST_F(LuaObjectTest, RegisteringANameAgainReplacesTheMethod) {
  Sample sample(state.ptr());
  sample.registerLuaMethod("pair", &sample, &Sample::wantsNumber);
  run("replaced = obj.pair(21)");
  EXPECT_EQ(42.0f, globalNumber("replaced"));
  // Sample registers 6 methods on top of the 3 reserved entries, making 9; registering pair again
  // replaces the entry instead of adding a tenth.
  EXPECT_EQ(9, sample.size());
}

TEST_F(LuaObjectTest, VirtualMethodsRunTheOverride) {
  LoudSample sample(state.ptr());
  run("said = obj.speak()");
  // speak is registered through Sample's member pointer, but it is virtual, so the call reaches
  // LoudSample's override.
  EXPECT_EQ("derived", globalString("said"));
}

TEST_F(LuaObjectTest, MethodFailuresReachTheEngineCaller) {
  Sample sample(state.ptr());
  try {
    expectStackKept([&] { run("obj.fail()"); });
    FAIL() << "no exception";
  } catch (const io::IOException& error) {
    // The engine's own exception type and text come through, not a LuaException.
    EXPECT_EQ("Failed to open x with errno 2", messageOf(error));
  }
  EXPECT_EQ(
      "Excepted type NUMBER at stack position 1 but found STRING\nCall stack:\nscript(2)\n(end)\n",
      luaErrorOf([&] { run("local x = 1\nobj.wantsNumber('3')", "script"); }));
  // From inside pcall the engine exception shows up only as a failed call, and the script goes on.
  run("ok = pcall(obj.fail)");
  EXPECT_FALSE(state->globals()->getBoolean("ok"));
}

TEST_F(LuaObjectTest, MethodsRefuseCoroutinesTheEngineDidNotCreate) {
  Sample sample(state.ptr());
  EXPECT_EQ(
      "Engine method called from a coroutine that the engine did not create\nCall "
      "stack:\nco(1)\n(end)\n",
      luaErrorOf([&] { run("coroutine.wrap(function() obj.pair() end)()", "co"); }));
}

TEST_F(LuaObjectTest, CallRunsTheScriptFunctionOfTheTable) {
  Sample sample(state.ptr());
  run("function obj.record(...) count = select('#', ...) first, second, third, fourth = ... end");
  expectStackKept([&] { sample.call("record"); });
  // No arguments after the name, so the script function receives none.
  EXPECT_EQ(0.0f, globalNumber("count"));
  expectStackKept([&] { sample.call("record", lang::String("s"), 1.5f, 2.0f, 3.0f); });
  EXPECT_EQ(4.0f, globalNumber("count"));
  // Values arrive in the order given: the string first, then the three numbers, so fourth is 3.
  EXPECT_EQ("s", globalString("first"));
  EXPECT_EQ(1.5f, globalNumber("second"));
  EXPECT_EQ(3.0f, globalNumber("fourth"));
  sample.call("record", lang::String("a"), lang::String("b"), 1.0f, true, false);
  EXPECT_EQ(5.0f, globalNumber("count"));
  // The booleans pass through as booleans, and the fifth argument, false, makes count 5.
  EXPECT_TRUE(state->globals()->getBoolean("fourth"));
  LuaTable table(state.ptr());
  table.setNumber("x", 8);
  // A table argument arrives as the same table, so the script can read its fields.
  sample.call("record", table, 2.0f);
  run("x = first.x");
  EXPECT_EQ(8.0f, globalNumber("x"));
}

TEST_F(LuaObjectTest, CallOfAMissingFunctionThrows) {
  Sample sample(state.ptr());
  // A name the table lacks leaves nil to call, and the interpreter's own error comes back without
  // a script call stack.
  EXPECT_EQ("attempt to call a nil value (call stack not available)",
            luaErrorOf([&] { expectStackKept([&] { sample.call("absent"); }); }));
  EXPECT_THROW(expectStackKept([&] { sample.call("absent", 1.0f, 2.0f); }), LuaException);
}

TEST_F(LuaObjectTest, ScriptErrorsInCallbacksCarryTheCallStack) {
  Sample sample(state.ptr());
  run("function obj.update(dt)\n  error('bad ' .. dt)\nend", "game");
  EXPECT_EQ("bad 0.5\nCall stack:\ngame(2)\n(end)\n",
            luaErrorOf([&] { expectStackKept([&] { sample.call("update", 0.5f); }); }));
}

// A typed method dispatched by hand: registerClosure stores the functor's words as the
// closure's upvalues, and dispatchMethod finds them again with the state.
class Calculator : public LuaObject {
 public:
  explicit Calculator(LuaState* state) : LuaObject(state) {
    LuaFunctor functor(this, &Calculator::add);
    // functor is a local; its contents are copied into the closure, so nothing refers to it after
    // registration.
    registerClosure("add", &functor, &dispatchAdd);
    state->globals()->setTable("calc", this);
  }

  float add(float a, float b) { return a + b + offset; }

  static int dispatchAdd(lua_State* lua) {
    return LuaState::dispatchMethod(lua, [](LuaState* state, const LuaFunctor& functor) {
      // Recovers the member pointer from the functor under the exact type it was registered with;
      // the call is only correct when that type matches.
      auto method = functor.memberFunction<float (Calculator::*)(float, float)>();
      state->pushNumber(
          (functor.target<Calculator>()->*method)(state->toNumber(1), state->toNumber(2)));
      return 1;
    });
  }

  float offset = 0.5f;
};

TEST_F(LuaObjectTest, RegisterClosureCarriesObjectAndMethod) {
  Calculator calculator(state.ptr());
  run("sum = calc.add(1, 2)");
  // 1 + 2 plus the 0.5 offset gives 3.5.
  EXPECT_EQ(3.5f, globalNumber("sum"));
  lua_State* lua = state->interpreter();
  calculator.pushMember("add");
  // C closures name each of their upvalues with an empty string, so index 3 is found and index 4
  // is not: the closure has exactly three upvalues.
  EXPECT_STREQ("", lua_getupvalue(lua, -1, 3));
  EXPECT_EQ(nullptr, lua_getupvalue(lua, -2, 4));
}

TEST_F(LuaObjectTest, ResumeRunsTheFunctionAsACoroutine) {
  LuaState* thread = state->newThread();
  {
    // The object is bound to the thread state, so resume can run its functions as a coroutine
    // while the globals stay shared with the main state.
    LuaObject object(thread);
    state->globals()->setTable("obj", object);
    run("function obj.finish() finished = 1 end");
    // A function that finishes without yielding gives status 0.
    EXPECT_EQ(0, object.resume("finish"));
    EXPECT_EQ(1.0f, globalNumber("finished"));
  }
  delete thread;
}

}  // namespace
}  // namespace lua
