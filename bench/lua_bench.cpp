// Cost of the Lua bridge against the bare interpreter API in the same run: the engine
// calling a script function (through a script object or a function handle, vs
// lua_pcall), and a script calling a native method (raw method dispatch vs a bare
// lua_CFunction). Also reading a 200 KB settings table with the read bounds against the
// same read without them.

#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>

#include <cstring>
#include <string>

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/String.h"
#include "lua/LuaFunction.h"
#include "lua/LuaObject.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace {

// Native calls made by the script per timed iteration in the script-to-engine loops. perCall
// divides by it so those times compare per call with the single engine calls.
const int kCallsPerLoop = 1000;

// Compiled after Game has set the global obj, so these functions land in the same table as the
// engine's methods. Each call loop passes i, so every native call receives one number.
const char kScript[] =
    "function obj.tick() end\n"
    "function obj.update(a, b) end\n"
    "function callRaw(n) for i = 1, n do obj.raw(i) end end\n"
    "function callBare(n) for i = 1, n do obj.bare(i) end end\n"
    "function callEmpty(n) for i = 1, n do obj.empty(i) end end\n"
    "function callBareEmpty(n) for i = 1, n do obj.bareEmpty(i) end end\n";

// Doubles argument 1 as a number; lua_tonumber yields 0 for an argument that is not a number.
int bareDouble(lua_State* lua) {
  lua_pushnumber(lua, lua_tonumber(lua, 1) * 2);
  return 1;
}

// Returns no results, so the empty loops time only the call itself.
int bareEmpty(lua_State*) {
  return 0;
}

class Game : public lua::LuaObject {
 public:
  explicit Game(lua::LuaState* state) : lua::LuaObject(state) {
    registerLuaMethod("raw", this, &Game::rawDouble);
    registerLuaMethod("empty", this, &Game::rawEmpty);
    lua::LuaStackRestore restore(state);
    lua::LuaState::pushTable(state->interpreter(), this);
    state->pushString("bare");
    state->pushCFunction(bareDouble);
    // rawSet(-3) stores the key and value just pushed into the table three slots down. The plain
    // lua_CFunctions end up beside the registered raw methods in the object's table.
    state->rawSet(-3);
    state->pushString("bareEmpty");
    state->pushCFunction(bareEmpty);
    state->rawSet(-3);
    // Published as the global obj, which the script's function definitions and loops refer to.
    state->globals()->setTable("obj", this);
  }

  int rawDouble(lua::LuaState* state) {
    state->pushNumber(state->toNumber(1) * 2);
    return 1;
  }

  int rawEmpty(lua::LuaState*) { return 0; }
};

// One interpreter with the script object and the script loaded.
struct Fixture {
  // state is declared before game, so the interpreter exists when Game registers into it. The
  // script is compiled only after obj is a global, because its definitions index obj.
  Fixture() : state(new lua::LuaState()), game(new Game(state)) {
    state->compile(kScript, int(std::strlen(kScript)), "bench", nullptr);
  }
  // Deleted in reverse order of creation, so the object goes before the interpreter it registered
  // with.
  ~Fixture() {
    delete game;
    delete state;
  }
  lua_State* lua() const { return state->interpreter(); }

  lua::LuaState* state;
  Game* game;
};

// The bare call of the function below nargs arguments; a failure ends the benchmark.
void barePcall(benchmark::State& run, lua_State* lua, int nargs) {
  // On failure the run is reported with this message instead of its timings.
  if (lua_pcall(lua, nargs, 0, 0) != 0) {
    run.SkipWithError("call failed");
  }
}

