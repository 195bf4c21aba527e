#pragma once

// Float to int conversion for values that may come from outside (files, scripts,
// placement arithmetic): truncated toward zero like a cast, but saturated at the int
// range, and NaN gives 0. A plain cast of such values is undefined behaviour.

#include <climits>

namespace lang {

inline int saturatedInt(float value) {
  // 2^31 is exact as a float; every float below it truncates into range.
  if (value >= 2147483648.0f) {
    return INT_MAX;
  }
  if (value > -2147483648.0f) {
    return static_cast<int>(value);
  }
  // Below the range, or NaN (every comparison with NaN is false).
  return value != value ? 0 : INT_MIN;
}

}  // namespace lang
