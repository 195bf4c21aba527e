#pragma once

#include <cfloat>
#include <cstring>

#include "math/float3.h"

// Element loops shared by the row-major matrices float3x3, float3x4 and float4x4. The
// sizes are template arguments, so each use compiles to the same straight-line code as
// a loop written for its own matrix.

namespace math {
namespace matrix {

// The value on the diagonal, 0 elsewhere.
template <int R, int C>
void setDiagonal(float (&m)[R][C], float diagonal) {
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < C; ++c) {
      m[r][c] = r == c ? diagonal : 0.f;
    }
  }
}

// False when any element is infinite or NaN.
template <int R, int C>
bool allFinite(const float (&m)[R][C]) {
  for (const auto& row : m) {
    for (float e : row) {
      if (!(e >= -FLT_MAX && e <= FLT_MAX)) {
        return false;
      }
    }
  }
  return true;
}

// Copies the upper-left 3x3 block from one matrix into another.
template <int R1, int C1, int R2, int C2>
void copy3x3(const float (&from)[R1][C1], float (&to)[R2][C2]) {
  for (int r = 0; r < 3; ++r) {
    std::memcpy(to[r], from[r], 3 * sizeof(float));
  }
}

// The first three elements of a column.
template <int R, int C>
float3 column3(const float (&m)[R][C], int column) {
  return float3(m[0][column], m[1][column], m[2][column]);
}

template <int R, int C>
void setColumn3(float (&m)[R][C], int column, const float3& v) {
  m[0][column] = v.x;
  m[1][column] = v.y;
  m[2][column] = v.z;
}

// The upper-left 3x3 block times v.
template <int R, int C>
float3 rotate3(const float (&m)[R][C], const float3& v) {
  return float3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

// The first three rows as an affine transform of the point p: the 3x3 block times p
// plus column 3.
template <int R>
float3 transformPoint3(const float (&m)[R][4], const float3& p) {
  return float3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

}  // namespace matrix
}  // namespace math
