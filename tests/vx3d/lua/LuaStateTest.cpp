/*
 * Tests for LuaState, the wrapper around one interpreter or around one of its threads. They cover
 * type names and strict readers, stack operations, error text with its call stack, protected
 * calls, compiling from memory and from streams, environments, tables and coroutine threads. The
 * fixture installs a global C function named native whose behaviour each test sets through
 * nativeBody and which runs through callNative, so engine exceptions and Lua errors raised inside
 * it can be followed back out. TrackedException counts its live copies, and TextStream feeds
 * compile in controlled pieces with chosen empty or failing reads.
 */
#include "lua/LuaState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "io/IOException.h"
#include "io/InputStream.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaTable.h"
#include "vx3d/lua/LuaTestSupport.h"

namespace lua {
namespace {

// An engine exception that counts its live copies, so tests can see that an exception
// kept inside the interpreter is freed once a script drops it.
class TrackedException : public lang::Exception {
 public:
  // Every constructor and the destructor adjust alive, so the count is the number of copies alive
  // across the whole program.
  explicit TrackedException(int id) : lang::Exception(lang::Format("tracked {0}", id)), id(id) {
    ++alive;
  }
  TrackedException(const TrackedException& other) : lang::Exception(other), id(other.id) {
    ++alive;
  }
  ~TrackedException() { --alive; }

