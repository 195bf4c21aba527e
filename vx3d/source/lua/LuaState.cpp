#include "lua/LuaState.h"

// lua_State's C-call counters, which lua_resume leaves changed (see resume).
#include <lstate.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"

namespace lua {

const luaL_Reg libsToOpen[] = {
    {"", luaopen_base}, {"package", luaopen_package}, {"table", luaopen_table}, {"io", luaopen_io},
    {"os", luaopen_os}, {"string", luaopen_string},   {"math", luaopen_math},   {nullptr, nullptr},
};

namespace {

// Sizes of the fixed buffers of the error path.
const int kErrorTextSize = 2000;
const int kTypeErrorStackSize = 1000;
const int kStackLineSize = 512;
const int kMaxStackLevels = 10;
const int kStreamPieceSize = 2048;

const char kCallStackNotAvailable[] = " (call stack not available)";

// Their addresses are registry keys: of the metatable that marks kept engine exceptions,
// and of the error value of the last failed call from the engine.
char keptExceptionKey;
char errorValueKey;

// An engine exception travelling through the interpreter as a Lua error value. The
// value is a full userdata whose __gc destroys it, so an exception that a script's own
// pcall drops is freed with the value.
struct KeptException {
  std::exception_ptr exception;
};

int collectKeptException(lua_State* lua) {
  static_cast<KeptException*>(lua_touserdata(lua, 1))->~KeptException();
  return 0;
}

void pushKeptExceptionMetatable(lua_State* lua) {
  lua_pushlightuserdata(lua, &keptExceptionKey);
  lua_rawget(lua, LUA_REGISTRYINDEX);
  if (lua_istable(lua, -1)) {
    return;
  }
  lua_pop(lua, 1);
  lua_createtable(lua, 0, 2);
  lua_pushcfunction(lua, collectKeptException);
  lua_setfield(lua, -2, "__gc");
  // Hidden from scripts, which could otherwise call __gc themselves and free the
  // exception twice.
  lua_pushboolean(lua, 0);
  lua_setfield(lua, -2, "__metatable");
  lua_pushlightuserdata(lua, &keptExceptionKey);
  lua_pushvalue(lua, -2);
  lua_rawset(lua, LUA_REGISTRYINDEX);
}

// The kept exception that the value on top of the stack carries, or null.
KeptException* keptExceptionOnTop(lua_State* lua) {
  if (lua_type(lua, -1) != LUA_TUSERDATA || !lua_getmetatable(lua, -1)) {
    return nullptr;
  }
  lua_pushlightuserdata(lua, &keptExceptionKey);
  lua_rawget(lua, LUA_REGISTRYINDEX);
  bool kept = lua_rawequal(lua, -1, -2) != 0;
  lua_pop(lua, 2);
  return kept ? static_cast<KeptException*>(lua_touserdata(lua, -1)) : nullptr;
}

// Throws the engine exception that the error value on top carries, unchanged, after
// popping the value. Returns when the value carries none.
void rethrowKeptException(lua_State* lua) {
  KeptException* kept = keptExceptionOnTop(lua);
  if (!kept || !kept->exception) {
    return;
  }
  std::exception_ptr exception = std::move(kept->exception);
  lua_pop(lua, 1);
  std::rethrow_exception(exception);
}

// Appends as much of text as fits to the zero-terminated text in a buffer of size bytes.
void appendText(char* buffer, int size, const char* text, size_t length) {
  size_t used = std::strlen(buffer);
  if (used + 1 >= size_t(size)) {
    return;
  }
  size_t count = std::min(length, size_t(size) - 1 - used);
  std::memcpy(buffer + used, text, count);
  buffer[used + count] = 0;
}

void appendText(char* buffer, int size, const char* text) {
  appendText(buffer, size, text, std::strlen(text));
}

// Starts the buffer with the error value's text, as much as fits. A value without a text
// form (nil, a table, no value at all) is described instead of being read as text.
void copyErrorText(lua_State* lua, int index, char* buffer, int size) {
  buffer[0] = 0;
  int type = lua_type(lua, index);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    size_t length = 0;
    const char* text = lua_tolstring(lua, index, &length);
    appendText(buffer, size, text, length);
    return;
  }
  LuaState::Type shown = type == LUA_TNONE ? LuaState::TYPE_NIL : LuaState::Type(type);
  std::snprintf(buffer, size_t(size), "(error object is a %s value)", LuaState::toString(shown));
}

// One line of a call stack, "source(line)\n"; a source too long for the line buffer is
// cut so that the line number still shows. A chunk named as a file ("@name") shows its
// name without the marker.
void formatStackLine(char* line, const char* source, int currentLine) {
  if (source && source[0] == '@') {
    ++source;
  }
  char suffix[32];
  std::snprintf(suffix, sizeof(suffix), "(%i)\n", currentLine);
  int room = kStackLineSize - 1 - int(std::strlen(suffix));
  std::snprintf(line, kStackLineSize, "%.*s%s", room, source ? source : "?", suffix);
}

[[noreturn]] void throwLuaException(const char* text) {
  lang::throwError(LuaException(lang::Format("{0}", text)));
}

// A precompiled chunk is refused: chunks come from files outside the program, and the
// interpreter does not check binary chunks well enough to load them safely.
void refusePrecompiled(const char* bytes, int count, const lang::String& name) {
  if (count > 0 && bytes[0] == LUA_SIGNATURE[0]) {
    lang::throwError(LuaException(
        lang::Format("Error while compiling Lua: {0}: precompiled chunks are not accepted", name)));
  }
}

// Allocations charged to a bounded run: one instruction per this many bytes, so a loop
// that builds ever new strings or tables spends its budget by the work it does.
const size_t kBytesPerInstruction = 16;

int collectGarbage(lua_State* lua) {
  lua_gc(lua, LUA_GCCOLLECT, 0);
  return 0;
}

struct MemoryChunk {
  const char* data;
  int size;
};

const char* readMemoryChunk(lua_State*, void* data, size_t* size) {
  MemoryChunk* chunk = static_cast<MemoryChunk*>(data);
  *size = size_t(std::max(chunk->size, 0));
  chunk->size = 0;
  return *size > 0 ? chunk->data : nullptr;
}

// Reads the stream in pieces while the remaining count is not 0. A negative count (a
// stream that cannot tell its length, or one that held more than it announced) reads on
// to the end of the stream. A read of nothing ends the chunk for good: the check for a
// precompiled chunk sees only the first piece, so no later piece may start the chunk.
struct StreamChunk {
  StreamChunk(io::InputStream* in, int size) : in(in), remaining(size) { readPiece(); }

