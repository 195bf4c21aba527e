/*
 * Checks that LuaRawMethodDispatcher turns script calls into typed C++ method calls for every
 * signature that addEverySignature registers. Recorder registers one closure per signature, named
 * from its type letters, and each closure routes into record<R, A...>. That method logs the
 * arguments it received, pushes a stray string and returns a fixed answer of its result type. The
 * fixture compiles a pack helper so tests can read result counts from the global out, and compares
 * recorder.log and recorder.calls before and after each call to tell whether the method ran and
 * what it got. Device and FastDevice add a virtual method and a throwing method, both registered
 * through the base class.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "io/IOException.h"
#include "lang/String.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaRawMethodDispatcher.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "vx3d/lua/LuaTestSupport.h"

namespace {

using lua::messageOf;

// One letter per parameter or result type; the name of a registered function spells its
// signature, result first: "b_SFS" is bool (lang::String, float, lang::String).
template <class A>
char code();
template <>
char code<void>() {
  // Lowercase 'v' appears only as a result letter, and the tests read name[0] == 'v' as "no
  // result".
  return 'v';
}
template <>
char code<float>() {
  return 'F';
}
template <>
char code<int>() {
  return 'I';
}
template <>
char code<bool>() {
  return 'B';
}
template <>
char code<lang::String>() {
  return 'S';
}
template <>
char code<lua::LuaTable>() {
  return 'T';
}

// A script object whose typed methods record what they receive. One generic method
// serves every signature: it logs its arguments, pushes a value the script must never
// see, and answers a fixed value of its result type.
class Recorder : public lua::LuaObject {
 public:
  explicit Recorder(lua::LuaState* state) : LuaObject(state), m_lua(state) {}

  template <class R, class... A>
  void add() {
    // add<void, S, B> builds "v_SB"; add<F>() builds "F_" with nothing after the underscore, which
    // name.substr(2) later reads as an empty parameter list.
    std::string name(1, code<R>());
    name += '_';
    name += std::string{code<A>()...};
    // The functor binds this recorder to the record instantiation, and dispatch takes the
    // member-pointer type R (Recorder::*)(A...), which gives the argument and result types it
    // converts.
    lua::LuaFunctor functor(this, &Recorder::record<R, A...>);
    registerClosure(name.c_str(), &functor,
                    &lua::LuaRawMethodDispatcher<Recorder, R (Recorder::*)(A...)>::dispatch);
    // Every registered name is kept, so the tests can loop over all signatures and the first test
    // can check that no name repeats.
    names.push_back(name);
  }

  template <class R, class... A>
  R record(A... arguments) {
    // The wrong-type tests compare this counter before and after a call, to show that the method
    // never ran when conversion failed.
    ++calls;
    // Only the latest call's arguments stay in the log, so tests can compare it whole.
    log.clear();
    (describe(arguments), ...);
    // The stray value checks that dispatch returns only the method's result: tests expect an
    // unchanged stack top and a result count of 0 or 1.
    m_lua->pushString("pushed by the method");
    return answer<R>();
  }

  std::vector<std::string> names;
  std::string log;
  int calls = 0;
  // When set, the table answer is a default-constructed LuaTable bound to no state, which the
  // script should receive as nil.
  bool answerUnboundTable = false;

 private:
  void describe(const lang::String& value) {
    // The log is built from c_str and length, so embedded zero bytes stay in it.
    log += "S:" + std::string(value.c_str(), size_t(value.length())) + " ";
  }
  void describe(float value) {
    char text[32];
    // %g prints 1.5 as "1.5", which matches the "k.5" strings that validArgument expects for small
    // k.
    std::snprintf(text, sizeof(text), "F:%g ", double(value));
    log += text;
  }
  void describe(int value) { log += "I:" + std::to_string(value) + " "; }
  void describe(bool value) { log += value ? "B:true " : "B:false "; }

  template <class R>
  R answer();

  lua::LuaState* m_lua;
};

template <>
void Recorder::answer<void>() {}
template <>
float Recorder::answer<float>() {
  return 2.5f;
}
// 2^24 + 1 has no float: the script gets 2^24.
template <>
int Recorder::answer<int>() {
  return 16777217;
}
template <>
bool Recorder::answer<bool>() {
  return true;
}
template <>
lang::String Recorder::answer<lang::String>() {
  lang::String text;
  // Three bytes with a zero in the middle; the test checks length 3 and compares the bytes past
  // the zero.
  text.assign("r\0s", 3);
  return text;
}
template <>
lua::LuaTable Recorder::answer<lua::LuaTable>() {
  if (answerUnboundTable) {
    return lua::LuaTable();
  }
  lua::LuaTable table(m_lua);
  // The first test reads this field back as 42 through the returned table.
  table.setNumber("answer", 42);
  return table;
}

// Every signature that the engine's script objects publish.
void addEverySignature(Recorder& r) {
  using S = lang::String;
  using T = lua::LuaTable;
  using F = float;
  using I = int;
  using B = bool;
  // 43 signatures; the tests loop over recorder.names, so the order here does not matter to them.
  r.add<F>();
  r.add<S>();
  r.add<void>();
  r.add<B>();
  r.add<I>();
  r.add<F, F>();
  r.add<void, F>();
  r.add<B, S>();
  r.add<F, S>();
  r.add<void, S>();
  r.add<void, B>();
  r.add<T, F>();
  r.add<void, F, F>();
  r.add<S, S, S>();
  r.add<void, S, S>();
  r.add<F, F, F>();
  r.add<void, F, S>();
  r.add<void, I, I>();
  r.add<void, S, B>();
  r.add<void, S, F>();
  r.add<void, S, I>();
  r.add<void, F, F, F>();
  r.add<void, S, F, F>();
  r.add<B, S, F, S>();
  r.add<void, S, S, B>();
  r.add<void, S, S, F>();
  r.add<void, S, S, S>();
  r.add<void, F, F, F, F>();
  r.add<void, S, S, B, B>();
  r.add<void, S, F, F, F, F>();
  r.add<void, S, F, F, F, F, B>();
  r.add<void, S, F, F, F, F, F>();
  r.add<void, S, S, F, F, F, F>();
  r.add<void, S, F, F, F, F, F, F>();
  r.add<void, F, F, F, F, F, F, F, F, B>();
  r.add<void, F, F, F, F, F, F, F, F, F>();
  r.add<void, S, F, F, F, F, F, F, B, B, F>();
  r.add<void, S, I, I, I, I, I, I, I, I, F>();
  r.add<void, S, S, F, F, F, F, F, F, B, B, F>();
  r.add<void, S, S, F, F, F, F, F, F, F, B, B, F>();
  r.add<void, S, S, F, F, F, F, F, F, F, B, F, F>();
  r.add<void, F, F, F, B, F, F, F, F>();
  r.add<void, S, F, F, F, F, F, F, F, F, F, F, S>();
}

// A valid script argument for a parameter at position k, and what the method receives.
struct Argument {
  std::string script;
  std::string received;
};

// The script text depends on position k, so swapped arguments show in the log: 'F' at k = 3 passes
// 3.5 and expects "F:3.5 ".
Argument validArgument(char type, int k) {
  const std::string n = std::to_string(k);
  switch (type) {
    case 'S':
      return {"'s" + n + "'", "S:s" + n + " "};
    case 'F':
      return {n + ".5", "F:" + n + ".5 "};
    case 'I':
      // Truncated toward zero from both sides.
      return k % 2 ? Argument{n + ".9", "I:" + n + " "} : Argument{"-" + n + ".9", "I:-" + n + " "};
    default:
      // This branch covers 'B', alternating true and false so that a fixed default would not
      // match.
      return k % 2 ? Argument{"true", "B:true "} : Argument{"false", "B:false "};
  }
}

// Values of the wrong type for a parameter, with the type name the error reports.
struct WrongValue {
  const char* script;
  const char* found;
};

std::vector<WrongValue> wrongValues(char type) {
  switch (type) {
    case 'S':
      // A number is refused for a string, so no number-to-string conversion takes place.
      return {{"5", "NUMBER"}, {"nil", "NIL"}};
    case 'F':
    case 'I':
      // A numeric string is not a number here.
      return {{"'3'", "STRING"}, {"true", "BOOLEAN"}};
    default:
      // 0 is not accepted as false.
      return {{"nil", "NIL"}, {"0", "NUMBER"}};
  }
}

// 'I' and 'F' both report NUMBER, the script type they read.
const char* luaTypeName(char type) {
  switch (type) {
    case 'S':
      return "STRING";
    case 'B':
      return "BOOLEAN";
    default:
      return "NUMBER";
  }
}

std::string join(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) {
    // The separator comes only before entries after the first: {"a", "b"} gives "a, b".
    text += (text.empty() ? "" : ", ") + value;
  }
  return text;
}

class TypedDispatchTest : public testing::Test {
 protected:
  // state is declared before recorder, so it is built first, and the recorder's constructor
  // receives a live interpreter.
  TypedDispatchTest() : recorder(&state) {
    addEverySignature(recorder);
    state.globals()->setTable("obj", recorder);
    // select('#', ...) counts trailing nils, so a void method gives n = 0 while a nil result gives
    // n = 1.
    run("function pack(...) return {n = select('#', ...), ...} end");
  }

  void run(const std::string& source, const char* name = "test") {
    state.compile(source.data(), int(source.size()), name, nullptr);
  }

  // Runs the call and leaves its packed results in the global "out".
  void callAndPack(const std::string& call) { run("out = pack(" + call + ")"); }

  // The message of the exception that running the source throws, "" when none.
  std::string failureOf(const std::string& source, const char* name = "test") {
    try {
      run(source, name);
    } catch (const lua::LuaException& error) {
      // Only LuaException is caught; other exception types pass on to the test.
      return messageOf(error);
    }
    // An empty string means the source ran without an exception.
    return "";
  }

  lua::LuaTable out() { return state.globals()->getTable("out"); }

  lua::LuaState state;
  Recorder recorder;
};

TEST_F(TypedDispatchTest, EverySignatureConvertsItsArgumentsAndResult) {
  // The distinct signatures among the engine's rows, each registered once.
  ASSERT_EQ(43u, std::set<std::string>(recorder.names.begin(), recorder.names.end()).size());
  // A size of 43 here, with 43 distinct names in the set above, shows that no signature was
  // registered twice.
  ASSERT_EQ(43u, recorder.names.size());
  for (const std::string& name : recorder.names) {
    SCOPED_TRACE(name);
    // The result letter comes before the underscore, and the parameter letters follow it.
    const char result = name[0];
    const std::string parameters = name.substr(2);
    std::vector<std::string> arguments;
    std::string received;
    for (size_t i = 0; i < parameters.size(); ++i) {
      Argument argument = validArgument(parameters[i], int(i) + 1);
      arguments.push_back(argument.script);
      received += argument.received;
    }
    // Surplus arguments are ignored.
    arguments.push_back("'surplus'");
    // top and calls are saved first, so the checks below can show that the method ran exactly once
    // and left the stack as it found it.
    const int top = state.top();
    const int calls = recorder.calls;

    callAndPack("obj." + name + "(" + join(arguments) + ")");

    EXPECT_EQ(calls + 1, recorder.calls);
    EXPECT_EQ(received, recorder.log);
    EXPECT_EQ(top, state.top());
    lua::LuaTable results = out();
    // getNumber returns float, so n is compared as 0 or 1.
    EXPECT_EQ(result == 'v' ? 0 : 1, results.getNumber("n"));
    switch (result) {
      case 'F':
        EXPECT_EQ(2.5f, results.getNumber(1));
        break;
      case 'I':
        EXPECT_EQ(16777216.0f, results.getNumber(1));
        break;
      case 'B':
        EXPECT_TRUE(results.isBoolean(1));
        EXPECT_TRUE(results.getBoolean(1));
        break;
      case 'S':
        EXPECT_EQ(3, results.getString(1).length());
        // The comparison covers all three bytes, the zero byte included, which c_str alone would
        // stop at.
        EXPECT_EQ(0, std::memcmp("r\0s", results.getString(1).c_str(), 3));
        break;
      case 'T':
        EXPECT_EQ(42.0f, results.getTable(1).getNumber("answer"));
        break;
      default:
        // Void methods leave slot 1 of the packed table empty.
        EXPECT_TRUE(results.isNil(1));
    }
  }
}

TEST_F(TypedDispatchTest, EveryPositionRefusesWrongAndMissingValuesBeforeTheMethodRuns) {
  for (const std::string& name : recorder.names) {
    const std::string parameters = name.substr(2);
    std::vector<std::string> valid;
    for (size_t i = 0; i < parameters.size(); ++i) {
      valid.push_back(validArgument(parameters[i], int(i) + 1).script);
    }
    for (size_t i = 0; i < parameters.size(); ++i) {
      const std::string position = std::to_string(i + 1);
      const std::string expected = luaTypeName(parameters[i]);
      for (const WrongValue& wrong : wrongValues(parameters[i])) {
        SCOPED_TRACE(name + " position " + position + " given " + wrong.script);
        std::vector<std::string> arguments = valid;
        // Only position i is wrong, so the error must name that position and no earlier one.
        arguments[i] = wrong.script;
        const int calls = recorder.calls;
        const std::string message = failureOf("obj." + name + "(" + join(arguments) + ")");
        // find returning 0 means that the message starts with the expected text, which is followed
        // by the call stack.
        EXPECT_EQ(0u, message.find("Excepted type " + expected + " at stack position " + position +
                                   " but found " + wrong.found + "\nCall stack:\n"))
            << message;
        // An unchanged count shows that the refusal happened before the method ran.
        EXPECT_EQ(calls, recorder.calls);
      }
    }
    // A method without parameters has no argument to drop.
    if (parameters.empty()) {
      continue;
    }
    SCOPED_TRACE(name + " without its last argument");
    std::vector<std::string> arguments = valid;
    // With the last argument dropped, the error names the parameter count as the position and
    // reports INVALID for the missing value.
    arguments.pop_back();
    const int calls = recorder.calls;
    const std::string message = failureOf("obj." + name + "(" + join(arguments) + ")");
    EXPECT_EQ(0u, message.find("Excepted type " + std::string(luaTypeName(parameters.back())) +
                               " at stack position " + std::to_string(parameters.size()) +
                               " but found INVALID"))
        << message;
    EXPECT_EQ(calls, recorder.calls);
  }
}

TEST_F(TypedDispatchTest, ColonCallPassesTheTableAsFirstArgument) {
  for (const std::string& name : recorder.names) {
    SCOPED_TRACE(name);
    const std::string parameters = name.substr(2);
    std::vector<std::string> arguments;
    for (size_t i = 0; i < parameters.size(); ++i) {
      arguments.push_back(validArgument(parameters[i], int(i) + 1).script);
    }
    // The colon passes obj itself as the first argument, so position 1 holds a table.
    const std::string message = failureOf("obj:" + name + "(" + join(arguments) + ")");
    if (parameters.empty()) {
      // The table is a surplus argument for a method without parameters.
      EXPECT_EQ("", message);
    } else {
      EXPECT_EQ(0u, message.find("Excepted type " + std::string(luaTypeName(parameters[0])) +
                                 " at stack position 1 but found TABLE"))
          << message;
    }
  }
}

TEST_F(TypedDispatchTest, TypeErrorNamesTheCallingScriptLine) {
  const std::string source = "\n\n\n\n\n\nobj.v_SF('a')\n";
  EXPECT_EQ(
      "Excepted type NUMBER at stack position 2 but found INVALID\nCall stack:\ngame(7)\n(end)\n",
      failureOf(source, "game"));
  // The failed call leaves nothing on the stack.
  EXPECT_EQ(0, state.top());
}

TEST_F(TypedDispatchTest, IntParametersTruncateAndSaturate) {
  // 2147483520 is 2^31 - 128, the largest float below 2^31, so it converts exactly; ±1e10 and the
  // infinities saturate, and NaN gives 0.
  const struct {
    const char* script;
    int received;
  } cases[] = {
      {"2.9", 2},
      {"-2.9", -2},
      {"0.5", 0},
      {"16777217", 16777216},
      {"2147483520", 2147483520},
      {"1e10", INT_MAX},
      {"-1e10", INT_MIN},
      // Lua itself mishandles this value as a constant in source text, so it comes from
      // a global.
      {"lowest", INT_MIN},
      {"1/0", INT_MAX},
      {"-1/0", INT_MIN},
      {"0/0", 0},
  };
  // -2147483648.0f is exactly -2^31, which must give INT_MIN.
  state.globals()->setNumber("lowest", -2147483648.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The second argument 0 gives the fixed " I:0 " at the end of each expected log.
    run(std::string("obj.v_II(") + c.script + ", 0)");
    EXPECT_EQ("I:" + std::to_string(c.received) + " I:0 ", recorder.log);
  }
}

// Every byte reaches the method, so that a file name is checked whole: cut at its zero
// byte, 'notes.lua\0/../x' would name notes.lua, past the check.
TEST_F(TypedDispatchTest, StringParameterKeepsItsZeroBytes) {
  const struct {
    const char* script;
    std::string received;
  } cases[] = {
      {"''", ""},
      {"'ab\\0cd'", std::string("ab\0cd", 5)},
      {"'\\0'", std::string(1, '\0')},
      {"'\\0ab'", std::string("\0ab", 3)},
      {"'ab\\0'", std::string("ab\0", 3)},
      {"'a\\0\\0b'", std::string("a\0\0b", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    recorder.log.clear();
    // The C++ text '\\0' becomes the script escape \0, which the script decodes to a zero byte.
    run(std::string("obj.v_S(") + c.script + ")");
    EXPECT_EQ("S:" + c.received + " ", recorder.log);
  }
}

TEST_F(TypedDispatchTest, UnboundTableResultGivesNil) {
  recorder.answerUnboundTable = true;
  callAndPack("obj.T_F(1)");
  // n is 1: a result slot is still pushed, holding nil.
  EXPECT_EQ(1.0f, out().getNumber("n"));
  EXPECT_TRUE(out().isNil(1));
}

// Methods that fail, and a virtual method published through its base class.
class Device : public lua::LuaObject {
 public:
  explicit Device(lua::LuaState* state) : LuaObject(state) {}

  // The base class answers 1; a call that answers 9 shows the override ran.
  virtual float speed() { return 1; }

  void failWithIOException(lang::String file) {
    // This throws an IOException, not a LuaException, so the test can check that the type survives
    // dispatch.
    lang::throwError(io::IOException(lang::Format("Failed to write {0}", file)));
  }
};

class FastDevice : public Device {
 public:
  explicit FastDevice(lua::LuaState* state) : Device(state) {
    // The functor holds the base-class member pointer &Device::speed; a call through that pointer
    // is virtual and reaches FastDevice::speed.
    lua::LuaFunctor speedFunctor(this, &Device::speed);
    registerClosure("speed", &speedFunctor,
                    &lua::LuaRawMethodDispatcher<FastDevice, decltype(&Device::speed)>::dispatch);
    lua::LuaFunctor failFunctor(this, &Device::failWithIOException);
    registerClosure(
        "fail", &failFunctor,
        &lua::LuaRawMethodDispatcher<FastDevice, decltype(&Device::failWithIOException)>::dispatch);
  }

  float speed() override { return 9; }
};

TEST_F(TypedDispatchTest, VirtualMethodOfBaseClassRunsTheOverride) {
  FastDevice device(&state);
  state.globals()->setTable("device", device);
  callAndPack("device.speed()");
  EXPECT_EQ(9.0f, out().getNumber(1));
}

TEST_F(TypedDispatchTest, EngineExceptionOfMethodReachesTheEngineUnchanged) {
  FastDevice device(&state);
  state.globals()->setTable("device", device);
  const int top = state.top();
  try {
    run("device.fail('scores.lua')");
    FAIL() << "no exception";
  } catch (const io::IOException& error) {
    // The IOException reaches the caller with its own type and message.
    EXPECT_EQ("Failed to write scores.lua", messageOf(error));
  }
  // The stack is restored after the exception crosses the dispatcher.
  EXPECT_EQ(top, state.top());

  // A script's own protected call sees a failed call, and the interpreter goes on.
  run("ok = pcall(device.fail, 'x')");
  EXPECT_FALSE(state.globals()->getBoolean("ok"));
  // A later ordinary call still works, so the failure left the interpreter usable.
  callAndPack("obj.F_S('after')");
  EXPECT_EQ(2.5f, out().getNumber(1));
}

TEST_F(TypedDispatchTest, MethodCalledFromScriptCoroutineFailsCleanly) {
  const int calls = recorder.calls;
  // A typed method called inside a script coroutine fails with a message and without running; the
  // calls count stays the same.
  EXPECT_NE("", failureOf("coroutine.wrap(function() obj.v_S('x') end)()"));
  EXPECT_EQ(calls, recorder.calls);
  // The main state still dispatches normally afterwards.
  callAndPack("obj.F_()");
  EXPECT_EQ(2.5f, out().getNumber(1));
}

}  // namespace
