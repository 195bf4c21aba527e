#include "math/float2.h"

#include <cfloat>

namespace math {

bool float2::finite() const {
  return x >= -FLT_MAX && x <= FLT_MAX && y >= -FLT_MAX && y <= FLT_MAX;
}

float2 normalize0(const float2& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  // Written so that a NaN length also gives the zero scale.
  const float scale = len >= FLT_MIN ? 1.f / len : 0.f;
  return float2(v.x * scale, v.y * scale);
}

}  // namespace math
