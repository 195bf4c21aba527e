/*
 * Tests the scripts' physics queries (area overlaps, ray casts, point conversion and angles) by
 * running Lua through the ObjectsTest fixture and reading the results back as name lists or
 * numbers. Each test starts from the scene the constructor builds, so the expected names rest on
 * that layout. The helper `names` stores a query's result in a global table and copies it out in
 * order. Area and ray results are compared sorted, so the order a query reports hits in is never
 * checked.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "ObjectsTest.h"
#include "support/Failures.h"

namespace {

using objtest::ObjectsTest;

constexpr float kPi = 3.14159265358979f;

class QueriesTest : public ObjectsTest {
 protected:
  QueriesTest() {
    // A static ground under three dynamic boxes in a row, a sensor box above them.
    run("createBox('ground', '', 0, -5, 100, 2, 0, 0, 0, true, false, 0)");
    box("a", -4, 0);
    box("b", 0, 0);
    box("c", 4, 0);
    box("s", 0, 4);
    // The sensor at (0, 4) gives the ray case along y = 4 a fixture to skip. The ray down x = 0
    // hits b but not s, since a sensor never counts.
    run("setAsSensor('s', true)");
  }

  // The names a query returns, in order.
  std::vector<std::string> names(const std::string& call) {
    // The result goes into the global found_ so the C++ side can fetch it as a table.
    run("found_ = " + call);
    std::vector<std::string> out;
    const lua::LuaTable found = game().getTable("found_");
    // Reading stops at the first nil, so the size check below fails if the list has a hole or
    // extra keys.
    for (int i = 1; !found.isNil(i); ++i) {
      out.push_back(found.getString(i).c_str());
    }
    EXPECT_EQ(int(out.size()), found.size());
    return out;
  }
  // The copy is sorted and returned, leaving the caller's vector untouched.
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  using Names = std::vector<std::string>;
};

TEST_F(QueriesTest, Areas) {
  struct Case {
    const char* area;
    Names expected;  // sorted
  } cases[] = {
      {"{x = 0, y = 20, left = -1, right = 1, down = -1, up = 1}", {}},
      {"{x = 0, y = -5, left = -1, right = 1, down = -0.5, up = 0.5}", {"ground"}},
      {"{x = 0, y = 0, left = -0.1, right = 0.1, down = -0.1, up = 0.1}", {"b"}},
      {"{x = 0, y = 0, left = -5, right = 5, down = -0.1, up = 0.1}", {"a", "b", "c"}},
      {"{x = 0, y = 4, left = -0.1, right = 0.1, down = -0.1, up = 0.1}", {"s"}},
      // Missing keys read as 0: a point at the origin.
      {"{}", {"b"}},
      // Lower corner above the upper one: an empty area.
      {"{x = 0, y = 0, left = 1, right = -1, down = 1, up = -1}", {}},
  };
  // Each area is a centre plus offsets to its sides. The third case spans -0.1..0.1 around the
  // origin, inside b only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    EXPECT_EQ(c.expected, sorted(names(std::string("getIntersectingObjects(") + c.area + ")")));
  }
  // The table is the last argument.
  EXPECT_EQ(Names{"b"},
            names("getIntersectingObjects('ignored', {x = 0, y = 0, right = 0.1, up = 0.1})"));
}

TEST_F(QueriesTest, Rays) {
  struct Case {
    const char* ray;
    Names expected;  // sorted
  } cases[] = {
      {"{x1 = -10, y1 = 0, x2 = 10, y2 = 0}", {"a", "b", "c"}},
      {"{x1 = 10, y1 = 0, x2 = -10, y2 = 0}", {"a", "b", "c"}},
      {"{x1 = -10, y1 = 0, x2 = -2, y2 = 0}", {"a"}},
      // Through the ground (static) and the sensor: neither counts.
      {"{x1 = 0, y1 = -10, x2 = 0, y2 = -3}", {}},
      {"{x1 = -10, y1 = 4, x2 = 10, y2 = 4}", {}},
      {"{x1 = 0, y1 = 10, x2 = 0, y2 = -10}", {"b"}},
      // A ray of no length crosses nothing (Box2D would abort on it).
      {"{x1 = 0, y1 = 0, x2 = 0, y2 = 0}", {}},
      {"{}", {}},
  };
  // Rays report only dynamic, non-sensor fixtures, and reversing a ray keeps the same set once
  // sorted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ray);
    EXPECT_EQ(c.expected, sorted(names(std::string("getRayCastedObjects(") + c.ray + ")")));
  }
}

TEST_F(QueriesTest, BodiesWithoutRecordsAndSeveralFixtures) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(20, 0);
  // The body is made directly in Box2D, so it has no record and is listed under an empty name.
  b2Body* stranger = game().world().getPhysicsWorld()->CreateBody(&def);
  b2CircleShape shape;
  shape.m_radius = 0.5f;
  stranger->CreateFixture(&shape, 1);
  EXPECT_EQ(Names{""}, names("getIntersectingObjects({x = 20, y = 0, right = 0.1, up = 0.1})"));
  EXPECT_EQ(Names{""}, names("getRayCastedObjects({x1 = 20, y1 = 5, x2 = 20, y2 = -5})"));

  // A line of three edges is listed once per edge the box touches.
  run("clearVertices(); addVertex(0, 0); addVertex(1, 0); addVertex(2, 0); addVertex(3, 0)");
  // The query area below spans x 29.5..33.5 and y -1..1, wide enough to touch all three edges of
  // the line.
  run("createLineShape('l', '', 30, 0, 3, 0, 1, 0, 0, true, false, 0)");
  EXPECT_EQ((Names{"l", "l", "l"}),
            names("getIntersectingObjects({x = 31.5, y = 0, left = -2, right = 2, down = -1, "
                  "up = 1})"));
}

TEST_F(QueriesTest, BadNumbersGiveScriptErrors) {
  // Each case names the call, the exception class and its exact message. NaN and infinity are
  // refused per field, and unknown names are refused by the point and angle queries.
  const vxtest::FailureCase cases[] = {
      {"area", [this] { run("getIntersectingObjects({x = 0/0})"); }, "LuaException",
       "getIntersectingObjects: x is -nan, not a finite number"},
      {"area size", [this] { run("getIntersectingObjects({up = 1/0})"); }, "LuaException",
       "getIntersectingObjects: up is inf, not a finite number"},
      {"ray", [this] { run("getRayCastedObjects({x1 = 0, y1 = 0, x2 = -1/0, y2 = 0})"); },
       "LuaException", "getRayCastedObjects: x2 is -inf, not a finite number"},
      {"unknown world point", [this] { run("getWorldPoint('x', 0, 0)"); }, "LuaException",
       "getWorldPoint: no object named 'x'"},
      {"unknown local point", [this] { run("getLocalPoint('x', 0, 0)"); }, "LuaException",
       "getLocalPoint: no object named 'x'"},
      {"unknown angle", [this] { run("getAngle('x')"); }, "LuaException",
       "getAngle: no object named 'x'"},
  };
  vxtest::expectFailures(cases);
}

TEST_F(QueriesTest, PointsRoundTrip) {
  // A quarter turn at (3, -2) maps local (1, 0) to world (3, -1). getLocalPoint must map it back
  // to (1, 0).
  run("setPosition('b', 3, -2); setRotation('b', " + std::to_string(kPi / 2) + ")");
  run("wx, wy = getWorldPoint('b', 1, 0)");
  EXPECT_NEAR(3, game().getNumber("wx"), 1e-5);
  EXPECT_NEAR(-1, game().getNumber("wy"), 1e-5);
  run("lx, ly = getLocalPoint('b', 3, -1)");
  EXPECT_NEAR(1, game().getNumber("lx"), 1e-5);
  EXPECT_NEAR(0, game().getNumber("ly"), 1e-5);

  run("setRotation('b', 1.234)");
  // Round trips at an uneven angle; the looser 1e-3 tolerance leaves room for float error at far
  // points like (-100, 37).
  const float points[][2] = {{0, 0}, {1.5f, -2.25f}, {-100, 37}};
  for (const auto& p : points) {
    run("wx, wy = getWorldPoint('b', " + std::to_string(p[0]) + ", " + std::to_string(p[1]) +
        "); lx, ly = getLocalPoint('b', wx, wy)");
    EXPECT_NEAR(p[0], game().getNumber("lx"), 1e-3);
    EXPECT_NEAR(p[1], game().getNumber("ly"), 1e-3);
  }
}

TEST_F(QueriesTest, TheAngleIsTheDrawnOne) {
  // The record's angle and the body's angle now differ (0.75 against 2). getAngle must return the
  // record's.
  record("b")->angle = 0.75f;  // as the update interpolates it
  record("b")->body->SetTransform(record("b")->body->GetPosition(), 2);
  EXPECT_EQ(0.75f, number("getAngle('b')"));
}

}  // namespace
