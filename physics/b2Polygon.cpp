/*
 * Splits a simple polygon into convex pieces that the physics engine accepts, and adds them to a
 * body. DecomposeConvexAndAddTo drives it: DecomposeConvex puts the vertices in clockwise order,
 * TriangulatePolygon clips ears (first cutting the loop at any pinch point), PolygonizeTriangles
 * greedily merges neighbouring triangles into convex pieces of at most kMaxPolygonVertices, and
 * SplitSliver cuts nearly flat triangles along an altitude. UsabilityProblem drops every piece
 * that would fail the engine's checks. b2Polygon keeps parallel x and y vectors read for nVertices
 * entries without bounds checks. The pieces are added without summing mass, after one hasValidMass
 * check, and the mass is summed once at the end.
 */
#include "b2Polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "B2Adapter.h"

namespace physics {

namespace {

// a mod b in 0 .. b - 1, for indices that wrap around a polygon.
int remainder(int a, int b) {
  // C++ % keeps the sign of a, so -1 % 5 is -1; adding b gives 4, the index before vertex 0.
  const int r = a % b;
  return r < 0 ? r + b : r;
}

// The vector normalised, or left as it is when it is too short to normalise.
b2Vec2 normalised(b2Vec2 v) {
  const float length = v.Length();
  // Dividing by a length under kNormaliseGuard could blow the components up, so the short vector
  // is returned unchanged.
  if (length < kNormaliseGuard) {
    return v;
  }
  return (1.0f / length) * v;
}

// Box2D welds vertices closer than half its linear slop and aborts when fewer than three
// remain; pieces keep clear of that.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;

b2Vec2 vertexOf(const b2Polygon& p, int i) {
  return b2Vec2(p.x[i], p.y[i]);
}

}  // namespace

// Copies count values from each array; the caller must supply at least that many.
b2Polygon::b2Polygon(const float* xs, const float* ys, int count)
    : x(xs, xs + count), y(ys, ys + count), nVertices(count) {}

b2Polygon::b2Polygon(const b2Vec2* vertices, int count) : nVertices(count) {
  x.reserve(count);
  y.reserve(count);
  for (int i = 0; i < count; ++i) {
    x.push_back(vertices[i].x);
    y.push_back(vertices[i].y);
  }
}

b2Polygon::b2Polygon(const b2Triangle& triangle)
    : x(triangle.x, triangle.x + 3), y(triangle.y, triangle.y + 3), nVertices(3) {}

void b2Polygon::Set(const b2Polygon& other) {
  x = other.x;
  y = other.y;
  nVertices = other.nVertices;
}

// Shoelace sum over each edge from the previous vertex, positive for counter-clockwise order. The
// unit square (0,0),(1,0),(1,1),(0,1) gives terms 0, 0, 1, 1, so area 1; the same points reversed
// give -1.
float b2Polygon::GetArea() const {
  float area = 0;
  for (int i = 0; i < nVertices; ++i) {
    const int previous = remainder(i - 1, nVertices);
    area += x[previous] * y[i] - x[i] * y[previous];
  }
  return 0.5f * area;
}

bool b2Polygon::IsCCW() const {
  return GetArea() > 0;
}

// Every corner's turn (cross of its incoming and outgoing edges) must have the sign of corner 0's.
// A zero turn counts as a left turn, and with no vertices the loop never runs, giving true.
bool b2Polygon::IsConvex() const {
  bool positive = false;
  for (int i = 0; i < nVertices; ++i) {
    const int lower = remainder(i - 1, nVertices);
    const int upper = remainder(i + 1, nVertices);
    const float dx0 = x[i] - x[lower];
    const float dy0 = y[i] - y[lower];
    const float dx1 = x[upper] - x[i];
    const float dy1 = y[upper] - y[i];
    const bool turnsLeft = dx0 * dy1 - dx1 * dy0 >= 0;
    if (i == 0) {
      positive = turnsLeft;
    } else if (positive != turnsLeft) {
      return false;
    }
  }
  return true;
}

// Tests each pair of edges once; intersect ignores pairs sharing an endpoint and contacts at an
// end, so neighbouring edges never count and only a crossing strictly inside both edges fails.
bool b2Polygon::IsSimple() const {
  for (int i = 0; i < nVertices; ++i) {
    const b2Vec2 a1 = vertexOf(*this, i);
    const b2Vec2 a2 = vertexOf(*this, remainder(i + 1, nVertices));
    for (int j = i + 1; j < nVertices; ++j) {
      const b2Vec2 b1 = vertexOf(*this, j);
      const b2Vec2 b2 = vertexOf(*this, remainder(j + 1, nVertices));
      if (intersect(a1, a2, b1, b2)) {
        return false;
      }
    }
  }
  return true;
}

std::string b2Polygon::UsabilityProblem() const {
  const int n = nVertices;
  for (int i = 0; i < n; ++i) {
    // A non-finite vertex returns at once, before any check below computes with NaN.
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
      return "has a vertex that is not a finite number.";
    }
  }
  // The reason given is that of the last check that fails, so the checks run in the
  // reverse order of their importance.
  std::string problem;
  if (n < 3 || n > kMaxPolygonVertices) {
    char text[64];
    std::snprintf(text, sizeof text, "must have between 3 and %d vertices.\n", kMaxPolygonVertices);
    problem = text;
  }
  if (!IsConvex()) {
    problem = "must be convex.";
  }
  if (!IsSimple()) {
    problem = "must be simple (cannot intersect itself).";
  }
  const float area = GetArea();
  // Written as !(area >= ...) so a NaN area also fails; a clockwise list has negative area and
  // fails here too.
  if (!(area >= kNormaliseGuard)) {
    problem = "area is too small.";
  }
  // The checks below read each vertex's previous and next neighbour and need at least three
  // vertices.
  if (n < 3) {
    return problem;
  }

