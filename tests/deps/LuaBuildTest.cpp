// Checks the interpreter is built the way the engine relies on: single-precision
// numbers, and errors that unwind as C++ exceptions through our frames.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

extern "C++" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

struct LuaStateOwner {
  lua_State* state = luaL_newstate();
  LuaStateOwner() { luaL_openlibs(state); }
  ~LuaStateOwner() { lua_close(state); }
};

TEST(LuaBuild, NumbersAreSinglePrecision) {
  LuaStateOwner lua;
  ASSERT_EQ(0, luaL_dostring(lua.state, "return 0.1 + 0.2 == 0.3, 16777217"));
  EXPECT_TRUE(lua_toboolean(lua.state, -2));
  EXPECT_EQ(sizeof(float), sizeof(lua_Number));
  EXPECT_EQ(16777216.0f, lua_tonumber(lua.state, -1));
}

int destructorsRun = 0;

struct Guard {
  ~Guard() { ++destructorsRun; }
};

int throwingFunction(lua_State*) {
  Guard guard;
  throw std::runtime_error("thrown by the engine");
}

TEST(LuaBuild, ExceptionThrownBelowLuaReachesTheCallerWithDestructorsRun) {
  LuaStateOwner lua;
  lua_pushcfunction(lua.state, throwingFunction);
  lua_setglobal(lua.state, "fail");
  ASSERT_EQ(0, luaL_loadstring(lua.state, "fail()"));
  destructorsRun = 0;
  try {
    Guard outer;
    lua_call(lua.state, 0, 0);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ("thrown by the engine", error.what());
  }
  EXPECT_EQ(2, destructorsRun);
}

TEST(LuaBuild, ScriptErrorsAreCaughtByProtectedCalls) {
  LuaStateOwner lua;
  EXPECT_NE(0, luaL_dostring(lua.state, "error('bad')"));
  EXPECT_STREQ("[string \"error('bad')\"]:1: bad", lua_tostring(lua.state, -1));
}

// Runs chunk in a protected call; the error text, or "" when it succeeded.
std::string errorOf(lua_State* lua, const std::string& chunk) {
  if (luaL_loadbuffer(lua, chunk.data(), chunk.size(), "=test") != 0 ||
      lua_pcall(lua, 0, 0, 0) != 0) {
    std::string text = lua_tostring(lua, -1);
    lua_pop(lua, 1);
    return text;
  }
  return "";
}

// "x?" repeated n times against n x's: the matcher recurses once per item, and once more
// at the end of the pattern.
std::string optionalItems(int n) {
  return "assert(('x'):rep(" + std::to_string(n) + "):find(('x?'):rep(" + std::to_string(n) + ")))";
}

TEST(LuaBuild, PatternMatcherRecursionIsCapped) {
  LuaStateOwner lua;
  EXPECT_EQ("", errorOf(lua.state, optionalItems(199)));
  EXPECT_EQ("test:1: pattern too complex", errorOf(lua.state, optionalItems(200)));
  // A long pattern on a long string no longer overflows the C stack, whichever function
  // runs the matcher.
  const char* calls[] = {
      "string.find(('x'):rep(100000), ('x?'):rep(100000))",
      "string.match(('x'):rep(100000), ('x?'):rep(100000))",
      "string.gsub(('x'):rep(100000), ('x?'):rep(100000), '')",
      "for m in string.gmatch(('x'):rep(100000), ('x?'):rep(100000)) do end",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    EXPECT_EQ("test:1: pattern too complex", errorOf(lua.state, call));
  }
  EXPECT_EQ("", errorOf(lua.state, "assert(('ab'):gsub('a', 'c') == 'cb')"));
}

void stopAtCount(lua_State* lua, lua_Debug*) {
  luaL_error(lua, "count reached");
}

// Work inside the string library and the interpreter's string handling counts against
// the count hook: each of these runs only a handful of instructions, yet would otherwise
// take from seconds to hours.
TEST(LuaBuild, LibraryWorkCountsAgainstTheCountHook) {
  LuaStateOwner lua;
  const char* chunks[] = {
      // exponential backtracking
      "string.find(('a'):rep(40), ('a-'):rep(40) .. 'b')",
      // long literal runs inside each backtracking step
      "string.find(('a'):rep(300), ('a?'):rep(50) .. ('a'):rep(300))",
      // balanced matches scanning to the end at every position
      "string.gsub(('('):rep(20000), '%b()', '')",
      // repeats of nothing
      "string.rep('', 1e9)",
      // plain find over a long string, comparisons and interning of long strings
      "local s = ('x'):rep(1000000) for i = 1, 1000 do string.find(s, 'y', 1, true) end",
      "local s = ('x'):rep(1000000) local t = s .. '' for i = 1, 1000 do local _ = s < t end",
      // numbers read from long strings, by arithmetic and by library arguments
      "local s = (' '):rep(1000000) .. '1' for i = 1, 1000 do local x = s + 0 end",
      "local s = (' '):rep(1000000) .. '1' for i = 1, 1000 do local x = ('x'):sub(s) end",
      // strings that differ only in bytes the hash skips all land in one chain
      ("local t = {} local base = ('x'):rep(1021) for i = 1, 3000 do "
       "t[i] = base .. string.char(i % 256, math.floor(i / 256)) .. 'x' end"),
  };
  for (const char* chunk : chunks) {
    SCOPED_TRACE(chunk);
    lua_sethook(lua.state, stopAtCount, LUA_MASKCOUNT, 200000);
    EXPECT_NE(std::string::npos, errorOf(lua.state, chunk).find("count reached"));
    lua_sethook(lua.state, nullptr, 0, 0);
  }
  // Without a hook the same functions work as before.
  EXPECT_EQ("", errorOf(lua.state, "assert(string.rep('ab', 3) == 'ababab')"));
  EXPECT_EQ("", errorOf(lua.state, "assert(string.find('abc', 'b', 1, true) == 2)"));
}

}  // namespace
