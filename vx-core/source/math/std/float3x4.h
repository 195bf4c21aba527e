#pragma once

#include "math/MatrixSupport.h"
#include "math/float3.h"
#include "math/float3x3.h"
#include "math/float4.h"

// Single-precision affine transform p -> L*p + t: three rows of four, the 3x3
// part L in columns 0 to 2 and the translation t in column 3; the implied
// fourth row is (0, 0, 0, 1). The scene graph's node, camera and bone transforms.

namespace math {

class float4x4;
class quaternion;

class float3x4 {
 public:
  float m[3][4];

  float3x4() = default;
  // L = the value on the diagonal, t = 0.
  explicit float3x4(float diagonal);
  float3x4(const float3x3& rotation, const float3& translation);
  // L = rotation * diag(scale).
  float3x4(const float3x3& rotation, const float3& translation, const float3& scale);
  float3x4(const quaternion& rotation, const float3& translation);
  float3x4(const quaternion& rotation, const float3& translation, const float3& scale);
  // The first three rows, whatever the fourth holds.
  explicit float3x4(const float4x4& other);

  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }

  float3 getColumn(int column) const { return matrix::column3(m, column); }
  void setColumn(int column, const float3& v) { matrix::setColumn3(m, column, v); }

  // The affine product: applies other first.
  float3x4 operator*(const float3x4& other) const;

  void setTranslation(const float3& t) { setColumn(3, t); }
  float3 translation() const { return getColumn(3); }
  void setRotation(const float3x3& rotation);
  void setRotation(const float3& axis, float angle);
  void setRotation(const quaternion& rotation);
  void getRotation(float3x3* rotation) const { *rotation = this->rotation(); }
  float3x3 rotation() const;
  // The lengths of the columns of the 3x3 part.
  float3 scale() const;

  float3 transform(const float3& p) const;
  void transform(const float3& p, float3* out) const { *out = transform(p); }
  float3 rotate(const float3& v) const;
  void rotate(const float3& v, float3* out) const { *out = rotate(v); }
  // (L*v.xyz + t*v.w, v.w).
  float4 transform(const float4& v) const;
  float4 operator*(const float4& v) const { return transform(v); }
  void transform(const float4& v, float4* out) const { *out = transform(v); }

  // The inverse of the rigid transform (R, t): L = transpose(R), t = -(transpose(R)*t).
  void setInverseOrthonormalTransform(const float3x3& rotation, const float3& translation);
  // The mirror image in the plane (n, d): L = I - 2*n*transpose(n), t = -2*d*n.
  void setReflection(const float4& plane);

  float determinant3() const;
  // The inverse affine transform; a singular 3x3 part gives non-finite elements.
  float3x4 inverse() const;
  bool finite() const;
};

}  // namespace math