  static int alive;
  int id;
};

// Shared by all tests; a test that checks it expects every earlier copy to have been freed.
int TrackedException::alive = 0;

// The body of the global native function "native" that the tests install.
std::function<int(lua_State*)> nativeBody;

int nativeFunction(lua_State* lua) {
  // callNative runs the body, turning whatever it throws into the error handling that later tests
  // watch from both sides.
  return LuaState::callNative(lua, [lua] { return nativeBody(lua); });
}

class LuaStateTest : public LuaStateTestBase {
 protected:
  LuaStateTest() {
    state->pushCFunction(nativeFunction);
    lua_setglobal(state->interpreter(), "native");
  }
  // The bodies capture the fixture's this, so clearing the function stops one from outliving the
  // fixture it points into.
  ~LuaStateTest() override { nativeBody = nullptr; }
};

TEST_F(LuaStateTest, NamesEveryTypeCodeAndCallsTheRestInvalid) {
  const struct {
    int code;
    const char* name;
  } cases[] = {{-1, "INVALID"}, {0, "NIL"},    {1, "BOOLEAN"}, {2, "LIGHTUSERDATA"},
               {3, "NUMBER"},   {4, "STRING"}, {5, "TABLE"},   {6, "FUNCTION"},
               {7, "USERDATA"}, {8, "THREAD"}, {9, "INVALID"}, {42, "INVALID"}};
  for (const auto& c : cases) {
    // Codes 0 to 8 are the standard Lua 5.1 type codes and -1 is its code for no value; 9, 42 and
    // any other value name INVALID.
    EXPECT_STREQ(c.name, LuaState::toString(LuaState::Type(c.code))) << c.code;
  }
}

// Each strict reader accepts exactly its own type; every other type, and a position
// above the top, gives the type error naming both types and the position.
TEST_F(LuaStateTest, StrictReadersAcceptOnlyTheirOwnType) {
  const struct {
    const char* expression;
    const char* typeName;
  } values[] = {{"nil", "NIL"},
                {"true", "BOOLEAN"},
                {"12", "NUMBER"},
                {"'12'", "STRING"},
                {"{}", "TABLE"},
                {"print", "FUNCTION"},
                {"coroutine.create(function() end)", "THREAD"},
                {"newproxy()", "USERDATA"}};
  const struct {
    const char* expected;
    std::function<void(LuaState&, int)> read;
  } readers[] = {
      {"BOOLEAN", [](LuaState& s, int i) { s.toBoolean(i); }},
      {"NUMBER", [](LuaState& s, int i) { s.toNumber(i); }},
      {"STRING", [](LuaState& s, int i) { s.toString(i); }},
      {"STRING", [](LuaState& s, int i) { s.toWholeString(i); }},
      {"TABLE", [](LuaState& s, int i) { s.toTable(i); }},
      {"FUNCTION", [](LuaState& s, int i) { s.toFunction(i); }},
      {"USERDATA", [](LuaState& s, int i) { s.toUserData(i); }},
      {"LIGHTUSERDATA", [](LuaState& s, int i) { s.toLightUserData(i); }},
  };
  for (const auto& value : values) {
    // Each value is made by a script and then read from the global, so it sits alone at stack
    // position 1.
    run((std::string("value = ") + value.expression).c_str());
    lua_getglobal(state->interpreter(), "value");
    for (const auto& reader : readers) {
      SCOPED_TRACE(std::string(value.expression) + " read as " + reader.expected);
      if (std::string(reader.expected) == value.typeName) {
        // Both the absolute position 1 and the relative -1 reach that same single value.
        EXPECT_NO_THROW(reader.read(*state, 1));
        EXPECT_NO_THROW(reader.read(*state, -1));
      } else {
        EXPECT_EQ(std::string("Excepted type ") + reader.expected +
                      " at stack position 1 but found " + value.typeName +
                      " (call stack not available)",
                  luaErrorOf([&] { reader.read(*state, 1); }));
      }
      // Position 2 is above the top, which the error reports as INVALID.
      EXPECT_EQ(std::string("Excepted type ") + reader.expected +
                    " at stack position 2 but found INVALID (call stack not available)",
                luaErrorOf([&] { reader.read(*state, 2); }));
      // Whether a reader succeeded or failed, it must leave the one value on the stack.
      EXPECT_EQ(1, state->top());
    }
    state->pop(1);
  }
}

TEST_F(LuaStateTest, ReadersReturnTheValues) {
  run("a, b, c = true, 2.5, 'text\\0more'");
  lua_State* lua = state->interpreter();
  lua_getglobal(lua, "a");
  lua_getglobal(lua, "b");
  lua_getglobal(lua, "c");
  int marker = 0;
  state->pushLightUserData(&marker);
  EXPECT_TRUE(state->toBoolean(1));
  EXPECT_EQ(2.5f, state->toNumber(2));
  // toString returns the C string, which stops at the embedded zero, while toWholeString keeps all
  // 9 bytes.
  EXPECT_STREQ("text", state->toString(3));
  const lang::String whole = state->toWholeString(3);
  EXPECT_EQ(std::string("text\0more", 9), std::string(whole.c_str(), size_t(whole.length())));
  EXPECT_EQ(&marker, state->toLightUserData(4));
  state->pushCFunction(nativeFunction);
  EXPECT_EQ(&nativeFunction, state->toCFunction(-1));
}

TEST_F(LuaStateTest, TypeTestsFollowLuasLooserRules) {
  state->pushString("12");
  state->pushNumber(5);
  state->pushString("3.5x");
  // The is-tests use Lua's conversions: the string "12" counts as a number and 5 counts as a
  // string, while "3.5x" converts to neither.
  EXPECT_TRUE(state->isNumber(1));
  EXPECT_TRUE(state->isString(2));
  EXPECT_FALSE(state->isNumber(3));
  // The strict readers do not convert, so the same values fail with type errors.
  EXPECT_EQ(std::string("Excepted type NUMBER at stack position 1 but found STRING (call stack "
                        "not available)"),
            luaErrorOf([&] { state->toNumber(1); }));
  EXPECT_EQ(std::string("Excepted type STRING at stack position 2 but found NUMBER (call stack "
                        "not available)"),
            luaErrorOf([&] { state->toString(2); }));

  EXPECT_FALSE(state->isNil(4));
  // Position 4 is above the top: type gives TYPE_NONE, and isNil is false until a nil is really
  // pushed there.
  EXPECT_EQ(LuaState::TYPE_NONE, state->type(4));
  state->pushNil();
  EXPECT_TRUE(state->isNil(4));
  int marker = 0;
  state->pushLightUserData(&marker);
  EXPECT_TRUE(state->isLightUserData(5));
  // Light userdata also passes the general userdata test.
  EXPECT_TRUE(state->isUserData(5));
  state->pushCFunction(nativeFunction);
  EXPECT_TRUE(state->isCFunction(6));
  EXPECT_TRUE(state->isFunction(6));
  EXPECT_FALSE(state->isCFunction(5));
}

TEST_F(LuaStateTest, ToCFunctionRefusesScriptFunctions) {
  run("function f() end");
  lua_getglobal(state->interpreter(), "f");
  // A function written in Lua is refused by name because only C functions have a pointer to
  // return.
  EXPECT_EQ("Excepted type C-function at stack position 1 but found FUNCTION",
            luaErrorOf([&] { state->toCFunction(1); }));
  EXPECT_EQ("Excepted type C-function at stack position 2 but found INVALID",
            luaErrorOf([&] { state->toCFunction(2); }));
}

TEST_F(LuaStateTest, StackOperations) {
  for (int i = 1; i <= 5; ++i) {
    state->pushNumber(float(i));
  }
  state->pop(2);
  EXPECT_EQ(3, state->top());
  // Lua 5.1 numbers upvalue i as its globals pseudo-index minus i, which gives -10003 for the
  // first upvalue.
  EXPECT_EQ(-10003, LuaState::upValueIndex(1));
  state->push(1);
  state->insert(1);
  // From 1 2 3, push gives 1 2 3 1, insert gives 1 1 2 3, and remove gives 1 2 3, so positions 1
  // and 3 hold 1 and 3.
  state->remove(2);
  EXPECT_EQ(1.0f, state->toNumber(1));
  EXPECT_EQ(3.0f, state->toNumber(3));
  state->setTop(1);
  EXPECT_EQ(1, state->top());
  {
    LuaStackRestore restore(state.ptr());
    state->pushNil();
    state->pushNil();
  }
  // The guard pops what was pushed inside its scope.
  EXPECT_EQ(1, state->top());
  {
    LuaStackRestore restore(state.ptr());
    state->setTop(0);
  }
  // A guard also restores a top that went down; the refilled slot reads as nil, not as the old
  // value.
  EXPECT_EQ(1, state->top());
  EXPECT_TRUE(state->isNil(1));
}

TEST_F(LuaStateTest, ErrorCarriesTheScriptCallStack) {
  const char* script =
      "-- line 1\n"
      "local function fail()\n"
      "  error('x')\n"
      "end\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "fail()\n";
  EXPECT_EQ("x\nCall stack:\nmain(3)\nmain(9)\n(end)\n", luaErrorOf([&] { run(script, "main"); }));
}

TEST_F(LuaStateTest, ErrorKeepsBracesAndBackslashesOfTheMessage) {
  // Braces and backslashes in the error text come through literally, not read as format fields.
  EXPECT_EQ("a {0} b {x} \\ c {\nCall stack:\ntest(1)\n(end)\n",
            luaErrorOf([&] { run("error('a {0} b {x} \\\\ c {')"); }));
}

TEST_F(LuaStateTest, ErrorReportsTheMessageNotTheLevel) {
  // The level argument of error changes the position prefix but never adds a number to the
  // message.
  EXPECT_EQ("boom\nCall stack:\ntest(1)\n(end)\n", luaErrorOf([&] { run("error('boom', 2)"); }));
}

TEST_F(LuaStateTest, ErrorValuesWithoutTextAreDescribed) {
  const struct {
    const char* call;
    const char* text;
  } cases[] = {{"error()", "(error object is a NIL value)"},
               {"error(nil)", "(error object is a NIL value)"},
               {"error({})", "(error object is a TABLE value)"},
               {"error(print)", "(error object is a FUNCTION value)"},
               {"error(42)", "42"}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(c.text) + "\nCall stack:\ntest(1)\n(end)\n",
              luaErrorOf([&] { run(c.call); }))
        << c.call;
  }
}

TEST_F(LuaStateTest, InterpreterErrorsCarryTheirPositionButNoCallStack) {
  // An error the interpreter raises itself keeps Lua's own position prefix but has no call stack.
  EXPECT_EQ(
      "[string \"main\"]:2: attempt to call global 'nope' (a nil value) (call stack not "
      "available)",
      luaErrorOf([&] { run("local a = 1\nnope()", "main"); }));
}

TEST_F(LuaStateTest, LongErrorTextIsCutAndLeavesNoRoomForTheStack) {
  std::string text(2500, 'e');
  std::string message = luaErrorOf([&] { run(("error('" + text + "')").c_str()); });
  // 2500 characters are cut to 1999, and nothing is left for the call stack section.
  EXPECT_EQ(std::string(1999, 'e'), message);
}

TEST_F(LuaStateTest, CallStackShowsTheTenInnermostLevels) {
  const char* script =
      "local function down(n)\n"
      "  if n == 0 then error('deep') end\n"
      "  down(n - 1)\n"
      "end\n"
      "down(20)\n";
  std::string expected = "deep\nCall stack:\nmain(2)\n";
  for (int i = 0; i < 9; ++i) {
    // down(20) nests 21 calls, but only ten levels are shown: the error line once, then nine
    // levels of the recursive call.
    expected += "main(3)\n";
  }
  expected += "(end)\n";
  EXPECT_EQ(expected, luaErrorOf([&] { run(script, "main"); }));
}

TEST_F(LuaStateTest, NativeFunctionsShowInTheCallStack) {
  // The gsub frame has no source line and shows as =[C](-1), between the callback's frame and the
  // caller's.
  EXPECT_EQ("x\nCall stack:\ntest(1)\n=[C](-1)\ntest(1)\n(end)\n",
            luaErrorOf([&] { run("string.gsub('a', '.', function() error('x') end)"); }));
}

TEST_F(LuaStateTest, LongChunkNamesAreCutInTheCallStackLine) {
  std::string name(700, 'n');
  std::string message = luaErrorOf([&] { run("error('x')", name.c_str()); });
  // The frame line keeps only the first 507 characters of the 700-character name, followed by the
  // line number.
  std::string line = std::string(511 - 4, 'n') + "(1)\n";
  EXPECT_EQ("x\nCall stack:\n" + line + "(end)\n", message);
}

TEST_F(LuaStateTest, PanicFunctionTurnsUnprotectedErrorsIntoExceptions) {
  lua_State* lua = state->interpreter();
  lua_pushstring(lua, "raised {0} outside");
  // lua_error outside any protected call reaches the panic function, which throws instead of
  // ending the process; the interpreter stays usable.
  EXPECT_EQ("raised {0} outside (call stack not available)", luaErrorOf([&] { lua_error(lua); }));
  state->setTop(0);
  run("ok = 1");
  EXPECT_EQ(1.0f, globalNumber("ok"));
}

TEST_F(LuaStateTest, CallLeavesTheStackAsTheGuardRecordedIt) {
  run("function good(a, b) return a + b end function bad() local t = nil; return t.x end");
  lua_State* lua = state->interpreter();
  expectStackKept([&] {
    LuaStackRestore restore(state.ptr());
    lua_getglobal(lua, "good");
    state->pushNumber(2);
    state->pushNumber(3);
    // 2 + 3 left as the single result.
    state->call(2, 1);
    EXPECT_EQ(5.0f, state->toNumber(-1));
  });
  // The stack is back where it was even though the call threw.
  EXPECT_THROW(expectStackKept([&] {
                 LuaStackRestore restore(state.ptr());
                 lua_getglobal(lua, "bad");
                 state->call(0, 0);
               }),
               LuaException);
  int before = state->top();
  lua_getglobal(lua, "bad");
  // Without a guard, a failed call still removes the function it was given.
  EXPECT_THROW(state->call(0, 0), LuaException);
  EXPECT_EQ(before, state->top());
}

// The interpreter fills missing results with nils without checking the stack, so a
// call asking for more results than the stack holds must be refused before it runs.
TEST_F(LuaStateTest, CallMakesRoomForTheResultsItAsksFor) {
  run("function one() calls = (calls or 0) + 1 return 1 end");
  lua_State* lua = state->interpreter();
  expectStackKept([&] {
    LuaStackRestore restore(state.ptr());
    int before = state->top();
    lua_getglobal(lua, "one");
    // Lua pads the one real result with nils up to the 3000 asked for, so the stack grows by
    // exactly 3000.
    state->call(0, 3000);
    EXPECT_EQ(before + 3000, state->top());
    EXPECT_EQ(1.0f, state->toNumber(before + 1));
    EXPECT_TRUE(state->isNil(-1));
  });
  // 100000 results cannot fit, so the call is refused before the function runs; calls stays at 1
  // and the function and its argument are popped.
  EXPECT_EQ("Failed to call a Lua function: no room on the Lua stack for 100000 results",
            luaErrorOf([&] {
              expectStackKept([&] {
                LuaStackRestore restore(state.ptr());
                int before = state->top();
                lua_getglobal(lua, "one");
                state->pushNumber(2);
                try {
                  state->call(1, 100000);
                } catch (...) {
                  EXPECT_EQ(before, state->top());
                  throw;
                }
              });
            }));
  EXPECT_EQ(1.0f, globalNumber("calls"));
}

TEST_F(LuaStateTest, EngineExceptionsFromNativeFunctionsArriveUnchanged) {
  nativeBody = [](lua_State*) -> int {
    // The placeholders are out of order on purpose here: {1} takes 4 and {0} takes "f".
    lang::throwError(io::IOException(lang::Format("Failed to read {1} bytes from {0}", "f", 4)));
  };
  try {
    expectStackKept([&] { run("local a = 1\nnative()\n"); });
    FAIL() << "no exception";
  } catch (const io::IOException& error) {
    EXPECT_EQ("Failed to read 4 bytes from f", messageOf(error));
  }

  // An exception type the engine does not know still arrives as itself, with its id intact.
  nativeBody = [](lua_State*) -> int { throw TrackedException(7); };
  try {
    run("native()");
    FAIL() << "no exception";
  } catch (const TrackedException& error) {
    EXPECT_EQ(7, error.id);
  }
}

TEST_F(LuaStateTest, TypeErrorsInNativeFunctionsCarryTheScriptCallStack) {
  nativeBody = [this](lua_State*) -> int {
    state->toNumber(2);
    return 0;
  };
  EXPECT_EQ(
      "Excepted type NUMBER at stack position 2 but found INVALID\nCall stack:\ngame(7)\n(end)\n",
      luaErrorOf([&] { run("\n\n\n\n\n\nnative('a')", "game"); }));
}

TEST_F(LuaStateTest, ScriptPcallSeesAFailedCallWithoutTheText) {
  nativeBody = [](lua_State*) -> int { throw TrackedException(1); };
  // The error object is an opaque userdata whose metatable is hidden, so getmetatable returns a
  // boolean, and the script runs on afterwards.
  run("ok, err = pcall(native); kind = type(err); hidden = getmetatable(err); after = 1");
  EXPECT_FALSE(state->globals()->getBoolean("ok"));
  EXPECT_EQ("userdata", std::string(state->globals()->getString("kind").c_str()));
  EXPECT_TRUE(state->globals()->isBoolean("hidden"));
  EXPECT_EQ(1.0f, globalNumber("after"));
  state->globals()->remove("err");
  lua_gc(state->interpreter(), LUA_GCCOLLECT, 0);
  // Once the script drops err and a full collection runs, the exception copy held by the
  // interpreter has been freed.
  EXPECT_EQ(0, TrackedException::alive);
}

TEST_F(LuaStateTest, InterpreterStaysUsableAfterThousandsOfErrors) {
  nativeBody = [](lua_State*) -> int { throw TrackedException(2); };
  // 5000 failures caught inside the script, each of which must release its exception.
  run("caught = 0 for i = 1, 5000 do if not pcall(native) then caught = caught + 1 end end");
  EXPECT_EQ(5000.0f, globalNumber("caught"));
  for (int i = 0; i < 5000; ++i) {
    EXPECT_THROW(run("local t = {} native(t)"), TrackedException);
    EXPECT_THROW(run("error('again')"), LuaException);
    // Each loop mixes the three kinds of failure: engine exceptions, script errors and interpreter
    // errors.
    EXPECT_THROW(run("local x = nil; x()"), LuaException);
  }
  lua_gc(state->interpreter(), LUA_GCCOLLECT, 0);
  // No exception copies leak and the stack is empty, so nothing piles up across 20000 failures.
  EXPECT_EQ(0, TrackedException::alive);
  EXPECT_EQ(0, state->top());
  run("function sum(n) if n == 0 then return 0 end return n + sum(n - 1) end total = sum(150)");
  // A 150-deep recursion still works, and its sum 150*151/2 is 11325.
  EXPECT_EQ(11325.0f, globalNumber("total"));
}

// A runtime error raised inside a native function below one of its stack guards keeps
// its text, although the guard moves the stack top while the error unwinds.
TEST_F(LuaStateTest, RuntimeErrorBelowAStackGuardKeepsItsText) {
  nativeBody = [this](lua_State*) -> int {
    LuaStackRestore restore(state.ptr());
    state->pushString("key");
    // The lookup calls the __index function, which raises an arithmetic error while the guard is
    // still open.
    state->getTable(1);
    return 0;
  };
  EXPECT_EQ(
      "[string \"main\"]:1: attempt to perform arithmetic on a nil value (call stack not "
      "available)",
      luaErrorOf([&] {
        run("native(setmetatable({}, {__index = function() return nil + 1 end}))", "main");
      }));
}

TEST_F(LuaStateTest, NestedCallsPassTheInnerErrorOut) {
  nativeBody = [this](lua_State* lua) -> int {
    lua_getglobal(lua, "inner");
    state->call(0, 0);
    return 0;
  };
  // The inner error keeps its whole stack across the nested call: inner at main(1), the native C
  // frame, then outer(1).
  EXPECT_EQ("inner failed\nCall stack:\nmain(1)\n=[C](-1)\nouter(1)\n(end)\n", luaErrorOf([&] {
              run("function inner() error('inner failed') end", "main");
              run("native()", "outer");
            }));
}

TEST_F(LuaStateTest, CompileErrorLeavesTheStackAsItWas) {
  std::string message;
  // A compile error pushes nothing that stays behind.
  expectStackKept([&] { message = luaErrorOf([&] { run("x = = 1", "broken"); }); });
  EXPECT_EQ("Error while compiling Lua: [string \"broken\"]:1: unexpected symbol near '='",
            message);
}

TEST_F(LuaStateTest, CompileRunsTheChunkInItsEnvironment) {
  LuaTable env(state.ptr());
  env.setNumber("base", 40);
  const char* source = "answer = base + 2";
  // The chunk reads base from env and writes answer there instead of into the globals.
  expectStackKept([&] { state->compile(source, int(std::strlen(source)), "env", &env); });
  EXPECT_EQ(42.0f, env.getNumber("answer"));
  EXPECT_TRUE(state->globals()->isNil("answer"));
}

TEST_F(LuaStateTest, CompileWithAnUnboundEnvironmentFailsBeforeRunning) {
  LuaTable unbound;
  const char* source = "ran = 1";
  // An unbound environment pushes nil where a table was expected, so the chunk is refused before
  // it runs and ran stays nil.
  EXPECT_EQ(
      "Excepted type TABLE at stack position -1 but found NIL (call stack not available)",
      luaErrorOf([&] {
        expectStackKept([&] { state->compile(source, int(std::strlen(source)), "env", &unbound); });
      }));
  EXPECT_TRUE(state->globals()->isNil("ran"));
}

TEST_F(LuaStateTest, CompileOfAnEmptyChunkDoesNothing) {
  // Zero bytes compile to an empty chunk without error.
  expectStackKept([&] { state->compile("", 0, "empty", nullptr); });
}

TEST_F(LuaStateTest, PrecompiledChunksAreRefused) {
  run("bytes = string.dump(function() ran = 1 end)");
  lang::String bytes = state->globals()->getString("bytes");
  // string.dump output is binary bytecode, which compile refuses, so the dumped function never
  // runs.
  EXPECT_EQ("Error while compiling Lua: dumped: precompiled chunks are not accepted",
            luaErrorOf([&] { state->compile(bytes.c_str(), bytes.length(), "dumped", nullptr); }));
  EXPECT_TRUE(state->globals()->isNil("ran"));
}

// A stream over a text that hands out at most pieceSize bytes per read and can fail on
// a chosen read.
class TextStream : public io::InputStream {
 public:
  explicit TextStream(std::string text, int pieceSize = 1 << 20)
      : text(std::move(text)), pieceSize(pieceSize) {}

