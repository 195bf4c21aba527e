/*
 * Checks the float3x3, float3x4 and float4x4 types against results worked out another way. Product
 * tests compare applying two matrices in turn with applying their product once. Other tests
 * compare with elements derived by hand, or check an inverse or orthonormal result through a
 * product that must give the identity. Whole matrices are compared with expectElementsNear and
 * vectors with the MathExpect macros. sample4x4 supplies one fixed general matrix that several
 * tests reuse.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "math/float3x3.h"
#include "math/std/float3x4.h"
#include "math/std/float4x4.h"
#include "vx-core/math/MathExpect.h"

using math::float3;
using math::float3x3;
using math::float3x4;
using math::float4;
using math::float4x4;

namespace {

// Rounded to float, so the sine and cosine of PI / 2 are only near 1 and 0, which is why the
// rotation checks carry tolerances.
const float PI = 3.14159265358979f;

// R and C come from the array extents, so both arguments must be arrays of the same shape, such as
// two m members. The message appends row then column, so "element 21" is row 2, column 1.
template <int R, int C>
void expectElementsNear(const float (&expected)[R][C], const float (&actual)[R][C],
                        float tolerance) {
  for (int r = 0; r < R; ++r) {
    for (int c = 0; c < C; ++c) {
      EXPECT_NEAR(expected[r][c], actual[r][c], tolerance) << "element " << r << c;
    }
  }
}

// A general matrix with no special structure.
float4x4 sample4x4() {
  float4x4 m;
  // Filled row by row, because i / 4 is the row and i % 4 the column, so values[6] = -2 lands in
  // m[1][2]. The rows are (2,-1,0.5,3), (1,4,-2,0.25), (0,1.5,3,-1) and (0.5,0,1,2).
  const float values[16] = {2, -1, 0.5f, 3, 1, 4, -2, 0.25f, 0, 1.5f, 3, -1, 0.5f, 0, 1, 2};
  for (int i = 0; i < 16; ++i) {
    m.m[i / 4][i % 4] = values[i];
  }
  return m;
}

// The rotation part is the identity, so the result only adds (x, y, z) to a point.
float3x4 translation(float x, float y, float z) {
  return float3x4(float3x3(1), float3(x, y, z));
}

// Compares every element with 1 on the diagonal and 0 elsewhere, skipping indices a type lacks.
// float3x4 has four columns, so its column 3 must be zero too.
TEST(MatrixTest, DiagonalConstructorsGiveIdentities) {
  const float3x3 i3(1);
  const float3x4 i34(1);
  const float4x4 i4(1);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const float expected = r == c ? 1.f : 0.f;
      if (r < 3 && c < 3) {
        EXPECT_EQ(expected, i3(r, c));
      }
      if (r < 3) {
        EXPECT_EQ(expected, i34(r, c));
      }
      EXPECT_EQ(expected, i4(r, c));
    }
  }
  // The diagonal argument reaches m[3][3] of float4x4, but never the translation column of
  // float3x4.
  EXPECT_EQ(2.f, float4x4(2).m[3][3]);
  EXPECT_EQ(0.f, float3x4(2).m[0][3]);
}

// Multiplying by b and then by a must equal multiplying once by a * b, which fixes that a product
// applies its right operand first.
TEST(MatrixTest, ProductAppliesTheRightOperandFirst) {
  const float3x3 a(float3(0, 0, 1), PI / 2);
  const float3x3 b(1, 2, 3, 4, 5, 6, 7, 8, 10);
  const float3 v(1, -2, 0.5f);
  EXPECT_FLOAT3_NEAR(a * (b * v), (a * b) * v, 1e-5f);
  const float4x4 m = sample4x4();
  const float4x4 n = sample4x4().transpose();
  const float4 w(1, 2, -3, 1);
  EXPECT_FLOAT4_NEAR(m * (n * w), (m * n) * w, 1e-4f);
  const float3x4 c = float3x4(a, float3(1, 2, 3));
  const float3x4 d = float3x4(b, float3(-1, 0, 4));
  // The affine form is checked through transform, which also adds the translation column.
  EXPECT_FLOAT3_NEAR(c.transform(d.transform(v)), (c * d).transform(v), 1e-5f);
}

TEST(MatrixTest, AffineProductComposesTranslations) {
  // (1,0,0) composed with (0,2,0) gives (1,2,0), and translation() must agree with column 3.
  const float3x4 t = translation(1, 0, 0) * translation(0, 2, 0);
  EXPECT_EQ(float3(1, 2, 0), t.translation());
  EXPECT_EQ(float3(1, 2, 0), t.getColumn(3));
}

TEST(MatrixTest, FourByFourTimesAffineUsesTheImpliedFourthRow) {
  const float4x4 m = sample4x4();
  const float3x4 a(float3x3(float3(1, 1, 0), 0.3f), float3(4, 5, 6));
  // Widening a to float4x4 adds the row (0,0,0,1). A zero tolerance demands bit-for-bit equal
  // results from the mixed product.
  const float4x4 expected = m * float4x4(a);
  const float4x4 actual = m * a;
  expectElementsNear(expected.m, actual.m, 0.f);
}

// A quarter turn about +z sends +x to +y, counter-clockwise when seen from +z. The check repeats
// through operator*, both rotate overloads, and setRotation on float3x4 and float4x4.
TEST(MatrixTest, RotationTurnsCounterClockwise) {
  const float3x3 r(float3(0, 0, 1), PI / 2);
  EXPECT_FLOAT3_NEAR(float3(0, 1, 0), r * float3(1, 0, 0), 1e-6f);
  EXPECT_FLOAT3_NEAR(float3(0, 1, 0), r.rotate(float3(1, 0, 0)), 1e-6f);
  float3 out;
  r.rotate(float3(1, 0, 0), &out);
  EXPECT_FLOAT3_NEAR(float3(0, 1, 0), out, 1e-6f);
  float3x4 a(1);
  a.setRotation(float3(0, 0, 1), PI / 2);
  a.setTranslation(float3(5, 0, 0));
  // transform adds the translation set after the rotation, (0,1,0) + (5,0,0), while rotate leaves
  // it out.
  EXPECT_FLOAT3_NEAR(float3(5, 1, 0), a.transform(float3(1, 0, 0)), 1e-6f);
  EXPECT_FLOAT3_NEAR(float3(0, 1, 0), a.rotate(float3(1, 0, 0)), 1e-6f);
  float4x4 b(1);
  b.setRotation(float3(0, 0, 1), PI / 2);
  EXPECT_FLOAT3_NEAR(float3(0, 1, 0), b.rotate(float3(1, 0, 0)), 1e-6f);
}

TEST(MatrixTest, DeterminantsFollowTheRuleOfSarrus) {
  // 1*(50-48) - 2*(40-42) + 3*(32-35) = 2 + 4 - 9 = -3.
  EXPECT_EQ(-3.f, float3x3(1, 2, 3, 4, 5, 6, 7, 8, 10).determinant());
  EXPECT_EQ(1.f, float4x4(1).determinant());
  // float4x4(2) puts 2 on all four diagonal places, so the determinant is 2^4 = 16.
  EXPECT_EQ(16.f, float4x4(2).determinant());
  float4x4 m = sample4x4();
  // Exact in single precision; computed independently with fractions.
  EXPECT_EQ(49.78125f, m.determinant());
  // determinant3 reads only the 3x3 part, so the translation (9,9,9) leaves -3.
  EXPECT_EQ(-3.f, float3x4(float3x3(1, 2, 3, 4, 5, 6, 7, 8, 10), float3(9, 9, 9)).determinant3());
}

TEST(MatrixTest, InversesUndoTheirMatrix) {
  const float3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
  // An inverse must give the identity within 1e-5 when multiplied on either side.
  expectElementsNear(float3x3(1).m, (a * a.inverse()).m, 1e-5f);
  const float4x4 m = sample4x4();
  expectElementsNear(float4x4(1).m, (m * m.inverse()).m, 1e-5f);
  expectElementsNear(float4x4(1).m, (m.inverse() * m).m, 1e-5f);
  const float3x4 t(float3x3(float3(1, 2, 3), 0.7f), float3(4, -5, 6));
  expectElementsNear(float3x4(1).m, (t * t.inverse()).m, 1e-5f);
  const float3x3 r(float3(1, 2, 3), 0.7f);
  // A pure rotation is orthonormal, so its inverse must equal its transpose.
  expectElementsNear(r.transpose().m, r.inverse().m, 1e-6f);
}

TEST(MatrixTest, InverseOfASingularMatrixIsNotFinite) {
  // Rows (1,2,3) and (2,4,6) are parallel, so the determinant is 0. The test expects inverse to
  // return non-finite elements, and finite() to detect them.
  const float3x3 singular(1, 2, 3, 2, 4, 6, 0, 0, 1);
  EXPECT_TRUE(singular.finite());
  EXPECT_FALSE(singular.inverse().finite());
  EXPECT_FALSE(float4x4(0).inverse().finite());
  EXPECT_FALSE(float3x4(0).inverse().finite());
  float4x4 m(1);
  // One infinite element is enough for finite() to report false.
  m.m[2][1] = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(m.finite());
}

TEST(MatrixTest, OrthonormalizeKeepsColumnZeroAndTheHandedness) {
  // Column 0 scales to (1,0,0), column 1 loses its x part to become (0,1,0), and column 2 scales
  // to (0,0,1), giving the identity.
  float3x3 m(0);
  m.setColumn(0, float3(2, 0, 0));
  m.setColumn(1, float3(1, 1, 0));
  m.setColumn(2, float3(0, 0, 3));
  expectElementsNear(float3x3(1).m, m.orthonormalize().m, 1e-6f);
  // A z of -3 makes the columns left-handed. The result keeps this, with determinant -1 rather
  // than +1.
  m.setColumn(2, float3(1, 2, -3));
  const float3x3 left = m.orthonormalize();
  EXPECT_NEAR(-1.f, left.determinant(), 1e-5f);
  const float3x3 skewed(1, 0.2f, 0.1f, 0.3f, 1, 0.4f, 0.1f, 0.2f, 1);
  // The result must satisfy O^T O = I, while its column 0 is only the normalised input column.
  const float3x3 o = skewed.orthonormalize();
  expectElementsNear(float3x3(1).m, (o.transpose() * o).m, 1e-6f);
  EXPECT_FLOAT3_NEAR(normalize(skewed.getColumn(0)), o.getColumn(0), 1e-7f);
}

// The given direction is stored as column 2 unchanged, including its length. Columns 0 and 1
// complete the basis.
TEST(MatrixTest, BasisFromZPutsTheDirectionIntoColumnTwo) {
  float3x3 b;
  b.generateOrthonormalBasisFromZ(float3(0, 0, 1));
  expectElementsNear(float3x3(1).m, b.m, 0.f);
  // Parallel to the hint: the next candidate serves.
  b.generateOrthonormalBasisFromZ(float3(0, 1, 0));
  // Column 0 is +z and column 1 is +x, and z cross x = y, so the set stays right-handed.
  EXPECT_EQ(float3(0, 0, 1), b.getColumn(0));
  EXPECT_EQ(float3(1, 0, 0), b.getColumn(1));
  EXPECT_EQ(float3(0, 1, 0), b.getColumn(2));
  // With a direction of length 2, column 0 stays unit while column 1 takes length 2.
  b.generateOrthonormalBasisFromZ(float3(0, 0, 2));
  EXPECT_EQ(float3(0, 0, 2), b.getColumn(2));
  EXPECT_NEAR(1.f, length(b.getColumn(0)), 1e-7f);
  EXPECT_NEAR(2.f, length(b.getColumn(1)), 1e-6f);
  const float3 z = normalize(float3(1, -2, 0.5f));
  // With an explicit hint, column 0 comes out perpendicular to it, and column 0 cross column 1
  // rebuilds z.
  b.generateOrthonormalBasisFromZ(z, float3(1, 0, 0));
  EXPECT_NEAR(0.f, dot(b.getColumn(0), float3(1, 0, 0)), 1e-6f);
  EXPECT_FLOAT3_NEAR(z, cross(b.getColumn(0), b.getColumn(1)), 1e-6f);
}

TEST(MatrixTest, BasisFromAZeroDirectionIsStillDefined) {
  float3x3 b;
  // A zero direction still gives unit x and y columns beside a zero column 2, and a direction of
  // length 1e-6 gives finite values.
  b.generateOrthonormalBasisFromZ(float3(0, 0, 0));
  EXPECT_EQ(float3(1, 0, 0), b.getColumn(0));
  EXPECT_EQ(float3(0, 1, 0), b.getColumn(1));
  EXPECT_EQ(float3(0, 0, 0), b.getColumn(2));
  b.generateOrthonormalBasisFromZ(float3(1e-6f, 0, 0));
  EXPECT_TRUE(b.finite());
}

TEST(MatrixTest, AffineConstructorsAndAccessors) {
  const float3x3 r(float3(0, 1, 0), 0.5f);
  // Each rotation column is multiplied by its scale factor (column 1 by 3), and scale() returns
  // the factors (2, 3, 4).
  const float3x4 scaled(r, float3(1, 2, 3), float3(2, 3, 4));
  EXPECT_FLOAT3_NEAR(float3(2, 3, 4), scaled.scale(), 1e-6f);
  EXPECT_FLOAT3_NEAR(r.getColumn(1) * 3.f, scaled.getColumn(1), 0.f);
  float3x3 back;
  scaled.getRotation(&back);
  expectElementsNear(scaled.rotation().m, back.m, 0.f);
  // The float4x4 affine constructor fills row 3 with (0,0,0,1).
  const float4x4 m(r, float3(7, 8, 9));
  EXPECT_EQ(float3(7, 8, 9), m.translation());
  EXPECT_EQ(float4(0, 0, 0, 1), m.getRow(3));
  expectElementsNear(r.m, m.rotation().m, 0.f);
  float4x4 withRow3 = sample4x4();
  // Narrowing keeps rows 0 to 2. Widening back restores (0,0,0,1) rather than the dropped row 3.
  const float3x4 dropped(withRow3);
  for (int r2 = 0; r2 < 3; ++r2) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(withRow3.m[r2][c], dropped.m[r2][c]);
    }
  }
  const float4x4 widened(dropped);
  EXPECT_EQ(float4(0, 0, 0, 1), widened.getRow(3));
}

TEST(MatrixTest, AffineTransformOfAFloat4PassesWThrough) {
  // w passes through and scales the translation, so with w = 2, (1,1,1) becomes 2*(1,1,1) +
  // 2*(1,2,3) = (4,6,8). With w = 0 only the 3x3 part acts.
  const float3x4 a(float3x3(2), float3(1, 2, 3));
  EXPECT_EQ(float4(3, 4, 5, 1), a.transform(float4(1, 1, 1, 1)));
  EXPECT_EQ(float4(2, 2, 2, 0), a * float4(1, 1, 1, 0));
  float4 out;
  a.transform(float4(1, 1, 1, 2), &out);
  EXPECT_EQ(float4(4, 6, 8, 2), out);
}

TEST(MatrixTest, InverseOrthonormalTransformUndoesARigidTransform) {
  const float3x3 r(float3(1, 1, 1), 1.1f);
  const float3 t(3, -2, 5);
  float3x4 inverse;
  // This builds the inverse of x -> R x + t, so its product with the rigid form must be the
  // identity.
  inverse.setInverseOrthonormalTransform(r, t);
  const float3x4 rigid(r, t);
  expectElementsNear(float3x4(1).m, (inverse * rigid).m, 1e-6f);
}

TEST(MatrixTest, ReflectionMirrorsInThePlane) {
  float3x4 mirror;
  // The plane (0,1,0,-2) is y = 2. A point at y = 3 maps to y = 1, and a point at y = 2 stays put.
  mirror.setReflection(float4(0, 1, 0, -2));
  EXPECT_FLOAT3_NEAR(float3(1, 1, 3), mirror.transform(float3(1, 3, 3)), 1e-6f);
  EXPECT_FLOAT3_NEAR(float3(5, 2, -1), mirror.transform(float3(5, 2, -1)), 1e-6f);
}

TEST(MatrixTest, PerspectiveProjectionIsLeftHandedWithDepthZeroToOne) {
  float4x4 p;
  // With a field of PI / 2 and depths 1 and 100: m00 = 1 / tan(PI/4) = 1, m22 = 100/99 and m23 =
  // -100/99. Row 3 is (0,0,1,0), which copies z into w.
  p.setPerspectiveProjection(PI / 2, 1, 100, 2);
  struct Element {
    int r, c;
    float value;
    float tolerance;
  };
  const Element elements[] = {
      {0, 0, 1.f, 1e-6f}, {1, 1, 2.f, 1e-6f}, {2, 2, 100.f / 99, 1e-6f}, {2, 3, -100.f / 99, 1e-6f},
      {3, 2, 1.f, 0.f},   {3, 3, 0.f, 0.f},   {0, 1, 0.f, 0.f},          {3, 0, 0.f, 0.f}};
  for (const Element& e : elements) {
    EXPECT_NEAR(e.value, p.m[e.r][e.c], e.tolerance) << "element " << e.r << e.c;
  }
  const float4 nearPoint = p * float4(0, 0, 1, 1);
  const float4 farPoint = p * float4(0, 0, 100, 1);
  // At z = 1 the depth is (100/99 - 100/99) / 1 = 0. At z = 100 it is (10000/99 - 100/99) / 100 =
  // 1.
  EXPECT_NEAR(0.f, nearPoint.z / nearPoint.w, 1e-6f);
  EXPECT_NEAR(1.f, farPoint.z / farPoint.w, 1e-6f);
  // The right edge of the field of view.
  const float4 edge = p * float4(10, 0, 10, 1);
  EXPECT_NEAR(1.f, edge.x / edge.w, 1e-6f);

  float4x4 negative;
  negative.setPerspectiveProjection(-PI / 2, 1, 100, 2);
  // The test expects a negative field to give the same x scale, and a second argument of 0 to give
  // NaN in m11.
  EXPECT_EQ(p.m[0][0], negative.m[0][0]);
  float4x4 zeroFront;
  zeroFront.setPerspectiveProjection(PI / 2, 0, 100, 2);
  EXPECT_TRUE(std::isnan(zeroFront.m[1][1]));
}

TEST(MatrixTest, AffineTransformOfAProjectionIgnoresRowThree) {
  float4x4 p;
  p.setPerspectiveProjection(PI / 2, 1, 100, 2);
  // transform applies rows 0 to 2 with an implied w = 1 and never divides by row 3.
  const float3 v = p.transform(float3(2, 3, 4));
  EXPECT_EQ(float3(p.m[0][0] * 2, p.m[1][1] * 3, p.m[2][2] * 4 + p.m[2][3]), v);
  float3 out;
  p.transform(float3(2, 3, 4), &out);
  EXPECT_EQ(v, out);
}

TEST(MatrixTest, ScreenTransformScalesOffsetsAndMapsDepth) {
  float4x4 s;
  s.setScreenTransform(2, 3, 4, 0.25f, 0.75f, 10, 20);
  // Row 3 stays (0,0,0,1), so w passes through as 1.
  EXPECT_EQ(float4(16, 28, 0.5f, 1), s * float4(1, 1, 0.5f, 1));
  EXPECT_EQ(float4(0, 0, 0, 1), s.getRow(3));
}

TEST(MatrixTest, PointPlaneProjectionCarriesPointsAlongTheLightRay) {
  float4x4 shadow;
  shadow.setPointPlaneProjection(float3(0, 10, 0), float3(0, 1, 0), float3(0, 0, 0));
  // The ray from (0,10,0) through (1,5,0) reaches y = 0 at x = 2. w = 5, the light's height above
  // the point, divides it out.
  const float4 p = shadow * float4(1, 5, 0, 1);
  EXPECT_EQ(5.f, p.w);
  EXPECT_FLOAT3_NEAR(float3(2, 0, 0), p.xyz() / p.w, 1e-6f);
  // Points of the plane stay in place.
  shadow.setPointPlaneProjection(float3(1, 4, 2), float3(0, 2, 0), float3(0, 1, 0));
  // (3,1,-2) has y = 1, so it lies on the plane through (0,1,0) with the non-unit normal (0,2,0).
  const float4 onPlane = shadow * float4(3, 1, -2, 1);
  EXPECT_FLOAT3_NEAR(float3(3, 1, -2), onPlane.xyz() / onPlane.w, 1e-6f);
}

TEST(MatrixTest, DirectPlaneProjectionMovesPointsAlongTheDirection) {
  float4x4 flatten;
  flatten.setDirectPlaneProjection(float3(1, -1, 0), float3(0, 1, 0), float3(0, 2, 0));
  // (0,5,0) moves along (1,-1,0) by 3 to reach the plane y = 2, landing at (3,2,0).
  const float4 p = flatten * float4(0, 5, 0, 1);
  EXPECT_FLOAT3_NEAR(float3(3, 2, 0), p.xyz() / p.w, 1e-6f);
}

TEST(MatrixTest, ObliqueClippingReplacesRowTwoOnly) {
  float4x4 p;
  p.setPerspectiveProjection(PI / 2, 1, 100, 1);
  const float4x4 before = p;
  const float4 plane(0, 0.6f, 0.8f, -2);
  p.setObliqueClippingPlanes(plane);
  for (int r : {0, 1, 3}) {
    EXPECT_EQ(before.getRow(r), p.getRow(r));
  }
  // Row 2 plus the row (0, 0, 1, 0) is a multiple of the plane.
  const float4 sum = p.getRow(2) + float4(0, 0, 1, 0);
  // k is taken from w, where the plane has -2. All four components must then match plane * k.
  const float k = sum.w / plane.w;
  EXPECT_FLOAT4_NEAR(plane * k, sum, 1e-5f);
}

}  // namespace