  void readPiece() {
    // A stream that claims more than it was asked for cannot make the reader overrun.
    pending =
        remaining == 0 ? 0 : std::clamp(in->read(piece, kStreamPieceSize), 0, kStreamPieceSize);
    if (pending == 0) {
      remaining = 0;
    } else if (remaining > 0) {
      remaining = std::max(remaining - pending, -1);
    }
  }

  io::InputStream* in;
  int remaining;
  int pending;
  char piece[kStreamPieceSize];
};

const char* readStreamChunk(lua_State* lua, void* data, size_t* size) {
  StreamChunk* chunk = static_cast<StreamChunk*>(data);
  return LuaState::callNative(lua, [chunk, size]() -> const char* {
    if (chunk->pending == 0) {
      chunk->readPiece();
    }
    *size = size_t(chunk->pending);
    chunk->pending = 0;
    return *size > 0 ? chunk->piece : nullptr;
  });
}

}  // namespace

LuaState::LuaState() : m_lua(nullptr), m_anchor(new LuaStateAnchor(this, nullptr)) {
  m_lua = lua_newstate(allocate, this);
  if (!m_lua) {
    m_anchor->state = nullptr;
    m_anchor->release();
    lang::throwError(LuaException(lang::Format("Failed to initialized Lua interpreter")));
  }
  lua_atpanic(m_lua, handleError);
  try {
    registerSelf();
    for (const luaL_Reg* library = libsToOpen; library->func; ++library) {
      pushCFunction(library->func);
      pushString(library->name);
      call(1, 0);
    }
    pushString("error");
    pushLightUserData(this);
    pushCClosure(scriptError, 1);
    lua_settable(m_lua, LUA_GLOBALSINDEX);
    m_globals = toTable(LUA_GLOBALSINDEX);
  } catch (...) {
    m_anchor->state = nullptr;
    m_anchor->release();
    lua_close(m_lua);
    throw;
  }
}

