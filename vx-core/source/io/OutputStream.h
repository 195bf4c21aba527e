#pragma once

// Abstract sink of bytes. Failures are reported by exceptions, never by a result.

#include "lang/Object.h"
#include "lang/String.h"

namespace io {

class OutputStream : public lang::Object {
 public:
  // Hands count bytes to the sink.
  virtual void write(const void* data, int count) = 0;

  // A name for messages.
  virtual lang::String toString() const = 0;
};

}  // namespace io
