// Costs of the Lua bridge against peers in the same run: a typed method call against a
// hand-written lua_CFunction doing the same conversions, and writing and reading a
// table of 10,000 entries as source text against reading the same bytes from memory.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/Saturate.h"
#include "lang/String.h"
#include "lua/LuaObject.h"
#include "lua/LuaRawMethodDispatcher.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lua/LuaTableSourceText.h"
#include "lua/ReturnValue.h"

namespace {

const int kCallsPerRun = 1000;
const int kTableEntries = 10000;

class Mover : public lua::LuaObject {
 public:
  explicit Mover(lua::LuaState* state) : LuaObject(state) {
    // The dispatcher is instantiated for move's exact member-function type, so the argument
    // conversions follow its signature (String, float, int).
    lua::LuaFunctor functor(this, &Mover::move);
    registerClosure("move", &functor,
                    &lua::LuaRawMethodDispatcher<Mover, decltype(&Mover::move)>::dispatch);

    lua_State* lua = state->interpreter();
    lua::LuaStackRestore restore(lua);
    lua::LuaState::pushTable(lua, this);
    lua_pushstring(lua, "moveByHand");
    // The object pointer is the closure's single upvalue, which moveByHand reads back through
    // lua_upvalueindex(1).
    lua_pushlightuserdata(lua, this);
    lua_pushcclosure(lua, &moveByHand, 1);
    lua_rawset(lua, -3);
  }

  // Uses all three arguments, so no conversion can be skipped. ('crate', 1.5, 2) returns 1.5 + 2 +
  // 5 = 8.5.
  float move(lang::String name, float x, int y) { return x + float(y) + float(name.length()); }

 private:
  // The same strict conversions, written out for this one signature.
  static int moveByHand(lua_State* lua) {
    Mover* mover = static_cast<Mover*>(lua_touserdata(lua, lua_upvalueindex(1)));
    // Types are checked exactly, so a numeric string or a number given for the name is rejected
    // rather than converted. luaL_error raises a Lua error and does not return normally.
    if (lua_type(lua, 1) != LUA_TSTRING || lua_type(lua, 2) != LUA_TNUMBER ||
        lua_type(lua, 3) != LUA_TNUMBER) {
      return luaL_error(lua, "wrong argument types");
    }
    lang::String name(lua_tostring(lua, 1));
    float x = lua_tonumber(lua, 2);
    // Converted through lang::saturatedInt rather than a plain cast, the same step the typed path
    // is compared against.
    int y = lang::saturatedInt(lua_tonumber(lua, 3));
    lua_pushnumber(lua, mover->move(name, x, y));
    return 1;
  }
};

void runCalls(benchmark::State& run, const char* method) {
  lua::LuaState state;
  Mover mover(&state);
  state.globals()->setTable("mover", mover);
  // local f caches the method once, so the loop times the call rather than the field lookup. For
  // move the text is: function loop() local f = mover.move for i = 1, 1000 do f('crate', 1.5, 2)
  // end end.
  const std::string source = std::string("function loop() local f = mover.") + method +
                             " for i = 1, " + std::to_string(kCallsPerRun) +
                             " do f('crate', 1.5, 2) end end";
  state.compile(source.data(), int(source.size()), "bench", nullptr);
  for (auto _ : run) {
    // Scoped to each iteration, so anything the push and call leave on the stack is restored
    // before the next pass.
    lua::LuaStackRestore restore(&state);
    state.globals()->pushMember("loop");
    state.call(0, 0);
  }
  run.SetItemsProcessed(run.iterations() * kCallsPerRun);
}

void BM_TypedMethodCall(benchmark::State& run) {
  runCalls(run, "move");
}
BENCHMARK(BM_TypedMethodCall);

void BM_HandWrittenCFunctionCall(benchmark::State& run) {
  runCalls(run, "moveByHand");
}
BENCHMARK(BM_HandWrittenCFunctionCall);

// Entries of a save: numbers, names and flags under distinct keys.
void fillTable(lua::LuaTable& table) {
  for (int i = 0; i < kTableEntries; ++i) {
    const std::string key = "entry" + std::to_string(i);
    // i mod 3 picks the type: entry0 is a number, entry1 a string and entry2 a boolean. Booleans
    // fall on i = 2, 5, 8…, so i % 2 == 0 makes them alternate true, false, true.
    switch (i % 3) {
      case 0:
        table.setNumber(key.c_str(), float(i) * 0.37f);
        break;
      case 1:
        table.setString(key.c_str(), ("name " + std::to_string(i)).c_str());
        break;
      default:
        table.setBoolean(key.c_str(), i % 2 == 0);
    }
  }
}

std::vector<char> writtenTable() {
  lua::LuaState state;
  lua::LuaTable table(&state);
  fillTable(table);
  io::ByteArrayOutputStream out(0);
  lua::LuaTableSourceText::write(table, &out, 0, false);
  // Copied out before the state and table are destroyed at return.
  return std::vector<char>(out.data(), out.data() + out.size());
}

void BM_WriteTable(benchmark::State& run) {
  lua::LuaState state;
  lua::LuaTable table(&state);
  fillTable(table);
  io::ByteArrayOutputStream out(0);
  for (auto _ : run) {
    // Reset each pass so the stream does not grow across iterations. out.size() after the loop is
    // the length of one write, which gives the byte rate.
    out.reset();
    lua::LuaTableSourceText::write(table, &out, 0, false);
  }
  run.SetBytesProcessed(run.iterations() * out.size());
}
BENCHMARK(BM_WriteTable)->Unit(benchmark::kMicrosecond);

void BM_ReadTable(benchmark::State& run) {
  const std::vector<char> text = writtenTable();
  lua::LuaState state;
  io::ByteArrayInputStream in(text.data(), int(text.size()));
  for (auto _ : run) {
    // Rewinds the same stream, and a fresh table per pass, so each read fills an empty table from
    // the first byte.
    in.seek(0, io::InputStream::SEEK_FROM_START);
    lua::LuaTable table(&state);
    lua::LuaTableSourceText::read(table, &in);
  }
  run.SetBytesProcessed(run.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMicrosecond);

// The peer: the same bytes read from memory through the same stream.
void BM_ReadBytesFromMemory(benchmark::State& run) {
  const std::vector<char> text = writtenTable();
  io::ByteArrayInputStream in(text.data(), int(text.size()));
  std::vector<char> buffer(text.size());
  for (auto _ : run) {
    in.seek(0, io::InputStream::SEEK_FROM_START);
    // One bulk read of the whole text into a buffer allocated beforehand, the floor the table read
    // is compared against. ClobberMemory keeps the buffer writes from being elided.
    benchmark::DoNotOptimize(in.read(buffer.data(), int(buffer.size())));
    benchmark::ClobberMemory();
  }
  run.SetBytesProcessed(run.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ReadBytesFromMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
