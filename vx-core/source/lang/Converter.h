#pragma once

// Turns bytes of some encoding into one Unicode code point at a time and back.
// Strings use it to build UTF-8 text from foreign bytes and to produce other encodings.

#include "lang/Object.h"

namespace lang {

class Converter : public Object {
 public:
  ~Converter() override;

  // Reads one code point from begin .. end-1. On success stores the code point and the
  // bytes it took; on failure stores how many bytes the attempt looked at.
  virtual bool decode(const void* begin, const void* end, int* bytesUsed, int* codePoint) const = 0;

  // Writes one code point into begin .. end-1. On failure stores 0 and writes nothing.
  virtual bool encode(void* begin, void* end, int* bytesWritten, int codePoint) const = 0;
};

}  // namespace lang
