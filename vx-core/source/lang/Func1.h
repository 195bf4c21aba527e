#pragma once

#include "lang/FuncBase.h"
#include "lang/callFunc.h"

namespace lang {

// Binds an object (not owned) and one of its member functions without arguments.
// F is the member-function pointer type, T the object pointer type.
template <class R, class F, class T>
class Func1 : public FuncBase {
 public:
  Func1(F function, T object) : function(function), object(object) {}

  void operator()() override { callFunc(function, object); }

  FuncBase* clone() const override { return new Func1(function, object); }

 private:
  F function;
  T object;
};

}  // namespace lang
