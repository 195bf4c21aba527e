#pragma once

#include "math/MatrixSupport.h"
#include "math/float3.h"

// Single-precision 3x3 matrix for rotations and scales. Row-major storage
// (m[row][column]), applied to column vectors: M * v. A*B applies B first.
// The columns of a rotation are the images of the x, y and z axes.

namespace math {

class quaternion;

class float3x3 {
 public:
  float m[3][3];

  // Leaves the elements unset so that arrays of matrices cost nothing to create.
  float3x3() = default;
  // The value on the diagonal, 0 elsewhere: float3x3(1) is the identity.
  explicit float3x3(float diagonal);
  float3x3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
           float m22);
  // Rotation by the angle about the axis (right-hand rule); the axis is normalised.
  float3x3(const float3& axis, float angle);
  // Rotation matrix of a unit quaternion.
  explicit float3x3(const quaternion& q);

  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }

  float3 getColumn(int column) const { return matrix::column3(m, column); }
  void setColumn(int column, const float3& v) { matrix::setColumn3(m, column, v); }
  float3 getRow(int row) const { return float3(m[row][0], m[row][1], m[row][2]); }
  void setRow(int row, const float3& v) {
    m[row][0] = v.x;
    m[row][1] = v.y;
    m[row][2] = v.z;
  }

  float3x3 operator*(const float3x3& other) const;
  float3 operator*(const float3& v) const;
  float3 rotate(const float3& v) const { return *this * v; }
  void rotate(const float3& v, float3* out) const { *out = *this * v; }

  float determinant() const;
  float3x3 transpose() const;
  // Adjugate times 1/determinant; a singular matrix gives non-finite elements.
  float3x3 inverse() const;
  // Gram-Schmidt on the columns in order 0, 1, 2; keeps the handedness.
  float3x3 orthonormalize() const;

  // Overwrites this matrix with a basis whose column 2 is z as passed and
  // whose column 0 is a unit vector perpendicular to the up hint (0, 1, 0).
  void generateOrthonormalBasisFromZ(const float3& z);
  void generateOrthonormalBasisFromZ(const float3& z, const float3& upHint);

  bool finite() const;
};

}  // namespace math
