/*
 * Out-of-line float3 members: the finite check, rotation through a temporary axis-angle float3x3
 * made on each call, and normalize0, which falls back to the zero vector.
 */
#include "math/float3.h"

#include <cfloat>

#include "math/float3x3.h"

namespace math {

float3::float3(const float2& xy, float z) : x(xy.x), y(xy.y), z(z) {}

bool float3::finite() const {
  return x >= -FLT_MAX && x <= FLT_MAX && y >= -FLT_MAX && y <= FLT_MAX && z >= -FLT_MAX &&
         z <= FLT_MAX;
}

float3 float3::rotate(const float3& axis, float angle) const {
  return float3x3(axis, angle) * *this;
}

float3 normalize0(const float3& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // (3, 4, 0) gives length 5, scale 0.2 and the result (0.6, 0.8, 0).
  const float scale = len >= FLT_MIN ? 1.f / len : 0.f;
  return float3(v.x * scale, v.y * scale, v.z * scale);
}

}  // namespace math
