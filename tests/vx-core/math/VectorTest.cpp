/*
 * Tests float2, float3 and float4. It covers their packed layout, swizzle views that alias the
 * vector's own storage, construction from shorter vectors, arithmetic and products, the edge cases
 * of normalize and normalize0, finite(), axis rotation and setPlane. Near-comparisons from
 * MathExpect are used wherever rounding is involved.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"
#include "vx-core/math/MathExpect.h"

using math::float2;
using math::float3;
using math::float4;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();
const float PI = 3.14159265358979f;

// The static_asserts fail the build if padding or constructors appear. Without them, reading f[i]
// across two adjacent vectors would not be valid.
TEST(VectorTest, ArraysOfVectorsAreArraysOfFloats) {
  static_assert(sizeof(float2) == 2 * sizeof(float), "packed");
  static_assert(sizeof(float3) == 3 * sizeof(float), "packed");
  static_assert(sizeof(float4) == 4 * sizeof(float), "packed");
  static_assert(std::is_trivially_copyable<float3>::value, "plain value");
  static_assert(std::is_trivially_default_constructible<float4>::value, "no per-element work");
  float3 v[2] = {float3(1, 2, 3), float3(4, 5, 6)};
  const float* f = &v[0].x;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(float(i + 1), f[i]);
  }
}

// xy() and xyz() return references into the vector itself, so later writes to the components show
// through the views.
TEST(VectorTest, ViewsAliasTheVectorTheyWereTakenFrom) {
  float3 v(1, 2, 3);
  const float2& xy = v.xy();
  float4 w(5, 6, 7, 8);
  const float3& xyz = w.xyz();
  const float2& wxy = w.xy();
  v.x = 10;
  v.y = 20;
  w.y = 60;
  w.z = 70;
  EXPECT_EQ(float2(10, 20), xy);
  EXPECT_EQ(float3(5, 60, 70), xyz);
  EXPECT_EQ(float2(5, 60), wxy);
}

TEST(VectorTest, ConstructsFromShorterVectors) {
  EXPECT_EQ(float3(1, 2, 3), float3(float2(1, 2), 3));
  EXPECT_EQ(float4(1, 2, 3, 4), float4(float3(1, 2, 3), 4));
  EXPECT_EQ(float4(1, 2, 3, 4), float4(float2(1, 2), 3, 4));
}

TEST(VectorTest, ArithmeticAndProducts) {
  EXPECT_EQ(float3(5, 7, 9), float3(1, 2, 3) + float3(4, 5, 6));
  EXPECT_EQ(float3(-3, -3, -3), float3(1, 2, 3) - float3(4, 5, 6));
  EXPECT_EQ(float2(-1, 2), -float2(1, -2));
  EXPECT_EQ(float4(2, 4, 6, 8), float4(1, 2, 3, 4) * 2.f);
  EXPECT_EQ(float4(2, 4, 6, 8), 2.f * float4(1, 2, 3, 4));
  EXPECT_EQ(float2(0.5f, 1), float2(1, 2) / 2.f);
  float3 v(1, 1, 1);
  v += float3(1, 2, 3);
  v *= 2.f;
  v -= float3(1, 1, 1);
  v /= 2.f;
  EXPECT_EQ(float3(1.5f, 2.5f, 3.5f), v);
  EXPECT_EQ(32.f, dot(float3(1, 2, 3), float3(4, 5, 6)));
  EXPECT_EQ(70.f, dot(float4(1, 2, 3, 4), float4(5, 6, 7, 8)));
  EXPECT_EQ(5.f, length(float2(3, 4)));
  EXPECT_EQ(float3(0, 0, 1), cross(float3(1, 0, 0), float3(0, 1, 0)));
  EXPECT_EQ(float3(-3, 6, -3), cross(float3(1, 2, 3), float3(4, 5, 6)));
  // The zero vector has length zero, so normalize gives non-finite components.
  EXPECT_FALSE(normalize(float3(0, 0, 0)).finite());
}

// normalize0 returns zero when the squared length underflows or overflows. With an infinite or NaN
// component, the tests expect NaN in x and 0 in the other components.
TEST(VectorTest, NormalizeZeroGuardsDegenerateLengths) {
  EXPECT_FLOAT2_NEAR(float2(0.6f, 0.8f), normalize0(float2(3, 4)), 1e-7f);
  EXPECT_EQ(float3(0, 0, 0), normalize0(float3(0, 0, 0)));
  // The square underflows to zero.
  EXPECT_EQ(float3(0, 0, 0), normalize0(float3(1e-30f, 0, 0)));
  // The sum of squares overflows to infinity.
  EXPECT_EQ(float4(0, 0, 0, 0), normalize0(float4(1e30f, 0, 0, 0)));
  const float2 infinite = normalize0(float2(INF, 1));
  EXPECT_TRUE(std::isnan(infinite.x));
  EXPECT_EQ(0.f, infinite.y);
  const float3 n = normalize0(float3(NaN, 1, 1));
  EXPECT_TRUE(std::isnan(n.x));
  EXPECT_EQ(0.f, n.y);
  EXPECT_EQ(0.f, n.z);
  // (2,2,2,2) has length 4, so each component becomes 0.5.
  EXPECT_FLOAT4_NEAR(float4(0.5f, 0.5f, 0.5f, 0.5f), normalize0(float4(2, 2, 2, 2)), 1e-7f);
}

TEST(VectorTest, FiniteRejectsInfinityAndNaNInAnyComponent) {
  // FLT_MAX is finite. Only infinities and NaN fail the check.
  EXPECT_TRUE(float2(FLT_MAX, -FLT_MAX).finite());
  EXPECT_FALSE(float2(INF, 0).finite());
  EXPECT_FALSE(float2(NaN, 0).finite());
  EXPECT_FALSE(float3(0, 0, -INF).finite());
  EXPECT_FALSE(float4(0, 0, 0, NaN).finite());
  EXPECT_TRUE(float4(0, 1, -1, FLT_MAX).finite());
}

// Rotation follows the right-hand rule: x turned by 90° about z gives y, y about x gives z, and z
// about y gives x.
TEST(VectorTest, RotatesCounterClockwiseAboutTheAxis) {
  EXPECT_FLOAT3_NEAR(float3(0, 1, 0), float3(1, 0, 0).rotate(float3(0, 0, 1), PI / 2), 1e-6f);
  // The axis is normalised.
  EXPECT_FLOAT3_NEAR(float3(0, 1, 0), float3(1, 0, 0).rotate(float3(0, 0, 5), PI / 2), 1e-6f);
  EXPECT_FLOAT3_NEAR(float3(0, 0, 1), float3(0, 1, 0).rotate(float3(1, 0, 0), PI / 2), 1e-6f);
  EXPECT_FLOAT3_NEAR(float3(1, 0, 0), float3(0, 0, 1).rotate(float3(0, 1, 0), PI / 2), 1e-6f);
  // A zero axis cannot be normalised, so the result is not finite.
  EXPECT_FALSE(float3(1, 0, 0).rotate(float3(0, 0, 0), 1).finite());
}

// The plane stores the normal unscaled and w = -dot(normal, point). This gives -(0·5 + 1·2 + 0·7)
// = -2, and then -(2·1) = -2.
TEST(VectorTest, SetPlaneKeepsTheNormalAsPassed) {
  float4 plane;
  plane.setPlane(float3(0, 1, 0), float3(5, 2, 7));
  EXPECT_EQ(float4(0, 1, 0, -2), plane);
  plane.setPlane(float3(0, 2, 0), float3(0, 1, 0));
  EXPECT_EQ(float4(0, 2, 0, -2), plane);
}

}  // namespace
