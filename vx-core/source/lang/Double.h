#pragma once

// Parses decimal numbers as doubles (see lang::String::scanDouble).

namespace lang {

class Double {
 public:
  // With an error pointer the scan's error code is stored there and nothing is thrown;
  // without one a malformed number throws lang::FormatException.
  static double parse(const char* text, const char** end = nullptr, int* error = nullptr);
};

}  // namespace lang
