#pragma once

#include "lang/Func1.h"

namespace lang {

// A value that owns one bound member-function call; copies clone the callable so that
// each copy (such as the one a thread runs) owns its own.
class Functor {
 public:
  template <class T, class R>
  Functor(T* object, R (T::*function)()) : func(new Func1<R, R (T::*)(), T*>(function, object)) {}

  Functor(const Functor& other);
  Functor& operator=(const Functor& other);
  ~Functor();

  void operator()() const { (*func)(); }

 private:
  FuncBase* func;
};

}  // namespace lang
