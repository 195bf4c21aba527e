// write then read gives the same values, and write refuses (before the stream sees a byte)
// what read could not read back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/Ptr.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/Failures.h"
#include "vx3d/lua/RandomTables.h"

namespace {

class TableTextRoundTripTest : public testing::Test {
 protected:
  TableTextRoundTripTest() : state(new lua::LuaState()) {}

  std::string written(lua::LuaTable& table) {
    io::ByteArrayOutputStream out(0);
    table.write(&out, 0, false);
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
  }

  lua::LuaTable readBack(const std::string& text) {
    lua::LuaTable table(state);
    io::ByteArrayInputStream in(text.data(), int(text.size()));
    table.read(&in);
    return table;
  }

  // The table of the global t after running the script.
  lua::LuaTable global(const std::string& script) {
    state->compile(script.data(), int(script.size()), "script", nullptr);
    return state->globals()->getTable("t");
  }

  // Writing must fail with exactly this message and leave the stream empty.
  void expectRefused(lua::LuaTable& table, const std::string& message) {
    io::ByteArrayOutputStream out(0);
    const int top = state->top();
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { table.write(&out, 0, false); });
    EXPECT_EQ("LuaException", thrown.kind);
    EXPECT_EQ(message, thrown.message);
    EXPECT_EQ(0, out.size());
    EXPECT_EQ(top, state->top());
  }

  float number(lua::LuaTable& table, int index) { return table.getNumber(index); }

  lang::Ptr<lua::LuaState> state;
};

// The interpreter keeps one constant for 0 and -0, whichever comes first in a chunk: text
// that writes -0 as a literal turns a later 0 into -0 and 1/0 into minus infinity.
TEST_F(TableTextRoundTripTest, NegativeZeroDoesNotFlipLaterZerosAndInfinities) {
  lua::LuaTable quirk = readBack("v = {-0, 1/0, 0}\n").getTable("v");
  EXPECT_EQ(-std::numeric_limits<float>::infinity(), number(quirk, 2));
  EXPECT_TRUE(std::signbit(number(quirk, 3)));

  // Built through the engine, since a script would meet the same quirk.
  const float values[] = {-0.0f,
                          std::numeric_limits<float>::infinity(),
                          0.0f,
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          -0.0f};
  lua::LuaTable list(state);
  for (int i = 0; i < 6; ++i) {
    list.setNumber(i + 1, values[i]);
  }
  lua::LuaTable t(state);
  t.setTable("v", list);
  const std::string text = written(t);
  EXPECT_EQ("v = {\n    1/(-1/0),1/0,0,-1/0,0/0,1/(-1/0)\n}\n", text);
  lua::LuaTable v = readBack(text).getTable("v");
  EXPECT_TRUE(number(v, 1) == 0 && std::signbit(number(v, 1)));
  EXPECT_EQ(std::numeric_limits<float>::infinity(), number(v, 2));
  EXPECT_TRUE(number(v, 3) == 0 && !std::signbit(number(v, 3)));
  EXPECT_EQ(-std::numeric_limits<float>::infinity(), number(v, 4));
  EXPECT_TRUE(std::isnan(number(v, 5)));
  EXPECT_TRUE(number(v, 6) == 0 && std::signbit(number(v, 6)));
}