  std::vector<b2Vec2> vertices = GetVertexVecs();
  std::vector<b2Vec2> normals(n);
  for (int i = 0; i < n; ++i) {
    const b2Vec2 edge = vertices[remainder(i + 1, n)] - vertices[i];
    // Edge (dx, dy) turned to (dy, -dx): the outward normal of a counter-clockwise polygon, e.g.
    // the unit square's edge (0,0) to (1,0) gets (0,-1).
    normals[i] = normalised(b2Vec2(edge.y, -edge.x));
  }
  for (int i = 0; i < n; ++i) {
    const b2Vec2 previous = normals[remainder(i - 1, n)];
    // Clamped because rounding can push the cross of two unit vectors past ±1, where asin gives
    // NaN. Each corner must turn left by more than kDecompositionAngleTolerance; a clockwise list
    // turns right and fails here.
    const float cross = std::clamp(b2Cross(previous, normals[i]), -1.0f, 1.0f);
    if (!(std::asin(cross) > kDecompositionAngleTolerance)) {
      problem = "sides are too close to parallel.";
      break;
    }
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (j == i || j == remainder(i + 1, n)) {
        continue;
      }
      // Every vertex not on edge i must lie at least kThinMargin inside that edge's line.
      if (!(b2Dot(vertices[j] - vertices[i], normals[i]) < -kThinMargin)) {
        problem = "polygon is too thin.";
      }
    }
  }
  // Area centroid by a triangle fan from the origin.
  b2Vec2 centroid(0, 0);
  float fanArea = 0;
  for (int i = 0; i < n; ++i) {
    const b2Vec2 p2 = vertices[i];
    const b2Vec2 p3 = vertices[remainder(i + 1, n)];
    const float triangleArea = 0.5f * b2Cross(p2, p3);
    fanArea += triangleArea;
    centroid += (triangleArea / 3.0f) * (p2 + p3);
  }
  // A zero fan area would divide by zero, so the centroid test is then skipped.
  if (fanArea != 0) {
    centroid *= 1.0f / fanArea;
    for (int i = 0; i < n; ++i) {
      const b2Vec2 fromCentroid = vertices[i] - centroid;
      // Each vertex must lie on the outer side, seen from the centroid, of both edge lines meeting
      // at it.
      if (!(b2Dot(normals[i], fromCentroid) >= 0) ||
          !(b2Dot(normals[remainder(i - 1, n)], fromCentroid) >= 0)) {
        problem = "core shape generation would move edge past centroid (too thin).";
      }
    }
  }
  // Box2D's own weld step: it would merge these two and could be left with too few.
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      // Squared distances avoid a square root.
      if (b2DistanceSquared(vertices[i], vertices[j]) < kWeldDistance * kWeldDistance) {
        problem = "vertices are too close together.";
      }
    }
  }
  return problem;
}

// UsabilityProblem reduced to yes or no; printErrors prints the reason after a fixed prefix.
bool b2Polygon::IsUsable(bool printErrors) const {
  const std::string problem = UsabilityProblem();
  if (problem.empty()) {
    return true;
  }
  if (printErrors) {
    std::printf("Found invalid polygon, %s", problem.c_str());
  }
  return false;
}