LuaState::LuaState(lua_State* parent)
    : m_lua(lua_newthread(parent)),
      m_anchor(new LuaStateAnchor(this, creatorOf(parent)->anchor())) {
  m_threadRef = luaL_ref(parent, LUA_REGISTRYINDEX);
  try {
    registerSelf();
    m_globals = toTable(LUA_GLOBALSINDEX);
  } catch (...) {
    unregisterSelf();
    luaL_unref(parent, LUA_REGISTRYINDEX, m_threadRef);
    m_anchor->state = nullptr;
    m_anchor->release();
    throw;
  }
}

LuaState::~LuaState() {
  m_globals = LuaTable();
  // A thread of an interpreter that has already been closed has nothing left to release.
  if (m_threadRef >= 0 && m_anchor->live()) {
    unregisterSelf();
    luaL_unref(m_lua, LUA_REGISTRYINDEX, m_threadRef);
  }
  // Handles that outlive the state become unbound from here on.
  m_anchor->state = nullptr;
  m_anchor->release();
  if (m_threadRef < 0) {
    m_closing = true;
    lua_close(m_lua);
  }
}

LuaState* LuaState::creatorOf(lua_State* lua) {
  void* creator = nullptr;
  lua_getallocf(lua, &creator);
  return static_cast<LuaState*>(creator);
}

void* LuaState::allocate(void* owner, void* block, size_t oldSize, size_t newSize) {
  LuaState* state = static_cast<LuaState*>(owner);
  if (newSize == 0) {
    std::free(block);
    state->m_bytesInUse -= oldSize;
    return nullptr;
  }
  // The interpreter relies on shrinking never failing, so only growth is limited.
  if (newSize > oldSize) {
    const size_t growth = newSize - oldSize;
    if (growth > state->m_bytesLimit || state->m_bytesInUse > state->m_bytesLimit - growth) {
      state->m_memoryExceeded = true;
      return nullptr;
    }
  }
  void* resized = std::realloc(block, newSize);
  if (!resized) {
    return nullptr;
  }
  state->m_bytesInUse = state->m_bytesInUse - oldSize + newSize;
  lua_State* charged = state->m_chargedThread;
  if (charged && newSize > oldSize && (charged->hookmask & LUA_MASKCOUNT)) {
    // The count hook runs at the next instruction once the count is down to 1.
    const size_t cost = (newSize - oldSize) / kBytesPerInstruction;
    charged->hookcount = cost >= size_t(charged->hookcount) ? 1 : charged->hookcount - int(cost);
  }
  return resized;
}

void LuaState::budgetSpent(lua_State* lua, lua_Debug*) {
  creatorOf(lua)->m_instructionsExceeded = true;
  // Should a script catch the error, every further instruction fails the same way.
  lua_sethook(lua, budgetSpent, LUA_MASKCOUNT, 1);
  luaL_error(lua, "instruction budget exceeded");
}

LuaState* LuaState::newThread() {
  return new LuaState(m_lua);
}

