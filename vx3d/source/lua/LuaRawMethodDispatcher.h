#pragma once

// The Lua-callable side of a typed native method R T::method(A1, ..., An): the function
// that lua::LuaObject::registerClosure stores in the closure, together with a
// lua::LuaFunctor holding the object and the method pointer as its three upvalues.
// Engine exceptions (type errors of the arguments included) go through the bridge's one
// conversion point, lua::LuaState::dispatchMethod; the dispatcher catches nothing.
//
// Registration, for a method of GameLua:
//   LuaFunctor functor(this, &GameLua::loadLevel);
//   registerClosure("loadLevel", &functor,
//                   &LuaRawMethodDispatcher<GameLua, decltype(&GameLua::loadLevel)>::dispatch);

#include <type_traits>

#include "lua/LuaFunctor.h"
#include "lua/LuaState.h"
#include "lua/ReturnValue.h"

namespace lua {

template <class T, class Signature>
class LuaRawMethodDispatcher;

// C is T or a base class of T that declares the method.
template <class T, class C, class R, class... A>
class LuaRawMethodDispatcher<T, R (C::*)(A...)> {
  static_assert(std::is_base_of<C, T>::value, "the method must belong to T or a base of T");

 public:
  static int dispatch(lua_State* lua) {
    return LuaState::dispatchMethod(lua, [](LuaState* state, const LuaFunctor& functor) {
      R (T::*method)(A...) = functor.memberFunction<R (C::*)(A...)>();
      return ReturnValue<R>::callMethod(state, functor.target<T>(), method);
    });
  }
};

}  // namespace lua
