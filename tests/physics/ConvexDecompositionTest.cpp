// Convex decomposition against a real Box2D world: every piece must be one the packaged
// engine takes (it aborts the process on a bad polygon), so a test that reaches its end
// has also shown that nothing reached an assertion.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "physics/b2Polygon.h"

using physics::b2Polygon;
using physics::b2Triangle;

namespace {

struct Point {
  float x;
  float y;
};

b2Polygon polygonOf(const std::vector<Point>& points) {
  std::vector<float> xs;
  std::vector<float> ys;
  for (const Point& p : points) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  return b2Polygon(xs.data(), ys.data(), static_cast<int>(points.size()));
}

std::vector<Point> reversed(std::vector<Point> points) {
  return std::vector<Point>(points.rbegin(), points.rend());
}

std::vector<Point> regularPolygon(int n, float radius) {
  std::vector<Point> points;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * i / n;
    points.push_back({static_cast<float>(radius * std::cos(angle)),
                      static_cast<float>(radius * std::sin(angle))});
  }
  return points;
}

// A body in a world of its own that receives the fixtures.
class Target {
 public:
  Target() : m_world(b2Vec2(0, -10)) {
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    m_body = m_world.CreateBody(&bodyDef);
    m_def.density = 1;
    m_def.friction = 0.25f;
    m_def.restitution = 0.5f;
  }

  int add(const std::vector<Point>& points) {
    b2Polygon polygon = polygonOf(points);
    return physics::DecomposeConvexAndAddTo(&polygon, m_body, &m_def);
  }

  std::vector<const b2PolygonShape*> shapes() const {
    std::vector<const b2PolygonShape*> result;
    for (const b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
      result.push_back(static_cast<const b2PolygonShape*>(f->GetShape()));
    }
    return result;
  }

  float fixtureArea() const {
    float area = 0;
    for (const b2PolygonShape* shape : shapes()) {
      b2MassData mass;
      shape->ComputeMass(&mass, 1);
      area += mass.mass;
    }
    return area;
  }

  b2Body* body() const { return m_body; }
  b2FixtureDef& def() { return m_def; }

 private:
  b2World m_world;
  b2Body* m_body;
  b2FixtureDef m_def;
};

const std::vector<Point> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const std::vector<Point> kL = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
// A thin L far from the body's origin, where the inertia about the centre is a small
// difference of large sums.
const std::vector<Point> kFarL = {{891, 0},        {892.5f, 0},    {892.5f, 0.05f},
                                  {891.1f, 0.05f}, {891.1f, 0.5f}, {891, 0.5f}};
// Two unit squares touching at (1, 1): the path passes that point twice.
const std::vector<Point> kFigureOfEight = {{0, 0}, {1, 0}, {1, 1}, {2, 1},
                                           {2, 2}, {1, 2}, {1, 1}, {0, 1}};
// The same, with the second pass 0.0009 away (inside the pinch tolerance).
const std::vector<Point> kNearFigureOfEight = {
    {0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1.0009f, 1.0009f}, {0, 1}};
const std::vector<Point> kSliver = {{0, 0}, {2, 0}, {1, 0.01f}};

}  // namespace

TEST(ConvexDecompositionTest, AddsOneFixturePerUsablePiece) {
  struct Case {
    const char* label;
    std::vector<Point> points;
    int minFixtures;
    int maxFixtures;
    float area;
  };
  const Case cases[] = {
      {"square counter-clockwise", kSquare, 1, 1, 1},
      {"square clockwise", reversed(kSquare), 1, 1, 1},
      {"L shape", kL, 2, 3, 3},
      {"L shape clockwise", reversed(kL), 2, 3, 3},
      {"8-gon stays whole", regularPolygon(8, 1), 1, 1, 2.828427f},
      {"9-gon is split", regularPolygon(9, 1), 2, 7, 2.892544f},
      {"10-gon is split", regularPolygon(10, 1), 2, 8, 2.938926f},
      {"midpoint on a side merges away", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1, 1},
      {"pinch point", kFigureOfEight, 2, 2, 2},
      {"pinch point within tolerance", kNearFigureOfEight, 2, 3, 1.9991f},
      {"sliver", kSliver, 0, 0, 0},
      {"two vertices", {{0, 0}, {1, 0}}, 0, 0, 0},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}}, 0, 0, 0},
      {"closing vertex repeated", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1, 1, 1},
      {"one point three times: no triangle", {{2, 2}, {2, 2}, {2, 2}}, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Target target;
    const int added = target.add(c.points);
    EXPECT_GE(added, c.minFixtures);
    EXPECT_LE(added, c.maxFixtures);
    EXPECT_EQ(std::max(added, 0), static_cast<int>(target.shapes().size()));
    for (const b2PolygonShape* shape : target.shapes()) {
      EXPECT_GE(shape->m_count, 3);
      EXPECT_LE(shape->m_count, 8);
    }
    EXPECT_NEAR(target.fixtureArea(), c.area, 1e-4f);
  }
}