void LuaState::registerSelf() {
  lua_pushcfunction(m_lua, keepErrorValue);
  m_errorHandlerRef = luaL_ref(m_lua, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(m_lua, m_lua);
  lua_pushlightuserdata(m_lua, this);
  lua_rawset(m_lua, LUA_REGISTRYINDEX);
}

void LuaState::unregisterSelf() {
  lua_pushlightuserdata(m_lua, m_lua);
  lua_pushnil(m_lua);
  lua_rawset(m_lua, LUA_REGISTRYINDEX);
  luaL_unref(m_lua, LUA_REGISTRYINDEX, m_errorHandlerRef);
  m_errorHandlerRef = -1;
}

lang::String LuaState::wholeString(lua_State* lua, int i) {
  size_t length = 0;
  const char* text = lua_tolstring(lua, i, &length);
  // A string longer than a lang::String holds fails to allocate instead of being cut.
  lang::String result;
  result.assign(text, int(std::min(length, size_t(INT_MAX))));
  return result;
}

const char* LuaState::toString(Type type) {
  switch (type) {
    case TYPE_NIL:
      return "NIL";
    case TYPE_BOOLEAN:
      return "BOOLEAN";
    case TYPE_LIGHTUSERDATA:
      return "LIGHTUSERDATA";
    case TYPE_NUMBER:
      return "NUMBER";
    case TYPE_STRING:
      return "STRING";
    case TYPE_TABLE:
      return "TABLE";
    case TYPE_FUNCTION:
      return "FUNCTION";
    case TYPE_USERDATA:
      return "USERDATA";
    case TYPE_THREAD:
      return "THREAD";
    default:
      return "INVALID";
  }
}

lua_CFunction LuaState::toCFunction(int i) {
  if (!lua_iscfunction(m_lua, i)) {
    lang::throwError(LuaException(lang::Format(
        "Excepted type C-function at stack position {0} but found {1}", i, toString(type(i)))));
  }
  return lua_tocfunction(m_lua, i);
}

LuaTable LuaState::toTable(int i) {
  checkType(i, TYPE_TABLE);
  lua_pushvalue(m_lua, i);
  return LuaTable(this, luaL_ref(m_lua, LUA_REGISTRYINDEX), LuaReference::Adopt());
}

LuaFunction LuaState::toFunction(int i) {
  checkType(i, TYPE_FUNCTION);
  lua_pushvalue(m_lua, i);
  return LuaFunction(this, luaL_ref(m_lua, LUA_REGISTRYINDEX), LuaReference::Adopt());
}

void LuaState::toValue(int i, LuaFunction& out) {
  out = toFunction(i);
}

void LuaState::pushTable(lua_State* lua, const LuaTable* table) {
  if (table && table->state() && table->m_ref >= 0) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, table->m_ref);
  } else {
    lua_pushnil(lua);
  }
}

void LuaState::pushFunction(lua_State* lua, const LuaFunction* function) {
  if (function && function->state() && function->m_ref >= 0) {
    lua_rawgeti(lua, LUA_REGISTRYINDEX, function->m_ref);
  } else {
    lua_pushnil(lua);
  }
}

int LuaState::setFEnv(int i) {
  checkType(i, TYPE_FUNCTION);
  checkType(-1, TYPE_TABLE);
  return lua_setfenv(m_lua, i);
}

void LuaState::getFEnv(int i) {
  checkType(i, TYPE_FUNCTION);
  lua_getfenv(m_lua, i);
}

int LuaState::resume(int nargs) {
  // The interpreter's own thread is no coroutine: once it had yielded, every later call
  // would run on top of the suspended one.
  if (m_threadRef < 0) {
    lang::throwError(LuaException(
        lang::Format("Cannot resume the main Lua thread: only thread states run coroutines")));
  }
  // lua_resume leaves its own call level behind as the level a yield may return to (and
  // after an error, the levels of the abandoned calls). Put the old ones back, or a script
  // could later yield out of an engine call on this thread and leave the interpreter's
  // call records dangling.
  const unsigned short callLevel = m_lua->nCcalls;
  const unsigned short yieldLevel = m_lua->baseCcalls;
  int status = lua_resume(m_lua, nargs);
  m_lua->nCcalls = callLevel;
  m_lua->baseCcalls = yieldLevel;
  if (status >= LUA_ERRRUN) {
    handleError(m_lua);
  }
  return status;
}

