/*
 * Checks quaternion construction, conversion to and from float3x3, products, inverse, exp, log,
 * pow, slerp and squad, and the float3x4 constructors that take a quaternion. Several tests rely
 * on one rule: quaternion(axis, angle) turns the opposite way to float3x3(axis, angle), so each
 * one's matrix is the transpose of the other's. Because q and -q give the same matrix, round trips
 * are compared only after matching signs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/float3x3.h"
#include "math/quaternion.h"
#include "math/std/float3x4.h"
#include "vx-core/math/MathExpect.h"

using math::float3;
using math::float3x3;
using math::float3x4;
using math::quaternion;

namespace {

const float PI = 3.14159265358979f;

// Reads elements through operator() and tags each failure with its row and column digits.
void expectMatrixNear(const float3x3& expected, const float3x3& actual, float tolerance) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(expected(r, c), actual(r, c), tolerance) << "element " << r << c;
    }
  }
}

TEST(QuaternionTest, AxisAngleConstructorRotatesByTheNegativeAngle) {
  const quaternion q(float3(0, 0, 1), PI / 2);
  // For a quarter turn about z the vector part is -sin(PI/4), so float3x3(q) sends +x to -y. The
  // matrix constructor sends it to +y.
  EXPECT_QUATERNION_NEAR(quaternion(0, 0, -std::sin(PI / 4), std::cos(PI / 4)), q, 1e-6f);
  EXPECT_FLOAT3_NEAR(float3(0, -1, 0), float3x3(q) * float3(1, 0, 0), 1e-6f);
  EXPECT_FLOAT3_NEAR(float3(0, 1, 0), float3x3(float3(0, 0, 1), PI / 2) * float3(1, 0, 0), 1e-6f);
  const float3 axis = normalize(float3(1, 2, 3));
  // For any unit axis, here at angle 0.8, the two conversions differ by a transpose.
  expectMatrixNear(float3x3(axis, 0.8f).transpose(), float3x3(quaternion(axis, 0.8f)), 1e-6f);
  // The axis is not normalised.
  const quaternion doubled(axis * 2.f, 0.8f);
  const quaternion single(axis, 0.8f);
  // The vector part grows with the axis length, while w stays the cosine of the half angle.
  EXPECT_QUATERNION_NEAR(quaternion(single.x * 2, single.y * 2, single.z * 2, single.w), doubled,
                         1e-6f);
}

TEST(QuaternionTest, FromMatrixPicksTheLargestDiagonalWithStrictTies) {
  struct Case {
    const char* name;
    float3x3 matrix;
    quaternion expected;
  };
  // Each half turn has one +1 and two -1 on its diagonal and must give a pure vector quaternion
  // along that axis. The zero tolerance requires exact results.
  const Case cases[] = {
      {"identity", float3x3(1), quaternion(0, 0, 0, 1)},
      {"half turn about x", float3x3(1, 0, 0, 0, -1, 0, 0, 0, -1), quaternion(1, 0, 0, 0)},
      {"half turn about y", float3x3(-1, 0, 0, 0, 1, 0, 0, 0, -1), quaternion(0, 1, 0, 0)},
      // m00 == m11 keeps index 0, then m22 > m00 moves it to 2.
      {"half turn about z", float3x3(-1, 0, 0, 0, -1, 0, 0, 0, 1), quaternion(0, 0, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_QUATERNION_NEAR(c.expected, quaternion(c.matrix), 0.f);
  }
}

TEST(QuaternionTest, MatrixRoundTripGivesTheQuaternionOrItsNegation) {
  const quaternion samples[] = {
      quaternion(float3(0.6f, 0, 0.8f), 0.5f), quaternion(float3(0, 1, 0), 3.0f),
      quaternion(float3(0.48f, 0.6f, 0.64f), -2.5f), quaternion(float3(1, 0, 0), 3.14f)};
  for (const quaternion& q : samples) {
    // The matrix loses the sign, so back is negated whenever its dot product with q is negative
    // before the comparison.
    quaternion back = quaternion(float3x3(q));
    if (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w < 0) {
      back = quaternion(-back.x, -back.y, -back.z, -back.w);
    }
    EXPECT_QUATERNION_NEAR(q, back, 1e-5f);
  }
}

TEST(QuaternionTest, ProductFollowsTheMatrices) {
  // Under this product, (1,0,0,0) * (0,1,0,0) = (0,0,1,0). The identity on the left leaves q
  // unchanged.
  EXPECT_EQ(quaternion(0, 0, 1, 0), quaternion(1, 0, 0, 0) * quaternion(0, 1, 0, 0));
  const quaternion q(0.1f, -0.2f, 0.3f, 0.9f);
  EXPECT_EQ(q, quaternion(0, 0, 0, 1) * q);
  const quaternion a = quaternion(float3(0.6f, 0, 0.8f), 0.5f);
  const quaternion b = quaternion(float3(0, 1, 0), 1.2f);
  // The matrix of a product must equal the product of the matrices in the same order.
  expectMatrixNear(float3x3(a) * float3x3(b), float3x3(a * b), 1e-6f);
}

TEST(QuaternionTest, ConjugateInverseAndNormalize) {
  // The inverse of (0,0,0,2) is expected to be the identity, while conjugate keeps w = 2 and
  // negates only x, y and z.
  EXPECT_EQ(quaternion(0, 0, 0, 1), quaternion(0, 0, 0, 2).inverse());
  EXPECT_EQ(quaternion(0, 0, 0, 2), quaternion(0, 0, 0, 2).conjugate());
  EXPECT_EQ(quaternion(-1, 2, -3, 4), quaternion(1, -2, 3, 4).conjugate());
  // (2,2,2,2) has length 4, so each component becomes 0.5. The zero quaternion divides 0 by 0 and
  // gives NaN.
  EXPECT_QUATERNION_NEAR(quaternion(0.5f, 0.5f, 0.5f, 0.5f), quaternion(2, 2, 2, 2).normalize(),
                         1e-7f);
  const quaternion a = quaternion(float3(0.6f, 0, 0.8f), 0.5f);
  EXPECT_QUATERNION_NEAR(quaternion(0, 0, 0, 1), a * a.inverse(), 1e-6f);
  const quaternion n = quaternion(0, 0, 0, 0).normalize();
  EXPECT_TRUE(std::isnan(n.w));
}

TEST(QuaternionTest, MatrixConstructorsOfTheAffineTransform) {
  const quaternion q = quaternion(float3(0, 0, 1), -PI / 2);
  const float3x4 a(q, float3(1, 2, 3));
  // q is -PI/2 about z, which turns +x to +y. Adding the translation (1,2,3) sends (1,0,0) to
  // (1,3,3).
  EXPECT_FLOAT3_NEAR(float3(1, 3, 3), a.transform(float3(1, 0, 0)), 1e-6f);
  const float3x4 scaled(q, float3(1, 2, 3), float3(2, 3, 4));
  // The scale acts first: (2,0,0) rotates to (0,2,0), and adding (1,2,3) gives (1,4,3).
  EXPECT_FLOAT3_NEAR(float3(1, 4, 3), scaled.transform(float3(1, 0, 0)), 1e-6f);
  EXPECT_FLOAT3_NEAR(float3(2, 3, 4), scaled.scale(), 1e-6f);
  float3x4 b(1);
  b.setTranslation(float3(5, 6, 7));
  // setRotation after setTranslation keeps the translation, so the result is (0,1,0) + (5,6,7) =
  // (5,7,7).
  b.setRotation(q);
  EXPECT_FLOAT3_NEAR(float3(5, 7, 7), b.transform(float3(1, 0, 0)), 1e-6f);
}

TEST(QuaternionTest, ExpLogAndPow) {
  // With a zero vector part, exp must return (0,0,0,1), so w = 5 does not scale the result.
  EXPECT_EQ(quaternion(0, 0, 0, 1), quaternion(0, 0, 0, 5).exp());
  EXPECT_EQ(quaternion(0, 0, 0, 0), quaternion(0, 0, 0, 1).log());
  // Outside -1 < w < 1 the vector part comes back unchanged.
  EXPECT_EQ(quaternion(0.6f, 0, 0, 0), quaternion(0.6f, 0, 0, -1).log());
  const float3 axis = normalize(float3(1, 2, 2));
  // A pure quaternion 0.7 * axis exponentiates to (sin 0.7 * axis, cos 0.7), and log recovers the
  // 0.7 * axis form.
  const quaternion e = quaternion(axis.x * 0.7f, axis.y * 0.7f, axis.z * 0.7f, 0).exp();
  EXPECT_QUATERNION_NEAR(quaternion(axis.x * std::sin(0.7f), axis.y * std::sin(0.7f),
                                    axis.z * std::sin(0.7f), std::cos(0.7f)),
                         e, 1e-6f);
  EXPECT_QUATERNION_NEAR(quaternion(axis.x * 0.7f, axis.y * 0.7f, axis.z * 0.7f, 0), e.log(),
                         1e-5f);
  // pow is applied to the logarithm: t = 1 gives e back, and t = 0.5 halves the angle to 0.35.
  EXPECT_QUATERNION_NEAR(e, e.log().pow(1), 1e-6f);
  // Half the angle.
  EXPECT_QUATERNION_NEAR(quaternion(axis.x * std::sin(0.35f), axis.y * std::sin(0.35f),
                                    axis.z * std::sin(0.35f), std::cos(0.35f)),
                         e.log().pow(0.5f), 1e-6f);
}

TEST(QuaternionTest, SlerpInterpolatesAlongTheArcWithoutFlipping) {
  const quaternion identity(0, 0, 0, 1);
  const quaternion quarter(0, 0, std::sin(PI / 4), std::cos(PI / 4));
  // The two inputs are PI/4 apart in quaternion space, so t = 0.5 lands at the half angle PI/8.
  EXPECT_QUATERNION_NEAR(quaternion(0, 0, std::sin(PI / 8), std::cos(PI / 8)),
                         identity.slerp(0.5f, quarter), 1e-6f);
  EXPECT_QUATERNION_NEAR(identity, identity.slerp(0, quarter), 1e-6f);
  EXPECT_QUATERNION_NEAR(quarter, identity.slerp(1, quarter), 1e-6f);
  // The same rotation with d < 0: the longer arc.
  const quaternion negated(0, 0, -std::sin(PI / 4), -std::cos(PI / 4));
  // The negated end is 3PI/4 from the identity in quaternion space, and slerp follows that longer
  // arc, so halfway lies at 3PI/8.
  EXPECT_QUATERNION_NEAR(quaternion(0, 0, -std::sin(3 * PI / 8), std::cos(3 * PI / 8)),
                         identity.slerp(0.5f, negated), 1e-6f);
  // t is not clamped: it extrapolates along the same great circle.
  EXPECT_QUATERNION_NEAR(quaternion(0, 0, std::sin(PI / 2), std::cos(PI / 2)),
                         identity.slerp(2, quarter), 1e-6f);
}

TEST(QuaternionTest, SlerpReturnsThisAtTheEndsOfTheDotProductRange) {
  const quaternion identity(0, 0, 0, 1);
  // With dot products of +1 and -1 the result is this, unchanged for every t, including -1 and 7.
  for (float t : {-1.f, 0.f, 0.3f, 0.5f, 1.f, 7.f}) {
    EXPECT_EQ(identity, identity.slerp(t, identity)) << t;
    EXPECT_EQ(identity, identity.slerp(t, quaternion(0, 0, 0, -1))) << t;
  }
}

TEST(QuaternionTest, SquadPassesThroughItsEnds) {
  const quaternion p(0, 0, 0, 1);
  // All four rotations share the z axis, at angles 0, -0.3, -0.9 and -1.2. squad must reach p at t
  // = 0 and q at t = 1.
  const quaternion a = quaternion(float3(0, 0, 1), -0.3f);
  const quaternion b = quaternion(float3(0, 0, 1), -0.9f);
  const quaternion q = quaternion(float3(0, 0, 1), -1.2f);
  EXPECT_QUATERNION_NEAR(p, p.squad(0, a, b, q), 1e-6f);
  EXPECT_QUATERNION_NEAR(q, p.squad(1, a, b, q), 1e-6f);
  // Controls on the same great circle at even spacing give the plain slerp.
  EXPECT_QUATERNION_NEAR(p.slerp(0.5f, q), p.squad(0.5f, a, b, q), 1e-5f);
}

}  // namespace
