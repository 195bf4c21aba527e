/*
 * Checks that a table is written as Lua source text, with one `name = value` line per top-level
 * field, and that running that text back through the interpreter restores the values. The fixture
 * runs constructors into a global `t`, writes a table into a byte stream with writtenText, and
 * reads text into a table with readText. Each helper checks that the interpreter stack top is the
 * same before and after. writeFailure captures the refusal message and checks that nothing reached
 * the stream. keysInWalkOrder reproduces the interpreter's `lua_next` order, so expected text can
 * list fields in the same order as the writer, whatever order the constructor used.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/FileInputStream.h"
#include "io/FileOutputStream.h"
#include "lang/String.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "vx3d/lua/LuaTestSupport.h"

namespace {

using lua::messageOf;

class TableSourceTextTest : public testing::Test {
 protected:
  void run(const std::string& source) {
    // With no environment table, the chunk assigns into the globals, which is where global() later
    // finds `t`.
    state.compile(source.data(), int(source.size()), "test", nullptr);
  }

  lua::LuaTable global(const char* name) { return state.globals()->getTable(name); }

  // The global table t as top-level source text.
  std::string written(const char* constructor) {
    run(std::string("t = ") + constructor);
    return writtenText(global("t"));
  }

  std::string writtenText(lua::LuaTable table) {
    io::ByteArrayOutputStream out(0);
    // The top is sampled first, so a write that leaves values behind on the interpreter stack
    // fails the test.
    const int top = state.top();
    table.write(&out, 0, false);
    EXPECT_EQ(top, state.top());
    // The bytes are copied with an explicit length, so zero bytes and escapes in the output
    // survive into the string.
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
  }

  void readText(lua::LuaTable& table, const std::string& text) {
    io::ByteArrayInputStream in(text.data(), int(text.size()));
    const int top = state.top();
    // On failure the stack check still runs before rethrowing, so tests that expect an exception
    // also check that the stack was left as found.
    try {
      table.read(&in);
    } catch (...) {
      EXPECT_EQ(top, state.top());
      throw;
    }
    EXPECT_EQ(top, state.top());
  }

  // The message of the lua::LuaException that writing the global table t throws; the stream must
  // stay untouched.
  std::string writeFailure(const char* constructor) {
    run(std::string("t = ") + constructor);
    io::ByteArrayOutputStream out(0);
    const int top = state.top();
    try {
      global("t").write(&out, 0, false);
    } catch (const lua::LuaException& error) {
      // A refusal must come before any byte is emitted, even when the offending entry is nested
      // deep inside the table.
      EXPECT_EQ(0, out.size());
      EXPECT_EQ(top, state.top());
      return messageOf(error);
    }
    ADD_FAILURE() << "no lua::LuaException";
    return "";
  }

  // The string keys of the table in the order the interpreter's walk meets them, others as "#"
  // followed by the number.
  std::vector<std::string> keysInWalkOrder(const lua::LuaTable& table) {
    lua_State* lua = state.interpreter();
    lua::LuaStackRestore restore(lua);
    lua::LuaState::pushTable(lua, table);
    std::vector<std::string> keys;
    // The nil key starts the `lua_next` walk; each step leaves the key at -2 and the value at -1,
    // and popping only the value keeps the key for the next step.
    lua_pushnil(lua);
    while (lua_next(lua, -2)) {
      if (lua_type(lua, -2) == LUA_TSTRING) {
        keys.push_back(lua_tostring(lua, -2));
      } else {
        // Non-string keys are truncated to int and prefixed, so key 10 becomes "#10"; a boolean
        // key converts to 0 and shows as "#0".
        keys.push_back("#" + std::to_string(int(lua_tonumber(lua, -2))));
      }
      lua_pop(lua, 1);
    }
    return keys;
  }

  lua::LuaState state;
};

TEST_F(TableSourceTextTest, WorkedExampleWritesOneLinePerFieldAndReadsBack) {
  run("t = {name = 'level1', gravity = 9.8, locked = false, pos = {x = 1.5, y "
      "= -2},"
      " ids = {3, 4}}");
  lua::LuaTable t = global("t");
  std::string expected;
  // The expected text is assembled in walk order, because the writer emits fields in that order
  // rather than constructor order.
  for (const std::string& key : keysInWalkOrder(t)) {
    if (key == "name") {
      expected += "name = \"level1\"\n";
    } else if (key == "gravity") {
      expected += "gravity = 9.8\n";
    } else if (key == "locked") {
      expected += "locked = false\n";
    } else if (key == "ids") {
      // A list is written as its values joined by commas on one indented line, with no trailing
      // comma.
      expected += "ids = {\n    3,4\n}\n";
    } else {
      expected += "pos = {\n";
      for (const std::string& inner : keysInWalkOrder(t.getTable("pos"))) {
        // Nested named entries use the bracketed quoted form and each ends with a comma, unlike
        // top-level fields, which are bare names.
        expected += inner == "x" ? "    [\"x\"] = 1.5,\n" : "    [\"y\"] = -2,\n";
      }
      // The newline after the last entry's comma plus this one leaves an empty line before the
      // closing brace.
      expected += "\n}\n";
    }
  }
  EXPECT_EQ(expected, writtenText(t));

  lua::LuaTable copy(&state);
  readText(copy, expected);
  // size counts named fields, so five names give 5 even though none of them is a position.
  EXPECT_EQ(5, copy.size());
  EXPECT_EQ("level1", std::string(copy.getString("name").c_str()));
  // Values come back as float, and the written "9.8" reads back to the same float as the original
  // 9.8f.
  EXPECT_EQ(9.8f, copy.getNumber("gravity"));
  EXPECT_TRUE(copy.isBoolean("locked"));
  EXPECT_FALSE(copy.getBoolean("locked"));
  EXPECT_EQ(1.5f, copy.getTable("pos").getNumber("x"));
  EXPECT_EQ(-2.0f, copy.getTable("pos").getNumber("y"));
  EXPECT_EQ(2, copy.getTable("ids").size());
  EXPECT_EQ(3.0f, copy.getTable("ids").getNumber(1));
  EXPECT_EQ(4.0f, copy.getTable("ids").getNumber(2));
}

TEST_F(TableSourceTextTest, ValuesAndNestingHaveTheirTextForm) {
  const struct {
    const char* constructor;
    const char* text;
  } cases[] = {
      {"{}", ""},
      {"{v = {}}", "v = {\n\n}\n"},
      {"{v = {1, 2}}", "v = {\n    1,2\n}\n"},
      {"{v = {{}}}", "v = {\n    {\n\n    }\n}\n"},
      {"{v = {a = {b = 1}}}", "v = {\n    [\"a\"] = {\n        [\"b\"] = 1,\n\n    },\n\n}\n"},
      {"{v = true}", "v = true\n"},
      {"{v = false}", "v = false\n"},
      // Types without a text form.
      {"{v = print}", "v = nil\n"},
      {"{v = coroutine.create(function() end)}", "v = nil\n"},
      // A script object's link to the globals is never written.
      {"{_G = _G}", ""},
      {"{v = {_G = _G}}", "v = {\n\n}\n"},
      // A lone number key is written as a position.
      {"{v = {[5] = 'a'}}", "v = {\n    \"a\"\n}\n"},
      // Positions followed by names get a separator, so the text compiles.
      {"{v = {1, 2, x = 3}}", "v = {\n    1,2,\n    [\"x\"] = 3,\n\n}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.constructor);
    // The empty table writes nothing, functions and coroutines become nil, `_G` entries are
    // skipped, and a lone key `[5]` loses its number and becomes a plain position.
    EXPECT_EQ(c.text, written(c.constructor));
  }
}

TEST_F(TableSourceTextTest, NumbersUseShortestTextThatReadsBackSame) {
  const struct {
    const char* constructor;
    const char* text;
  } cases[] = {
      {"{v = 0.1}", "v = 0.1\n"},         {"{v = 1000000}", "v = 1e+06\n"},
      {"{v = 1234567}", "v = 1234567\n"}, {"{v = 16777216}", "v = 16777216\n"},
      {"{v = -2}", "v = -2\n"},           {"{v = 9.8}", "v = 9.8\n"},
      {"{v = 1/3}", "v = 0.33333334\n"},  {"{v = 1/0}", "v = 1/0\n"},
      {"{v = -1/0}", "v = -1/0\n"},       {"{v = 0/0}", "v = 0/0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.constructor);
    // Each number gets its shortest form: 1000000 becomes "1e+06" (5 characters instead of 7),
    // while 1234567 stays as its 7 digits. Infinities and NaN are written as the expressions 1/0,
    // -1/0 and 0/0, which evaluate back to those values when read.
    EXPECT_EQ(c.text, written(c.constructor));
  }

  lua::LuaTable copy(&state);
  readText(copy, "high = 1234567\nup = 1/0\ndown = -1/0\nnothing = 0/0\n");
  EXPECT_EQ(1234567.0f, copy.getNumber("high"));
  EXPECT_TRUE(copy.isNumber("up"));
  EXPECT_EQ(std::numeric_limits<float>::infinity(), copy.getNumber("up"));
  EXPECT_EQ(-std::numeric_limits<float>::infinity(), copy.getNumber("down"));
  EXPECT_TRUE(copy.isNumber("nothing"));
  EXPECT_TRUE(std::isnan(copy.getNumber("nothing")));
}

TEST_F(TableSourceTextTest, EveryFloatReadsBackExactly) {
  std::vector<float> values = {0.0f,
                               1.0f,
                               -1.5f,
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::lowest(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::epsilon(),
                               16777217.0f,
                               0.3f,
                               123456.789f};
  // A fixed seed gives the same 5000 values on every run, so a failure can be reproduced.
  std::mt19937 random(12345);
  while (values.size() < 5000) {
    uint32_t bits = random();
    float value;
    // Random 32-bit patterns reinterpreted as floats reach denormals and extreme exponents that
    // decimal constants rarely hit.
    std::memcpy(&value, &bits, sizeof(value));
    // The interpreter itself mishandles exactly -2^31 as a constant (an overflow in its table
    // code), which has nothing to do with the text.
    if (std::isfinite(value) && value != -2147483648.0f) {
      values.push_back(value);
    }
  }
  lua::LuaTable numbers(&state);
  lua::LuaTable list(&state);
  for (size_t i = 0; i < values.size(); ++i) {
    numbers.setNumber(("n" + std::to_string(i)).c_str(), values[i]);
    // Each value is stored both as a named field and as a list position, so both writing paths are
    // checked.
    list.setNumber(int(i) + 1, values[i]);
  }
  numbers.setTable("list", list);

  lua::LuaTable copy(&state);
  readText(copy, writtenText(numbers));
  lua::LuaTable copiedList = copy.getTable("list");
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_EQ(values[i], copy.getNumber(("n" + std::to_string(i)).c_str()));
    EXPECT_EQ(values[i], copiedList.getNumber(int(i) + 1));
  }
}

TEST_F(TableSourceTextTest, StringsAreQuotedAndReadBackByteForByte) {
  lang::String tricky;
  // The length is 16 because the string holds a zero byte after "e", which a C-string assign would
  // stop at.
  tricky.assign("a\"b\\c\nd\re\0f]] --", 16);
  lua::LuaTable t(&state);
  t.setString("name", tricky);
  lua::LuaTable nested(&state);
  // A key that would end the bracket early if it were not quoted.
  nested.setString("\"] = os.exit() --", "x");
  nested.setString(1, tricky);
  // Keys that differ after a zero byte are different keys, each written whole.
  lang::String zeroKey;
  zeroKey.assign("k\0x", 3);
  nested.setString("k", "first part");
  // "k\0x" and "k" are different keys; writing the first one only up to its zero byte would
  // collide with the second.
  nested.setString(zeroKey, "whole");
  t.setTable("nested", nested);

  const std::string text = writtenText(t);
  // The quote and backslash are escaped, the newline is written as backslash-newline, CR as \r and
  // the zero byte as \000, while "]]" and "--" stay literal inside the quotes.
  EXPECT_NE(std::string::npos, text.find("name = \"a\\\"b\\\\c\\\nd\\re\\000f]] --\"\n")) << text;
  // The key is written inside a quoted string within the brackets, so its own quote and bracket
  // are escaped and cannot end the key early.
  EXPECT_NE(std::string::npos, text.find("[\"\\\"] = os.exit() --\"] = \"x\",\n")) << text;

  lua::LuaTable copy(&state);
  readText(copy, text);
  EXPECT_TRUE(copy.getString("name") == tricky);
  EXPECT_TRUE(copy.getTable("nested").getString("\"] = os.exit() --") == "x");
  EXPECT_NE(std::string::npos, text.find("[\"k\\000x\"] = \"whole\",\n")) << text;
  EXPECT_TRUE(copy.getTable("nested").getString(zeroKey) == "whole");
  EXPECT_TRUE(copy.getTable("nested").getString("k") == "first part");
}

TEST_F(TableSourceTextTest, NumberKeysAfterANamedEntryAreLeftOut) {
  run("t = {v = {name = 1, [10] = 2}}");
  // The walk order is asserted first, so the test really has the number key coming after the name.
  ASSERT_EQ((std::vector<std::string>{"name", "#10"}), keysInWalkOrder(global("t").getTable("v")));
  EXPECT_EQ("v = {\n    [\"name\"] = 1,\n\n}\n", writtenText(global("t")));
}

TEST_F(TableSourceTextTest, LoneNumberKeyReadsBackAtFirstPosition) {
  lua::LuaTable copy(&state);
  readText(copy, written("{v = {[5] = 'a'}}"));
  // Because the writer dropped the number 5, the value reads back at position 1.
  EXPECT_EQ(1, copy.getTable("v").size());
  EXPECT_EQ("a", std::string(copy.getTable("v").getString(1).c_str()));
}

TEST_F(TableSourceTextTest, MixedPositionsAndNamesReadBack) {
  lua::LuaTable copy(&state);
  readText(copy, written("{v = {1, 2, x = 3}}"));
  lua::LuaTable v = copy.getTable("v");
  EXPECT_EQ(3, v.size());
  EXPECT_EQ(1.0f, v.getNumber(1));
  EXPECT_EQ(2.0f, v.getNumber(2));
  EXPECT_EQ(3.0f, v.getNumber("x"));
}

TEST_F(TableSourceTextTest, TableThatContainsItselfIsRefused) {
  const char* cases[] = {
      "{}; t.self = t",
      "{a = {b = {}}}; t.a.b.back = t",
      "{list = {}}; t.list[1] = t.list",
  };
  for (const char* constructor : cases) {
    SCOPED_TRACE(constructor);
    // The cases cover a direct self-reference, a back-reference three levels down, and a list
    // element that is the list itself.
    EXPECT_EQ("Failed to write Lua table: the table contains itself", writeFailure(constructor));
  }
}

TEST_F(TableSourceTextTest, TooDeeplyNestedTableIsRefused) {
  EXPECT_EQ("Failed to write Lua table: tables are nested deeper than 198 levels",
            writeFailure("{}; local c = t; for i = 1, 5000 do c.n = {}; c = c.n end"));
}

TEST_F(TableSourceTextTest, SharedTableIsWrittenAtEachPlace) {
  run("s = {1}");
  // Reaching the same table twice is not a cycle, so it is written out in full at both keys.
  const std::string text = written("{a = s, b = s}");
  EXPECT_NE(std::string::npos, text.find("a = {\n    1\n}\n")) << text;
  EXPECT_NE(std::string::npos, text.find("b = {\n    1\n}\n")) << text;
  lua::LuaTable copy(&state);
  readText(copy, text);
  EXPECT_EQ(1.0f, copy.getTable("a").getNumber(1));
  EXPECT_EQ(1.0f, copy.getTable("b").getNumber(1));
}

TEST_F(TableSourceTextTest, TopLevelKeysThatAreNotNamesAreRefused) {
  const struct {
    const char* constructor;
    const char* message;
  } cases[] = {
      {"{['end'] = 1}", "the top-level key \"end\" is not a name"},
      {"{['a b'] = 1}", "the top-level key \"a b\" is not a name"},
      {"{['1x'] = 1}", "the top-level key \"1x\" is not a name"},
      {"{[''] = 1}", "the top-level key \"\" is not a name"},
      {"{['x = 1 os.exit() y'] = 1}", "the top-level key \"x = 1 os.exit() y\" is not a name"},
      // Shown whole: the key refused, not the one its first part names.
      {"{['a\\0b'] = 1}", "the top-level key \"a\\0b\" is not a name"},
      {"{['a\\0'] = 1}", "the top-level key \"a\\0\" is not a name"},
      {"{['\\0'] = 1}", "the top-level key \"\\0\" is not a name"},
      {"{5}", "a top-level key of type NUMBER is not a name"},
      {"{[true] = 1}", "a top-level key of type BOOLEAN is not a name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.constructor);
    // A top-level key must be a Lua name: no reserved word, no space, no leading digit, not empty.
    // Zero bytes are shown in the message as \0, and non-string keys are reported by type.
    EXPECT_EQ(std::string("Failed to write Lua table: ") + c.message, writeFailure(c.constructor));
  }
  // An underscore start and digits after the first character are accepted.
  EXPECT_EQ("_private9 = 1\n", written("{_private9 = 1}"));
}

TEST_F(TableSourceTextTest, ReadingKeepsFieldsTheTextDoesNotAssign) {
  lua::LuaTable t(&state);
  t.setNumber("keep", 1);
  t.setNumber("gravity", 9);
  // Reading runs the text with the table as its environment, so existing fields stay, "gravity"
  // resolves to 9 from the table, and print is not found and gives nil.
  readText(t, "x = 2\ny = gravity\nz = print\n");
  EXPECT_EQ(1.0f, t.getNumber("keep"));
  EXPECT_EQ(2.0f, t.getNumber("x"));
  // Names are looked up in the table, not among the globals.
  EXPECT_EQ(9.0f, t.getNumber("y"));
  EXPECT_TRUE(t.isNil("z"));
  EXPECT_TRUE(state.globals()->isNil("x"));
}

TEST_F(TableSourceTextTest, SyntaxErrorLeavesTableUnchanged) {
  lua::LuaTable t(&state);
  t.setNumber("keep", 1);
  try {
    // The syntax error is in the second line, but compiling fails before any statement runs, so
    // even `a = 1` is not applied.
    readText(t, "a = 1\nb = = 2\n");
    FAIL() << "no exception";
  } catch (const lua::LuaException& error) {
    EXPECT_EQ(0u, messageOf(error).find("Error while compiling Lua: ")) << messageOf(error);
  }
  EXPECT_EQ(1, t.size());
  EXPECT_TRUE(t.isNil("a"));
}

TEST_F(TableSourceTextTest, RunTimeErrorKeepsEarlierAssignments) {
  lua::LuaTable t(&state);
  // Statements run in order: `a` is assigned before the error on line two, and `c` is never
  // reached.
  EXPECT_THROW(readText(t, "a = 1\nb = nil + 1\nc = 3\n"), lua::LuaException);
  EXPECT_EQ(1.0f, t.getNumber("a"));
  EXPECT_TRUE(t.isNil("c"));
}

TEST_F(TableSourceTextTest, PrecompiledChunkIsRefused) {
  run("code = string.dump(function() x = 1 end)");
  const lang::String code = state.globals()->getString("code");
  // A chunk from string.dump starts with the escape byte, which is how the reader can tell it is
  // not source text.
  ASSERT_EQ('\033', code.c_str()[0]);
  lua::LuaTable t(&state);
  try {
    readText(t, std::string(code.c_str(), size_t(code.length())));
    FAIL() << "no exception";
  } catch (const lua::LuaException& error) {
    EXPECT_NE(std::string::npos, messageOf(error).find("precompiled")) << messageOf(error);
  }
  EXPECT_EQ(0, t.size());
}

TEST_F(TableSourceTextTest, UnboundHandleIsRefused) {
  lua::LuaTable unbound;
  io::ByteArrayOutputStream out(0);
  // A default-constructed table is bound to no state, and both directions throw instead of writing
  // or reading.
  EXPECT_THROW(unbound.write(&out, 0, false), lua::LuaException);
  io::ByteArrayInputStream in("x = 1", 5);
  EXPECT_THROW(unbound.read(&in), lua::LuaException);
}

// Saves live in files: a round trip through a real file, and a damaged file named in the error.
TEST_F(TableSourceTextTest, FileRoundTripAndDamagedFileNamedInError) {
  char folder[] = "/tmp/vx-lua-source-XXXXXX";
  // mkdtemp replaces the X characters of folder in place with a unique suffix.
  ASSERT_NE(nullptr, mkdtemp(folder));
  const std::string saved = std::string(folder) + "/highscores.lua";
  const std::string damaged = std::string(folder) + "/damaged.lua";

  run("t = {best = 1234567, player = 'Ann \"Ace\"', levels = {{score = 10}, "
      "{score = 20}}}");
  {
    io::FileOutputStream out(saved.c_str());
    global("t").write(&out, 0, false);
    // The stream is closed inside the block, before the same file is opened for reading.
    out.close();
  }
  lua::LuaTable copy(&state);
  {
    io::FileInputStream in(saved.c_str());
    copy.read(&in);
  }
  EXPECT_EQ(1234567.0f, copy.getNumber("best"));
  EXPECT_EQ("Ann \"Ace\"", std::string(copy.getString("player").c_str()));
  EXPECT_EQ(20.0f, copy.getTable("levels").getTable(2).getNumber("score"));

  {
    FILE* file = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    // An unclosed constructor fails to compile, and the error message must name the file it came
    // from.
    std::fputs("best = {\n", file);
    std::fclose(file);
  }
  try {
    io::FileInputStream in(damaged.c_str());
    copy.read(&in);
    FAIL() << "no exception";
  } catch (const lua::LuaException& error) {
    EXPECT_NE(std::string::npos, messageOf(error).find("damaged.lua")) << messageOf(error);
  }
  std::remove(saved.c_str());
  std::remove(damaged.c_str());
  rmdir(folder);
}

}  // namespace
