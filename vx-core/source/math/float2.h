#pragma once

#include <cmath>

// Two-component single-precision vector: 2D points, directions, sizes and
// texture coordinates. A plain value whose components are packed, so that an
// array of vectors is an array of floats. may_alias lets float3 and float4 hand
// out views of their leading components as float2 references.

namespace math {

class __attribute__((may_alias)) float2 {
 public:
  float x;
  float y;

  // Leaves the components unset so that arrays of vectors cost nothing to create.
  float2() = default;
  float2(float x, float y) : x(x), y(y) {}

  float2& operator+=(const float2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  float2& operator-=(const float2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  float2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  float2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }

  float2 operator+(const float2& o) const { return float2(x + o.x, y + o.y); }
  float2 operator-(const float2& o) const { return float2(x - o.x, y - o.y); }
  float2 operator-() const { return float2(-x, -y); }
  float2 operator*(float s) const { return float2(x * s, y * s); }
  float2 operator/(float s) const { return float2(x / s, y / s); }

  bool operator==(const float2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const float2& o) const { return !(*this == o); }

  // True when no component is infinite or NaN.
  bool finite() const;
};

inline float2 operator*(float s, const float2& v) {
  return v * s;
}

inline float dot(const float2& a, const float2& b) {
  return a.x * b.x + a.y * b.y;
}

inline float length(const float2& v) {
  return std::sqrt(dot(v, v));
}

// Unit vector with no guard: a zero vector gives non-finite components.
inline float2 normalize(const float2& v) {
  return v * (1.f / length(v));
}

// Unit vector, or the zero vector when the length is zero, underflows,
// overflows or is NaN.
float2 normalize0(const float2& v);

}  // namespace math
