#pragma once

// An engine object that scripts see as a Lua table. The table is made with the object
// and holds three reserved entries: the integer key 0 (a light userdata of the object's
// address), "_G" (the globals) and "this" (the table itself). Subclasses register their
// native methods in it; the engine calls script functions stored in it by name. The
// closures hold the raw object pointer; when the object is destroyed it cuts every one of
// them off, so a script that kept a method and calls it later gets a script error
// instead of reaching freed memory.

#include "lang/String.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaStateMethodDispatcher.h"
#include "lua/LuaTable.h"

namespace lua {

class LuaObject : public LuaTable {
 public:
  explicit LuaObject(LuaState* state);
  ~LuaObject() override;

  // The closures and the key 0 entry point at this very object.
  LuaObject(const LuaObject&) = delete;
  LuaObject& operator=(const LuaObject&) = delete;

  // Stores a native closure of dispatch over the functor's three words under name,
  // replacing an existing entry.
  void registerClosure(const char* name, const LuaFunctor* functor, int (*dispatch)(lua_State*));

  // Stores a closure that calls object->method(state) under name.
  template <class T>
  void registerLuaMethod(const char* name, T* object, int (T::*method)(LuaState*)) {
    LuaStackRestore restore(boundInterpreter());
    state()->pushMethodClosure(object, method);
    storeClosure(name);
  }

  // Calls the script function stored under name with no results. A missing function or
  // a script error throws; the stack height is the same afterwards.
  void call(const char* name);

  // The same with arguments: a lang::String as a string, a float as a number, a bool as a
  // boolean, a lua::LuaTable as its table.
  template <class First, class... Rest>
  void call(const char* name, const First& first, const Rest&... rest) {
    LuaStackRestore restore(boundInterpreter());
    pushMember(name);
    pushArgument(first);
    (pushArgument(rest), ...);
    state()->call(int(1 + sizeof...(Rest)), 0);
  }

  // Resumes the script function stored under name as a coroutine of the object's state,
  // which must be a thread state; returns the status.
  int resume(const char* name);

 private:
  // Stores the closure on top of the stack under name and remembers it for the
  // destructor.
  void storeClosure(const char* name);

  void pushArgument(const lang::String& value) { state()->pushString(value); }
  void pushArgument(float value) { state()->pushNumber(value); }
  void pushArgument(bool value) { state()->pushBoolean(value); }
  void pushArgument(const LuaTable& value) { LuaState::pushTable(state()->interpreter(), value); }

  // Registry reference to the list of closures registered on this object; -1 before the
  // first one.
  int m_closuresRef;
};

}  // namespace lua
