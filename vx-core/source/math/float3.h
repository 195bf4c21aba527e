#pragma once

#include <cmath>

#include "math/float2.h"

// Three-component single-precision vector: 3D points, directions and colours.
// Packed like float2; xy() views the first two components in place.

namespace math {

class __attribute__((may_alias)) float3 {
 public:
  float x;
  float y;
  float z;

  float3() = default;
  float3(float x, float y, float z) : x(x), y(y), z(z) {}
  float3(const float2& xy, float z);

  // The first two components as a float2, without a copy.
  const float2& xy() const { return *reinterpret_cast<const float2*>(this); }

  float3& operator+=(const float3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  float3& operator-=(const float3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  float3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  float3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }

  float3 operator+(const float3& o) const { return float3(x + o.x, y + o.y, z + o.z); }
  float3 operator-(const float3& o) const { return float3(x - o.x, y - o.y, z - o.z); }
  float3 operator-() const { return float3(-x, -y, -z); }
  float3 operator*(float s) const { return float3(x * s, y * s, z * s); }
  float3 operator/(float s) const { return float3(x / s, y / s, z / s); }

  bool operator==(const float3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const float3& o) const { return !(*this == o); }

  bool finite() const;

  // This vector turned about the axis by the angle (right-hand rule). The
  // axis need not be of unit length but must not be zero.
  float3 rotate(const float3& axis, float angle) const;
};

inline float3 operator*(float s, const float3& v) {
  return v * s;
}

inline float dot(const float3& a, const float3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline float3 cross(const float3& a, const float3& b) {
  return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float length(const float3& v) {
  return std::sqrt(dot(v, v));
}

inline float3 normalize(const float3& v) {
  return v * (1.f / length(v));
}

float3 normalize0(const float3& v);

}  // namespace math
