#pragma once

#include "math/float2.h"
#include "math/float3.h"

// Single-precision random draws on top of the C library's rand(), the one
// sequence that the engine and the scripts share (only a script seeds it).
// Every function takes a fixed number of unit draws in a fixed order, so that
// a seeded sequence always gives the same values. Radii run from the outer
// radius (draw 0) to the inner one (draw 1) and stay near the outer one.

namespace math {

class RandomUtil {
 public:
  // u in [0, 1]: rand() * 2^-31 rounded to float, so 1 itself is reachable.
  static float random();
  // u * (b - a) + a; a and b need not be ordered.
  static float getRandom(float a, float b);

  // Annulus point around the origin: radius draw, then angle draw.
  static void getPointOnDisk(float inner, float outer, float* x, float* y);
  static float3 getPointOnDisk(float inner, float outer);
  static float2 getPointOnDisk(const float2& centre, float inner, float outer);
  // Annulus point around the centre in the plane across the normal.
  static float3 getPointOnDisk(const float3& centre, const float3& normal, float inner,
                               float outer);
  // Point of the ball shell around the origin: z, angle and radius draws.
  static float3 getPointInSphere(float inner, float outer);
  static float2 getPointOnLine(const float2& a, const float2& b);
  static float3 getPointOnLine(const float3& a, const float3& b);
  static float2 getPointInBox(const float2& min, const float2& max);
  static float3 getPointInBox(const float3& min, const float3& max);
  // Cylinder along +z from 0 to the height.
  static float3 getPointInCylinder(float height, float inner, float outer);
  static float3 getPointInCylinder(const float3& start, const float3& end, float inner,
                                   float outer);
  // Uniform over the parallelogram spanned by u and v at the origin corner.
  static float2 getPointOnRectangle(const float2& origin, const float2& u, const float2& v);
  static float3 getPointOnRectangle(const float3& origin, const float3& u, const float3& v);
  // Uniform over the triangle origin, origin + e1, origin + e2.
  static float2 getPointOnTriangle(const float2& origin, const float2& e1, const float2& e2);
  static float3 getPointOnTriangle(const float3& origin, const float3& e1, const float3& e2);
};

}  // namespace math
