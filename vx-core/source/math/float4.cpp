/*
 * Out-of-line float4 members: construction from smaller vectors, the finite check, plane setup and
 * a normalize0 that scales all four components.
 */
#include "math/float4.h"

#include <cfloat>

namespace math {

float4::float4(const float3& xyz, float w) : x(xyz.x), y(xyz.y), z(xyz.z), w(w) {}

float4::float4(const float2& xy, float z, float w) : x(xy.x), y(xy.y), z(z), w(w) {}

bool float4::finite() const {
  return x >= -FLT_MAX && x <= FLT_MAX && y >= -FLT_MAX && y <= FLT_MAX && z >= -FLT_MAX &&
         z <= FLT_MAX && w >= -FLT_MAX && w <= FLT_MAX;
}

void float4::setPlane(const float3& normal, const float3& point) {
  x = normal.x;
  y = normal.y;
  z = normal.z;
  // Normal (0, 0, 2) through (0, 0, 3) gives w = -6; any (x, y, 3) then gives 2*3 - 6 = 0.
  w = -(normal.x * point.x + normal.y * point.y + normal.z * point.z);
}

float4 normalize0(const float4& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  const float scale = len >= FLT_MIN ? 1.f / len : 0.f;
  return float4(v.x * scale, v.y * scale, v.z * scale, v.w * scale);
}

}  // namespace math