TEST(ConvexDecompositionTest, SquareBecomesOneFourVertexFixtureWithTheDefinitionsSettings) {
  for (const auto& points : {kSquare, reversed(kSquare)}) {
    Target target;
    int userData = 7;
    target.def().userData.pointer = reinterpret_cast<uintptr_t>(&userData);
    target.def().isSensor = true;
    target.def().filter.groupIndex = -3;
    ASSERT_EQ(1, target.add(points));
    b2Fixture* fixture = target.body()->GetFixtureList();
    EXPECT_EQ(4, static_cast<const b2PolygonShape*>(fixture->GetShape())->m_count);
    EXPECT_FLOAT_EQ(1.0f, fixture->GetDensity());
    EXPECT_FLOAT_EQ(0.25f, fixture->GetFriction());
    EXPECT_FLOAT_EQ(0.5f, fixture->GetRestitution());
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_EQ(-3, fixture->GetFilterData().groupIndex);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&userData), fixture->GetUserData().pointer);
    // The caller's definition is handed back as it came.
    EXPECT_EQ(nullptr, target.def().shape);
  }
}

// Box2D aborts on a body's mass without a positive inertia: the pieces are added without
// Box2D summing after each, and the one sum after the last, with what the body already
// has, is checked first; a refused one leaves the body as it was (no piece added).
TEST(ConvexDecompositionTest, PiecesWithoutAUsableMassAddNothingToADynamicBody) {
  const std::vector<Point> triangle = {{0, 0}, {10, 0}, {0, 10}};
  struct Case {
    const char* label;
    std::vector<Point> points;
    float density;
    float circleDensity;  // of a unit circle on the body beforehand; 0 for none
    int expected;
  };
  const Case cases[] = {
      {"denormal density", triangle, 1e-45f, 0, physics::kPieceWithoutMass},
      {"denormal density, several pieces", kL, 1e-45f, 0, physics::kPieceWithoutMass},
      {"smallest density with a mass", triangle, 5.87760628e-41f, 0, 1},
      {"the next smaller", triangle, 5.87746615e-41f, 0, physics::kPieceWithoutMass},
      {"largest density with a mass", triangle, 1.02084695e+35f, 0, 1},
      {"the next larger", triangle, 1.02084705e+35f, 0, physics::kPieceWithoutMass},
      // Each alone has a mass; with the body's circle the sum overflows.
      {"alone", kSquare, 1e38f, 0, 1},
      {"after a heavy circle", kSquare, 1e38f, 1e38f, physics::kPieceWithoutMass},
      // Either piece of the L alone fits beside the circle, both do not: neither is added.
      {"several pieces alone", kL, 5e37f, 0, 2},
      {"several pieces after a circle", kL, 5e37f, 7e37f, physics::kPieceWithoutMass},
      // So far out that the first piece alone has no inertia (its sum would have aborted
      // Box2D), both together have.
      {"far out, only both pieces", kFarL, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Target target;
    int fixturesBefore = 0;
    if (c.circleDensity > 0) {
      b2CircleShape circle;
      circle.m_radius = 1;
      target.body()->CreateFixture(&circle, c.circleDensity);
      fixturesBefore = 1;
    }
    target.def().density = c.density;
    EXPECT_EQ(c.expected, target.add(c.points));
    int fixtures = 0;
    for (const b2Fixture* f = target.body()->GetFixtureList(); f; f = f->GetNext()) {
      ++fixtures;
    }
    EXPECT_EQ(c.expected > 0 ? fixturesBefore + c.expected : fixturesBefore, fixtures);
    EXPECT_EQ(nullptr, target.def().shape);
    if (c.expected > 0) {
      EXPECT_GT(target.body()->GetInertia(), 0);
    }
  }
  // A static body sums no mass: the same pieces are added.
  Target target;
  target.body()->SetType(b2_staticBody);
  target.def().density = 1e-45f;
  EXPECT_GE(target.add(kL), 2);
}

TEST(ConvexDecompositionTest, PinchPointSplitsIntoTheTwoLoops) {
  b2Polygon a;
  b2Polygon b;
  ASSERT_TRUE(physics::ResolvePinchPoint(polygonOf(kFigureOfEight), a, b));
  EXPECT_EQ(4, a.nVertices);
  EXPECT_EQ(4, b.nVertices);
  EXPECT_FLOAT_EQ(1.0f, a.GetArea());
  EXPECT_FLOAT_EQ(1.0f, b.GetArea());
  // Vertex i and its neighbour i + 1 at the same place are a duplicate, not a pinch.
  EXPECT_FALSE(
      physics::ResolvePinchPoint(polygonOf({{0, 0}, {1, 0}, {1, 0.0005f}, {1, 1}, {0, 1}}), a, b));
  // Just outside the tolerance there is no pinch.
  EXPECT_FALSE(physics::ResolvePinchPoint(
      polygonOf({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1.0011f, 1}, {0, 1}}), a, b));
}

