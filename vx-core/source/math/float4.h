#pragma once

#include <cmath>

#include "math/float2.h"
#include "math/float3.h"

// Four-component single-precision vector: homogeneous points, colours with
// alpha and planes. As a plane, x, y, z hold the (not necessarily unit)
// normal and w the distance term: p lies on it when x*p.x + y*p.y + z*p.z + w = 0.

namespace math {

class float4 {
 public:
  float x;
  float y;
  float z;
  float w;

  float4() = default;
  float4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
  float4(const float3& xyz, float w);
  float4(const float2& xy, float z, float w);

  // The leading components viewed in place, without a copy.
  const float3& xyz() const { return *reinterpret_cast<const float3*>(this); }
  const float2& xy() const { return *reinterpret_cast<const float2*>(this); }

  float4& operator+=(const float4& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  float4& operator-=(const float4& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  float4& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
  }
  float4& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    w /= s;
    return *this;
  }

  float4 operator+(const float4& o) const { return float4(x + o.x, y + o.y, z + o.z, w + o.w); }
  float4 operator-(const float4& o) const { return float4(x - o.x, y - o.y, z - o.z, w - o.w); }
  float4 operator-() const { return float4(-x, -y, -z, -w); }
  float4 operator*(float s) const { return float4(x * s, y * s, z * s, w * s); }
  float4 operator/(float s) const { return float4(x / s, y / s, z / s, w / s); }

  bool operator==(const float4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const float4& o) const { return !(*this == o); }

  bool finite() const;

  // Makes this vector the plane through the point with the given normal; the
  // normal is kept as passed, not normalised.
  void setPlane(const float3& normal, const float3& point);
};

inline float4 operator*(float s, const float4& v) {
  return v * s;
}

inline float dot(const float4& a, const float4& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline float length(const float4& v) {
  return std::sqrt(dot(v, v));
}

inline float4 normalize(const float4& v) {
  return v * (1.f / length(v));
}

float4 normalize0(const float4& v);

}  // namespace math
