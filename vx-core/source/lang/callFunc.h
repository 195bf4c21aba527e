#pragma once

namespace lang {

// Calls a member function without arguments on an object (virtual functions dispatch).
template <class R, class C, class T>
R callFunc(R (C::*function)(), T* object) {
  return (object->*function)();
}

}  // namespace lang