void perCall(benchmark::State& run, int callsPerIteration) {
  // kIsRate divides by elapsed time and kInvert turns that into seconds per call. For example, 1 s
  // over 1,000 iterations of 1,000 calls reports 1 µs.
  run.counters["per_call"] =
      benchmark::Counter(double(run.iterations()) * callsPerIteration,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Engine to script, no arguments.

void BM_EngineCall_BarePcallOfFunctionOnStack(benchmark::State& run) {
  Fixture f;
  lua_State* lua = f.lua();
  // Pushed once and read back from index 1; each iteration copies it because lua_pcall pops the
  // function it calls, leaving the original for the next pass.
  f.game->pushMember("tick");
  for (auto _ : run) {
    lua_pushvalue(lua, 1);
    barePcall(run, lua, 0);
  }
  perCall(run, 1);
}
BENCHMARK(BM_EngineCall_BarePcallOfFunctionOnStack);

void BM_EngineCall_BarePcallByName(benchmark::State& run) {
  Fixture f;
  lua_State* lua = f.lua();
  // The table stays at index 1. Each iteration pushes the name and looks it up with lua_rawget, so
  // the lookup is part of the bare cost as it is of call("tick").
  lua::LuaState::pushTable(lua, f.game);
  for (auto _ : run) {
    lua_pushstring(lua, "tick");
    lua_rawget(lua, 1);
    barePcall(run, lua, 0);
  }
  perCall(run, 1);
}
BENCHMARK(BM_EngineCall_BarePcallByName);

void BM_EngineCall_BridgeFunctionHandle(benchmark::State& run) {
  Fixture f;
  lua::LuaFunction tick;
  {
    lua::LuaStackRestore restore(f.state);
    f.game->pushMember("tick");
    // The handle is taken while the function is on the stack; the scope then ends, so the timed
    // loop goes only through tick.
    tick = f.state->toFunction(-1);
  }
  for (auto _ : run) {
    tick();
  }
  perCall(run, 1);
}
BENCHMARK(BM_EngineCall_BridgeFunctionHandle);

void BM_EngineCall_BridgeObjectCallByName(benchmark::State& run) {
  Fixture f;
  for (auto _ : run) {
    f.game->call("tick");
  }
  perCall(run, 1);
}
BENCHMARK(BM_EngineCall_BridgeObjectCallByName);

// Engine to script with two number arguments, as the frame update passes them.

void BM_EngineCallArgs_BarePcallByName(benchmark::State& run) {
  Fixture f;
  lua_State* lua = f.lua();
  lua::LuaState::pushTable(lua, f.game);
  for (auto _ : run) {
    lua_pushstring(lua, "update");
    lua_rawget(lua, 1);
    // Pushed as float and widened to a Lua number, the same 0.5 values the bridge call passes.
    lua_pushnumber(lua, 0.5f);
    lua_pushnumber(lua, 0.5f);
    barePcall(run, lua, 2);
  }
  perCall(run, 1);
}
BENCHMARK(BM_EngineCallArgs_BarePcallByName);

void BM_EngineCallArgs_BridgeObjectCallByName(benchmark::State& run) {
  Fixture f;
  for (auto _ : run) {
    f.game->call("update", 0.5f, 0.5f);
  }
  perCall(run, 1);
}
BENCHMARK(BM_EngineCallArgs_BridgeObjectCallByName);

// Script to engine: a loop of kCallsPerLoop calls per iteration.

void scriptLoop(benchmark::State& run, const char* loop) {
  Fixture f;
  lua_State* lua = f.lua();
  // The named global function is pushed once at index 1 and copied per iteration; the pushed
  // number is the loop count n.
  lua_getglobal(lua, loop);
  for (auto _ : run) {
    lua_pushvalue(lua, 1);
    lua_pushnumber(lua, kCallsPerLoop);
    barePcall(run, lua, 1);
  }
  perCall(run, kCallsPerLoop);
}

void BM_ScriptCall_BareCFunction(benchmark::State& run) {
  scriptLoop(run, "callBare");
}
BENCHMARK(BM_ScriptCall_BareCFunction);

void BM_ScriptCall_RawMethod(benchmark::State& run) {
  scriptLoop(run, "callRaw");
}
BENCHMARK(BM_ScriptCall_RawMethod);

void BM_ScriptCallEmpty_BareCFunction(benchmark::State& run) {
  scriptLoop(run, "callBareEmpty");
}
BENCHMARK(BM_ScriptCallEmpty_BareCFunction);

void BM_ScriptCallEmpty_RawMethod(benchmark::State& run) {
  scriptLoop(run, "callEmpty");
}
BENCHMARK(BM_ScriptCallEmpty_RawMethod);

// Table text: a settings and high-score table of about 200 KB, written by the engine.

std::string settingsText(lua::LuaState* state) {
  // Builds 850 level tables, each with five fields and a five-entry shots array, and serializes
  // them once. Only the resulting text is reused by the read benchmarks.
  lua::LuaTable settings(state);
  settings.setString("player", "Player One");
  settings.setNumber("volume", 0.8f);
  settings.setBoolean("fullscreen", true);
  lua::LuaTable levels(state);
  for (int i = 1; i <= 850; ++i) {
    lua::LuaTable level(state);
    // i * 1237 mod 100000 varies the scores: level 1 gives 1237 and level 100 gives 23700.
    level.setNumber("score", float(i * 1237 % 100000));
    level.setNumber("stars", float(i % 4));
    level.setNumber("time", float(i) * 0.37f);
    level.setBoolean("unlocked", i % 3 != 0);
    level.setString("best", "Player One");
    lua::LuaTable shots(state);
    for (int s = 1; s <= 5; ++s) {
      shots.setNumber(s, float(s * i % 97) * 1.5f);
    }
    level.setTable("shots", shots);
    levels.setTable(("level" + std::to_string(i)).c_str(), level);
  }
  settings.setTable("levels", levels);
  io::ByteArrayOutputStream out(0);
  settings.write(&out, 0, false);
  // Copied into a std::string so the text outlives the stream and the tables built here.
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
}

template <class Read>
void readSettings(benchmark::State& run, Read&& read) {
  lua::LuaState state;
  const std::string text = settingsText(&state);
  for (auto _ : run) {
    // A fresh table and a stream at the start of the text each iteration, so every pass reads the
    // whole text into an empty table.
    lua::LuaTable table(&state);
    io::ByteArrayInputStream in(text.data(), int(text.size()));
    read(state, table, in, text);
    benchmark::DoNotOptimize(table.size());
  }
  run.counters["text_bytes"] = double(text.size());
  // Counts the text length per iteration, so the report shows read throughput for both variants.
  run.SetBytesProcessed(int64_t(run.iterations()) * int64_t(text.size()));
}

void BM_TableRead_Unbounded(benchmark::State& run) {
  readSettings(run, [](lua::LuaState& state, lua::LuaTable& table, io::ByteArrayInputStream& in,
                       const std::string& text) {
    // Compiles the text as a chunk named settings into the table, the unbounded baseline for the
    // bounded read below.
    state.compile(&in, int(text.size()), "settings", &table);
  });
}
BENCHMARK(BM_TableRead_Unbounded)->Unit(benchmark::kMillisecond);

void BM_TableRead_Bounded(benchmark::State& run) {
  readSettings(run, [](lua::LuaState&, lua::LuaTable& table, io::ByteArrayInputStream& in,
                       const std::string&) { table.read(&in); });
}
BENCHMARK(BM_TableRead_Bounded)->Unit(benchmark::kMillisecond);

}  // namespace
