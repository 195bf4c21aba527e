#pragma once

// Shared pieces of the core runtime tests.

#include "lang/Object.h"

namespace langtest {

// An object that counts its destructions, to show when a container lets go of it.
class Counted : public lang::Object {
 public:
  explicit Counted(int* destroyed) : destroyed(destroyed) {}
  ~Counted() override { ++*destroyed; }

 private:
  int* destroyed;
};

}  // namespace langtest
