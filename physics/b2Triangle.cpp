/*
 * Stores a triangle with its vertices reordered to turn counter-clockwise, and answers whether a
 * point lies inside it or on its edges.
 */
#include "b2Triangle.h"

namespace physics {

b2Triangle::b2Triangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  x[0] = x1;
  y[0] = y1;
  // A positive cross product of edges 1→2 and 1→3 means counter-clockwise. For (0,0),(0,1),(1,0)
  // it is -1, so vertices 2 and 3 swap; collinear points (zero) swap too.
  const float cross = (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1);
  if (cross > 0) {
    x[1] = x2;
    y[1] = y2;
    x[2] = x3;
    y[2] = y3;
  } else {
    x[1] = x3;
    y[1] = y3;
    x[2] = x2;
    y[2] = y2;
  }
}

bool b2Triangle::IsInside(float px, float py) const {
  // Bounding-box rejection first: most vertices tested by the ear clipper are far away.
  if (px < x[0] && px < x[1] && px < x[2]) {
    return false;
  }
  if (px > x[0] && px > x[1] && px > x[2]) {
    return false;
  }
  if (py < y[0] && py < y[1] && py < y[2]) {
    return false;
  }
  if (py > y[0] && py > y[1] && py > y[2]) {
    return false;
  }

  const float sx = x[2] - x[0];
  const float sy = y[2] - y[0];
  const float tx = x[1] - x[0];
  const float ty = y[1] - y[0];
  const float wx = px - x[0];
  const float wy = py - y[0];
  const float ss = sx * sx + sy * sy;
  const float st = sx * tx + sy * ty;
  const float sw = sx * wx + sy * wy;
  const float tt = tx * tx + ty * ty;
  const float tw = tx * wx + ty * wy;
  const float denominator = ss * tt - st * st;
  // A degenerate triangle contains nothing (its barycentric coordinates are undefined).
  if (denominator == 0) {
    return false;
  }
  // u is the weight along edge 1→3 and w the weight along edge 1→2. For (0,0),(1,0),(0,1) and
  // point (0.25,0.25), u = w = 0.25, and their sum 0.5 is at most 1, so the point is inside.
  const float u = (tt * sw - st * tw) / denominator;
  const float w = (ss * tw - st * sw) / denominator;
  return u >= 0 && w >= 0 && u + w <= 1;
}

}  // namespace physics