  int read(void* buffer, int count) override {
    // reads is counted before any other check, so failingRead and emptyRead are both 1-based read
    // numbers.
    if (++reads == failingRead) {
      lang::throwError(
          io::IOException(lang::Format("Failed to read {1} bytes from {0}", "text", count)));
    }
    if (reads == emptyRead) {
      return 0;
    }
    // Hands out the smallest of what was asked, the piece size and what is left, so once the text
    // is used up it returns 0.
    int n = std::min({count, pieceSize, int(text.size()) - position});
    std::memcpy(buffer, text.data() + position, size_t(n));
    position += n;
    return n;
  }
  // Seeking is always refused; compile has to work front to back.
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return int(text.size()) - position; }
  lang::String toString() const override { return "text"; }

  std::string text;
  int pieceSize;
  int position = 0;
  int reads = 0;
  int failingRead = -1;
  // A read that hands out nothing although the text goes on.
  int emptyRead = -1;
};

// A chunk of exactly length bytes that sets first = 1, padded with a comment.
std::string chunkOfLength(size_t length) {
  std::string chunk = "first = 1 --";
  // The comment pads the chunk to exactly length bytes: for 2048, 12 characters of "first = 1 --",
  // 2035 dashes and the newline. length must be at least 13.
  chunk.append(length - chunk.size() - 1, '-');
  chunk += '\n';
  return chunk;
}

