#pragma once

namespace physics {

// A triangle of the convex decomposition (b2Polygon.h): the ear clipper emits them and the
// merging step grows convex pieces out of them. Always counter-clockwise.

class b2Triangle {
 public:
  float x[3] = {0, 0, 0};
  float y[3] = {0, 0, 0};

  b2Triangle() = default;
  // Keeps vertex 1 first and swaps 2 and 3 when needed, so the triangle turns
  // counter-clockwise.
  b2Triangle(float x1, float y1, float x2, float y2, float x3, float y3);

  // Whether the point lies inside or on the boundary.
  bool IsInside(float px, float py) const;
};

}  // namespace physics