// Drops corners whose incoming and outgoing edges point the same way within tolerance (|cross| of
// unit directions below it, positive dot), never leaving fewer than three. For
// (0,0),(0.5,0),(1,0),(1,1),(0,1), vertex 1 has cross 0 and dot 1, target falls to 4, and the unit
// square remains.
void b2Polygon::MergeParallelEdges(float tolerance) {
  const int n = nVertices;
  // Triangles and smaller are left as they are.
  if (n <= 3) {
    return;
  }
  std::vector<bool> mergeMe(n, false);
  int target = n;
  for (int i = 0; i < n; ++i) {
    const int lower = remainder(i - 1, n);
    const int upper = remainder(i + 1, n);
    float dx0 = x[i] - x[lower];
    float dy0 = y[i] - y[lower];
    float dx1 = x[upper] - x[i];
    float dy1 = y[upper] - y[i];
    const float norm0 = std::sqrt(dx0 * dx0 + dy0 * dy0);
    const float norm1 = std::sqrt(dx1 * dx1 + dy1 * dy1);
    if (!(norm0 > 0 && norm1 > 0)) {
      // A zero-length edge lowers the number kept; the vertex itself has no direction to
      // compare, so it stays marked as kept and the copy below stops early.
      if (target > 3) {
        --target;
      }
      mergeMe[i] = false;
      continue;
    }
    dx0 /= norm0;
    dy0 /= norm0;
    dx1 /= norm1;
    dy1 /= norm1;
    const float cross = dx0 * dy1 - dx1 * dy0;
    const float dot = dx0 * dx1 + dy0 * dy1;
    // dot > 0 keeps a corner that doubles back from being merged; target > 3 stops once only three
    // would remain.
    if (std::fabs(cross) < tolerance && dot > 0 && target > 3) {
      mergeMe[i] = true;
      --target;
    } else {
      mergeMe[i] = false;
    }
  }
  // target == n means nothing was marked and the vertices stay as they are.
  if (target == n || target == 0) {
    return;
  }
  std::vector<float> newX;
  std::vector<float> newY;
  // Keeps unmarked vertices in order, stopping once target have been copied.
  for (int i = 0; i < n && static_cast<int>(newX.size()) < target; ++i) {
    if (!mergeMe[i]) {
      newX.push_back(x[i]);
      newY.push_back(y[i]);
    }
  }
  x.swap(newX);
  y.swap(newY);
  nVertices = static_cast<int>(x.size());
}

// Glues t onto the polygon across a shared edge: finds polygon vertices exactly equal to triangle
// corners and inserts t's remaining corner after the earlier match. For the unit square and t =
// (1,0),(2,0.5),(1,1), matches are vertices 1 and 2, the tip is corner 1, giving
// (0,0),(1,0),(2,0.5),(1,1),(0,1).
b2Polygon b2Polygon::Add(const b2Triangle& t) const {
  int firstP = -1;
  int firstT = -1;
  int secondP = -1;
  int secondT = -1;
  for (int i = 0; i < nVertices; ++i) {
    for (int corner = 0; corner < 3; ++corner) {
      if (t.x[corner] == x[i] && t.y[corner] == y[i]) {
        if (firstP == -1) {
          firstP = i;
          firstT = corner;
        } else {
          secondP = i;
          secondT = corner;
        }
        break;
      }
    }
  }
  // The shared edge may be the closing one, from the last vertex back to the first.
  if (firstP == 0 && secondP == nVertices - 1) {
    // Inserting after the last vertex puts the tip between it and vertex 0.
    firstP = nVertices - 1;
  }
  // Fewer than two shared corners means no common edge; a default b2Polygon comes back in place of
  // a merge.
  if (secondP == -1) {
    return b2Polygon();
  }
  // The tip is whichever of corners 0, 1, 2 matched neither shared vertex.
  int tip = 0;
  if (tip == firstT || tip == secondT) {
    tip = 1;
  }
  if (tip == firstT || tip == secondT) {
    tip = 2;
  }
  b2Polygon result;
  result.nVertices = nVertices + 1;
  result.x.reserve(nVertices + 1);
  result.y.reserve(nVertices + 1);
  for (int i = 0; i < nVertices; ++i) {
    result.x.push_back(x[i]);
    result.y.push_back(y[i]);
    if (i == firstP) {
      result.x.push_back(t.x[tip]);
      result.y.push_back(t.y[tip]);
    }
  }
  return result;
}