TEST(ConvexDecompositionTest, MergeParallelEdgesDropsNearlyStraightCorners) {
  struct Case {
    const char* label;
    std::vector<Point> points;
    int expectedCount;
  };
  // tan(2 degrees) = 0.0349; a corner of (1, 0) then (1, d) turns by atan(d).
  const Case cases[] = {
      {"straight corner", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, 4},
      {"turn of 1.9 degrees", {{0, 0}, {1, 0}, {2, 0.0332f}, {2, 1}, {0, 1}}, 4},
      {"turn of 2.1 degrees", {{0, 0}, {1, 0}, {2, 0.0367f}, {2, 1}, {0, 1}}, 5},
      {"reversing corner kept", {{0, 0}, {2, 0}, {1, 0}, {1, 1}, {0, 1}}, 5},
      {"triangle untouched", {{0, 0}, {1, 0}, {2, 0}}, 3},
      {"never below three", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    b2Polygon polygon = polygonOf(c.points);
    polygon.MergeParallelEdges(physics::kDecompositionAngleTolerance);
    EXPECT_EQ(c.expectedCount, polygon.nVertices);
  }
  b2Polygon polygon = polygonOf({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}});
  polygon.MergeParallelEdges(physics::kDecompositionAngleTolerance);
  EXPECT_EQ(std::vector<float>({0, 2, 2, 0}), polygon.x);
}

TEST(ConvexDecompositionTest, SliverTriangleIsSplitAtTheFootOfItsAltitude) {
  const b2Polygon sliver = polygonOf(kSliver);
  b2Polygon first;
  b2Polygon second;
  bool degenerate = true;
  ASSERT_TRUE(physics::SplitSliver(sliver, first, second, degenerate));
  EXPECT_FALSE(degenerate);
  EXPECT_NEAR(sliver.GetArea(), first.GetArea() + second.GetArea(), 1e-6f);
  // Both halves share the foot (1, 0) and the straight corner (1, 0.01).
  for (const b2Polygon* half : {&first, &second}) {
    EXPECT_NEAR(1.0f, half->x[0], 1e-6f);
    EXPECT_NEAR(0.0f, half->y[0], 1e-6f);
    EXPECT_GT(half->GetArea(), 0);
    // Their sharp corners are as sharp as the sliver's: Box2D gets neither.
    EXPECT_FALSE(half->IsUsable());
  }
  // A corner that turns by more than 2 degrees is no sliver.
  EXPECT_FALSE(
      physics::SplitSliver(polygonOf({{0, 0}, {2, 0}, {1, 0.04f}}), first, second, degenerate));
  EXPECT_FALSE(degenerate);
  // A zero-length side has no split.
  EXPECT_FALSE(
      physics::SplitSliver(polygonOf({{0, 0}, {0, 0}, {1, 1}}), first, second, degenerate));
  EXPECT_TRUE(degenerate);
}

