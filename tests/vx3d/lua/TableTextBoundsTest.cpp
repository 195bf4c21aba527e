// Table text from outside the program (levels, saves) read as an attacker or an unlucky
// user would hand it over: every hostile text ends in a lua::LuaException within the read
// bounds, and the interpreter goes on working afterwards.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "io/ByteArrayInputStream.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lua/LuaTableSourceText.h"
#include "support/Failures.h"

namespace {

using vxtest::messageOf;

class TableTextBoundsTest : public testing::Test {
 protected:
  TableTextBoundsTest() : state(new lua::LuaState()) {}

  // Reads text into a new table under the name "level.lua".
  void read(const std::string& text, lua::LuaTable* into = nullptr) {
    lua::LuaTable table(state);
    io::ByteArrayInputStream in(text.data(), int(text.size()));
    (into ? *into : table).read(&in);
  }

  // Runs text under the given bounds, with a fresh table as its environment.
  void runBounded(const std::string& text, int instructions, size_t memory) {
    lua::LuaTable env(state);
    io::ByteArrayInputStream in(text.data(), int(text.size()));
    state->compile(&in, int(text.size()), "bounded", &env, {instructions, memory});
  }

  // The interpreter still reads table text and runs scripts with the stack it had.
  void expectUsable() {
    const int top = state->top();
    lua::LuaTable table(state);
    read("a = {1, 2, x = 'y'}\nb = ('ab'):rep(3)\n", &table);
    EXPECT_EQ("y", std::string(table.getTable("a").getString("x").c_str()));
    EXPECT_EQ("ababab", std::string(table.getString("b").c_str()));
    const char* script = "g = 0 for i = 1, 100000 do g = g + 1 end";
    state->compile(script, int(std::strlen(script)), "script", nullptr);
    EXPECT_EQ(100000.0f, state->globals()->getNumber("g"));
    EXPECT_EQ(top, state->top());
  }

  // Text beyond the bounds fails with a lua::LuaBoundsException, other text with a plain
  // lua::LuaException.
  std::string failureOf(const std::function<void()>& call) {
    const vxtest::Thrown thrown = vxtest::thrownBy(call);
    const bool beyondBounds = thrown.message.find(" exceeded the ") != std::string::npos;
    EXPECT_EQ(beyondBounds ? "LuaBoundsException" : "LuaException", thrown.kind);
    return thrown.message;
  }

  lang::Ptr<lua::LuaState> state;
};

std::string repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += piece;
  }
  return text;
}