// Copies the vertices into shape, skipping any equal to its successor (the last is compared with
// the first), and points def.shape at shape, which must outlive every use of def.
void b2Polygon::AddTo(b2FixtureDef& def, b2PolygonShape& shape) const {
  if (nVertices < 3) {
    return;
  }
  std::vector<b2Vec2> vertices;
  for (int i = 0; i < nVertices; ++i) {
    const int next = remainder(i + 1, nVertices);
    if (x[i] == x[next] && y[i] == y[next]) {
      continue;
    }
    vertices.push_back(b2Vec2(x[i], y[i]));
  }
  shape.Set(vertices.data(), static_cast<int>(vertices.size()));
  def.shape = &shape;
}

std::vector<b2Vec2> b2Polygon::GetVertexVecs() const {
  std::vector<b2Vec2> vertices;
  vertices.reserve(nVertices);
  for (int i = 0; i < nVertices; ++i) {
    vertices.push_back(b2Vec2(x[i], y[i]));
  }
  return vertices;
}

// Prints the vertices as two C float array initialisers named xv and yv.
void b2Polygon::printFormatted() const {
  const std::vector<float>* arrays[] = {&x, &y};
  const char* names[] = {"xv", "yv"};
  for (int a = 0; a < 2; ++a) {
    std::printf("float %s[] = {", names[a]);
    for (int i = 0; i < nVertices; ++i) {
      std::printf(i == 0 ? "%ff" : ", %ff", double((*arrays[a])[i]));
    }
    std::printf("};\n");
  }
}

// Splits the points into x and y arrays for the float overload.
b2Polygon ConvexHull(const b2Vec2* points, int n) {
  std::vector<float> xs;
  std::vector<float> ys;
  for (int i = 0; i < n; ++i) {
    xs.push_back(points[i].x);
    ys.push_back(points[i].y);
  }
  return ConvexHull(xs.data(), ys.data(), n);
}

// Gift-wrapping hull: starts at the lowest point (first of equal y) heading along (-1,0) and each
// step takes the point whose direction has the largest dot with the last direction, so the hull
// runs clockwise. For the unit square it yields (0,1),(1,1),(1,0),(0,0), the start point last.
b2Polygon ConvexHull(const float* x, const float* y, int n) {
  if (n < 3) {
    return b2Polygon();
  }
  int lowest = 0;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
      return b2Polygon();
    }
    if (y[i] < y[lowest]) {
      lowest = i;
    }
  }
  // Turn from the previous direction as little as possible: the largest dot product.
  std::vector<float> hullX;
  std::vector<float> hullY;
  b2Vec2 direction(-1, 0);
  int current = lowest;
  do {
    // A hull has no more vertices than the cloud has points; more means it cannot close.
    if (static_cast<int>(hullX.size()) == n) {
      return b2Polygon();
    }
    int next = -1;
    // -2 is below any dot of unit vectors, so the first candidate is always taken.
    float bestDot = -2;
    for (int i = 0; i < n; ++i) {
      if (i == current) {
        continue;
      }
      b2Vec2 d(x[i] - x[current], y[i] - y[current]);
      const float length = d.Length();
      // A point on top of current gets a zero vector and dot 0 instead of a division by zero.
      d *= 1.0f / (length == 0 ? 1.0f : length);
      const float dot = b2Dot(d, direction);
      // Strict >: among equal dots the lowest index wins, so of collinear points the first listed
      // is taken; MergeParallelEdges below removes straight corners within tolerance.
      if (dot > bestDot) {
        bestDot = dot;
        next = i;
      }
    }
    hullX.push_back(x[next]);
    hullY.push_back(y[next]);
    direction.Set(x[next] - x[current], y[next] - y[current]);
    const float length = direction.Length();
    direction *= 1.0f / (length == 0 ? 1.0f : length);
    current = next;
  } while (current != lowest);
  // Coincident or collinear points can close the loop in one or two steps.
  if (hullX.size() < 3) {
    return b2Polygon();
  }
  b2Polygon hull(hullX.data(), hullY.data(), static_cast<int>(hullX.size()));
  hull.MergeParallelEdges(kDecompositionAngleTolerance);
  return hull;
}

