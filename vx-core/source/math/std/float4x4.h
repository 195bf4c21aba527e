#pragma once

#include "math/float3.h"
#include "math/float3x3.h"
#include "math/float4.h"

// Single-precision 4x4 homogeneous transform and projection, row-major and
// applied to column vectors (M * v). As an affine transform its translation is
// (m03, m13, m23) and its row 3 is (0, 0, 0, 1). OpenGL wants column-major
// arrays, so the renderer uploads the transpose.

namespace math {

class float3x4;

class float4x4 {
 public:
  float m[4][4];

  float4x4() = default;
  // The value on all four diagonal elements, m33 included.
  explicit float4x4(float diagonal);
  explicit float4x4(const float3x4& affine);
  float4x4(const float3x3& rotation, const float3& translation);

  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }

  float4 getRow(int row) const { return float4(m[row][0], m[row][1], m[row][2], m[row][3]); }
  float4 getColumn(int column) const {
    return float4(m[0][column], m[1][column], m[2][column], m[3][column]);
  }

  void setRotation(const float3x3& rotation);
  void setRotation(const float3& axis, float angle);
  void setTranslation(const float3& t);
  float3x3 rotation() const;
  float3 translation() const { return float3(m[0][3], m[1][3], m[2][3]); }

  float4x4 operator*(const float4x4& other) const;
  // other taken as a 4x4 whose row 3 is (0, 0, 0, 1).
  float4x4 operator*(const float3x4& other) const;
  float4 operator*(const float4& v) const { return transform(v); }
  float4 transform(const float4& v) const;
  void transform(const float4& v, float4* out) const { *out = transform(v); }
  // Affine use: the 3x3 part times p plus the translation; row 3 and the
  // division by w are skipped.
  float3 transform(const float3& p) const;
  void transform(const float3& p, float3* out) const { *out = transform(p); }
  float3 rotate(const float3& v) const;
  void rotate(const float3& v, float3* out) const { *out = rotate(v); }

  float4x4 transpose() const;
  float determinant() const;
  // Adjugate times 1/determinant; a singular matrix gives non-finite elements.
  float4x4 inverse() const;

  // Left-handed perspective: the viewer looks along +z, w = z, depth 0 at the
  // front plane and 1 at the back plane; aspect is width over height.
  void setPerspectiveProjection(float fovHoriz, float front, float back, float aspect);
  // Scales x and y by s*sx and s*sy, maps depth 0..1 to z0..z1 and offsets x and y.
  void setScreenTransform(float s, float sx, float sy, float z0, float z1, float ox, float oy);
  // Planar (shadow) projection of points from the light position onto the
  // plane through planePoint with the given normal.
  void setPointPlaneProjection(const float3& light, const float3& planeNormal,
                               const float3& planePoint);
  // Projection along the direction onto the plane through planePoint.
  void setDirectPlaneProjection(const float3& direction, const float3& planeNormal,
                                const float3& planePoint);
  // Replaces row 2 so that the near clip plane of this projection becomes the plane.
  void setObliqueClippingPlanes(const float4& plane);

  bool finite() const;
};

}  // namespace math
