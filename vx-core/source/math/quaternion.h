#pragma once

#include "math/float3.h"

// Rotation quaternion (x, y, z vector part, w scalar part) of the scene
// graph's keyframe animation. A unit quaternion (a*sin(t/2), cos(t/2)) stands
// for the rotation by t about the unit axis a; a*b rotates by b first.

namespace math {

class float3x3;

class quaternion {
 public:
  float x;
  float y;
  float z;
  float w;

  quaternion() = default;
  quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
  // The rotation by MINUS the angle about the axis; the axis is used as
  // passed, so only a unit axis gives a unit quaternion.
  quaternion(const float3& axis, float angle);
  // The quaternion of a rotation matrix (Shoemake's method).
  explicit quaternion(const float3x3& rotation);

  bool operator==(const quaternion& o) const {
    return x == o.x && y == o.y && z == o.z && w == o.w;
  }
  bool operator!=(const quaternion& o) const { return !(*this == o); }

  // Hamilton product this * other.
  quaternion operator*(const quaternion& other) const;

  quaternion normalize() const;
  quaternion conjugate() const { return quaternion(-x, -y, -z, w); }
  // The inverse rotation as a unit quaternion.
  quaternion inverse() const;
  // Exponential of the pure quaternion (x, y, z, 0).
  quaternion exp() const;
  // Logarithm of a unit quaternion.
  quaternion log() const;
  // Exponential of t times the vector part.
  quaternion pow(float t) const;
  // Spherical interpolation from this (t = 0) to q (t = 1). There is no
  // shortest-arc correction: for a negative dot product it takes the longer
  // arc, so callers negate one end first when they want the shorter one.
  quaternion slerp(float t, const quaternion& q) const;
  // Spherical quadrangle interpolation from this to q with the inner control
  // quaternions a (next to this) and b (next to q).
  quaternion squad(float t, const quaternion& a, const quaternion& b, const quaternion& q) const;
};

}  // namespace math