// True only when segments a1a2 and b1b2 cross strictly inside both; the crossing point goes to
// out.
bool intersect(const b2Vec2& a1, const b2Vec2& a2, const b2Vec2& b1, const b2Vec2& b2,
               b2Vec2& out) {
  // Segments sharing an exactly equal endpoint never count, which lets IsSimple pass neighbouring
  // edges.
  if (a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2) {
    return false;
  }
  // Boxes that do not overlap on x or y cannot cross, so the division is skipped.
  if (std::max(a1.x, a2.x) < std::min(b1.x, b2.x) || std::max(b1.x, b2.x) < std::min(a1.x, a2.x)) {
    return false;
  }
  if (std::max(a1.y, a2.y) < std::min(b1.y, b2.y) || std::max(b1.y, b2.y) < std::min(a1.y, a2.y)) {
    return false;
  }
  const float denominator = (b2.y - b1.y) * (a2.x - a1.x) - (b2.x - b1.x) * (a2.y - a1.y);
  // Too close to parallel to tell.
  if (std::fabs(denominator) < kNormaliseGuard) {
    return false;
  }
  // ua and ub are fractions along a and b. For a (0,0) to (2,2) and b (0,2) to (2,0): denominator
  // (-2)(2) - (2)(2) = -8, ua = (2·(-2) - 0)/-8 = 0.5, ub = 0.5, out = (1,1).
  const float ua = ((b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x)) / denominator;
  const float ub = ((a2.x - a1.x) * (a1.y - b1.y) - (a2.y - a1.y) * (a1.x - b1.x)) / denominator;
  // Strict bounds: meeting exactly at an end of either segment is not a crossing.
  if (0 < ua && ua < 1 && 0 < ub && ub < 1) {
    out = a1 + ua * (a2 - a1);
    return true;
  }
  return false;
}

bool intersect(const b2Vec2& a1, const b2Vec2& a2, const b2Vec2& b1, const b2Vec2& b2) {
  b2Vec2 ignored;
  return intersect(a1, a2, b1, b2, ignored);
}

// Reverses vertex order in place, swapping clockwise and counter-clockwise.
void ReversePolygon(float* x, float* y, int n) {
  if (n <= 1) {
    return;
  }
  std::reverse(x, x + n);
  std::reverse(y, y + n);
}

void ReversePolygon(b2Polygon& polygon) {
  ReversePolygon(polygon.x.data(), polygon.y.data(), polygon.nVertices);
}

// For a clockwise loop: vertex i is an ear when its corner does not turn left and
// b2Triangle::IsInside is false for every other vertex against the triangle of i and its
// neighbours.
bool IsEar(int i, const float* x, const float* y, int n) {
  if (i < 0 || i >= n || n < 3) {
    return false;
  }
  const int upper = remainder(i + 1, n);
  const int lower = remainder(i - 1, n);
  const float dx0 = x[i] - x[lower];
  const float dy0 = y[i] - y[lower];
  const float dx1 = x[upper] - x[i];
  const float dy1 = y[upper] - y[i];
  // A left turn is a reflex corner of a clockwise polygon.
  if (dx0 * dy1 - dx1 * dy0 > 0) {
    return false;
  }
  const b2Triangle ear(x[i], y[i], x[upper], y[upper], x[lower], y[lower]);
  for (int j = 0; j < n; ++j) {
    if (j == i || j == lower || j == upper) {
      continue;
    }
    if (ear.IsInside(x[j], y[j])) {
      return false;
    }
  }
  return true;
}

// Cuts the loop at the first pair of non-adjacent vertices within kPinchTolerance on both axes.
// With n = 6 and a pinch at 1 and 4, a gets 1, 2, 3 and b gets 4, 5, 0, each holding one copy of
// the pinch point.
bool ResolvePinchPoint(const b2Polygon& polygon, b2Polygon& a, b2Polygon& b) {
  const int n = polygon.nVertices;
  if (n < 3) {
    return false;
  }
  int pinchA = -1;
  int pinchB = -1;
  // pinchA < 0 in the outer condition ends the search at the first pair found.
  for (int i = 0; i < n && pinchA < 0; ++i) {
    for (int j = i + 1; j < n; ++j) {
      // Duplicate neighbours are not a pinch.
      if (j == i + 1) {
        continue;
      }
      if (std::fabs(polygon.x[i] - polygon.x[j]) < kPinchTolerance &&
          std::fabs(polygon.y[i] - polygon.y[j]) < kPinchTolerance) {
        pinchA = i;
        pinchB = j;
        break;
      }
    }
  }
  if (pinchA < 0) {
    return false;
  }
  const int sizeA = pinchB - pinchA;
  const int sizeB = n - sizeA;
  std::vector<float> xs;
  std::vector<float> ys;
  for (int k = 0; k < sizeA; ++k) {
    const int index = remainder(pinchA + k, n);
    xs.push_back(polygon.x[index]);
    ys.push_back(polygon.y[index]);
  }
  a = b2Polygon(xs.data(), ys.data(), sizeA);
  xs.clear();
  ys.clear();
  for (int k = 0; k < sizeB; ++k) {
    const int index = remainder(pinchB + k, n);
    xs.push_back(polygon.x[index]);
    ys.push_back(polygon.y[index]);
  }
  b = b2Polygon(xs.data(), ys.data(), sizeB);
  return true;
}

