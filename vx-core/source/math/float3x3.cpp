/*
 * Builds and combines row-major 3x3 matrices. Axis-angle and quaternion rotations share one
 * quaternion-to-matrix helper, so both follow the same sign and axis order. Products, transpose,
 * inverse and Gram-Schmidt return new matrices, while the constructors and the basis generator
 * fill this one in place. Only the basis search guards against degenerate input; elsewhere a zero
 * length or determinant yields non-finite elements.
 */
#include "math/float3x3.h"

#include "math/quaternion.h"

namespace math {

namespace {

// The rotation matrix of the unit quaternion (qx, qy, qz, qw).
void setQuaternionRotation(float qx, float qy, float qz, float qw, float (&m)[3][3]) {
  // Only a unit quaternion gives a rotation; e.g. (0, 0, sqrt(1/2), sqrt(1/2)) gives m[0][1] = -1
  // and m[1][0] = 1, sending the x axis to y.
  m[0][0] = 1.f - 2.f * (qy * qy + qz * qz);
  m[0][1] = 2.f * (qx * qy - qw * qz);
  m[0][2] = 2.f * (qx * qz + qw * qy);
  m[1][0] = 2.f * (qx * qy + qw * qz);
  m[1][1] = 1.f - 2.f * (qx * qx + qz * qz);
  m[1][2] = 2.f * (qy * qz - qw * qx);
  m[2][0] = 2.f * (qx * qz - qw * qy);
  m[2][1] = 2.f * (qy * qz + qw * qx);
  m[2][2] = 1.f - 2.f * (qx * qx + qy * qy);
}

}  // namespace

float3x3::float3x3(float diagonal) {
  matrix::setDiagonal(m, diagonal);
}

float3x3::float3x3(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                   float m21, float m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

float3x3::float3x3(const float3& axis, float angle) {
  // Half the angle, since the quaternion of a rotation by t holds sin(t/2) and cos(t/2).
  const float h = angle * 0.5f;
  const float c = std::cos(h);
  const float s = std::sin(h);
  // Dividing by the axis length lets any non-zero axis be used; a zero axis makes r infinite.
  const float r = 1.f / std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  setQuaternionRotation(axis.x * r * s, axis.y * r * s, axis.z * r * s, c, m);
}

float3x3::float3x3(const quaternion& q) {
  setQuaternionRotation(q.x, q.y, q.z, q.w, m);
}

float3x3 float3x3::operator*(const float3x3& o) const {
  float3x3 p;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      p.m[r][c] = m[r][0] * o.m[0][c] + m[r][1] * o.m[1][c] + m[r][2] * o.m[2][c];
    }
  }
  return p;
}

float3 float3x3::operator*(const float3& v) const {
  return matrix::rotate3(m, v);
}

float float3x3::determinant() const {
  return m[0][2] * m[1][0] * m[2][1] + m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] -
         m[0][2] * m[1][1] * m[2][0] - m[0][1] * m[1][0] * m[2][2] - m[0][0] * m[1][2] * m[2][1];
}

float3x3 float3x3::transpose() const {
  return float3x3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
}

float3x3 float3x3::inverse() const {
  const float k = 1.f / determinant();
  return float3x3(
      (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * k, (m[2][1] * m[0][2] - m[2][2] * m[0][1]) * k,
      (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k, (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k,
      (m[2][2] * m[0][0] - m[0][2] * m[2][0]) * k, (m[0][2] * m[1][0] - m[1][2] * m[0][0]) * k,
      (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k, (m[2][0] * m[0][1] - m[2][1] * m[0][0]) * k,
      (m[0][0] * m[1][1] - m[1][0] * m[0][1]) * k);
}

float3x3 float3x3::orthonormalize() const {
  const float3 c0 = getColumn(0);
  const float3 c1 = getColumn(1);
  const float3 c2 = getColumn(2);
  // A zero column 0, or a column 1 or 2 that depends on the earlier ones, leaves a zero length
  // here or below.
  const float3 x = c0 * (1.f / length(c0));
  float3 y = c1 - x * dot(x, c1);
  y = y * (1.f / length(y));
  // Both projections of column 2 are taken from the column as it was.
  float3 z = c2 - x * dot(x, c2) - y * dot(y, c2);
  z = z * (1.f / length(z));
  float3x3 out;
  out.setColumn(0, x);
  out.setColumn(1, y);
  out.setColumn(2, z);
  return out;
}

void float3x3::generateOrthonormalBasisFromZ(const float3& z) {
  generateOrthonormalBasisFromZ(z, float3(0.f, 1.f, 0.f));
}

// The hint is tried first, then the x, z and y axes: for z = (0, 1, 0) and the default hint the
// cross product is zero, so x gives column 0 = (0, 0, 1) and column 1 = (1, 0, 0).
void float3x3::generateOrthonormalBasisFromZ(const float3& z, const float3& upHint) {
  const float3 candidates[] = {upHint, float3(1.f, 0.f, 0.f), float3(0.f, 0.f, 1.f),
                               float3(0.f, 1.f, 0.f)};
  for (const float3& candidate : candidates) {
    const float3 c = cross(candidate, z);
    const float len2 = c.x * c.x + c.y * c.y + c.z * c.z;
    // A NaN length also ends the search, so non-finite input stays visible.
    if (!(len2 < 1e-10f)) {
      const float3 x = c * (1.f / std::sqrt(len2));
      setColumn(0, x);
      // z cross x is perpendicular to both and has the length of z, so the frame is unit only for
      // a unit z.
      setColumn(1, cross(z, x));
      setColumn(2, z);
      return;
    }
  }
  // A zero or nearly zero z has no direction to build on: keep the x and y
  // axes so that callers still get a finite, defined frame.
  setColumn(0, float3(1.f, 0.f, 0.f));
  setColumn(1, float3(0.f, 1.f, 0.f));
  setColumn(2, z);
}

bool float3x3::finite() const {
  return matrix::allFinite(m);
}

}  // namespace math
