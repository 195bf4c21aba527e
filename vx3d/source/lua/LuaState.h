#pragma once

// Owns one Lua interpreter (or a coroutine of another one) and is the engine's typed
// interface to its stack: strict readers that throw lua::LuaException on a wrong type,
// pushers, table and environment access, calls into scripts and compiling of chunks.
//
// Engine exceptions and Lua's own unwinding meet in two places only. Every native
// function that Lua calls runs its body through callNative, which keeps an engine
// exception inside a Lua error value; every call from the engine into a script (call,
// compile, the script objects and function handles) is a protected call that throws the
// kept exception again unchanged, or turns any other Lua error into a lua::LuaException.
// So an exception never crosses the interpreter's call records unconverted, and the
// interpreter stays usable after any number of errors. The protected call's message
// handler keeps a copy of the error value, because stack guards of native functions
// move the stack top while a Lua error unwinds through them.

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <utility>

#include "lang/Object.h"
#include "lang/String.h"
#include "lua/LuaFunction.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaTable.h"

namespace io {
class InputStream;
}

namespace lua {

// The libraries a new interpreter opens, in this order, ended by a pair of nulls. The
// debug library is not opened.
extern const luaL_Reg libsToOpen[];

class LuaState : public lang::Object {
 public:
  // Lua's type codes; TYPE_NONE marks a stack position that holds no value. Any int is a
  // valid value (toString names the unknown ones), hence the fixed type.
  enum Type : int {
    TYPE_NONE = LUA_TNONE,
    TYPE_NIL = LUA_TNIL,
    TYPE_BOOLEAN = LUA_TBOOLEAN,
    TYPE_LIGHTUSERDATA = LUA_TLIGHTUSERDATA,
    TYPE_NUMBER = LUA_TNUMBER,
    TYPE_STRING = LUA_TSTRING,
    TYPE_TABLE = LUA_TTABLE,
    TYPE_FUNCTION = LUA_TFUNCTION,
    TYPE_USERDATA = LUA_TUSERDATA,
    TYPE_THREAD = LUA_TTHREAD,
  };

  // A new interpreter with the libraries of libsToOpen and the engine's global "error".
  LuaState();

  // A coroutine of parent's interpreter, kept alive by a registry reference.
  explicit LuaState(lua_State* parent);

  // Handles bound to this state should be gone before it, thread states before the state
  // whose interpreter they belong to. Handles and thread states that outlive it become
  // unbound instead of touching the closed interpreter; finalizers that run while it
  // closes cannot call engine methods any more.
  ~LuaState() override;

  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  // A new thread state on this interpreter; the caller owns it.
  LuaState* newThread();

  LuaTable* globals() { return &m_globals; }
  lua_State* interpreter() const { return m_lua; }
  // What handles hold of this state (see lua::LuaReference).
  LuaStateAnchor* anchor() const { return m_anchor; }

  // Limits for running text that comes from outside the program (levels, saves). The
  // instruction budget counts the interpreter's instructions, the steps of the string
  // library's pattern matcher and repeats, and one instruction per 16 bytes allocated;
  // the memory limit caps the bytes the interpreter may gain while the text runs.
  struct Bounds {
    int instructions;
    size_t memory;
  };

  // The name of a type code as messages show it; "INVALID" for anything else.
  static const char* toString(Type type);

  // Stack interface. Positions follow Lua's rules, pseudo-indices included.
  int top() const { return lua_gettop(m_lua); }
  void setTop(int n) { lua_settop(m_lua, n); }
  void pop(int n) { lua_settop(m_lua, -n - 1); }
  void push(int i) { lua_pushvalue(m_lua, i); }
  void remove(int i) { lua_remove(m_lua, i); }
  void insert(int i) { lua_insert(m_lua, i); }
  void replace(int i) { lua_replace(m_lua, i); }