// Ear-clips a clockwise loop, appending triangles to results (never cleared) and returning their
// count, or -1 when none could be clipped. A pinched loop is split first and each half
// triangulated recursively; either half failing fails the whole.
int TriangulatePolygon(const float* x, const float* y, int n, std::vector<b2Triangle>& results) {
  if (n < 3) {
    return 0;
  }
  b2Polygon pinched(x, y, n);
  b2Polygon partA;
  b2Polygon partB;
  if (ResolvePinchPoint(pinched, partA, partB)) {
    std::vector<b2Triangle> trianglesA;
    std::vector<b2Triangle> trianglesB;
    const int countA =
        TriangulatePolygon(partA.x.data(), partA.y.data(), partA.nVertices, trianglesA);
    const int countB =
        TriangulatePolygon(partB.x.data(), partB.y.data(), partB.nVertices, trianglesB);
    if (countA == -1 || countB == -1) {
      return -1;
    }
    results.insert(results.end(), trianglesA.begin(), trianglesA.end());
    results.insert(results.end(), trianglesB.begin(), trianglesB.end());
    return countA + countB;
  }

  std::vector<float> xs(x, x + n);
  std::vector<float> ys(y, y + n);
  // Each corner's state is kept between clips: removing an ear changes the triangles of
  // its two neighbours only, and for every other corner it only takes away a vertex that
  // might have lain inside its triangle. So an ear stays an ear and a reflex corner stays
  // reflex; only the neighbours and the convex corners that were blocked are looked at
  // again. The choice of ear is the same as testing every corner after every clip.
  std::vector<char> reflex(n);
  std::vector<char> ear(n);
  std::vector<float> quality(n);
  // Recomputes corner i of the current m-vertex loop: reflex for a left turn, ear via IsEar, and
  // an ear's quality.
  const auto evaluate = [&](int i, int m) {
    const int lower = remainder(i - 1, m);
    const int upper = remainder(i + 1, m);
    const float dx0 = xs[i] - xs[lower];
    const float dy0 = ys[i] - ys[lower];
    const float dx1 = xs[upper] - xs[i];
    const float dy1 = ys[upper] - ys[i];
    reflex[i] = dx0 * dy1 - dx1 * dy0 > 0;
    ear[i] = !reflex[i] && IsEar(i, xs.data(), ys.data(), m);
    if (ear[i]) {
      // Least thin: the smallest sine between the triangle's sides.
      const b2Vec2 d1 = normalised(b2Vec2(xs[upper] - xs[i], ys[upper] - ys[i]));
      const b2Vec2 d2 = normalised(b2Vec2(xs[i] - xs[lower], ys[i] - ys[lower]));
      const b2Vec2 d3 = normalised(b2Vec2(xs[lower] - xs[upper], ys[lower] - ys[upper]));
      // The cross of two unit side directions is the sine of their angle, so quality is the sine
      // of the sharpest angle: about 0.87 for an equilateral triangle, near 0 for a sliver.
      quality[i] = std::min(
          {std::fabs(b2Cross(d1, d2)), std::fabs(b2Cross(d2, d3)), std::fabs(b2Cross(d3, d1))});
    }
  };
  for (int i = 0; i < n; ++i) {
    evaluate(i, n);
  }
  int count = 0;
  while (xs.size() > 3) {
    const int remaining = static_cast<int>(xs.size());
    // Of all ears, clip the one whose triangle is least thin (the first of equals).
    int best = -1;
    // Qualities are at least 0, so -10 lets the first ear always win.
    float bestQuality = -10.0f;
    for (int i = 0; i < remaining; ++i) {
      if (ear[i] && quality[i] > bestQuality) {
        best = i;
        bestQuality = quality[i];
      }
    }
    if (best == -1) {
      // No ear left: triangles already clipped are kept and counted, leaving the rest uncovered;
      // with none, -1.
      return count > 0 ? count : -1;
    }
    const int lower = remainder(best - 1, remaining);
    const int upper = remainder(best + 1, remaining);
    results.push_back(b2Triangle(xs[best], ys[best], xs[upper], ys[upper], xs[lower], ys[lower]));
    ++count;
    // Every per-corner vector is erased at the same index so all stay aligned with xs and ys.
    xs.erase(xs.begin() + best);
    ys.erase(ys.begin() + best);
    reflex.erase(reflex.begin() + best);
    ear.erase(ear.begin() + best);
    quality.erase(quality.begin() + best);
    const int left = remaining - 1;
    // After the erase the old neighbours sit at best - 1 and best (the next vertex moved into
    // best's slot), wrapping in the shorter loop: clipping index 4 of 5 leaves neighbours 3 and 0.
    const int newLower = remainder(best - 1, left);
    const int newUpper = remainder(best, left);
    for (int i = 0; i < left; ++i) {
      if (i == newLower || i == newUpper || (!ear[i] && !reflex[i])) {
        evaluate(i, left);
      }
    }
  }
  // The last three vertices form the final triangle in the order ears use: current, next,
  // previous.
  results.push_back(b2Triangle(xs[1], ys[1], xs[2], ys[2], xs[0], ys[0]));
  return count + 1;
}

