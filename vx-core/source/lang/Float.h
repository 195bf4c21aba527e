#pragma once

// Parses decimal numbers as floats, through lang::Double's rules, and names the float
// range the scene library's particle clocks work with.

#include <limits>

namespace lang {

class Float {
 public:
  // The largest finite float (3.4028235e38).
  static constexpr float MAX_VALUE = std::numeric_limits<float>::max();
  // The smallest normal float (1.1754944e-38).
  static constexpr float MIN_VALUE = std::numeric_limits<float>::min();

  static float parse(const char* text, const char** end = nullptr, int* error = nullptr);
};

}  // namespace lang
