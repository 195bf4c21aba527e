#pragma once

// The general failure of the engine; every specific kind derives from it.

#include "lang/Throwable.h"

namespace lang {

class Exception : public Throwable {
 public:
  Exception() {}
  Exception(const Format& message) : Throwable(message) {}
};

}  // namespace lang