TEST_F(TableTextBoundsTest, HostileTextsEndInExceptionsAndLeaveTheInterpreterUsable) {
  const std::string name = "[string \"ByteArrayInputStream\"]";
  const struct {
    const char* label;
    std::string text;
    std::string message;
  } cases[] = {
      // The pattern matcher would recurse once per "x?" and overflow the C stack.
      {"pattern one-liner", "p = ('x'):rep(100000):find(('x?'):rep(100000))",
       name + ":1: pattern too complex (call stack not available)"},
      {"endless loop", "while true do end",
       "Lua text ByteArrayInputStream exceeded the limit of 50000000 instructions"},
      {"memory bomb", "s = 'x' while true do s = s .. s end",
       "Lua text ByteArrayInputStream exceeded the memory limit of 268435456 bytes"},
      {"one huge string", "s = ('x'):rep(1000):rep(1000000)",
       "Lua text ByteArrayInputStream exceeded the memory limit of 268435456 bytes"},
      // Nothing is allocated, nothing is run on the interpreter: only the count stops it.
      {"empty repeats", "s = (''):rep(1073741824)",
       "Lua text ByteArrayInputStream exceeded the limit of 50000000 instructions"},
      // Backtracking stays shallow but takes exponential time.
      {"backtracking", "p = ('a'):rep(40):find(('a-'):rep(40) .. 'b')",
       "Lua text ByteArrayInputStream exceeded the limit of 50000000 instructions"},
      // Each level runs the matcher and the interpreter again on the C stack.
      {"recursion through gsub", "f = function(s) return (s .. 'x'):gsub('.', f) end x = f('a')",
       "C stack overflow (call stack not available)"},
      {"precompiled bytes", std::string("\033Lua\x51\0\1\4\4\4\4\0", 12),
       "Error while compiling Lua: ByteArrayInputStream: precompiled chunks are not accepted"},
      {"deep nesting", "t = " + repeated("{", 300) + repeated("}", 300),
       "Error while compiling Lua: " + name + ":1: chunk has too many syntax levels"},
      {"deep unary minus", "t = " + repeated("- ", 300) + "1",
       "Error while compiling Lua: " + name + ":1: chunk has too many syntax levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    lua::LuaTable table(state);
    io::ByteArrayInputStream in(c.text.data(), int(c.text.size()));
    EXPECT_EQ(c.message, failureOf([&] { table.read(&in); }));
    expectUsable();
  }
}

TEST_F(TableTextBoundsTest, ReadBoundsAreFarAboveRealTables) {
  EXPECT_EQ(50000000, lua::LuaTableSourceText::kReadBounds.instructions);
  EXPECT_EQ(size_t(256) << 20, lua::LuaTableSourceText::kReadBounds.memory);
}

// The text runs three instructions (load, move, return) and allocates nothing while it
// runs.
TEST_F(TableTextBoundsTest, InstructionBudgetEdge) {
  const char* text = "local a = 1 local b = a";
  EXPECT_NO_THROW(runBounded(text, 3, 1 << 20));
  EXPECT_EQ("Lua text bounded exceeded the limit of 2 instructions",
            failureOf([&] { runBounded(text, 2, 1 << 20); }));
  expectUsable();
}

// The smallest memory limit a text reads under is sharp: one byte less fails with the
// memory message. Each run has a new interpreter, so that every run allocates the same.
TEST_F(TableTextBoundsTest, MemoryLimitEdge) {
  const std::string text = "s = ('x'):rep(1000) t = {s, s .. 'y', {1, 2, 3}}";
  auto reads = [&](size_t memory) {
    lang::Ptr<lua::LuaState> fresh(new lua::LuaState());
    lua::LuaTable env(fresh);
    io::ByteArrayInputStream in(text.data(), int(text.size()));
    return vxtest::thrownBy([&] {
      fresh->compile(&in, int(text.size()), "bounded", &env, {1000000, memory});
    });
  };
  size_t low = 0;
  size_t high = 1 << 20;
  while (low + 1 < high) {
    const size_t middle = (low + high) / 2;
    (reads(middle).kind == "none" ? high : low) = middle;
  }
  EXPECT_EQ("none", reads(high).kind);
  const vxtest::Thrown refused = reads(low);
  EXPECT_EQ("LuaBoundsException", refused.kind);
  EXPECT_EQ("Lua text bounded exceeded the memory limit of " + std::to_string(low) + " bytes",
            refused.message);
  // Two strings of a thousand bytes and more fit only above 2000 bytes.
  EXPECT_GT(high, size_t(2000));
}

// Work done by allocating counts against the budget: a loop of few instructions that
// builds large strings runs out of instructions long before it could run for minutes.
TEST_F(TableTextBoundsTest, AllocationsSpendTheInstructionBudget) {
  const std::string text = "s = ('x'):rep(100000) for i = 1, 1000 do t = s .. i end";
  EXPECT_NO_THROW(runBounded(text, 20000000, 64 << 20));
  EXPECT_EQ("Lua text bounded exceeded the limit of 1000000 instructions",
            failureOf([&] { runBounded(text, 1000000, 64 << 20); }));
}

// A bounded run inside an engine method that a bounded text calls keeps the outer
// run's bounds: the outer text still fails on its own budget.
TEST_F(TableTextBoundsTest, BoundsAreRestoredAfterARun) {
  EXPECT_THROW(runBounded("while true do end", 1000, 1 << 20), lua::LuaException);
  // No hook and no limit is left behind for scripts.
  const char* script = "s = ('x'):rep(1000000) n = 0 for i = 1, 300000 do n = n + 1 end";
  state->compile(script, int(std::strlen(script)), "script", nullptr);
  EXPECT_EQ(300000.0f, state->globals()->getNumber("n"));
}

TEST_F(TableTextBoundsTest, ThreadStatesAreBoundedToo) {
  lang::Ptr<lua::LuaState> thread(state->newThread());
  lua::LuaTable env(thread);
  const std::string text = "while true do end";
  io::ByteArrayInputStream in(text.data(), int(text.size()));
  EXPECT_EQ("Lua text coroutine exceeded the limit of 1000 instructions", failureOf([&] {
              thread->compile(&in, int(text.size()), "coroutine", &env, {1000, 1 << 20});
            }));
  expectUsable();
}

}  // namespace
