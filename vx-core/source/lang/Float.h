#pragma once

// Parses decimal numbers as floats, through lang::Double's rules.

namespace lang {

class Float {
 public:
  static float parse(const char* text, const char** end = nullptr, int* error = nullptr);
};

}  // namespace lang