// Each piece starts from the first unused triangle and absorbs any unused triangle sharing an edge
// while it stays convex and within kMaxPolygonVertices. Returns the number of pieces of three or
// more vertices, capped at the size of results.
int PolygonizeTriangles(const std::vector<b2Triangle>& triangles, std::vector<b2Polygon>& results,
                        int maxResults) {
  const int n = static_cast<int>(triangles.size());
  if (n < 1) {
    return 0;
  }
  std::vector<bool> covered(n, false);
  // A triangle with two equal corners has no area; marking it used keeps it from starting or
  // joining a piece.
  for (int i = 0; i < n; ++i) {
    const b2Triangle& t = triangles[i];
    if ((t.x[0] == t.x[1] && t.y[0] == t.y[1]) || (t.x[1] == t.x[2] && t.y[1] == t.y[2]) ||
        (t.x[0] == t.x[2] && t.y[0] == t.y[2])) {
      covered[i] = true;
    }
  }
  int pieces = 0;
  for (;;) {
    const auto firstFree = std::find(covered.begin(), covered.end(), false);
    if (firstFree == covered.end()) {
      break;
    }
    const int current = static_cast<int>(firstFree - covered.begin());
    covered[current] = true;
    b2Polygon piece(triangles[current]);
    // Two passes, so a triangle skipped before the piece grew to touch it gets a second try.
    for (int sweep = 0; sweep < 2 * n; ++sweep) {
      const int index = sweep % n;
      if (covered[index]) {
        continue;
      }
      b2Polygon grown = piece.Add(triangles[index]);
      if (grown.nVertices == 0 || grown.nVertices > kMaxPolygonVertices || !grown.IsConvex()) {
        continue;
      }
      piece.Set(grown);
      covered[index] = true;
    }
    // Pieces past maxResults are still built, so their triangles are used up, but not stored.
    if (static_cast<int>(results.size()) < maxResults) {
      piece.MergeParallelEdges(kDecompositionAngleTolerance);
      // Identical points can leave fewer than three vertices after merging.
      if (piece.nVertices >= 3) {
        results.push_back(piece);
      }
    }
    if (piece.nVertices >= 3) {
      ++pieces;
    }
  }
  // pieces also counts pieces that were not stored, hence the cap.
  return std::min(pieces, static_cast<int>(results.size()));
}

// Appends at most maxResults convex pieces to results and returns how many, or -1 when
// triangulation fails.
int DecomposeConvex(b2Polygon* polygon, std::vector<b2Polygon>& results, int maxResults) {
  if (polygon->nVertices < 3) {
    return 0;
  }
  // The ear clipper wants clockwise vertices.
  b2Polygon clockwise(*polygon);
  // Positive area means counter-clockwise; reversing a copy leaves the caller's polygon unchanged.
  if (clockwise.GetArea() > 0) {
    ReversePolygon(clockwise);
  }
  std::vector<b2Triangle> triangles;
  const int count =
      TriangulatePolygon(clockwise.x.data(), clockwise.y.data(), clockwise.nVertices, triangles);
  if (count <= 0) {
    return -1;
  }
  std::vector<b2Polygon> pieces;
  PolygonizeTriangles(triangles, pieces, maxResults);
  results.insert(results.end(), pieces.begin(), pieces.end());
  return static_cast<int>(pieces.size());
}

