#pragma once

// The texts of numbers in the world's script errors.

#include <cstdio>
#include <cstdlib>

#include "lang/String.h"

namespace numbertext {

// The number as printf's "%g" writes it.
inline lang::String plain(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(value));
  return lang::String(text);
}

// The shortest text that reads back as the same float, so a value just past a limit does
// not print as the limit itself.
inline lang::String exact(float value) {
  char text[32];
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, double(value));
    if (std::strtof(text, nullptr) == value) {
      break;
    }
  }
  return lang::String(text);
}

}  // namespace numbertext
