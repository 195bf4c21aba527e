#pragma once

// A wait that was interrupted.

#include "lang/Exception.h"

namespace lang {

class ThreadInterruptedException : public Exception {
 public:
  ThreadInterruptedException(const Format& message) : Exception(message) {}
};

}  // namespace lang