TEST_F(LuaStateTest, CompileFromAStreamReadsInPieces) {
  const std::string tail = "second = 2\n";
  const struct {
    const char* what;
    std::string text;
    int size;
    bool secondRuns;
  } cases[] = {
      {"stream shorter than the size", "first = 1 second = 2", 100, true},
      {"size -1 reads to the end", chunkOfLength(5000) + tail, -1, true},
      {"size met exactly by the pieces", chunkOfLength(2048) + tail, 2048, false},
      {"size exceeded by a piece reads on", chunkOfLength(3000) + tail, 10, true},
      {"size met after three pieces", chunkOfLength(3 * 2048) + tail, 3 * 2048, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LuaTable env(state.ptr());
    TextStream stream(c.text);
    expectStackKept([&] { state->compile(&stream, c.size, "stream", &env); });
    EXPECT_EQ(1.0f, env.getNumber("first"));
    EXPECT_EQ(c.secondRuns, !env.isNil("second"));
  }
}

TEST_F(LuaStateTest, CompileFromAStreamAcceptsShortReads) {
  // 3-byte reads split tokens and strings across pieces, and compile has to join them.
  TextStream stream("value = 'a' .. 'b'", 3);
  state->compile(&stream, stream.available(), "short", nullptr);
  EXPECT_EQ("ab", std::string(state->globals()->getString("value").c_str()));
}

// Only the first piece is checked for a precompiled chunk, so a stream that hands out
// nothing and then goes on must not get further pieces into the chunk.
TEST_F(LuaStateTest, CompileFromAStreamEndsAtTheFirstEmptyRead) {
  run("bytes = string.dump(function() dumpedRan = 1 end)");
  lang::String bytes = state->globals()->getString("bytes");
  const std::string texts[] = {std::string(bytes.c_str(), size_t(bytes.length())), "textRan = 1"};
  for (const std::string& text : texts) {
    for (int emptyRead : {1, 2}) {
      // With the empty read first, nothing is compiled. With it second, the 10-byte first piece
      // "first = 1\n" runs and the later text, dumped or not, never joins the chunk.
      TextStream stream(std::string(emptyRead == 2 ? "first = 1\n" : "") + text, 10);
      stream.emptyRead = emptyRead;
      expectStackKept([&] { state->compile(&stream, -1, "gap", nullptr); });
    }
  }
  EXPECT_TRUE(state->globals()->isNil("dumpedRan"));
  EXPECT_TRUE(state->globals()->isNil("textRan"));
  // first is set only by the texts whose empty read came second.
  EXPECT_EQ(1.0f, globalNumber("first"));
}

TEST_F(LuaStateTest, StreamFailuresArriveAsThemselves) {
  for (int failingRead : {1, 2}) {
    TextStream stream(chunkOfLength(3000));
    stream.failingRead = failingRead;
    try {
      expectStackKept([&] { state->compile(&stream, -1, "failing", nullptr); });
      FAIL() << "no exception";
    } catch (const io::IOException& error) {
      // The 3000-byte chunk needs more than one read, so failing on read 1 or read 2 both happen,
      // and compile asks for 2048 bytes per read.
      EXPECT_EQ("Failed to read 2048 bytes from text", messageOf(error));
    }
  }
  // A failed read runs none of the chunk.
  EXPECT_TRUE(state->globals()->isNil("first"));
}

TEST_F(LuaStateTest, StreamSyntaxErrorsNameTheChunk) {
  TextStream stream("x = = 1");
  EXPECT_EQ("Error while compiling Lua: [string \"levels/a.lua\"]:1: unexpected symbol near '='",
            luaErrorOf([&] { state->compile(&stream, -1, "levels/a.lua", nullptr); }));
}

// Lua keeps the end of a chunk named as a file ("@name") where it keeps the start of
// other names, so a file's own name survives a long folder; call stacks show the name
// without the marker.
TEST_F(LuaStateTest, FileChunkNamesKeepTheirEnd) {
  const std::string folder(80, 'f');
  const std::string name = "@" + folder + "/levels/a.lua";
  TextStream broken("x = = 1");
  const std::string compileError =
      luaErrorOf([&] { state->compile(&broken, -1, name.c_str(), nullptr); });
  // The compile message cuts the start of the long file name and marks the cut with ..., keeping
  // its end.
  EXPECT_EQ(0u, compileError.find("Error while compiling Lua: ...")) << compileError;
  EXPECT_NE(std::string::npos, compileError.find("f/levels/a.lua:1: unexpected symbol near '='"))
      << compileError;
  TextStream failing("error('x')");
  // Runtime call stacks give the full name without the @ marker.
  EXPECT_EQ("x\nCall stack:\n" + folder + "/levels/a.lua(1)\n(end)\n",
            luaErrorOf([&] { state->compile(&failing, -1, name.c_str(), nullptr); }));
}

TEST_F(LuaStateTest, EnvironmentAccess) {
  run("function f() return value end");
  lua_State* lua = state->interpreter();
  lua_getglobal(lua, "f");
  LuaTable env(state.ptr());
  env.setNumber("value", 9);
  LuaState::pushTable(lua, env);
  // The function at position 1 takes the table as its environment, so calling f returns 9.
  EXPECT_EQ(1, state->setFEnv(1));
  state->getFEnv(1);
  LuaTable seen = state->toTable(-1);
  EXPECT_EQ(9.0f, seen.getNumber("value"));
  state->pop(1);
  state->call(0, 1);
  EXPECT_EQ(9.0f, state->toNumber(1));
}

TEST_F(LuaStateTest, TableOperationsCheckForATable) {
  state->newTable();
  state->pushString("k");
  state->pushNumber(3);
  state->setTable(1);
  state->pushString("k");
  state->getTable(1);
  EXPECT_EQ(3.0f, state->toNumber(-1));
  state->pop(1);
  state->pushNumber(4);
  state->rawSetI(1, 2);
  state->rawGetI(1, 2);
  EXPECT_EQ(4.0f, state->toNumber(-1));
  state->pop(1);
  int entries = 0;
  state->pushNil();
  while (state->next(1)) {
    ++entries;
    state->pop(1);
  }
  // Both entries are counted: the string key k and the integer key 2.
  EXPECT_EQ(2, entries);
  state->pushNumber(1);
  EXPECT_EQ("Excepted type TABLE at stack position 2 but found NUMBER (call stack not available)",
            luaErrorOf([&] { state->rawGet(2); }));
}

TEST_F(LuaStateTest, ThreadStatesResumeCoroutines) {
  run("function steps() coroutine.yield() done = 1 end function broken() error('in thread') end");
  LuaState* thread = state->newThread();
  lua_getglobal(thread->interpreter(), "steps");
  // The first resume stops at the yield, and status reports the suspended thread.
  EXPECT_EQ(LUA_YIELD, thread->resume(0));
  EXPECT_EQ(LUA_YIELD, thread->status());
  EXPECT_EQ(0, thread->resume(0));
  EXPECT_EQ(1.0f, globalNumber("done"));
  // The thread shares the main state's globals.
  EXPECT_EQ(1.0f, thread->globals()->getNumber("done"));
  delete thread;

  thread = state->newThread();
  lua_getglobal(thread->interpreter(), "broken");
  // An error in a resumed thread comes out as a LuaException with its call stack, and the main
  // state keeps working afterwards.
  EXPECT_EQ("in thread\nCall stack:\ntest(1)\n(end)\n", luaErrorOf([&] { thread->resume(0); }));
  delete thread;
  run("after = 1");
  EXPECT_EQ(1.0f, globalNumber("after"));
}

TEST_F(LuaStateTest, ResumeRefusesTheMainThread) {
  run("function steps() coroutine.yield() done = 1 end");
  expectStackKept([&] {
    LuaStackRestore restore(state.ptr());
    lua_getglobal(state->interpreter(), "steps");
    EXPECT_EQ("Cannot resume the main Lua thread: only thread states run coroutines",
              luaErrorOf([&] { state->resume(0); }));
  });
  EXPECT_EQ(0, state->status());
  run("after = 1");
  EXPECT_EQ(1.0f, globalNumber("after"));
}

// A resumed thread must not let a later engine call on it be yielded out of, which would
// leave the interpreter's call records pointing into the abandoned call.
TEST_F(LuaStateTest, EngineCallsOnAResumedThreadCannotBeYieldedOutOf) {
  run("function finish() end function fail() error('failed') end "
      "function pause() coroutine.yield() after = 1 end "
      "function sum(n) if n == 0 then return 0 end return n + sum(n - 1) end");
  for (const char* first : {"finish", "fail"}) {
    SCOPED_TRACE(first);
    LuaState* thread = state->newThread();
    lua_State* lua = thread->interpreter();
    lua_getglobal(lua, first);
    try {
      // A thread that has finished, or that failed in resume, is then used for plain calls.
      EXPECT_EQ(0, thread->resume(0));
    } catch (const LuaException&) {
      EXPECT_EQ(std::string(first), "fail");
    }
    thread->setTop(0);
    for (int i = 0; i < 3; ++i) {
      lua_getglobal(lua, "pause");
      // A yield inside an engine call on the thread is refused, so the guarded call cannot be
      // abandoned midway, and the stack is back at 0.
      EXPECT_EQ("attempt to yield across metamethod/C-call boundary (call stack not available)",
                luaErrorOf([&] { thread->call(0, 0); }));
      EXPECT_EQ(0, thread->top());
    }
    lua_getglobal(lua, "sum");
    thread->pushNumber(100);
    thread->call(1, 1);
    // After three refused yields the thread still runs a 100-deep recursion: 100*101/2 is 5050.
    EXPECT_EQ(5050.0f, thread->toNumber(-1));
    delete thread;
  }
  // pause never got past its yield, so after is never set.
  EXPECT_TRUE(state->globals()->isNil("after"));
}

TEST_F(LuaStateTest, DispatchDataHasNoStateInCoroutinesOfScripts) {
  nativeBody = [](lua_State* lua) -> int {
    LuaState* found = nullptr;
    LuaFunctor functor;
    LuaState::getDispatchData(lua, &found, &functor);
    // The test expects found to stay null in a script's own coroutine; through that branch native
    // returns no results, which gives the nil result.
    return found ? 1 : 0;
  };
  run("co = coroutine.create(function() return native() end)");
  run("ok, result = coroutine.resume(co)");
  EXPECT_TRUE(state->globals()->getBoolean("ok"));
  EXPECT_TRUE(state->globals()->isNil("result"));
}

}  // namespace
}  // namespace lua