TEST(ConvexDecompositionTest, UsabilityNamesTheProblem) {
  struct Case {
    const char* label;
    std::vector<Point> points;
    const char* problem;
  };
  const Case cases[] = {
      {"square", kSquare, ""},
      {"clockwise square", reversed(kSquare),
       "core shape generation would move edge past centroid (too thin)."},
      {"nine vertices", regularPolygon(9, 1), "must have between 3 and 8 vertices.\n"},
      {"eight vertices", regularPolygon(8, 1), ""},
      {"concave", kL, "polygon is too thin."},
      {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "polygon is too thin."},
      {"thin at 0.0051", {{0, 0}, {1, 0}, {1, 0.0051f}, {0, 0.0051f}}, ""},
      {"thin at 0.0049", {{0, 0}, {1, 0}, {1, 0.0049f}, {0, 0.0049f}}, "polygon is too thin."},
      {"nearly parallel sides",
       {{0, 0}, {1, 0}, {2, 0.01f}, {1, 1}},
       "sides are too close to parallel."},
      {"not finite", {{0, 0}, {NAN, 0}, {1, 1}}, "has a vertex that is not a finite number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.problem, polygonOf(c.points).UsabilityProblem());
    EXPECT_EQ(*c.problem == 0, polygonOf(c.points).IsUsable());
  }
}

TEST(ConvexDecompositionTest, TriangleConstructorTurnsCounterClockwise) {
  const b2Triangle ccw(0, 0, 1, 0, 0, 1);
  const b2Triangle cw(0, 0, 0, 1, 1, 0);
  for (const b2Triangle* t : {&ccw, &cw}) {
    EXPECT_EQ(0, t->x[0]);
    EXPECT_EQ(1, t->x[1]);
    EXPECT_EQ(1, t->y[2]);
  }
  EXPECT_TRUE(ccw.IsInside(0.25f, 0.25f));
  EXPECT_TRUE(ccw.IsInside(0.5f, 0.5f));  // on the boundary
  EXPECT_FALSE(ccw.IsInside(0.51f, 0.51f));
  EXPECT_FALSE(ccw.IsInside(-0.01f, 0.5f));
}

TEST(ConvexDecompositionTest, IntersectIgnoresSharedEndPoints) {
  EXPECT_TRUE(physics::intersect(b2Vec2(0, 0), b2Vec2(2, 2), b2Vec2(0, 2), b2Vec2(2, 0)));
  EXPECT_FALSE(physics::intersect(b2Vec2(0, 0), b2Vec2(2, 2), b2Vec2(2, 2), b2Vec2(4, 0)));
  EXPECT_FALSE(physics::intersect(b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1), b2Vec2(1, 1)));
  b2Vec2 at;
  ASSERT_TRUE(physics::intersect(b2Vec2(0, 0), b2Vec2(2, 0), b2Vec2(1, -1), b2Vec2(1, 1), at));
  EXPECT_FLOAT_EQ(1, at.x);
  EXPECT_FLOAT_EQ(0, at.y);
}

// Star-shaped polygons around the origin are simple, whatever their radii; with a few
// spikes and dents they exercise ears, merging and the eight-vertex limit.
std::vector<Point> randomSimplePolygon(std::mt19937& random) {
  std::uniform_int_distribution<int> count(3, 40);
  std::uniform_real_distribution<float> unit(0, 1);
  const int n = count(random);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) {
    // One vertex per sector, jittered within it, keeps neighbours apart.
    angles.push_back(2 * M_PI * (i + 0.1 + 0.8 * unit(random)) / n);
  }
  const float scale = 0.5f + 20 * unit(random);
  std::vector<Point> points;
  for (double angle : angles) {
    const float radius = scale * (0.3f + 0.7f * unit(random));
    points.push_back({static_cast<float>(radius * std::cos(angle)),
                      static_cast<float>(radius * std::sin(angle))});
  }
  return unit(random) < 0.5f ? points : reversed(points);
}

