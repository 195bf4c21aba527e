#include "lua/LuaObject.h"

namespace lua {

LuaObject::LuaObject(LuaState* state) : LuaTable(state) {
  LuaStackRestore restore(boundInterpreter());
  LuaState::pushTable(state->interpreter(), this);
  state->pushLightUserData(this);
  state->rawSetI(-2, 0);
  state->pushString("_G");
  state->push(LUA_GLOBALSINDEX);
  state->setTable(-3);
  state->pushString("this");
  LuaState::pushTable(state->interpreter(), this);
  state->setTable(-3);
}

void LuaObject::registerClosure(const char* name, const LuaFunctor* functor,
                                int (*dispatch)(lua_State*)) {
  LuaState* luaState = state();
  LuaStackRestore restore(boundInterpreter());
  LuaState::pushTable(luaState->interpreter(), this);
  luaState->pushString(name);
  luaState->pushFunctorClosure(*functor, dispatch);
  luaState->setTable(-3);
}

void LuaObject::call(const char* name) {
  LuaStackRestore restore(boundInterpreter());
  pushMember(name);
  state()->call(0, 0);
}

int LuaObject::resume(const char* name) {
  LuaStackRestore restore(boundInterpreter());
  pushMember(name);
  return state()->resume(0);
}

}  // namespace lua