// Replaces a triangle that has a corner whose sides run on in nearly the same direction by two
// triangles split along that corner's altitude, returning true. degenerate is set when a side has
// zero length; false with degenerate unset means no such corner or not a triangle.
bool SplitSliver(const b2Polygon& triangle, b2Polygon& first, b2Polygon& second, bool& degenerate) {
  degenerate = false;
  if (triangle.nVertices != 3) {
    return false;
  }
  for (int c = 0; c < 3; ++c) {
    const int previous = remainder(c - 1, 3);
    const int next = remainder(c + 1, 3);
    const b2Vec2 corner = vertexOf(triangle, c);
    const b2Vec2 before = vertexOf(triangle, previous);
    const b2Vec2 after = vertexOf(triangle, next);
    b2Vec2 e1 = corner - before;
    b2Vec2 e2 = after - corner;
    const float length1 = e1.Length();
    const float length2 = e2.Length();
    if (!(length1 > 0) || !(length2 > 0)) {
      degenerate = true;
      return false;
    }
    e1 *= 1.0f / length1;
    e2 *= 1.0f / length2;
    // Taken in double, where the product of two floats is exact.
    const double cross = static_cast<double>(e1.x) * e2.y - static_cast<double>(e1.y) * e2.x;
    if (!(std::fabs(cross) < kDecompositionAngleTolerance && b2Dot(e1, e2) > 0)) {
      continue;
    }
    // The corner is nearly straight: split at the foot of its altitude on the opposite
    // side.
    const b2Vec2 base = before - after;
    const float baseLength = base.Length();
    if (!(baseLength > 0)) {
      degenerate = true;
      return false;
    }
    // Signed height 2 * area / base. With before (0,0), corner (1,0.01), after (2,0): area -0.01,
    // base (-2,0) of length 2, height -0.01; (base.y, -base.x) = (0,2) scaled by -0.005 moves the
    // corner to the foot (1,0).
    const float height = 2.0f * triangle.GetArea() / baseLength;
    const b2Vec2 foot = corner + (height / baseLength) * b2Vec2(base.y, -base.x);
    // Both halves keep the corner and have a right angle at the foot in place of the flat corner.
    first = b2Polygon(b2Triangle(foot.x, foot.y, before.x, before.y, corner.x, corner.y));
    second = b2Polygon(b2Triangle(foot.x, foot.y, corner.x, corner.y, after.x, after.y));
    return true;
  }
  return false;
}

// Adds the polygon's convex pieces to body as fixtures made from def, whose shape pointer is
// restored, and returns how many; kNotTriangulated or kPieceWithoutMass return before any fixture
// is added.
int DecomposeConvexAndAddTo(b2Polygon* polygon, b2Body* body, b2FixtureDef* def) {
  if (polygon->nVertices < 3) {
    return 0;
  }
  std::vector<b2Polygon> pieces;
  // n - 2 is the triangle count of an ear-clipped n-gon, so merging never gives more pieces.
  const int count = DecomposeConvex(polygon, pieces, polygon->nVertices - 2);
  if (count < 0) {
    return kNotTriangulated;
  }
  std::vector<b2Polygon> usable;
  const auto keepIfUsable = [&](const b2Polygon& piece) {
    if (piece.IsUsable(false)) {
      usable.push_back(piece);
    }
  };
  for (const b2Polygon& piece : pieces) {
    b2Polygon first;
    b2Polygon second;
    bool degenerate = false;
    // Sliver halves, the piece itself, or nothing for a degenerate triangle; pieces that fail
    // UsabilityProblem are dropped silently, so fewer may be added than were made.
    if (SplitSliver(piece, first, second, degenerate)) {
      keepIfUsable(first);
      keepIfUsable(second);
    } else if (!degenerate) {
      keepIfUsable(piece);
    }
  }

  // Every fixture with a density would make the engine sum the body's mass again, over
  // all its fixtures, and it aborts on a sum without a positive inertia (a denormal
  // density is enough): the pieces are added without it, after a check of the one sum
  // that follows the last. Without a density nothing is summed, and nothing is checked.
  const b2Shape* callersShape = def->shape;
  // Sized once before any pointer into it is taken and never resized, so the addresses given to
  // hasValidMass and the fixtures stay valid.
  std::vector<b2PolygonShape> shapes(usable.size());
  std::vector<const b2Shape*> shapePointers;
  for (size_t i = 0; i < usable.size(); ++i) {
    // AddTo overwrites def->shape, hence the restore after the loop.
    usable[i].AddTo(*def, shapes[i]);
    shapePointers.push_back(&shapes[i]);
  }
  def->shape = callersShape;
  const int added = static_cast<int>(shapes.size());
  const bool summed = def->density > 0;
  // Only a dynamic body with a density is checked; the shapes are passed in the order they will be
  // added, the order hasValidMass sums them in.
  if (summed && body->GetType() == b2_dynamicBody &&
      !hasValidMass(body, shapePointers.data(), added, def->density)) {
    return kPieceWithoutMass;
  }
  for (const b2PolygonShape& shape : shapes) {
    def->shape = &shape;
    addFixtureUnsummed(body, *def);
  }
  def->shape = callersShape;
  if (summed) {
    // One sum over all fixtures, already checked above when the body is dynamic.
    body->ResetMassData();
  }
  return added;
}

}  // namespace physics