TEST(ConvexDecompositionTest, RandomSimplePolygonsGiveUsableConvexPiecesCoveringTheirArea) {
  std::mt19937 random(20261214);
  const int rounds = 3000;
  int split = 0;
  double coverage = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::vector<Point> points = randomSimplePolygon(random);
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << points.size() << " vertices");
    b2Polygon polygon = polygonOf(points);
    const float area = std::fabs(polygon.GetArea());

    std::vector<b2Polygon> pieces;
    const int count = physics::DecomposeConvex(&polygon, pieces, polygon.nVertices - 2);
    ASSERT_GE(count, 1);
    ASSERT_EQ(count, static_cast<int>(pieces.size()));
    float piecesArea = 0;
    for (const b2Polygon& piece : pieces) {
      EXPECT_TRUE(piece.IsConvex());
      EXPECT_GE(piece.nVertices, 3);
      EXPECT_LE(piece.nVertices, 8);
      EXPECT_GT(piece.GetArea(), 0);
      piecesArea += piece.GetArea();
    }
    // Merging nearly collinear vertices trims a sliver of under 2 degrees off a piece.
    EXPECT_NEAR(area, piecesArea, 0.02f * area);
    EXPECT_LE(piecesArea, area * 1.0001f);
    split += count > 1;

    // What reaches Box2D: only usable pieces. A piece thinner than the margin somewhere is
    // dropped whole, so one polygon may lose much, but that is rare.
    Target target;
    const int added = target.add(points);
    EXPECT_EQ(added, static_cast<int>(target.shapes().size()));
    for (const b2PolygonShape* shape : target.shapes()) {
      const b2Polygon piece(shape->m_vertices, shape->m_count);
      EXPECT_TRUE(piece.IsUsable()) << piece.UsabilityProblem();
    }
    EXPECT_LE(target.fixtureArea(), area * 1.0001f);
    coverage += target.fixtureArea() / area;
  }
  EXPECT_GT(coverage / rounds, 0.999);
  EXPECT_GT(split, 1000);
}

TEST(ConvexDecompositionTest, ConvexHullWrapsTheCloudAndMergesStraightCorners) {
  struct Case {
    const char* label;
    std::vector<Point> points;
    int vertices;
    float area;
  };
  const Case cases[] = {
      {"square with inner points",
       {{0.5f, 0.5f}, {0, 0}, {1, 0}, {0.25f, 0.75f}, {1, 1}, {0, 1}},
       4,
       1},
      {"point on a side merged away", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 4, 1},
      {"triangle", {{0, 0}, {2, 0}, {0, 2}}, 3, 2},
      {"two points", {{0, 0}, {1, 1}}, 0, 0},
      {"a point that is not finite", {{0, 0}, {1, 0}, {INFINITY, 1}}, 0, 0},
      {"one point four times", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<b2Vec2> cloud;
    for (const Point& p : c.points) {
      cloud.push_back(b2Vec2(p.x, p.y));
    }
    const b2Polygon hull = physics::ConvexHull(cloud.data(), static_cast<int>(cloud.size()));
    EXPECT_EQ(c.vertices, hull.nVertices);
    EXPECT_NEAR(c.area, std::fabs(hull.GetArea()), 1e-6f);
    if (hull.nVertices > 0) {
      EXPECT_TRUE(hull.IsConvex());
    }
  }
}

TEST(ConvexDecompositionTest, PrintFormattedWritesTwoArrayLiterals) {
  testing::internal::CaptureStdout();
  polygonOf({{0, 0}, {1.5f, 0}, {1, 2}}).printFormatted();
  EXPECT_EQ(
      "float xv[] = {0.000000f, 1.500000f, 1.000000f};\n"
      "float yv[] = {0.000000f, 0.000000f, 2.000000f};\n",
      testing::internal::GetCapturedStdout());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(polygonOf(kL).IsUsable(true));
  EXPECT_EQ("Found invalid polygon, polygon is too thin.", testing::internal::GetCapturedStdout());
}
