// Checks the interpreter is built the way the engine relies on: single-precision
// numbers, and errors that unwind as C++ exceptions through our frames.
#include <gtest/gtest.h>

#include <stdexcept>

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

}  // namespace