  Type type(int i) const { return Type(lua_type(m_lua, i)); }
  bool isNil(int i) const { return lua_type(m_lua, i) == LUA_TNIL; }
  bool isBoolean(int i) const { return lua_type(m_lua, i) == LUA_TBOOLEAN; }
  bool isTable(int i) const { return lua_type(m_lua, i) == LUA_TTABLE; }
  bool isFunction(int i) const { return lua_type(m_lua, i) == LUA_TFUNCTION; }
  bool isLightUserData(int i) const { return lua_type(m_lua, i) == LUA_TLIGHTUSERDATA; }
  bool isNumber(int i) const { return lua_isnumber(m_lua, i) != 0; }
  bool isString(int i) const { return lua_isstring(m_lua, i) != 0; }
  bool isCFunction(int i) const { return lua_iscfunction(m_lua, i) != 0; }
  bool isUserData(int i) const { return lua_isuserdata(m_lua, i) != 0; }
  bool equal(int a, int b) { return lua_equal(m_lua, a, b) != 0; }
  bool lessThan(int a, int b) { return lua_lessthan(m_lua, a, b) != 0; }
  bool rawEqual(int a, int b) { return lua_rawequal(m_lua, a, b) != 0; }

  // Strict readers: each accepts exactly its own type (no numeric strings, no numbers as
  // text, no nil as false) and throws the type error otherwise.
  bool toBoolean(int i) {
    checkType(i, TYPE_BOOLEAN);
    return lua_toboolean(m_lua, i) != 0;
  }
  float toNumber(int i) {
    checkType(i, TYPE_NUMBER);
    return lua_tonumber(m_lua, i);
  }
  // Owned by the interpreter; valid while the value stays on the stack. The text ends at
  // the first zero byte the string holds.
  const char* toString(int i) {
    checkType(i, TYPE_STRING);
    return lua_tostring(m_lua, i);
  }
  // The whole string, zero bytes included: a name cut at its first zero byte would name
  // another file or object than the script did, past every check of the name.
  lang::String toWholeString(int i) {
    checkType(i, TYPE_STRING);
    return wholeString(m_lua, i);
  }
  // The same without the type check, for a value known to be a string or a number.
  static lang::String wholeString(lua_State* lua, int i);
  void* toLightUserData(int i) {
    checkType(i, TYPE_LIGHTUSERDATA);
    return lua_touserdata(m_lua, i);
  }
  void* toUserData(int i) {
    checkType(i, TYPE_USERDATA);
    return lua_touserdata(m_lua, i);
  }
  lua_CFunction toCFunction(int i);
  // New handles holding their own registry references; the value stays on the stack.
  LuaTable toTable(int i);
  LuaFunction toFunction(int i);
  void toValue(int i, LuaFunction& out);

  void pushBoolean(bool value) { lua_pushboolean(m_lua, value); }
  void pushNumber(float value) { lua_pushnumber(m_lua, value); }
  void pushNil() { lua_pushnil(m_lua); }
  void pushString(const char* text) { lua_pushstring(m_lua, text); }
  void pushString(const lang::String& text) { pushString(m_lua, text); }
  static void pushString(lua_State* lua, const char* text) { lua_pushstring(lua, text); }
  // With its length, so zero bytes inside stay part of the string.
  static void pushString(lua_State* lua, const lang::String& text) {
    lua_pushlstring(lua, text.c_str(), size_t(text.length()));
  }
  void pushCFunction(lua_CFunction function) { lua_pushcfunction(m_lua, function); }
  void pushCClosure(lua_CFunction function, int upvalues) {
    lua_pushcclosure(m_lua, function, upvalues);
  }
  void pushLightUserData(void* pointer) { lua_pushlightuserdata(m_lua, pointer); }
  static int upValueIndex(int n) { return lua_upvalueindex(n); }

  // Push the value a handle refers to, or nil for a null or unbound handle.
  static void pushTable(lua_State* lua, const LuaTable* table);
  static void pushTable(lua_State* lua, const LuaTable& table) { pushTable(lua, &table); }
  static void pushFunction(lua_State* lua, const LuaFunction* function);

