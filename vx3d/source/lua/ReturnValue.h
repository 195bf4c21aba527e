#pragma once

// The typed side of native methods: ReturnValue<R>::callMethod reads a method's
// arguments from the Lua stack with the strict readers of lua::LuaState, calls the
// method and pushes its result. One template serves every signature; the Lua type of
// each parameter and of the result is fixed at compile time, so the only run-time tests
// are the type checks. lua::LuaRawMethodDispatcher is its caller.

#include <climits>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lang/Saturate.h"
#include "lang/String.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace lua {

// Scripts hand every number over as a float. An int parameter takes it truncated toward
// zero, saturated at the int range (lang::saturatedInt), so no script value makes the
// conversion undefined.
namespace typed {

template <class A>
struct Argument {
  static_assert(sizeof(A) == 0, "typed Lua methods take lang::String, float, int or bool");
};

template <>
struct Argument<lang::String> {
  // Every byte, zero bytes included, so that a name reaches the method's checks whole.
  static lang::String read(LuaState* state, int position) { return state->toWholeString(position); }
};

template <>
struct Argument<float> {
  static float read(LuaState* state, int position) { return state->toNumber(position); }
};

template <>
struct Argument<int> {
  static int read(LuaState* state, int position) {
    return lang::saturatedInt(state->toNumber(position));
  }
};

template <>
struct Argument<bool> {
  static bool read(LuaState* state, int position) { return state->toBoolean(position); }
};

// Reads the arguments at positions 1 to n and calls the method with them. The braces
// evaluate the readers strictly from the first position on, so the first argument of
// the wrong type (or a missing one) throws before any later position is read and
// before the method runs. Surplus arguments are never looked at.
template <class T, class R, class... A, std::size_t... I>
R callWithArguments(LuaState* state, T* object, R (T::*method)(A...), std::index_sequence<I...>) {
  (void)state;
  std::tuple<std::decay_t<A>...> arguments{Argument<std::decay_t<A>>::read(state, int(I) + 1)...};
  return (object->*method)(std::get<I>(arguments)...);
}

inline void pushResult(LuaState* state, float value) {
  state->pushNumber(value);
}
// Lua numbers are floats: ints beyond 2^24 arrive rounded.
inline void pushResult(LuaState* state, int value) {
  state->pushNumber(float(value));
}
inline void pushResult(LuaState* state, bool value) {
  state->pushBoolean(value);
}
inline void pushResult(LuaState* state, const lang::String& value) {
  state->pushString(value);
}
// Nil for a handle that holds no table; the caller's temporary handle goes afterwards.
inline void pushResult(LuaState* state, const LuaTable& value) {
  LuaState::pushTable(state->interpreter(), &value);
}

}  // namespace typed

template <class R>
struct ReturnValue {
  static_assert(std::is_same<R, float>::value || std::is_same<R, int>::value ||
                    std::is_same<R, bool>::value || std::is_same<R, lang::String>::value ||
                    std::is_same<R, LuaTable>::value,
                "typed Lua methods return nothing, float, int, bool, lang::String or "
                "lua::LuaTable");

  // Returns the number of values left for Lua: always 1.
  template <class T, class... A>
  static int callMethod(LuaState* state, T* object, R (T::*method)(A...)) {
    typed::pushResult(
        state, typed::callWithArguments(state, object, method, std::index_sequence_for<A...>()));
    return 1;
  }
};

template <>
struct ReturnValue<void> {
  // Whatever the method pushed stays unseen: no values go back to Lua.
  template <class T, class... A>
  static int callMethod(LuaState* state, T* object, void (T::*method)(A...)) {
    typed::callWithArguments(state, object, method, std::index_sequence_for<A...>());
    return 0;
  }
};

}  // namespace lua
