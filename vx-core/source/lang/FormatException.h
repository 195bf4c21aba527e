#pragma once

// A malformed message pattern, or a number text that does not parse.

#include "lang/Exception.h"

namespace lang {

class FormatException : public Exception {
 public:
  FormatException(const Format& message) : Exception(message) {}
};

}  // namespace lang
