#pragma once

// Parses base-10 integers: leading whitespace, an optional sign, decimal digits.

namespace lang {

class Integer {
 public:
  // Values outside 32 bits clamp to the 32-bit limits; text without digits gives 0 with
  // the end at the text. Never reports an error: the error pointer is not written.
  static int parse(const char* text, const char** end = nullptr, int* error = nullptr);
};

}  // namespace lang