  void newTable() { lua_newtable(m_lua); }
  void getTable(int i) {
    checkType(i, TYPE_TABLE);
    lua_gettable(m_lua, i);
  }
  void setTable(int i) {
    checkType(i, TYPE_TABLE);
    lua_settable(m_lua, i);
  }
  void rawGet(int i) {
    checkType(i, TYPE_TABLE);
    lua_rawget(m_lua, i);
  }
  void rawSet(int i) {
    checkType(i, TYPE_TABLE);
    lua_rawset(m_lua, i);
  }
  void rawGetI(int i, int n) {
    checkType(i, TYPE_TABLE);
    lua_rawgeti(m_lua, i, n);
  }
  void rawSetI(int i, int n) {
    checkType(i, TYPE_TABLE);
    lua_rawseti(m_lua, i, n);
  }
  bool next(int i) {
    checkType(i, TYPE_TABLE);
    return lua_next(m_lua, i) != 0;
  }
  // Pops the table on top and makes it the environment of the function at i.
  int setFEnv(int i);
  void getFEnv(int i);

  // Calls the function below the nargs arguments. A script error arrives as an exception
  // (a kept engine exception as itself), with the stack as if the call had consumed the
  // function and its arguments; so does a result count the stack has no room for.
  void call(int nargs, int nresults) {
    // The interpreter fills missing results with nils without checking the room for them.
    if (nresults > nargs && !lua_checkstack(m_lua, nresults - nargs)) {
      noRoomForResults(nargs, nresults);
    }
    int function = lua_gettop(m_lua) - nargs;
    lua_rawgeti(m_lua, LUA_REGISTRYINDEX, m_errorHandlerRef);
    lua_insert(m_lua, function);
    int status = lua_pcall(m_lua, nargs, nresults, function);
    lua_remove(m_lua, function);
    if (status != 0) {
      throwCallError(m_lua, status);
    }
  }

  // Resumes this state's coroutine: 0 finished, 1 yielded, -1 when an exception passed
  // beneath the resumed code; a failure throws. Only thread states (newThread) have one:
  // resuming a state that created its interpreter throws lua::LuaException.
  int resume(int nargs);
  // The result a native function returns to Lua to suspend its coroutine.
  int yield(int nresults) { return lua_yield(m_lua, nresults); }
  int status() const { return lua_status(m_lua); }

  // Compile a chunk (from memory, or from a stream read in pieces until size bytes or
  // its end) under the given chunk name, make env its environment when given, and run it.
  void compile(const char* data, int size, const lang::String& name, LuaTable* env);
  void compile(io::InputStream* in, int size, const lang::String& name, LuaTable* env);
  // The same within bounds: text that goes beyond them throws lua::LuaException
  // ("... exceeded ..."), and the interpreter stays usable.
  void compile(io::InputStream* in, int size, const lang::String& name, LuaTable* env,
               const Bounds& bounds);

  // The panic function: throws lua::LuaException with the text of the error value on top
  // and the call stack, when the interpreter can still tell it.
  [[noreturn]] static int handleError(lua_State* lua);

  // Appends "\nCall stack:\n", one line per level (at most 10) and "(end)\n", or
  // " (call stack not available)", to the zero-terminated text in a buffer of size bytes.
  static void appendStackTrace(char* buffer, int size, lua_State* lua);

  void checkType(int position, Type expected) {
    if (lua_type(m_lua, position) != expected) {
      typeError(position, expected);
    }
  }
  [[noreturn]] void incorrectType(int position);

  // The state registered for the interpreter handle (null when it has none, as for a
  // coroutine a script created itself) and the running closure's three upvalues.
  static void getDispatchData(lua_State* lua, LuaState** state, LuaFunctor* functor);

  // The engine object of the script object table at position.
  static void* getThisPtr(lua_State* lua, int position);

  // Pushes a closure that calls object->method(state); defined with the dispatcher.
  template <class T>
  void pushMethodClosure(T* object, int (T::*method)(LuaState*));

  // Pushes a native closure of dispatch whose upvalues 1 to 3 are the functor's words.
  void pushFunctorClosure(const LuaFunctor& functor, lua_CFunction dispatch) {
    lua_pushlightuserdata(m_lua, functor.object);
    lua_pushlightuserdata(m_lua, functor.method[0]);
    lua_pushlightuserdata(m_lua, functor.method[1]);
    lua_pushcclosure(m_lua, dispatch, 3);
  }

