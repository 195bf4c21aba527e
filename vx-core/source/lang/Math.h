#pragma once

namespace lang {

// Number helpers of the core library.
class Math {
 public:
  // The float nearest to pi (3.1415927).
  static constexpr float PI = 3.14159265358979323846f;

  // A value in [0, 1] from the C library's rand(), whose global sequence it shares
  // with the math library and the scripts; nothing seeds it here.
  static float random();
};

}  // namespace lang
