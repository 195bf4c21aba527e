#include "math/std/float4x4.h"

#include "math/std/float3x4.h"

namespace math {

namespace {

// The implied fourth row of a float3x4.
const float other_m3[4] = {0.f, 0.f, 0.f, 1.f};

// Rule of Sarrus for the 3x3 matrix with the rows (a0 a1 a2), (b0 b1 b2), (c0 c1 c2).
float sarrus(float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1,
             float c2) {
  return a2 * b0 * c1 + a0 * b1 * c2 + a1 * b2 * c0 - a2 * b1 * c0 - a1 * b0 * c2 - a0 * b2 * c1;
}

// The index of the k-th row or column left after removing the skipped one.
constexpr int kept(int skipped, int k) {
  return k < skipped ? k : k + 1;
}

// The determinant of the minor left after removing the row and the column;
// the remaining rows and columns keep their order. The indices are template
// arguments so that every minor compiles to straight-line code.
template <int R, int C>
float minor(const float (&m)[4][4]) {
  constexpr int r0 = kept(R, 0), r1 = kept(R, 1), r2 = kept(R, 2);
  constexpr int c0 = kept(C, 0), c1 = kept(C, 1), c2 = kept(C, 2);
  return sarrus(m[r0][c0], m[r0][c1], m[r0][c2], m[r1][c0], m[r1][c1], m[r1][c2], m[r2][c0],
                m[r2][c1], m[r2][c2]);
}

// Element (C, R) of the inverse: the cofactor of (R, C) times 1/det.
template <int R, int C>
void setInverseElement(const float (&m)[4][4], float k, float (&inv)[4][4]) {
  const float d = minor<R, C>(m);
  inv[C][R] = (((R + C) & 1) ? -d : d) * k;
}

template <int R>
void setInverseColumn(const float (&m)[4][4], float k, float (&inv)[4][4]) {
  setInverseElement<R, 0>(m, k, inv);
  setInverseElement<R, 1>(m, k, inv);
  setInverseElement<R, 2>(m, k, inv);
  setInverseElement<R, 3>(m, k, inv);
}

// Expansion along row 0, from the minors of row 0.
float determinantFromRow0(const float (&m)[4][4], const float (&d)[4]) {
  return m[0][0] * d[0] - m[0][1] * d[1] + m[0][2] * d[2] - m[0][3] * d[3];
}

float sgn(float v) {
  return v > 0.f ? 1.f : (v < 0.f ? -1.f : 0.f);
}

}  // namespace

float4x4::float4x4(float diagonal) {
  matrix::setDiagonal(m, diagonal);
}

float4x4::float4x4(const float3x4& affine) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      m[r][c] = affine.m[r][c];
    }
  }
  for (int c = 0; c < 4; ++c) {
    m[3][c] = other_m3[c];
  }
}

float4x4::float4x4(const float3x3& rotation, const float3& translation) : float4x4(1.f) {
  setRotation(rotation);
  setTranslation(translation);
}

void float4x4::setRotation(const float3x3& rotation) {
  matrix::copy3x3(rotation.m, m);
}

void float4x4::setRotation(const float3& axis, float angle) {
  setRotation(float3x3(axis, angle));
}

void float4x4::setTranslation(const float3& t) {
  m[0][3] = t.x;
  m[1][3] = t.y;
  m[2][3] = t.z;
}

float3x3 float4x4::rotation() const {
  float3x3 r;
  matrix::copy3x3(m, r.m);
  return r;
}

float4x4 float4x4::operator*(const float4x4& o) const {
  float4x4 p;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      p.m[r][c] =
          m[r][0] * o.m[0][c] + m[r][1] * o.m[1][c] + m[r][2] * o.m[2][c] + m[r][3] * o.m[3][c];
    }
  }
  return p;
}

float4x4 float4x4::operator*(const float3x4& o) const {
  float4x4 p;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      p.m[r][c] =
          m[r][0] * o.m[0][c] + m[r][1] * o.m[1][c] + m[r][2] * o.m[2][c] + m[r][3] * other_m3[c];
    }
  }
  return p;
}

float4 float4x4::transform(const float4& v) const {
  return float4(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
                m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w);
}