  // Runs the body of a native function that Lua calls. An engine exception leaving the
  // body is kept inside a Lua error value and raised as a Lua error, which the engine's
  // call into the script throws again unchanged; a script's own pcall just sees a failed
  // call. Lua's own errors pass through untouched.
  template <class Body>
  static auto callNative(lua_State* lua, Body&& body) -> decltype(body()) {
    std::exception_ptr kept;
    try {
      return body();
    } catch (void*) {
      // The interpreter raises its errors by throwing a lua_longjmp*; the engine never
      // throws pointers.
      throw;
    } catch (...) {
      kept = std::current_exception();
    }
    raiseEngineException(lua, std::move(kept));
  }

  // The result count of a raw native method, checked: the interpreter would take values
  // the method did not push from below its stack frame, and would treat a negative count
  // not made by yield as a yield. Throws lua::LuaException for such a count.
  static int checkResultCount(lua_State* lua, int results) {
    if ((results < 0 || results > lua_gettop(lua)) && lua_status(lua) != LUA_YIELD) {
      badResultCount(lua, results);
    }
    return results;
  }

  // The common side of every native method: finds the state and the functor of the
  // running closure and calls invoke(state, functor) inside callNative.
  template <class Invoke>
  static int dispatchMethod(lua_State* lua, Invoke&& invoke) {
    return callNative(lua, [lua, &invoke]() -> int {
      LuaState* state = nullptr;
      LuaFunctor functor;
      getDispatchData(lua, &state, &functor);
      if (!state) {
        noStateError(lua);
      }
      if (!functor.object) {
        destroyedObjectError(lua);
      }
      if (state->m_closing) {
        closingError(lua);
      }
      return invoke(state, functor);
    });
  }

 private:
  [[noreturn]] void typeError(int position, Type expected);
  [[noreturn]] void noRoomForResults(int nargs, int nresults);
  [[noreturn]] static void noStateError(lua_State* lua);
  [[noreturn]] static void destroyedObjectError(lua_State* lua);
  [[noreturn]] static void closingError(lua_State* lua);
  [[noreturn]] static void badResultCount(lua_State* lua, int results);
  [[noreturn]] static void raiseEngineException(lua_State* lua, std::exception_ptr exception);
  // Throws for the error value of a failed call, which is on top (the error handler's
  // copy replaces it for a runtime error).
  [[noreturn]] static void throwCallError(lua_State* lua, int status);
  // Message handler of the engine's calls into scripts: keeps the error value where the
  // unwinding cannot change it.
  static int keepErrorValue(lua_State* lua);
  // The global "error" of the scripts.
  static int scriptError(lua_State* lua);
  // Stores the registry entry that maps the interpreter handle to this object, and the
  // error handler of calls.
  void registerSelf();
  // Removes what registerSelf stored.
  void unregisterSelf();
  // Loads a chunk through reader, sets its environment and runs it.
  void compileChunk(lua_Reader reader, void* data, const lang::String& name, LuaTable* env);
  // The state that created the interpreter lua belongs to (its allocator's data).
  static LuaState* creatorOf(lua_State* lua);
  // The interpreter's allocator: counts the bytes in use, refuses growth beyond the
  // memory limit and charges allocations to the instruction budget of a bounded run.
  static void* allocate(void* owner, void* block, size_t oldSize, size_t newSize);
  // The count hook of a bounded run: called when its instruction budget is spent.
  static void budgetSpent(lua_State* lua, lua_Debug* record);

  lua_State* m_lua;
  LuaTable m_globals;
  int m_threadRef = -1;
  int m_errorHandlerRef = -1;
  LuaStateAnchor* m_anchor;
  // Kept by the state that created the interpreter, for all its threads.
  size_t m_bytesInUse = 0;
  size_t m_bytesLimit = SIZE_MAX;
  lua_State* m_chargedThread = nullptr;
  bool m_memoryExceeded = false;
  bool m_instructionsExceeded = false;
  bool m_closing = false;
};

}  // namespace lua
