// Lua table text, the format of levels and saves. The first byte picks the mode:
// - even: the other bytes are table text, run into a table as lua::LuaTable::read runs it
//   but under far smaller bounds than the reader's, so that hostile texts end in milliseconds
//   and the fuzzer gets through many more; it must end in a table or an engine exception.
//   A table that reads is written again, and whatever the writer accepts must read back
//   (with lua::LuaTable::read itself) without error;
// - odd: the other bytes drive the random-table generator of the tests; the table,
//   written and read back, must compare equal (the writer may refuse it, the reader not).

#include <lua.h>

#include <string>

#include "FuzzSupport.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/Ptr.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "tests/vx3d/lua/RandomTables.h"

namespace {

std::string written(lua::LuaTable& table) {
  io::ByteArrayOutputStream out(0);
  table.write(&out, 0, false);
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
}

void readInto(lua::LuaTable& table, const std::string& text) {
  io::ByteArrayInputStream in(text.data(), int(text.size()));
  table.read(&in);
}

void readArbitraryText(lua::LuaState& state, const std::string& text) {
  static const lua::LuaState::Bounds bounds = {200000, size_t(8) << 20};
  lua::LuaTable table(&state);
  bool read = false;
  vxfuzz::expectEngineErrorsOnly([&] {
    io::ByteArrayInputStream in(text.data(), int(text.size()));
    state.compile(&in, int(text.size()), "fuzz", &table, bounds);
    read = true;
  });
  // Whatever happened, the interpreter goes on working.
  lua::LuaTable probe(&state);
  readInto(probe, "x = 1");
  if (probe.getNumber("x") != 1.0f) {
    __builtin_trap();
  }
  if (!read) {
    return;
  }
  std::string again;
  vxfuzz::expectEngineErrorsOnly([&] { again = written(table); });
  if (!again.empty()) {
    lua::LuaTable copy(&state);
    readInto(copy, again);  // must not throw: the writer refuses what cannot read back
  }
}

void roundTripRandomTable(lua::LuaState& state, const uint8_t* data, size_t size) {
  lua_State* lua = state.interpreter();
  lua::LuaStackRestore restore(lua);
  vxtest::ByteSource bytes(data, size);
  vxtest::RandomTables(lua, bytes).pushTopLevel();
  lua::LuaTable original = state.toTable(-1);
  std::string text;
  try {
    text = written(original);
  } catch (const lua::LuaException&) {
    return;
  }
  lua::LuaTable copy(&state);
  readInto(copy, text);
  lua::LuaState::pushTable(lua, copy);
  std::string where;
  if (!vxtest::sameTables(lua, -2, -1, &where) || !vxtest::sameTables(lua, -1, -2, &where)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  // One interpreter for all inputs, as the game keeps one: text reaches nothing of it but
  // the table it fills and the string library, so inputs cannot change it for the next.
  static lang::Ptr<lua::LuaState> state(new lua::LuaState());
  if (data[0] % 2 == 0) {
    readArbitraryText(*state, vxfuzz::text(data + 1, size - 1));
  } else {
    roundTripRandomTable(*state, data + 1, size - 1);
  }
  // What the input left behind is garbage now; collected, the heap is as before, so
  // libFuzzer has no reason for a leak scan after every input.
  lua_gc(state->interpreter(), LUA_GCCOLLECT, 0);
  return 0;
}