// Thousands of random tables (every byte value in strings, keywords as keys, -0,
// denormals, infinities, NaN, deep nesting) read back exactly as written.
TEST_F(TableTextRoundTripTest, RandomTablesReadBackExactly) {
  std::mt19937 random(20261214);
  lua_State* lua = state->interpreter();
  bool seen[256] = {};
  int negativeZeros = 0;
  int nonFinite = 0;
  int keywordKeys = 0;
  int deepChains = 0;
  int escapes = 0;
  const int kTables = 3000;
  for (int n = 0; n < kTables; ++n) {
    std::vector<uint8_t> bytes(64 + random() % 1500);
    for (uint8_t& byte : bytes) {
      byte = uint8_t(random());
    }
    lua::LuaStackRestore restore(lua);
    vxtest::ByteSource source(bytes.data(), bytes.size());
    vxtest::RandomTables(lua, source).pushTopLevel();
    lua::LuaTable original = state->toTable(-1);
    std::string text;
    ASSERT_NO_THROW(text = written(original)) << "table " << n;
    lua::LuaTable copy;
    ASSERT_NO_THROW(copy = readBack(text)) << "table " << n << ":\n" << text;
    lua::LuaState::pushTable(lua, copy);
    std::string where;
    ASSERT_TRUE(vxtest::sameTables(lua, -2, -1, &where)) << "table " << n << " at " << where;
    ASSERT_TRUE(vxtest::sameTables(lua, -1, -2, &where)) << "table " << n << " at " << where;

    for (unsigned char c : text) {
      seen[c] = true;
    }
    for (size_t at = text.find("1/(-1/0)"); at != std::string::npos;
         at = text.find("1/(-1/0)", at + 1)) {
      ++negativeZeros;
    }
    nonFinite += text.find("0/0") != std::string::npos && text.find("1/0") != std::string::npos;
    keywordKeys += text.find("[\"end\"]") != std::string::npos;
    deepChains += text.find(std::string(400, ' ')) != std::string::npos;
    escapes += text.find("\\000") != std::string::npos && text.find("\\r") != std::string::npos;
  }
  // The run covered what it promises: every byte value (zero bytes and carriage returns
  // as escapes), -0, infinities and NaN, keywords as keys, deep chains.
  for (int c = 0; c < 256; ++c) {
    EXPECT_TRUE(seen[c] || c == 0 || c == '\r') << "byte " << c << " never written";
  }
  EXPECT_GT(escapes, 100);
  EXPECT_GT(negativeZeros, 100);
  EXPECT_GT(nonFinite, 100);
  EXPECT_GT(keywordKeys, 10);
  EXPECT_GT(deepChains, 5);
}

// Values inside 198 nested tables are the deepest text the parser reads; the writer
// refuses one more level before writing anything.
TEST_F(TableTextRoundTripTest, NestingEdge) {
  auto chain = [&](int depth) {
    return global("t = {} local c = t for i = 1, " + std::to_string(depth) +
                  " do c.n = {} c = c.n end c.leaf = true");
  };
  lua::LuaTable deepest = chain(198);
  lua::LuaTable copy = readBack(written(deepest));
  for (int i = 0; i < 198; ++i) {
    copy = copy.getTable("n");
  }
  EXPECT_TRUE(copy.getBoolean("leaf"));

  lua::LuaTable tooDeep = chain(199);
  expectRefused(tooDeep, "Failed to write Lua table: tables are nested deeper than 198 levels");
}

// One chunk holds at most 262143 constants: the name t and 262142 distinct numbers fit.
TEST_F(TableTextRoundTripTest, ConstantCountEdge) {
  auto list = [&](int count) {
    return global("t = {v = {}} for i = 1, " + std::to_string(count) + " do t.v[i] = i end");
  };
  lua::LuaTable fits = list(262142);
  lua::LuaTable copy = readBack(written(fits));
  EXPECT_EQ(262142, copy.getTable("v").size());
  EXPECT_EQ(262142.0f, copy.getTable("v").getNumber(262142));

  lua::LuaTable tooMany = list(262143);
  expectRefused(tooMany,
                "Failed to write Lua table: its text would not read back: constant table overflow");
}

// Lists nested in lists keep their pending values in the chunk's registers.
TEST_F(TableTextRoundTripTest, TextNeedingTooManyRegistersIsRefused) {
  // Each level holds 49 values and then the next level.
  auto nestedLists = [&](int depth) {
    return global(
        "local function level(d) local l = {} for i = 1, 49 do l[i] = i end "
        "if d > 1 then l[50] = level(d - 1) end return l end t = {v = level(" +
        std::to_string(depth) + ")}");
  };
  lua::LuaTable fits = nestedLists(4);
  EXPECT_NO_THROW(readBack(written(fits)));
  lua::LuaTable tooWide = nestedLists(5);
  expectRefused(tooWide,
                "Failed to write Lua table: its text would not read back: table text:8: "
                "function or expression too complex near '}'");
}

// Text up to 16 MiB always reads back within the read bounds; longer text is refused.
TEST_F(TableTextRoundTripTest, TextLengthEdge) {
  const int limit = 16 << 20;
  const int framing = int(std::string("s = \"\"\n").size());
  lua::LuaTable longest(state);
  longest.setString("s", lang::String(std::string(size_t(limit - framing), 'x').c_str()));
  const std::string text = written(longest);
  EXPECT_EQ(size_t(limit), text.size());
  EXPECT_EQ(size_t(limit - framing), size_t(readBack(text).getString("s").length()));

  lua::LuaTable tooLong(state);
  tooLong.setString("s", lang::String(std::string(size_t(limit - framing + 1), 'x').c_str()));
  expectRefused(tooLong,
                "Failed to write Lua table: its text of 16777217 bytes is longer than the "
                "16777216 bytes that reading is sure to accept");
}

}  // namespace