void LuaState::compile(const char* data, int size, const lang::String& name, LuaTable* env) {
  refusePrecompiled(data, size, name);
  MemoryChunk chunk = {data, size};
  compileChunk(readMemoryChunk, &chunk, name, env);
}

void LuaState::compile(io::InputStream* in, int size, const lang::String& name, LuaTable* env) {
  StreamChunk chunk(in, size);
  refusePrecompiled(chunk.piece, chunk.pending, name);
  compileChunk(readStreamChunk, &chunk, name, env);
}

void LuaState::compile(io::InputStream* in, int size, const lang::String& name, LuaTable* env,
                       const Bounds& bounds) {
  LuaState* owner = creatorOf(m_lua);
  // Saved and put back, so a bounded run inside another one (an engine method that a text
  // calls reading text itself) leaves the outer one's bounds as they were.
  struct Saved {
    lua_State* lua;
    LuaState* owner;
    lua_Hook hook;
    int mask;
    int baseCount;
    int count;
    size_t bytesLimit;
    lua_State* chargedThread;
    bool memoryExceeded;
    bool instructionsExceeded;

    ~Saved() {
      lua_sethook(lua, hook, mask, baseCount);
      lua->hookcount = count;
      owner->m_bytesLimit = bytesLimit;
      owner->m_chargedThread = chargedThread;
      owner->m_memoryExceeded = memoryExceeded;
      owner->m_instructionsExceeded = instructionsExceeded;
    }
  } saved = {m_lua,
             owner,
             lua_gethook(m_lua),
             lua_gethookmask(m_lua),
             lua_gethookcount(m_lua),
             m_lua->hookcount,
             owner->m_bytesLimit,
             owner->m_chargedThread,
             owner->m_memoryExceeded,
             owner->m_instructionsExceeded};

  const size_t room = SIZE_MAX - owner->m_bytesInUse;
  owner->m_bytesLimit =
      std::min(saved.bytesLimit, owner->m_bytesInUse + std::min(bounds.memory, room));
  owner->m_chargedThread = m_lua;
  owner->m_memoryExceeded = false;
  owner->m_instructionsExceeded = false;
  // The hook runs before the instruction that brings the count to 0: one more lets exactly
  // the budget run.
  lua_sethook(m_lua, budgetSpent, LUA_MASKCOUNT,
              bounds.instructions < INT_MAX ? std::max(bounds.instructions, 0) + 1 : INT_MAX);
  try {
    compile(in, size, name, env);
  } catch (...) {
    const bool memory = owner->m_memoryExceeded;
    const bool instructions = owner->m_instructionsExceeded;
    if (!memory && !instructions) {
      throw;
    }
    // What the text built is garbage now; give it back before going on.
    owner->m_bytesLimit = SIZE_MAX;
    owner->m_chargedThread = nullptr;
    lua_sethook(m_lua, nullptr, 0, 0);
    if (lua_cpcall(m_lua, collectGarbage, nullptr) != 0) {
      lua_pop(m_lua, 1);
    }
    // Limits in full digits, not in the rounded form of number arguments.
    char limit[32];
    if (memory) {
      std::snprintf(limit, sizeof(limit), "%zu", bounds.memory);
      lang::throwError(LuaBoundsException(
          lang::Format("Lua text {0} exceeded the memory limit of {1} bytes", name, limit)));
    }
    std::snprintf(limit, sizeof(limit), "%d", bounds.instructions);
    lang::throwError(LuaBoundsException(
        lang::Format("Lua text {0} exceeded the limit of {1} instructions", name, limit)));
  }
}

