/*
 * Checks math::IntersectionUtil's ray and segment tests against planes, spheres, triangles,
 * oriented boxes and capped cylinders, along with its box-box and point-box tests. Rays take an
 * origin and a direction and report t in multiples of that direction. Segments take a start and a
 * delta and report t as a fraction of the delta. Boxes are placed by a float4x4 built from a
 * rotation and a centre, and sized by half-extents or by local corner bounds. Each test also pins
 * down what a miss does to the t and normal outputs.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "math/IntersectionUtil.h"
#include "math/float3x3.h"
#include "vx-core/math/MathExpect.h"

using math::float3;
using math::float3x3;
using math::float4;
using math::float4x4;
using math::IntersectionUtil;

namespace {

const float PI = 3.14159265358979f;
// Written before a call so a test can tell whether a miss touched t.
const float UNSET = -123.f;

// The default identity rotation gives an axis-aligned box.
float4x4 boxAt(const float3& centre, const float3x3& rotation = float3x3(1)) {
  return float4x4(rotation, centre);
}

TEST(IntersectionUtilTest, RayMeetsPlaneOnlyFromItsFront) {
  // The plane z = 0; only rays on its +z side that head down meet it.
  const float4 plane(0, 0, 1, 0);
  float t = UNSET;
  EXPECT_TRUE(
      IntersectionUtil::findRayPlaneIntersection(float3(0, 0, 5), float3(0, 0, -1), plane, &t));
  EXPECT_EQ(5.f, t);
  // The direction need not be of unit length.
  EXPECT_TRUE(
      IntersectionUtil::findRayPlaneIntersection(float3(1, 2, 5), float3(0, 0, -2), plane, &t));
  EXPECT_EQ(2.5f, t);
  t = UNSET;
  // Rays from behind, rays parallel to the plane, and rays starting on it all miss, and t keeps
  // UNSET.
  EXPECT_FALSE(
      IntersectionUtil::findRayPlaneIntersection(float3(0, 0, -5), float3(0, 0, 1), plane, &t));
  EXPECT_FALSE(
      IntersectionUtil::findRayPlaneIntersection(float3(0, 0, 5), float3(1, 0, 0), plane, &t));
  EXPECT_FALSE(
      IntersectionUtil::findRayPlaneIntersection(float3(0, 0, 0), float3(0, 0, -1), plane, &t));
  EXPECT_EQ(UNSET, t);
}

TEST(IntersectionUtilTest, SegmentMeetsPlaneBeforeItsEnd) {
  const float4 plane(0, 0, 1, 0);
  float t = UNSET;
  // The segment from z = 5 with delta -5 ends exactly on the plane, which counts as a miss;
  // doubling the delta puts the crossing halfway, at t = 0.5.
  EXPECT_FALSE(
      IntersectionUtil::findLinePlaneIntersection(float3(0, 0, 5), float3(0, 0, -5), plane, &t));
  EXPECT_EQ(UNSET, t);
  EXPECT_TRUE(
      IntersectionUtil::findLinePlaneIntersection(float3(0, 0, 5), float3(0, 0, -10), plane, &t));
  EXPECT_EQ(0.5f, t);
  EXPECT_TRUE(IntersectionUtil::findLinePlaneIntersection(float3(0, 0, 5), float3(0, 0, -10), plane,
                                                          nullptr));
}

TEST(IntersectionUtilTest, RayAndSegmentMeetSphere) {
  const float3 centre(0, 0, 10);
  float t = UNSET;
  // Radius 3 around z = 10 puts the near surface at z = 7, reached after 3.5 steps of length 2.
  EXPECT_TRUE(
      IntersectionUtil::findRaySphereIntersection(float3(0, 0, 0), float3(0, 0, 2), centre, 3, &t));
  EXPECT_FLOAT_EQ(3.5f, t);
  // Starting inside.
  EXPECT_TRUE(
      IntersectionUtil::findRaySphereIntersection(float3(0, 1, 9), float3(1, 0, 0), centre, 3, &t));
  EXPECT_EQ(0.f, t);
  // Touching at one point.
  EXPECT_TRUE(
      IntersectionUtil::findRaySphereIntersection(float3(3, 0, 0), float3(0, 0, 1), centre, 3, &t));
  EXPECT_FLOAT_EQ(10.f, t);
  t = UNSET;
  // Rays pointing away, passing beside, or with no direction miss and leave t alone.
  EXPECT_FALSE(IntersectionUtil::findRaySphereIntersection(float3(0, 0, 0), float3(0, 0, -1),
                                                           centre, 3, &t));
  EXPECT_FALSE(
      IntersectionUtil::findRaySphereIntersection(float3(0, 0, 0), float3(0, 1, 0), centre, 3, &t));
  EXPECT_FALSE(
      IntersectionUtil::findRaySphereIntersection(float3(0, 0, 0), float3(0, 0, 0), centre, 3, &t));
  EXPECT_EQ(UNSET, t);
  EXPECT_TRUE(IntersectionUtil::findRaySphereIntersection(float3(0, 0, 0), float3(0, 0, 1), centre,
                                                          3, nullptr));

  // The segment of length 10 meets z = 7 at t = 0.7; a delta of 6 stops at z = 6, short of the
  // surface.
  EXPECT_TRUE(IntersectionUtil::findLineSphereIntersection(float3(0, 0, 0), float3(0, 0, 10),
                                                           centre, 3, &t));
  EXPECT_FLOAT_EQ(0.7f, t);
  t = UNSET;
  EXPECT_FALSE(IntersectionUtil::findLineSphereIntersection(float3(0, 0, 0), float3(0, 0, 6),
                                                            centre, 3, &t));
  EXPECT_EQ(UNSET, t);
}

TEST(IntersectionUtilTest, RayMeetsTriangleOnBothFacesEdgesAndVertices) {
  const float3 a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
  struct Case {
    const char* name;
    float3 origin;
    float3 dir;
    bool hit;
    float t;
  };
  // The triangle lies in z = 0 and both faces count. The vertex (4, 0) and the point (2, 2) on the
  // long edge are hits, so the boundary is inside; (3, 3) is past that edge, since 3 + 3 > 4.
  const Case cases[] = {
      {"inside", float3(1, 1, 5), float3(0, 0, -1), true, 5},
      {"back face", float3(1, 1, -5), float3(0, 0, 2), true, 2.5f},
      {"vertex", float3(4, 0, 3), float3(0, 0, -1), true, 3},
      {"edge", float3(2, 2, 3), float3(0, 0, -1), true, 3},
      {"origin on the triangle", float3(1, 1, 0), float3(0, 0, 1), true, 0},
      {"outside", float3(3, 3, 3), float3(0, 0, -1), false, 0},
      {"behind the origin", float3(1, 1, 5), float3(0, 0, 1), false, 0},
      {"parallel", float3(1, 1, 0), float3(1, 0, 0), false, 0},
  };
  for (const Case& k : cases) {
    float t = UNSET;
    EXPECT_EQ(k.hit, IntersectionUtil::findRayTriangleIntersection(k.origin, k.dir, a, b, c, &t))
        << k.name;
    // t is written only on a hit.
    EXPECT_EQ(k.hit ? k.t : UNSET, t) << k.name;
  }
  float t = UNSET;
  // A triangle without area.
  EXPECT_FALSE(IntersectionUtil::findRayTriangleIntersection(float3(1, 0, 5), float3(0, 0, -1), a,
                                                             b, float3(8, 0, 0), &t));
  // As for planes, a segment that ends exactly on the triangle misses and leaves t; doubling the
  // delta hits halfway.
  EXPECT_FALSE(IntersectionUtil::findLineTriangleIntersection(float3(1, 1, 5), float3(0, 0, -5), a,
                                                              b, c, &t));
  EXPECT_EQ(UNSET, t);
  EXPECT_TRUE(IntersectionUtil::findLineTriangleIntersection(float3(1, 1, 5), float3(0, 0, -10), a,
                                                             b, c, &t));
  EXPECT_EQ(0.5f, t);
}

TEST(IntersectionUtilTest, PointInBoxIncludesTheBoundary) {
  // Box turned 45 degrees about z, centred at (10,0,0), with half-extents 2, 1, 1.
  const float4x4 box = boxAt(float3(10, 0, 0), float3x3(float3(0, 0, 1), PI / 4));
  const float3 e(2, 1, 1);
  const float3 axis0 = normalize(float3(1, 1, 0));
  EXPECT_TRUE(IntersectionUtil::testPointBox(float3(10, 0, 0), box, e));
  // The half-extent along axis 0 is 2, so 1.9 is inside and 2.1 outside.
  EXPECT_TRUE(IntersectionUtil::testPointBox(float3(10, 0, 0) + axis0 * 1.9f, box, e));
  EXPECT_FALSE(IntersectionUtil::testPointBox(float3(10, 0, 0) + axis0 * 2.1f, box, e));
  // (11.9, 0, 0) lies 1.9 along world x, which in the box frame is about 1.34 along axis 0 and
  // -1.34 along axis 1, past that axis's half-extent of 1.
  EXPECT_FALSE(IntersectionUtil::testPointBox(float3(11.9f, 0, 0), box, e));
  const float4x4 plain = boxAt(float3(1, 1, 1));
  // (3, 2, 2) is exactly the corner of the axis-aligned box at (1,1,1) with half-extents (2,1,1),
  // and the boundary counts.
  EXPECT_TRUE(IntersectionUtil::testPointBox(float3(3, 2, 2), plain, float3(2, 1, 1)));
  // In corner form the bounds are relative to the box centre: (2,1,1) is local (1,0,0), on the max
  // face, while (0.5,1,1) is local (-0.5,0,0), below the min.
  EXPECT_TRUE(
      IntersectionUtil::testPointBox(float3(2, 1, 1), plain, float3(0, 0, 0), float3(1, 1, 1)));
  EXPECT_FALSE(
      IntersectionUtil::testPointBox(float3(0.5f, 1, 1), plain, float3(0, 0, 0), float3(1, 1, 1)));
}

TEST(IntersectionUtilTest, SegmentTouchingBox) {
  const float4x4 box = boxAt(float3(0, 0, 0));
  const float3 e(1, 1, 1);
  struct Case {
    const char* name;
    float3 start;
    float3 delta;
    bool touches;
  };
  // For the unit box at the origin, the diagonal with x + y = 2.5 passes the corner (1, 1), where
  // x + y is 2. With x + y = 2 the segment touches that corner at its midpoint, and running along
  // y = 1 grazes a face; touching counts as a hit. "ends short" stops at x = -2.
  const Case cases[] = {
      {"through", float3(-5, 0, 0), float3(10, 0, 0), true},
      {"starts inside", float3(0.5f, 0, 0), float3(10, 10, 0), true},
      {"ends short", float3(-5, 0, 0), float3(3, 0, 0), false},
      {"passes beside", float3(-5, 2, 0), float3(10, 0, 0), false},
      {"diagonal past a corner", float3(-1, 3.5f, 0), float3(4, -4, 0), false},
      {"diagonal through a corner", float3(-1, 3, 0), float3(4, -4, 0), true},
      {"diagonal across", float3(-1, 2, 0), float3(4, -4, 0), true},
      {"grazes a face", float3(-5, 1, 0), float3(10, 0, 0), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.touches, IntersectionUtil::testLineBox(c.start, c.delta, box, e)) << c.name;
  }
}

TEST(IntersectionUtilTest, BoxesOverlapWhenTheyTouch) {
  const float3 e(1, 1, 1);
  // Half-extents of 1 with centres 2 apart make the faces touch, and touching counts; 2.01 leaves
  // a gap.
  EXPECT_TRUE(IntersectionUtil::testBoxBox(e, boxAt(float3(2, 0, 0)), e));
  EXPECT_FALSE(IntersectionUtil::testBoxBox(e, boxAt(float3(2.01f, 0, 0)), e));
  EXPECT_TRUE(IntersectionUtil::testBoxBox(e, boxAt(float3(1, 1, 1)), e));
  // The centres are 3 apart along z, while the half-heights sum to only 1.9.
  EXPECT_FALSE(IntersectionUtil::testBoxBox(e, boxAt(float3(0, 0, -3)), float3(1, 1, 0.9f)));
  // A box turned by 45 degrees about z reaches sqrt(2) along x.
  const float3x3 turned(float3(0, 0, 1), PI / 4);
  // 1 + sqrt(2) is about 2.414, between 2.4 and 2.45.
  EXPECT_TRUE(IntersectionUtil::testBoxBox(e, boxAt(float3(2.4f, 0, 0), turned), e));
  EXPECT_FALSE(IntersectionUtil::testBoxBox(e, boxAt(float3(2.45f, 0, 0), turned), e));
  // Crossed thin rods that pass each other, and the same rods closer together.
  const float3x3 tilted = float3x3(float3(1, 0, 0), PI / 4) * float3x3(float3(0, 0, 1), PI / 4);
  const float3 thin(2, 0.1f, 0.1f);
  // Both rods are 0.1 thick in half-extent; with centres 0.5 apart along z they pass each other,
  // and at 0.1 apart they meet.
  EXPECT_FALSE(
      IntersectionUtil::testBoxBox(float3(2, 0.1f, 0.1f), boxAt(float3(0, 0, 0.5f), tilted), thin));
  EXPECT_TRUE(
      IntersectionUtil::testBoxBox(float3(2, 0.1f, 0.1f), boxAt(float3(0, 0, 0.1f), tilted), thin));
}

TEST(IntersectionUtilTest, SegmentFirstHitOnBoxGivesTheFaceNormal) {
  const float3x3 turned(float3(0, 0, 1), PI / 2);
  // Turning 90 degrees about z sends axis 0 to +y and axis 1 to -x. With half-extents (1,2,3) the
  // box spans x from 8 to 12, y from -1 to 1 and z from -3 to 3.
  const float4x4 box = boxAt(float3(10, 0, 0), turned);
  const float3 e(1, 2, 3);
  float t = UNSET;
  float3 normal(9, 9, 9);
  // Box axis 1 points along -x.
  EXPECT_TRUE(IntersectionUtil::findLineBoxIntersection(float3(0, 0, 0), float3(20, 0, 0), box, e,
                                                        &t, &normal));
  // Crossing x = 8 at 8 of the 20 units gives 0.4; the face hit is +axis 1, which faces -x.
  EXPECT_FLOAT_EQ(0.4f, t);
  EXPECT_FLOAT3_NEAR(float3(-1, 0, 0), normal, 1e-6f);
  // From above: the +axis_2 face.
  EXPECT_TRUE(IntersectionUtil::findLineBoxIntersection(float3(10, 0, 10), float3(0, 0, -10), box,
                                                        e, &t, &normal));
  // Starting at z = 10, the top face z = 3 is 7 of the 10 units away.
  EXPECT_FLOAT_EQ(0.7f, t);
  EXPECT_FLOAT3_NEAR(float3(0, 0, 1), normal, 1e-6f);
  // Corner form with an off-centre local box.
  EXPECT_TRUE(IntersectionUtil::findLineBoxIntersection(
      float3(10, -10, 0), float3(0, 20, 0), box, float3(0, -1, -1), float3(4, 1, 1), &t, &normal));
  // The local bounds (0,-1,-1) to (4,1,1) put the min along axis 0 at world y = 0, reached halfway
  // along the 20-unit segment; the normal is -axis 0, which faces -y.
  EXPECT_FLOAT_EQ(0.5f, t);
  EXPECT_FLOAT3_NEAR(float3(0, -1, 0), normal, 1e-6f);
}

TEST(IntersectionUtilTest, SegmentStartingInsideOrEndingOnTheBox) {
  const float4x4 box = boxAt(float3(0, 0, 0));
  const float3 e(1, 1, 1);
  float t = UNSET;
  float3 normal(9, 9, 9);
  EXPECT_TRUE(IntersectionUtil::findLineBoxIntersection(float3(0, 0, 0), float3(5, 0, 0), box, e,
                                                        &t, &normal));
  // A start inside the box hits at t = 0 with a zero normal.
  EXPECT_EQ(0.f, t);
  EXPECT_EQ(float3(0, 0, 0), normal);
  // Ends exactly on the face: a miss, and t is still written.
  EXPECT_FALSE(IntersectionUtil::findLineBoxIntersection(float3(-3, 0, 0), float3(2, 0, 0), box, e,
                                                         &t, nullptr));
  EXPECT_EQ(1.f, t);
  // Null t and normal pointers are allowed.
  EXPECT_FALSE(IntersectionUtil::findLineBoxIntersection(float3(-3, 5, 0), float3(6, 0, 0), box, e,
                                                         nullptr, nullptr));
}

TEST(IntersectionUtilTest, EdgeHitReportsTheFaceVisitedFirst) {
  const float4x4 box = boxAt(float3(0, 0, 0));
  const float3 e(1, 1, 1);
  float t = UNSET;
  float3 normal;
  // The edge between the -axis_2 and +axis_0 faces: -axis_2 comes first.
  EXPECT_TRUE(IntersectionUtil::findLineBoxIntersection(float3(3, 0, -3), float3(-4, 0, 4), box, e,
                                                        &t, &normal));
  // The edge at (1, 0, -1) is reached halfway; both faces are met at the same t, and the -z face
  // is reported.
  EXPECT_FLOAT_EQ(0.5f, t);
  EXPECT_EQ(float3(0, 0, -1), normal);
  // The edge between the +axis_0 and +axis_1 faces: +axis_0 comes first.
  EXPECT_TRUE(IntersectionUtil::findLineBoxIntersection(float3(3, 3, 0), float3(-4, -4, 0), box, e,
                                                        &t, &normal));
  // Here the edge at (1, 1, 0) is met halfway, and the +x face is reported.
  EXPECT_EQ(float3(1, 0, 0), normal);
}

struct CylinderCase {
  const char* name;
  float3 origin;
  float3 dir;
  bool hit;
  // Misses expect FLT_MAX, which the ray-cylinder routine writes to t on a miss.
  float t;
  // Compared only on a hit.
  float3 normal;
};

TEST(IntersectionUtilTest, RayMeetsCappedCylinder) {
  // Axis along x, centre (0, 0, 5), radius 1, half height 2.
  const float3 centre(0, 0, 5);
  const float3 axis(1, 0, 0);
  // The caps lie at x = -2 and x = 2. From (10, 0.5, 5) with direction (-2, 0, 0) the cap x = 2 is
  // 8 units off, four steps, with normal +x. The slanted side case reaches y = -1 after 4 steps,
  // at x = 0.4, inside the caps. The slanted cap case reaches x = -2 after 2 steps, at z = 4.7,
  // within the radius.
  const CylinderCase cases[] = {
      {"along the axis onto the near cap", float3(-10, 0, 5), float3(1, 0, 0), true, 8,
       float3(-1, 0, 0)},
      {"along the axis, scaled direction", float3(10, 0.5f, 5), float3(-2, 0, 0), true, 4,
       float3(1, 0, 0)},
      {"across the axis onto the side", float3(0, 0, 0), float3(0, 0, 1), true, 4,
       float3(0, 0, -1)},
      {"slanted onto the side", float3(0, -5, 5), float3(0.1f, 1, 0), true, 4, float3(0, -1, 0)},
      {"slanted onto a cap", float3(-4, 0, 4.5f), float3(1, 0, 0.1f), true, 2, float3(-1, 0, 0)},
      {"inside, nearer the side", float3(0.5f, 0.8f, 5), float3(1, 0, 0), true, 0, float3(0, 1, 0)},
      {"inside, nearer the cap", float3(1.9f, 0, 5), float3(0, 1, 0), true, 0, float3(1, 0, 0)},
      {"inside, equally near", float3(1.5f, 0.5f, 5), float3(0, 1, 0), true, 0, float3(0, 1, 0)},
      {"pointing away", float3(0, 0, 0), float3(0, 0, -1), false, FLT_MAX, float3(0, 0, 0)},
      {"passing beside", float3(-10, 3, 5), float3(1, 0, 0), false, FLT_MAX, float3(0, 0, 0)},
      {"across beyond the caps", float3(5, 0, 0), float3(0, 0, 1), false, FLT_MAX, float3(0, 0, 0)},
      {"no direction", float3(-10, 0, 5), float3(0, 0, 0), false, FLT_MAX, float3(0, 0, 0)},
  };
  // A start inside gives t = 0 and the normal of the nearest surface. At (0.5, 0.8, 5) the side is
  // 0.2 away against 1.5 for a cap, and at (1.9, 0, 5) the cap is 0.1 away. At (1.5, 0.5, 5) both
  // are 0.5 away, and the side wins.
  for (const CylinderCase& c : cases) {
    float t = UNSET;
    float3 normal(9, 9, 9);
    EXPECT_EQ(c.hit, IntersectionUtil::findRayCylinderIntersection(c.origin, c.dir, centre, axis, 1,
                                                                   2, &t, &normal))
        << c.name;
    // Compared for misses as well, so the FLT_MAX written on a miss is checked.
    EXPECT_NEAR(c.t, t, 1e-5f) << c.name;
    if (c.hit) {
      EXPECT_FLOAT3_NEAR(c.normal, normal, 1e-5f);
    }
  }
}

TEST(IntersectionUtilTest, SegmentMeetsCappedCylinder) {
  const float3 centre(0, 0, 0);
  const float3 axis(0, 0, 1);
  float t = UNSET;
  float3 normal;
  EXPECT_TRUE(IntersectionUtil::findLineCylinderIntersection(float3(5, 0, 0), float3(-10, 0, 0),
                                                             centre, axis, 1, 1, &t, &normal));
  // With the axis along z, radius 1 and half height 1, the segment from x = 5 meets the side x = 1
  // after 4 of its 10 units.
  EXPECT_FLOAT_EQ(0.4f, t);
  EXPECT_FLOAT3_NEAR(float3(1, 0, 0), normal, 1e-6f);
  t = UNSET;
  EXPECT_FALSE(IntersectionUtil::findLineCylinderIntersection(float3(5, 0, 0), float3(-4, 0, 0),
                                                              centre, axis, 1, 1, &t, nullptr));
  // A delta of -4 ends exactly on the side, which is a miss; unlike the ray form, the segment form
  // leaves t unchanged.
  EXPECT_EQ(UNSET, t);
  // A zero axis has no frame: a miss.
  EXPECT_FALSE(IntersectionUtil::findRayCylinderIntersection(
      float3(5, 0, 0), float3(-1, 0, 0), centre, float3(0, 0, 0), 1, 1, &t, nullptr));
  // The ray form writes FLT_MAX to t even when the axis is zero.
  EXPECT_EQ(FLT_MAX, t);
}

}  // namespace
