#include "lang/Math.h"

#include <cstdlib>

namespace lang {

float Math::random() {
  // rand() * 2^-31 in double precision; the largest results round up to 1.0 as float.
  return static_cast<float>(std::rand() * (1.0 / 2147483648.0));
}

}  // namespace lang
