#pragma once

// What a native method closure needs to call its method: the object and the member
// function pointer, kept in three pointer-sized words that travel as the closure's
// upvalues 1 to 3. The method pointer is stored by value, so no engine memory is
// allocated per closure.

#include <cstring>

namespace lua {

struct LuaFunctor {
  LuaFunctor() : object(nullptr), method{nullptr, nullptr} {}

  template <class T, class Method>
  LuaFunctor(T* target, Method memberFunction) : object(target) {
    static_assert(sizeof(Method) == sizeof(method), "a member function pointer takes two words");
    std::memcpy(method, &memberFunction, sizeof(method));
  }

  template <class T>
  T* target() const {
    return static_cast<T*>(object);
  }

  template <class Method>
  Method memberFunction() const {
    static_assert(sizeof(Method) == sizeof(method), "a member function pointer takes two words");
    Method memberFunction;
    std::memcpy(&memberFunction, method, sizeof(method));
    return memberFunction;
  }

  void* object;
  void* method[2];
};

}  // namespace lua
