/*
 * Builds, composes and inverts affine 3x4 transforms. The rotation, quaternion and scale
 * constructors go through float3x3 and setTranslation, and products and inverses treat the fourth
 * row as (0, 0, 0, 1) without storing it.
 */
#include "math/std/float3x4.h"

#include "math/quaternion.h"
#include "math/std/float4x4.h"

namespace math {

float3x4::float3x4(float diagonal) {
  matrix::setDiagonal(m, diagonal);
}

float3x4::float3x4(const float3x3& rotation, const float3& translation) {
  setRotation(rotation);
  setTranslation(translation);
}

float3x4::float3x4(const float3x3& rotation, const float3& translation, const float3& scale) {
  const float s[3] = {scale.x, scale.y, scale.z};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Scaling element (r, c) by scale[c] multiplies column c, the image of axis c, by that
      // axis's scale.
      m[r][c] = rotation.m[r][c] * s[c];
    }
  }
  setTranslation(translation);
}

float3x4::float3x4(const quaternion& rotation, const float3& translation)
    : float3x4(float3x3(rotation), translation) {}

float3x4::float3x4(const quaternion& rotation, const float3& translation, const float3& scale)
    : float3x4(float3x3(rotation), translation, scale) {}

float3x4::float3x4(const float4x4& other) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      m[r][c] = other.m[r][c];
    }
  }
}

float3x4 float3x4::operator*(const float3x4& o) const {
  float3x4 p;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      p.m[r][c] = m[r][0] * o.m[0][c] + m[r][1] * o.m[1][c] + m[r][2] * o.m[2][c];
    }
    // This 3x3 part applied to the other's translation, plus this translation, as the implied (0,
    // 0, 0, 1) row requires.
    p.m[r][3] = m[r][0] * o.m[0][3] + m[r][1] * o.m[1][3] + m[r][2] * o.m[2][3] + m[r][3];
  }
  return p;
}

void float3x4::setRotation(const float3x3& rotation) {
  matrix::copy3x3(rotation.m, m);
}

void float3x4::setRotation(const float3& axis, float angle) {
  setRotation(float3x3(axis, angle));
}

void float3x4::setRotation(const quaternion& rotation) {
  setRotation(float3x3(rotation));
}

float3x3 float3x4::rotation() const {
  float3x3 r;
  matrix::copy3x3(m, r.m);
  return r;
}

float3 float3x4::scale() const {
  // Signs are lost: a scale of -2 on x reads back as 2.
  return float3(length(getColumn(0)), length(getColumn(1)), length(getColumn(2)));
}

float3 float3x4::transform(const float3& p) const {
  return matrix::transformPoint3(m, p);
}

float3 float3x4::rotate(const float3& v) const {
  return matrix::rotate3(m, v);
}

float4 float3x4::transform(const float4& v) const {
  // With w = 0 the translation drops out, so directions are only rotated and scaled.
  return float4(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w, v.w);
}

void float3x4::setInverseOrthonormalTransform(const float3x3& rotation, const float3& t) {
  const float3x3& R = rotation;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      m[r][c] = R.m[c][r];
    }
    m[r][3] = -(R.m[0][r] * t.x + R.m[1][r] * t.y + R.m[2][r] * t.z);
  }
}

void float3x4::setReflection(const float4& plane) {
  const float n[3] = {plane.x, plane.y, plane.z};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // A true mirror needs a unit normal: plane (0, 0, 1, -2), that is z = 2, sends (0, 0, 5) to
      // (0, 0, -5) + (0, 0, 4) = (0, 0, -1).
      m[r][c] = (r == c ? 1.f : 0.f) - 2.f * n[r] * n[c];
    }
    m[r][3] = -2.f * plane.w * n[r];
  }
}

float float3x4::determinant3() const {
  return rotation().determinant();
}

float3x4 float3x4::inverse() const {
  const float3x3 inv = rotation().inverse();
  // The zero translation is overwritten below with -inverse(L) * t.
  float3x4 out(inv, float3(0.f, 0.f, 0.f));
  for (int r = 0; r < 3; ++r) {
    out.m[r][3] = -(inv.m[r][0] * m[0][3] + inv.m[r][1] * m[1][3] + inv.m[r][2] * m[2][3]);
  }
  return out;
}

bool float3x4::finite() const {
  return matrix::allFinite(m);
}

}  // namespace math