void LuaState::compileChunk(lua_Reader reader, void* data, const lang::String& name,
                            LuaTable* env) {
  LuaStackRestore restore(m_lua);
  if (lua_load(m_lua, reader, data, name.c_str()) != 0) {
    rethrowKeptException(m_lua);
    checkType(-1, TYPE_STRING);
    lang::throwError(
        LuaException(lang::Format("Error while compiling Lua: {0}", lua_tostring(m_lua, -1))));
  }
  // A bounded run's budget is for running: what parsing allocated (in proportion to the
  // text) is not charged to it.
  if (creatorOf(m_lua)->m_chargedThread == m_lua) {
    m_lua->hookcount = m_lua->basehookcount;
  }
  if (env) {
    pushTable(m_lua, env);
    setFEnv(-2);
  }
  call(0, 0);
}

int LuaState::handleError(lua_State* lua) {
  rethrowKeptException(lua);
  char text[kErrorTextSize];
  copyErrorText(lua, -1, text, kErrorTextSize);
  appendStackTrace(text, kErrorTextSize, lua);
  throwLuaException(text);
}

int LuaState::scriptError(lua_State* lua) {
  return callNative(lua, [lua]() -> int {
    // The message is the first argument; a level given after it is not part of it.
    char text[kErrorTextSize];
    copyErrorText(lua, 1, text, kErrorTextSize);
    appendStackTrace(text, kErrorTextSize, lua);
    throwLuaException(text);
  });
}

int LuaState::keepErrorValue(lua_State* lua) {
  lua_pushlightuserdata(lua, &errorValueKey);
  lua_pushvalue(lua, 1);
  lua_rawset(lua, LUA_REGISTRYINDEX);
  return 1;
}

void LuaState::throwCallError(lua_State* lua, int status) {
  // Stack guards of native functions may have moved the stack top while the error
  // unwound, so the value on top is the error value only where no handler ran.
  if (status == LUA_ERRRUN) {
    lua_pushlightuserdata(lua, &errorValueKey);
    lua_rawget(lua, LUA_REGISTRYINDEX);
    lua_replace(lua, -2);
    lua_pushlightuserdata(lua, &errorValueKey);
    lua_pushnil(lua);
    lua_rawset(lua, LUA_REGISTRYINDEX);
  }
  rethrowKeptException(lua);
  // The interpreter has unwound the script's call records, so its stack is gone.
  char text[kErrorTextSize];
  copyErrorText(lua, -1, text, kErrorTextSize);
  appendText(text, kErrorTextSize, kCallStackNotAvailable);
  lua_pop(lua, 1);
  throwLuaException(text);
}

void LuaState::appendStackTrace(char* buffer, int size, lua_State* lua) {
  int lines = 0;
  for (int level = 1; level <= kMaxStackLevels; ++level) {
    lua_Debug record;
    std::memset(&record, 0, sizeof(record));
    if (!lua_getstack(lua, level, &record) || !lua_getinfo(lua, "Snl", &record)) {
      break;
    }
    if (lines == 0) {
      appendText(buffer, size, "\nCall stack:\n");
    }
    char line[kStackLineSize];
    formatStackLine(line, record.source, record.currentline);
    appendText(buffer, size, line);
    ++lines;
  }
  appendText(buffer, size, lines > 0 ? "(end)\n" : kCallStackNotAvailable);
}

void LuaState::typeError(int position, Type expected) {
  char stack[kTypeErrorStackSize] = "";
  appendStackTrace(stack, kTypeErrorStackSize, m_lua);
  lang::throwError(
      LuaException(lang::Format("Excepted type {0} at stack position {1} but found {2}{3}",
                                toString(expected), position, toString(type(position)), stack)));
}

void LuaState::noRoomForResults(int nargs, int nresults) {
  lua_pop(m_lua, nargs + 1);
  lang::throwError(LuaException(lang::Format(
      "Failed to call a Lua function: no room on the Lua stack for {0} results", nresults)));
}

