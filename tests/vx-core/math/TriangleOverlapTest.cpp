/*
 * Tests IntersectionUtil::testTriangleTriangleOverlap in 3D and 2D. Named cases are run with the
 * arguments swapped and with one winding reversed. Random small-integer triangles are then
 * compared against an exact int64 reference. The reference builds every decision from orientation
 * signs, and it projects coplanar edges to 2D before testing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>

#include "math/IntersectionUtil.h"

using math::float2;
using math::float3;
using math::IntersectionUtil;

namespace {

// An exact reference on small integer coordinates: two closed triangles meet
// when an edge of one meets the other triangle.
struct P3 {
  // Coordinates stay within -4..4 in the random test, so every cross and triple product here is
  // exact in int64.
  int64_t x, y, z;
};

P3 sub(P3 a, P3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
P3 cross(P3 a, P3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
int64_t dot(P3 a, P3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
int sign(int64_t v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

struct P2 {
  int64_t x, y;
};

// Twice the signed area of abc, positive when c lies to the left of a→b. For a=(0,0), b=(1,0),
// c=(0,1) it gives 1.
int64_t orient(P2 a, P2 b, P2 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Only checks the bounding box. Callers use it only when the point is already known to be
// collinear with a and b (orientation 0).
bool onSegment(P2 a, P2 b, P2 p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// The segments are closed. They cross properly when each one's endpoints lie strictly on opposite
// sides of the other's line. Otherwise they meet only if some endpoint is collinear with the other
// segment and lies within its bounds.
bool segmentsMeet(P2 a, P2 b, P2 c, P2 d) {
  const int o1 = sign(orient(a, b, c)), o2 = sign(orient(a, b, d));
  const int o3 = sign(orient(c, d, a)), o4 = sign(orient(c, d, b));
  if (o1 * o2 < 0 && o3 * o4 < 0) {
    return true;
  }
  return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) ||
         (o3 == 0 && onSegment(c, d, a)) || (o4 == 0 && onSegment(c, d, b));
}

// Accepts either winding. Zero signs count as lying on the boundary, so the triangle is closed.
bool pointInTriangle(P2 p, const P2* t) {
  const int s0 = sign(orient(t[0], t[1], p));
  const int s1 = sign(orient(t[1], t[2], p));
  const int s2 = sign(orient(t[2], t[0], p));
  return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

// Testing the endpoints and the three edges also catches a segment that passes through the
// triangle with both ends outside.
bool segmentMeetsTriangle2(P2 a, P2 b, const P2* t) {
  return pointInTriangle(a, t) || pointInTriangle(b, t) || segmentsMeet(a, b, t[0], t[1]) ||
         segmentsMeet(a, b, t[1], t[2]) || segmentsMeet(a, b, t[2], t[0]);
}

// Tests each edge of either triangle against the other triangle. This also covers one triangle
// lying wholly inside the other, because then its edge endpoints are inside.
bool overlap2(const P2* a, const P2* b) {
  for (int i = 0; i < 3; ++i) {
    if (segmentMeetsTriangle2(a[i], a[(i + 1) % 3], b) ||
        segmentMeetsTriangle2(b[i], b[(i + 1) % 3], a)) {
      return true;
    }
  }
  return false;
}

// Projects by removing one coordinate: axis 0 drops x, axis 1 drops y, and any other value drops
// z.
P2 drop(P3 p, int axis) {
  return axis == 0 ? P2{p.y, p.z} : (axis == 1 ? P2{p.x, p.z} : P2{p.x, p.y});
}

// da and db are the endpoints' signed distances from the triangle's plane, scaled by |n|. Both
// strictly on one side means no contact. Both zero means the segment lies in the plane and is
// tested in 2D.
bool segmentMeetsTriangle3(P3 a, P3 b, const P3* t) {
  const P3 n = cross(sub(t[1], t[0]), sub(t[2], t[0]));
  const int64_t da = dot(n, sub(a, t[0]));
  const int64_t db = dot(n, sub(b, t[0]));
  if ((da > 0 && db > 0) || (da < 0 && db < 0)) {
    return false;
  }
  if (da == 0 && db == 0) {
    const int64_t ax = n.x < 0 ? -n.x : n.x, ay = n.y < 0 ? -n.y : n.y, az = n.z < 0 ? -n.z : n.z;
    // Drops the axis where |n| is largest. That component is nonzero, so the projected triangle
    // keeps a nonzero area. Ties go to the lower axis, so n=(0,0,-8) picks axis 2.
    const int axis = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    const P2 t2[3] = {drop(t[0], axis), drop(t[1], axis), drop(t[2], axis)};
    return segmentMeetsTriangle2(drop(a, axis), drop(b, axis), t2);
  }
  // The line crosses the plane within the segment; it meets the triangle
  // when the three edge volumes agree in sign.
  const P3 d = sub(b, a);
  // Each sign says on which side of one triangle edge the line through a along d passes. Zeros are
  // allowed, so the line counts when it passes exactly through an edge or a vertex.
  const int s0 = sign(dot(d, cross(sub(t[0], a), sub(t[1], a))));
  const int s1 = sign(dot(d, cross(sub(t[1], a), sub(t[2], a))));
  const int s2 = sign(dot(d, cross(sub(t[2], a), sub(t[0], a))));
  return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

bool overlap3(const P3* a, const P3* b) {
  for (int i = 0; i < 3; ++i) {
    if (segmentMeetsTriangle3(a[i], a[(i + 1) % 3], b) ||
        segmentMeetsTriangle3(b[i], b[(i + 1) % 3], a)) {
      return true;
    }
  }
  return false;
}

// A zero normal means repeated or collinear vertices. The random test skips such triangles, so
// only proper triangles are compared.
bool degenerate(const P3* t) {
  const P3 n = cross(sub(t[1], t[0]), sub(t[2], t[0]));
  return n.x == 0 && n.y == 0 && n.z == 0;
}

float3 toFloat3(P3 p) {
  return float3(float(p.x), float(p.y), float(p.z));
}

float2 toFloat2(P2 p) {
  return float2(float(p.x), float(p.y));
}

std::ostream& operator<<(std::ostream& out, P3 p) {
  return out << "(" << p.x << "," << p.y << "," << p.z << ")";
}

// Forwards to the tested routine. The array type picks the 3D or the 2D overload.
bool overlaps(const float3 (&a)[3], const float3 (&b)[3]) {
  return IntersectionUtil::testTriangleTriangleOverlap(a, b);
}

bool overlaps(const float2 (&a)[3], const float2 (&b)[3]) {
  return IntersectionUtil::testTriangleTriangleOverlap(a, b);
}

TEST(TriangleOverlapTest, NamedCasesIn3D) {
  struct Case {
    const char* name;
    float3 a[3];
    float3 b[3];
    bool overlap;
  };
  const Case cases[] = {
      {"share one vertex",
       {float3(0, 0, 0), float3(2, 0, 0), float3(0, 2, 0)},
       {float3(0, 0, 0), float3(0, 0, 2), float3(-2, 1, 1)},
       true},
      {"touch along part of an edge",
       {float3(0, 0, 0), float3(4, 0, 0), float3(0, 4, 0)},
       {float3(1, 0, 0), float3(3, 0, 0), float3(2, 0, 3)},
       true},
      {"coplanar, one inside the other",
       {float3(0, 0, 1), float3(8, 0, 1), float3(0, 8, 1)},
       {float3(1, 1, 1), float3(2, 1, 1), float3(1, 2, 1)},
       true},
      {"coplanar and disjoint",
       {float3(0, 0, 1), float3(2, 0, 1), float3(0, 2, 1)},
       {float3(3, 3, 1), float3(5, 3, 1), float3(3, 5, 1)},
       false},
      {"coplanar in the y-z plane, crossing",
       {float3(2, 0, 0), float3(2, 4, 0), float3(2, 0, 4)},
       {float3(2, 1, 1), float3(2, 5, 1), float3(2, 1, 5)},
       true},
      {"crossing the plane away from the triangle",
       {float3(0, 0, 0), float3(2, 0, 0), float3(0, 2, 0)},
       {float3(5, 5, -1), float3(6, 5, 1), float3(5, 6, 1)},
       false},
      {"piercing",
       {float3(0, 0, 0), float3(4, 0, 0), float3(0, 4, 0)},
       {float3(1, 1, -1), float3(1, 1, 2), float3(2, 1, 2)},
       true},
      {"parallel planes",
       {float3(0, 0, 0), float3(4, 0, 0), float3(0, 4, 0)},
       {float3(0, 0, 1), float3(4, 0, 1), float3(0, 4, 1)},
       false},
  };
  // The answer must not depend on argument order or winding. Each case is therefore also run with
  // a and b swapped, with a reversed (vertices 0 and 2 exchanged) and with b reversed (vertices 1
  // and 2 exchanged).
  for (const Case& c : cases) {
    const float3 a[3] = {c.a[0], c.a[1], c.a[2]};
    const float3 b[3] = {c.b[0], c.b[1], c.b[2]};
    const float3 aReversed[3] = {c.a[2], c.a[1], c.a[0]};
    const float3 bReversed[3] = {c.b[0], c.b[2], c.b[1]};
    EXPECT_EQ(c.overlap, overlaps(a, b)) << c.name;
    EXPECT_EQ(c.overlap, overlaps(b, a)) << c.name;
    EXPECT_EQ(c.overlap, overlaps(aReversed, b)) << c.name;
    EXPECT_EQ(c.overlap, overlaps(a, bReversed)) << c.name;
  }
}

TEST(TriangleOverlapTest, NamedCasesIn2D) {
  struct Case {
    const char* name;
    float2 a[3];
    float2 b[3];
    bool overlap;
  };
  const Case cases[] = {
      {"one inside the other",
       {float2(0, 0), float2(10, 0), float2(0, 10)},
       {float2(1, 1), float2(3, 1), float2(1, 3)},
       true},
      {"edges cross, no vertex inside",
       {float2(0, 0), float2(6, 0), float2(3, 6)},
       {float2(0, 4), float2(6, 4), float2(3, -2)},
       true},
      {"share a vertex",
       {float2(0, 0), float2(2, 0), float2(0, 2)},
       {float2(2, 0), float2(4, 0), float2(3, 3)},
       true},
      {"touch along an edge",
       {float2(0, 0), float2(4, 0), float2(0, 4)},
       {float2(1, 0), float2(3, 0), float2(2, -3)},
       true},
      {"disjoint",
       {float2(0, 0), float2(2, 0), float2(0, 2)},
       {float2(2, 2), float2(4, 2), float2(2, 4)},
       false},
  };
  // The 2D check also reverses both triangles at once: a swaps vertices 1 and 2, and b swaps
  // vertices 0 and 2.
  for (const Case& c : cases) {
    const float2 a[3] = {c.a[0], c.a[1], c.a[2]};
    const float2 b[3] = {c.b[0], c.b[1], c.b[2]};
    const float2 aReversed[3] = {c.a[0], c.a[2], c.a[1]};
    const float2 bReversed[3] = {c.b[2], c.b[1], c.b[0]};
    EXPECT_EQ(c.overlap, overlaps(a, b)) << c.name;
    EXPECT_EQ(c.overlap, overlaps(b, a)) << c.name;
    EXPECT_EQ(c.overlap, overlaps(aReversed, bReversed)) << c.name;
  }
}

// Small integer coordinates keep every product exact in single precision, so
// the published sign tests must agree with the exact reference everywhere.
TEST(TriangleOverlapTest, AgreesWithAnExactReference) {
  // The fixed seed makes the trials reproducible, so the trial number in a failure message
  // identifies the case.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(-4, 4);
  // The values 1 and 2 put both triangles into z = 0 or x = 1. Each has probability 1/4, so about
  // half of the trials are coplanar.
  std::uniform_int_distribution<int> flat(0, 3);
  int overlapping = 0;
  for (int trial = 0; trial < 60000; ++trial) {
    P3 a[3];
    P3 b[3];
    // Often put both triangles into one plane (z = 0 or x = 1) for the coplanar paths.
    const int plane = flat(random);
    // The two arrays decay to pointers, so one loop fills both triangles.
    for (P3* t : {a, b}) {
      for (int i = 0; i < 3; ++i) {
        t[i] = {coordinate(random), coordinate(random), coordinate(random)};
        if (plane == 1) {
          t[i].z = 0;
        } else if (plane == 2) {
          t[i].x = 1;
        }
      }
    }
    if (degenerate(a) || degenerate(b)) {
      continue;
    }
    // Integers in -4..4 are exactly representable as float, so the tested routine sees the same
    // points as the reference.
    const float3 fa[3] = {toFloat3(a[0]), toFloat3(a[1]), toFloat3(a[2])};
    const float3 fb[3] = {toFloat3(b[0]), toFloat3(b[1]), toFloat3(b[2])};
    const bool expected = overlap3(a, b);
    // The bool adds 1 for each trial the reference says overlaps.
    overlapping += expected;
    // Stops at the first disagreement and prints the trial number and all six vertices through the
    // P3 operator<<.
    ASSERT_EQ(expected, overlaps(fa, fb))
        << "trial " << trial << ": " << a[0] << " " << a[1] << " " << a[2] << " against " << b[0]
        << " " << b[1] << " " << b[2];
    // Triangles in z = 0 also exercise the 2D routine by dropping z (axis 2). Projection keeps
    // them non-degenerate, because their normal points along z.
    if (plane == 1) {
      const P2 a2[3] = {drop(a[0], 2), drop(a[1], 2), drop(a[2], 2)};
      const P2 b2[3] = {drop(b[0], 2), drop(b[1], 2), drop(b[2], 2)};
      const float2 ga[3] = {toFloat2(a2[0]), toFloat2(a2[1]), toFloat2(a2[2])};
      const float2 gb[3] = {toFloat2(b2[0]), toFloat2(b2[1]), toFloat2(b2[2])};
      ASSERT_EQ(overlap2(a2, b2), overlaps(ga, gb)) << "2D trial " << trial;
    }
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(overlapping, 5000);
}

}  // namespace
