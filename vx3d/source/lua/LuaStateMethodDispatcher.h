#pragma once

// The Lua-callable side of a raw native method, int T::method(LuaState*), which reads
// its arguments from the Lua stack itself and returns how many results it pushed (or
// what yield returned); a count beyond its stack fails as lua::LuaException. The
// closure's upvalues carry the object and the method pointer (lua::LuaFunctor).

#include "lua/LuaFunctor.h"
#include "lua/LuaState.h"

namespace lua {

template <class T>
class LuaStateMethodDispatcher {
 public:
  using Method = int (T::*)(LuaState*);

  static int dispatch(lua_State* lua) {
    return LuaState::dispatchMethod(lua, [](LuaState* state, const LuaFunctor& functor) {
      Method method = functor.memberFunction<Method>();
      return LuaState::checkResultCount(state->interpreter(),
                                        (functor.target<T>()->*method)(state));
    });
  }
};

template <class T>
void LuaState::pushMethodClosure(T* object, int (T::*method)(LuaState*)) {
  pushFunctorClosure(LuaFunctor(object, method), &LuaStateMethodDispatcher<T>::dispatch);
}

}  // namespace lua