void LuaState::incorrectType(int position) {
  char stack[kTypeErrorStackSize] = "";
  appendStackTrace(stack, kTypeErrorStackSize, m_lua);
  lang::throwError(LuaException(
      lang::Format("Incorrect table type at stack position {0} {1}", position, stack)));
}

void LuaState::noStateError(lua_State* lua) {
  char stack[kTypeErrorStackSize] = "";
  appendStackTrace(stack, kTypeErrorStackSize, lua);
  lang::throwError(LuaException(lang::Format(
      "Engine method called from a coroutine that the engine did not create{0}", stack)));
}

void LuaState::destroyedObjectError(lua_State* lua) {
  char stack[kTypeErrorStackSize] = "";
  appendStackTrace(stack, kTypeErrorStackSize, lua);
  lang::throwError(LuaException(
      lang::Format("Called a method of an engine object that has been destroyed{0}", stack)));
}

void LuaState::closingError(lua_State* lua) {
  (void)lua;
  lang::throwError(
      LuaException(lang::Format("Called an engine method while the Lua state closes")));
}

void LuaState::badResultCount(lua_State* lua, int results) {
  lang::throwError(LuaException(
      lang::Format("Native method returned {0} results with {1} values on its Lua stack", results,
                   lua_gettop(lua))));
}

void LuaState::raiseEngineException(lua_State* lua, std::exception_ptr exception) {
  // A body that filled its stack frame and then threw leaves no room for the error value;
  // what it pushed is of no use any more.
  if (!lua_checkstack(lua, 4)) {
    lua_settop(lua, 0);
  }
  // Nobody is left to receive the exception while the interpreter closes, and the value
  // that would carry it would never be finalized: a plain error ends the finalizer.
  if (creatorOf(lua)->m_closing) {
    exception = nullptr;
    lua_pushliteral(lua, "engine error while the Lua state closes");
    lua_error(lua);
  }
  KeptException* kept = new (lua_newuserdata(lua, sizeof(KeptException))) KeptException();
  pushKeptExceptionMetatable(lua);
  lua_setmetatable(lua, -2);
  kept->exception = std::move(exception);
  lua_error(lua);
  std::abort();  // lua_error does not return
}

void LuaState::getDispatchData(lua_State* lua, LuaState** state, LuaFunctor* functor) {
  // The allocator's data names the state that created the interpreter: a quicker way to
  // the registry entry of the main thread, where nearly every call runs.
  LuaState* creator = creatorOf(lua);
  if (creator && creator->m_lua == lua) {
    *state = creator;
  } else {
    lua_pushlightuserdata(lua, lua);
    lua_rawget(lua, LUA_REGISTRYINDEX);
    *state = static_cast<LuaState*>(lua_touserdata(lua, -1));
    lua_pop(lua, 1);
  }
  functor->object = lua_touserdata(lua, lua_upvalueindex(1));
  functor->method[0] = lua_touserdata(lua, lua_upvalueindex(2));
  functor->method[1] = lua_touserdata(lua, lua_upvalueindex(3));
}

void* LuaState::getThisPtr(lua_State* lua, int position) {
  LuaStackRestore restore(lua);
  char stack[kTypeErrorStackSize] = "";
  int type = lua_type(lua, position);
  if (type == LUA_TTABLE) {
    lua_rawgeti(lua, position, 0);
    if (lua_type(lua, -1) == LUA_TLIGHTUSERDATA) {
      return lua_touserdata(lua, -1);
    }
    appendStackTrace(stack, kTypeErrorStackSize, lua);
    lang::throwError(LuaException(lang::Format(
        "Failed to get this pointer because table at stack index {0} has no user data zero "
        "element {1}",
        position, stack)));
  }
  appendStackTrace(stack, kTypeErrorStackSize, lua);
  lang::throwError(LuaException(
      lang::Format("Failed to get this pointer because value at stack index {0} is {1} {2}",
                   position, toString(Type(type)), stack)));
}

}  // namespace lua
