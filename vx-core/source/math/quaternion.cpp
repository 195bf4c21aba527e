/*
 * Quaternion arithmetic for keyframe rotation: conversions from axis-angle and from matrices, the
 * Hamilton product, log, exp and pow, and slerp with squad nested on it. The matrix conversion
 * inverts float3x3's helper, so a unit quaternion comes back as itself or its negation.
 */
#include "math/quaternion.h"

#include <cfloat>

#include "math/float3x3.h"

namespace math {

quaternion::quaternion(const float3& axis, float angle) {
  const float h = angle * -0.5f;
  const float s = std::sin(h);
  x = axis.x * s;
  y = axis.y * s;
  z = axis.z * s;
  w = std::cos(h);
}

quaternion::quaternion(const float3x3& r) {
  const float trace = r.m[0][0] + r.m[1][1] + r.m[2][2];
  if (trace > 0.f) {
    const float s = std::sqrt(trace + 1.f);
    w = 0.5f * s;
    const float k = 0.5f / s;
    x = (r.m[2][1] - r.m[1][2]) * k;
    y = (r.m[0][2] - r.m[2][0]) * k;
    z = (r.m[1][0] - r.m[0][1]) * k;
    return;
  }
  // Strict comparisons: equal diagonal elements keep the lower index.
  int i = r.m[1][1] > r.m[0][0] ? 1 : 0;
  if (r.m[2][2] > r.m[i][i]) {
    i = 2;
  }
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  float q[3];
  // Taking i as the largest diagonal element keeps this root away from zero; a half turn about x,
  // diagonal (1, -1, -1), gives s = 2 and (1, 0, 0, 0).
  const float s = std::sqrt(r.m[i][i] - r.m[j][j] - r.m[k][k] + 1.f);
  q[i] = 0.5f * s;
  const float f = 0.5f / s;
  q[j] = (r.m[j][i] + r.m[i][j]) * f;
  q[k] = (r.m[k][i] + r.m[i][k]) * f;
  w = (r.m[k][j] - r.m[j][k]) * f;
  x = q[0];
  y = q[1];
  z = q[2];
}

quaternion quaternion::operator*(const quaternion& b) const {
  return quaternion(
      x * b.w + b.x * w + (y * b.z - z * b.y), y * b.w + b.y * w + (z * b.x - x * b.z),
      z * b.w + b.z * w + (x * b.y - y * b.x), w * b.w - (x * b.x + y * b.y + z * b.z));
}

quaternion quaternion::normalize() const {
  const float k = 1.f / std::sqrt(x * x + y * y + z * z + w * w);
  return quaternion(x * k, y * k, z * k, w * k);
}

quaternion quaternion::inverse() const {
  const float k = 1.f / std::sqrt(x * x + y * y + z * z + w * w);
  return quaternion(-x * k, -y * k, -z * k, w * k);
}

quaternion quaternion::exp() const {
  return pow(1.f);
}

quaternion quaternion::log() const {
  quaternion out(x, y, z, 0.f);
  // At w = 1, w = -1 or beyond, the vector part is returned unchanged; (0, 0, 1, 0) gives theta =
  // pi/2 and (0, 0, pi/2, 0).
  if (w > -1.f && w < 1.f) {
    const float theta = std::acos(w);
    const float s = std::sin(theta);
    if (s > FLT_MIN || s < -FLT_MIN) {
      const float k = theta / s;
      out.x = x * k;
      out.y = y * k;
      out.z = z * k;
    }
  }
  return out;
}

quaternion quaternion::pow(float t) const {
  const float a = std::sqrt(x * x + y * y + z * z);
  quaternion out(x, y, z, std::cos(t * a));
  if (a > FLT_MIN) {
    // A tiny a skips this division; (0, 0, pi/2, 0) with t = 1 gives about (0, 0, 1, 0), undoing
    // the log example.
    const float k = std::sin(t * a) / a;
    out.x = x * k;
    out.y = y * k;
    out.z = z * k;
  }
  return out;
}

quaternion quaternion::slerp(float t, const quaternion& q) const {
  float d = x * q.x + y * q.y + z * q.z + w * q.w;
  // Rounding can push the dot product of unit quaternions just past 1 or -1, where acos returns
  // NaN.
  if (d < -1.f) {
    d = -1.f;
  } else if (d > 1.f) {
    d = 1.f;
  }
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  // Covers d = 1 and d = -1, where the sine of the arc cosine is a tiny
  // negative number in single precision.
  if (s < FLT_MIN) {
    return *this;
  }
  const float f = 1.f / s;
  // t = 0.5 and theta = pi/2 give a = b = sin(pi/4), about 0.707.
  const float a = std::sin((1.f - t) * theta) * f;
  const float b = std::sin(t * theta) * f;
  return quaternion(x * a + q.x * b, y * a + q.y * b, z * a + q.z * b, w * a + q.w * b);
}

quaternion quaternion::squad(float t, const quaternion& a, const quaternion& b,
                             const quaternion& q) const {
  // The outer weight 2t(1 - t) is 0 at both ends, so the curve meets this and q, and peaks at 0.5
  // for t = 0.5.
  return slerp(t, q).slerp((t + t) * (1.f - t), a.slerp(t, b));
}

}  // namespace math