float3 float4x4::transform(const float3& p) const {
  return matrix::transformPoint3(m, p);
}

float3 float4x4::rotate(const float3& v) const {
  return matrix::rotate3(m, v);
}

float4x4 float4x4::transpose() const {
  float4x4 t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      t.m[r][c] = m[c][r];
    }
  }
  return t;
}

float float4x4::determinant() const {
  const float d[4] = {minor<0, 0>(m), minor<0, 1>(m), minor<0, 2>(m), minor<0, 3>(m)};
  return determinantFromRow0(m, d);
}

float4x4 float4x4::inverse() const {
  // The minors of row 0 serve both the determinant and column 0 of the inverse.
  const float d[4] = {minor<0, 0>(m), minor<0, 1>(m), minor<0, 2>(m), minor<0, 3>(m)};
  const float k = 1.f / determinantFromRow0(m, d);
  float4x4 inv;
  inv.m[0][0] = d[0] * k;
  inv.m[1][0] = -d[1] * k;
  inv.m[2][0] = d[2] * k;
  inv.m[3][0] = -d[3] * k;
  setInverseColumn<1>(m, k, inv.m);
  setInverseColumn<2>(m, k, inv.m);
  setInverseColumn<3>(m, k, inv.m);
  return inv;
}

void float4x4::setPerspectiveProjection(float fovHoriz, float front, float back, float aspect) {
  *this = float4x4(0.f);
  float w = 1.f / std::tan(fovHoriz * 0.5f);
  if (w < 0.f) {
    w = -w;
  }
  m[0][0] = w;
  // The height of the view window at the front distance, turned back into a scale.
  m[1][1] = (2.f * front) / (((2.f * front) / w) / aspect);
  m[2][2] = back / (back - front);
  m[2][3] = -m[2][2] * front;
  m[3][2] = 1.f;
  m[3][3] = 0.f;
}

void float4x4::setScreenTransform(float s, float sx, float sy, float z0, float z1, float ox,
                                  float oy) {
  *this = float4x4(0.f);
  m[0][0] = s * sx;
  m[0][3] = ox;
  m[1][1] = s * sy;
  m[1][3] = oy;
  m[2][2] = z1 - z0;
  m[2][3] = z0;
  m[3][3] = 1.f;
}

void float4x4::setPointPlaneProjection(const float3& light, const float3& n, const float3& point) {
  const float dL = dot(n, light);
  const float dP = dot(n, point);
  const float l[3] = {light.x, light.y, light.z};
  const float nn[3] = {n.x, n.y, n.z};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      m[r][c] = (dL - dP) * (r == c ? 1.f : 0.f) - l[r] * nn[c];
    }
    m[r][3] = l[r] * dP;
  }
  m[3][0] = -n.x;
  m[3][1] = -n.y;
  m[3][2] = -n.z;
  m[3][3] = dL;
}

void float4x4::setDirectPlaneProjection(const float3& direction, const float3& n,
                                        const float3& point) {
  const float dD = dot(direction, n);
  const float dP = dot(n, point);
  const float d[3] = {direction.x, direction.y, direction.z};
  const float nn[3] = {n.x, n.y, n.z};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      m[r][c] = d[r] * nn[c] - dD * (r == c ? 1.f : 0.f);
    }
    m[r][3] = -d[r] * dP;
  }
  m[3][0] = 0.f;
  m[3][1] = 0.f;
  m[3][2] = 0.f;
  m[3][3] = -dD;
}

void float4x4::setObliqueClippingPlanes(const float4& plane) {
  // The clip-space corner (sgn(a), sgn(b), 1, 1) carried back through the
  // projection, and the scale that puts it on the replaced far plane.
  const float qx = (sgn(plane.x) + m[0][2]) / m[0][0];
  const float qy = (sgn(plane.y) + m[1][2]) / m[1][1];
  const float qw = (m[2][2] + 1.f) / m[2][3];
  const float k = 2.f / (plane.x * qx + plane.y * qy - plane.z + plane.w * qw);
  m[2][0] = plane.x * k;
  m[2][1] = plane.y * k;
  m[2][2] = plane.z * k - 1.f;
  m[2][3] = plane.w * k;
}

bool float4x4::finite() const {
  return matrix::allFinite(m);
}

}  // namespace math
