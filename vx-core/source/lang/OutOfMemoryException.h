#pragma once

// Lack of memory, reported by the containers and every other allocation check. Its
// message is always empty.

#include "lang/Exception.h"

namespace lang {

class OutOfMemoryException : public Exception {
 public:
  OutOfMemoryException() {}
};

// Throws lang::OutOfMemoryException; allocates nothing but the thrown object.
[[noreturn]] void throw_OutOfMemoryException();

}  // namespace lang
