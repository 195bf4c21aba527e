#pragma once

// Convex decomposition of simple polygons for the physics engine, which accepts only convex
// polygons of at most eight vertices. Level blocks may be any simple polygon: compound-body
// creation hands them to DecomposeConvexAndAddTo, which ear-clips them into triangles
// (pinch points split off first), merges neighbouring triangles greedily into convex
// pieces, drops nearly collinear vertices and adds one fixture per piece that Box2D takes
// without complaint. Box2D's packaged library aborts the process on a degenerate polygon,
// so every piece passes IsUsable before it reaches the engine.

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "b2Triangle.h"

namespace physics {

// The limits every piece must keep.
constexpr int kMaxPolygonVertices = 8;                        // Box2D's b2_maxPolygonVertices
constexpr float kDecompositionAngleTolerance = 0.034906588f;  // about 2 degrees
constexpr float kPinchTolerance = 0.001f;
constexpr float kThinMargin = 0.005f;
constexpr float kNormaliseGuard = 1.1920929e-7f;

class b2Polygon {
 public:
  std::vector<float> x;
  std::vector<float> y;
  int nVertices = 0;

  b2Polygon() = default;
  b2Polygon(const float* xs, const float* ys, int count);
  b2Polygon(const b2Vec2* vertices, int count);
  explicit b2Polygon(const b2Triangle& triangle);

  // Replaces the vertices with those of another polygon.
  void Set(const b2Polygon& other);

  // Shoelace area: positive when counter-clockwise.
  float GetArea() const;
  bool IsCCW() const;
  // Every corner turns the same way (a straight corner counts as a left turn).
  bool IsConvex() const;
  // No two edges cross (touching at a shared end point is allowed).
  bool IsSimple() const;
  // Whether Box2D takes this polygon as a shape: enough area, simple, convex, 3 to 8
  // vertices, no two sides nearly parallel, not thinner than the margin and no vertex
  // near another. With printErrors the reason goes to standard output.
  bool IsUsable(bool printErrors) const;
  bool IsUsable() const { return IsUsable(false); }
  // The reason IsUsable gives for this polygon, or empty when it is usable.
  std::string UsabilityProblem() const;

  // Drops vertices whose two edges turn by less than the tolerance (and zero-length
  // edges), keeping at least three.
  void MergeParallelEdges(float tolerance);
  // This polygon grown by the triangle that shares one of its edges; empty (no vertices)
  // when they share fewer than two vertices.
  b2Polygon Add(const b2Triangle& triangle) const;
  // Points the definition at `shape`, set to this polygon (vertices equal to the next one
  // skipped). Does nothing with fewer than three vertices.
  void AddTo(b2FixtureDef& def, b2PolygonShape& shape) const;
  std::vector<b2Vec2> GetVertexVecs() const;
  // Prints the vertices to standard output as two float array literals.
  void printFormatted() const;
};

// DecomposeConvexAndAddTo's answers when it adds nothing for a reason.
constexpr int kNotTriangulated = -1;
// On a dynamic body, the pieces would leave the body without a valid mass (see
// hasValidMass in B2Adapter.h): too small or too large for the definition's density.
constexpr int kPieceWithoutMass = -2;

// Adds one fixture per usable convex piece of `polygon` to `body`, each with the
// definition's settings, and sums the body's mass once after the last (none with a
// density of 0: a caller adding many parts that way gives them their density and sums
// once itself). Returns the number of fixtures added (0 for fewer than three vertices),
// kNotTriangulated or kPieceWithoutMass; in both cases nothing is added.
int DecomposeConvexAndAddTo(b2Polygon* polygon, b2Body* body, b2FixtureDef* def);
// The convex pieces of `polygon` (at most maxResults): their number, 0 for fewer than
// three vertices, -1 when triangulation fails.
int DecomposeConvex(b2Polygon* polygon, std::vector<b2Polygon>& results, int maxResults);
// Ear clipping of a clockwise polygon; appends the triangles and returns their number, or
// -1 when no ear is found at all.
int TriangulatePolygon(const float* x, const float* y, int n, std::vector<b2Triangle>& results);
bool IsEar(int i, const float* x, const float* y, int n);
// Splits a polygon that touches itself at a vertex into the two loops on either side.
bool ResolvePinchPoint(const b2Polygon& polygon, b2Polygon& a, b2Polygon& b);
// Greedy merging of triangles into convex pieces of at most eight vertices.
int PolygonizeTriangles(const std::vector<b2Triangle>& triangles, std::vector<b2Polygon>& results,
                        int maxResults);
// A triangle with a nearly straight corner split at the foot of that corner's altitude
// into two triangles. False when the triangle has no such corner; `degenerate` tells a
// triangle with a zero-length side or base, which has no usable split.
bool SplitSliver(const b2Polygon& triangle, b2Polygon& first, b2Polygon& second, bool& degenerate);

bool intersect(const b2Vec2& a1, const b2Vec2& a2, const b2Vec2& b1, const b2Vec2& b2, b2Vec2& out);
bool intersect(const b2Vec2& a1, const b2Vec2& a2, const b2Vec2& b1, const b2Vec2& b2);
// The convex hull of a point cloud by gift wrapping from the lowest point, nearly collinear
// vertices merged away; empty (no vertices) for fewer than three points, a point that is
// not finite, a cloud the wrapping cannot close, or a hull of fewer than three points.
b2Polygon ConvexHull(const b2Vec2* points, int n);
b2Polygon ConvexHull(const float* x, const float* y, int n);
void ReversePolygon(float* x, float* y, int n);
void ReversePolygon(b2Polygon& polygon);

}  // namespace physics
