#include "lang/Functor.h"

namespace lang {

Functor::Functor(const Functor& other) : func(other.func->clone()) {}

Functor& Functor::operator=(const Functor& other) {
  // Clone first so that a failing clone leaves this functor intact.
  FuncBase* copy = other.func->clone();
  delete func;
  func = copy;
  return *this;
}

Functor::~Functor() {
  delete func;
}

}  // namespace lang
