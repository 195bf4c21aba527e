/*
 * Provides gtest checks that compare vectors and quaternions component by component within a
 * tolerance. Each components overload flattens its type into x, y, z, w order.
 * expectComponentsNear walks both lists with EXPECT_NEAR. The macros wrap that call in a trace
 * that names the actual expression.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"
#include "math/quaternion.h"

// Component-wise comparisons with a tolerance, for results that are exact only
// up to single-precision rounding. A failure names the component and, through
// the trace, the line of the check.

namespace mathexpect {

inline std::vector<float> components(const math::float2& v) {
  return {v.x, v.y};
}

inline std::vector<float> components(const math::float3& v) {
  return {v.x, v.y, v.z};
}

inline std::vector<float> components(const math::float4& v) {
  return {v.x, v.y, v.z, v.w};
}

inline std::vector<float> components(const math::quaternion& q) {
  return {q.x, q.y, q.z, q.w};
}

// Both arguments have one type, so both lists have the same length. Index i picks its letter from
// the literal, so a failure at i = 2 is tagged z.
template <typename Vector>
void expectComponentsNear(const Vector& expected, const Vector& actual, double tolerance) {
  const std::vector<float> e = components(expected);
  const std::vector<float> a = components(actual);
  for (size_t i = 0; i < e.size(); ++i) {
    EXPECT_NEAR(e[i], a[i], tolerance) << "xyzw"[i];
  }
}

}  // namespace mathexpect

// The do-while makes the trace and the call a single statement, so the macro can follow an
// unbraced if, and the trace ends with the block. The explicit template argument converts both
// operands to the named type.
#define VX_EXPECT_COMPONENTS_NEAR(type, expected, actual, tolerance)           \
  do {                                                                         \
    SCOPED_TRACE(#actual);                                                     \
    mathexpect::expectComponentsNear<type>((expected), (actual), (tolerance)); \
  } while (0)

#define EXPECT_FLOAT2_NEAR(expected, actual, tolerance) \
  VX_EXPECT_COMPONENTS_NEAR(math::float2, expected, actual, tolerance)
#define EXPECT_FLOAT3_NEAR(expected, actual, tolerance) \
  VX_EXPECT_COMPONENTS_NEAR(math::float3, expected, actual, tolerance)
#define EXPECT_FLOAT4_NEAR(expected, actual, tolerance) \
  VX_EXPECT_COMPONENTS_NEAR(math::float4, expected, actual, tolerance)
#define EXPECT_QUATERNION_NEAR(expected, actual, tolerance) \
  VX_EXPECT_COMPONENTS_NEAR(math::quaternion, expected, actual, tolerance)
