// Engine objects, handles and states that end in an awkward order. Each case would read
// or write freed memory without its guard, which AddressSanitizer (the test build's
// sanitizer) reports as a failure.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/Ptr.h"
#include "lua/LuaException.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaObject.h"
#include "lua/LuaRawMethodDispatcher.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/Failures.h"

namespace lua {
namespace {

// A script object with a raw method, a typed method and a method that throws, counting
// the calls that reach it.
class Counter : public LuaObject {
 public:
  Counter(LuaState* state, int* calls) : LuaObject(state), m_calls(calls) {
    registerLuaMethod("count", this, &Counter::count);
    registerLuaMethod("fail", this, &Counter::fail);
    LuaFunctor functor(this, &Counter::twice);
    registerClosure("twice", &functor,
                    &LuaRawMethodDispatcher<Counter, decltype(&Counter::twice)>::dispatch);
  }

  int count(LuaState* state) {
    state->pushNumber(float(++*m_calls));
    return 1;
  }

  int fail(LuaState*) {
    ++*m_calls;
    lang::throwError(io::IOException(lang::Format("Counter failed")));
  }

  float twice(float value) {
    ++*m_calls;
    return 2 * value;
  }

 private:
  int* m_calls;
};

void run(LuaState* state, const std::string& script) {
  state->compile(script.data(), int(script.size()), "script", nullptr);
}

std::string scriptErrorOf(LuaState* state, const std::string& script) {
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { run(state, script); });
  EXPECT_EQ("LuaException", thrown.kind) << script;
  return thrown.message;
}

const char kDestroyed[] = "Called a method of an engine object that has been destroyed";

TEST(LuaLifetimeTest, MethodsOfADestroyedObjectFailAsScriptErrors) {
  lang::Ptr<LuaState> state(new LuaState());
  int calls = 0;
  auto counter = std::make_unique<Counter>(state, &calls);
  state->globals()->setTable("counter", counter.get());
  run(state,
      "kept = counter; count = counter.count; twice = counter.twice; "
      "assert(count() == 1 and twice(2) == 4)");
  EXPECT_EQ(2, calls);
  counter.reset();

  const char* scripts[] = {
      "count()",       // a method the script kept
      "twice(3)",      // a typed one
      "kept.count()",  // through the table the script kept
      "kept.fail()",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    const std::string message = scriptErrorOf(state, script);
    EXPECT_EQ(0u, message.find(kDestroyed)) << message;
    EXPECT_NE(std::string::npos, message.find("\nCall stack:\nscript(1)\n(end)\n")) << message;
  }
  EXPECT_EQ(2, calls);
  // Key 0 no longer names an object; the interpreter goes on working.
  run(state, "assert(kept[0] == nil and kept.this == kept) ok = pcall(count) == false");
  EXPECT_TRUE(state->globals()->getBoolean("ok"));
}

TEST(LuaLifetimeTest, HandlesOutlivingTheirStateBecomeUnbound) {
  int calls = 0;
  LuaTable table;
  LuaFunction function;
  std::unique_ptr<Counter> counter;
  {
    lang::Ptr<LuaState> state(new LuaState());
    table = LuaTable(state);
    table.setNumber("x", 1);
    run(state, "function f() end");
    state->globals()->pushMember("f");
    function = state->toFunction(-1);
    state->pop(1);
    counter = std::make_unique<Counter>(state, &calls);
    EXPECT_EQ(state.ptr(), table.state());
  }
  EXPECT_EQ(nullptr, table.state());
  EXPECT_EQ(nullptr, function.state());
  EXPECT_EQ(nullptr, counter->state());
  LuaTable copy = table;
  copy = table;
  EXPECT_EQ(nullptr, copy.state());
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { (void)table.getNumber("x"); });
  EXPECT_EQ("LuaException", thrown.kind);
  EXPECT_EQ("Access to a Lua value through an unbound handle", thrown.message);
  EXPECT_THROW(function(), LuaException);
  counter.reset();  // its destructor finds no interpreter to tidy
}

TEST(LuaLifetimeTest, ThreadStateOutlivingItsInterpreter) {
  lang::Ptr<LuaState> state(new LuaState());
  lang::Ptr<LuaState> thread(state->newThread());
  LuaTable onThread(thread);
  onThread.setNumber("x", 1);
  state = nullptr;
  EXPECT_EQ(nullptr, onThread.state());
  thread = nullptr;  // nothing left to unregister in a closed interpreter
}

// Closing runs the finalizers of the script's userdata; they may no longer reach engine
// methods, whether the object still lives or has gone, and an error in one of them ends
// only that finalizer.
TEST(LuaLifetimeTest, FinalizersWhileTheStateClosesCannotReachTheEngine) {
  int calls = 0;
  int goneCalls = 0;
  std::unique_ptr<Counter> counter;
  {
    lang::Ptr<LuaState> state(new LuaState());
    counter = std::make_unique<Counter>(state, &calls);
    auto gone = std::make_unique<Counter>(state, &goneCalls);
    state->globals()->setTable("counter", counter.get());
    state->globals()->setTable("gone", gone.get());
    run(state,
        "local function finalizer(f) local p = newproxy(true) getmetatable(p).__gc = f "
        "return p end "
        "proxies = {finalizer(function() counter.count() end), "
        "finalizer(function() counter.twice(1) end), finalizer(function() counter.fail() end), "
        "finalizer(function() gone.count() end), finalizer(function() error('late') end), "
        "finalizer(function() fin = (fin or 0) + 1 end)}");
    gone.reset();
  }
  EXPECT_EQ(0, calls);
  EXPECT_EQ(0, goneCalls);
  counter.reset();
}

TEST(LuaLifetimeTest, EngineMethodsOutsideClosingStillWork) {
  lang::Ptr<LuaState> state(new LuaState());
  int calls = 0;
  Counter counter(state, &calls);
  state->globals()->setTable("counter", counter);
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { run(state, "counter.fail()"); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Counter failed", thrown.message);
  run(state, "n = counter.count()");
  EXPECT_EQ(2.0f, state->globals()->getNumber("n"));
}

}  // namespace
}  // namespace lua
