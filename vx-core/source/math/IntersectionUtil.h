#pragma once

#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"
#include "math/std/float4x4.h"

// Geometric queries in single precision. A ray is an origin and a direction
// of any length and hits at any t >= 0 (hit point origin + dir * t); a
// segment ("line") is a start and a delta and hits only at 0 <= t < 1. A
// plane (n, d) holds the points p with n.p + d = 0, n pointing to its front.
// An oriented box is a float4x4 whose translation is the centre and whose
// first three columns are its unit, perpendicular axes. A capped cylinder is
// a centre, a unit axis, a radius and a half height.

namespace math {

class IntersectionUtil {
 public:
  // One-sided: the origin must lie strictly in front and the ray head to the back side.
  static bool findRayPlaneIntersection(const float3& origin, const float3& dir, const float4& plane,
                                       float* t);
  static bool findLinePlaneIntersection(const float3& start, const float3& delta,
                                        const float4& plane, float* t);
  // A ray starting inside the sphere hits at t = 0.
  static bool findRaySphereIntersection(const float3& origin, const float3& dir,
                                        const float3& centre, float radius, float* t);
  static bool findLineSphereIntersection(const float3& start, const float3& delta,
                                         const float3& centre, float radius, float* t);
  // Both faces count; edges and vertices belong to the triangle.
  static bool findRayTriangleIntersection(const float3& origin, const float3& dir, const float3& a,
                                          const float3& b, const float3& c, float* t);
  static bool findLineTriangleIntersection(const float3& start, const float3& delta,
                                           const float3& a, const float3& b, const float3& c,
                                           float* t);
  // First hit of the segment with the box surface; t (always written, 1 on a
  // miss) and the outward face normal. A start inside gives t = 0 and a zero normal.
  static bool findLineBoxIntersection(const float3& start, const float3& delta, const float4x4& box,
                                      const float3& halfExtents, float* t, float3* normal);
  static bool findLineBoxIntersection(const float3& start, const float3& delta, const float4x4& box,
                                      const float3& min, const float3& max, float* t,
                                      float3* normal);
  // t is always written (FLT_MAX on a miss); a start inside gives t = 0 and
  // the normal of the nearer surface.
  static bool findRayCylinderIntersection(const float3& origin, const float3& dir,
                                          const float3& centre, const float3& axis, float radius,
                                          float halfHeight, float* t, float3* normal);
  // The normal may be written by a hit beyond the segment's end.
  static bool findLineCylinderIntersection(const float3& start, const float3& delta,
                                           const float3& centre, const float3& axis, float radius,
                                           float halfHeight, float* t, float3* normal);

  // Boundary included.
  static bool testPointBox(const float3& point, const float4x4& box, const float3& halfExtents);
  static bool testPointBox(const float3& point, const float4x4& box, const float3& min,
                           const float3& max);
  static bool testLineBox(const float3& start, const float3& delta, const float4x4& box,
                          const float3& halfExtents);
  // Box A is centred at the origin along the axes; boxB places box B in A's
  // frame. Touching boxes overlap.
  static bool testBoxBox(const float3& halfExtentsA, const float4x4& boxB,
                         const float3& halfExtentsB);

  // Whether two closed triangles (three consecutive vertices each) share a
  // point, touching included; the vertex order does not matter.
  static bool testTriangleTriangleOverlap(const float2* a, const float2* b);
  static bool testTriangleTriangleOverlap(const float3* a, const float3* b);
};

}  // namespace math
