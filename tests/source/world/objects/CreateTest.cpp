/*
 * Tests the script functions that create boxes, circles, polygons and line chains, on top of the
 * ObjectsTest fixture. A creation call turns its arguments into a Box2D body, a record and an
 * objects.world entry; for polygons and lines it also reads the shared vertex list filled by
 * clearVertices and addVertex. The tests check the resulting body type, fixtures, table keys,
 * record defaults, depth buckets, quib activity and sprite lookup. The failure tests check the
 * exact refusal message for each bad value, that nothing is left behind, and the last value
 * accepted on each side of every limit. CreateTest's helpers count fixtures, query depth buckets
 * and turn a brace list into vertex calls.
 */
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "ObjectsTest.h"
#include "physics/B2Adapter.h"
#include "support/Failures.h"
#include "tools/reswriter/ResWriter.h"

namespace {

using Record = RenderObjectData;
using objtest::ObjectsTest;

class CreateTest : public ObjectsTest {
 protected:
  // Walks the record's Box2D fixture list. The named record must exist, because record(name) is
  // dereferenced without a check.
  int fixtureCount(const char* name) {
    int n = 0;
    for (b2Fixture* f = record(name)->body->GetFixtureList(); f; f = f->GetNext()) {
      ++n;
    }
    return n;
  }
  // Checks containsKey before get, so asking about a depth where no object was ever placed gives
  // false.
  bool inBucket(int depth, const char* name) {
    auto& buckets = game().world().depthBuckets();
    return buckets.containsKey(depth) && buckets.get(depth).indexOf(name) >= 0;
  }
  // Fills the vertex list from "{x, y}, {x, y}, ..." through the script functions.
  void vertices(std::string list) {
    std::string code = "clearVertices()";
    // The text between each { and its } is copied in as the arguments. For example, "{-1, -1}, {1,
    // -1}" becomes clearVertices(); addVertex(-1, -1); addVertex(1, -1). An empty list gives just
    // clearVertices(), which leaves the vertex list empty. Every { needs a later }.
    for (size_t open = list.find('{'); open != std::string::npos; open = list.find('{', open)) {
      const size_t close = list.find('}', open);
      code += "; addVertex(" + list.substr(open + 1, close - open - 1) + ")";
      // The next search starts from the closing brace, so it finds the following {.
      open = close;
    }
    run(code);
  }
};

TEST_F(CreateTest, BodyTypesFollowTheDensity) {
  // The triangle serves the createPolygon cases.
  vertices("{-1, -1}, {1, -1}, {0, 1}");
  // The density decides the body type. Density 0 gives a static body for every shape, and a box is
  // also static at exactly 100, while 99.5 and 100.5 stay dynamic. Circles, polygons and lines at
  // 100 are dynamic. Circles take density as their sixth argument, after the radius; the other
  // shapes take it seventh, after width and height.
  struct Case {
    const char* call;
    b2BodyType type;
  } cases[] = {
      {"createBox('o', '', 0, 0, 1, 1, 100, 0, 0, true, false, 0)", b2_staticBody},
      {"createBox('o', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)", b2_staticBody},
      {"createBox('o', '', 0, 0, 1, 1, 99.5, 0, 0, true, false, 0)", b2_dynamicBody},
      {"createBox('o', '', 0, 0, 1, 1, 100.5, 0, 0, true, false, 0)", b2_dynamicBody},
      {"createCircle('o', '', 0, 0, 1, 100, 0, 0, true, false, 0)", b2_dynamicBody},
      {"createCircle('o', '', 0, 0, 1, 0, 0, 0, true, false, 0)", b2_staticBody},
      {"createPolygon('o', '', 0, 0, 2, 2, 100, 0, 0, true, false, 0)", b2_dynamicBody},
      {"createPolygon('o', '', 0, 0, 2, 2, 0, 0, 0, true, false, 0)", b2_staticBody},
      {"createLineShape('o', '', 0, 0, 2, 2, 100, 0, 0, true, false, 0)", b2_dynamicBody},
      {"createLineShape('o', '', 0, 0, 2, 2, 0, 0, 0, true, false, 0)", b2_staticBody},
  };
  // Sets the same empty block entry that BodiesTest's constructor sets.
  run("blockTable.blocks[''] = {}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    run(c.call);
    ASSERT_NE(nullptr, record("o"));
    EXPECT_EQ(c.type, record("o")->body->GetType());
    run("setActive('o', true)");
    // Each object is removed before the next case reuses the name o.
    run("removeObject('o')");
    EXPECT_EQ(nullptr, record("o"));
  }
  // A count of 0 shows that each removeObject destroyed its body and that nothing else added one.
  EXPECT_EQ(0, game().world().getPhysicsWorld()->GetBodyCount());
}

TEST_F(CreateTest, ScriptTableOfABoxAndACircle) {
  run("createBox('b', 'crate', 1.5, -2, 3, 4, 2, 0.25, 0.5, true, false, 1.5)");
  run("createCircle('c', 'ball', 5, 6, 0.5, 1, 0.75, 0.125, false, false, 2)");
  // Values are read back as strings, so numbers appear in Lua's formatting. Mass 24 is width 3 *
  // height 4 * density 2, and the collision flag is stored as the number 1 or 0. A box has no
  // radius key, and a circle has no width or height keys.
  struct Case {
    const char* object;
    const char* key;
    const char* value;  // nullptr: absent
  } cases[] = {
      {"b", "name", "b"},
      {"b", "sprite", "crate"},
      {"b", "type", "box"},
      {"b", "x", "1.5"},
      {"b", "y", "-2"},
      {"b", "width", "3"},
      {"b", "height", "4"},
      {"b", "radius", nullptr},
      {"b", "angle", "0"},
      {"b", "density", "2"},
      {"b", "friction", "0.25"},
      {"b", "restitution", "0.5"},
      {"b", "mass", "24"},
      {"b", "xVel", "0"},
      {"b", "yVel", "0"},
      {"b", "z_order", "1.5"},
      {"b", "animTimer", "0"},
      {"b", "animFrame", "1"},
      {"b", "animThresholdTimer", "0"},
      {"b", "collisionEnabled", "1"},
      {"c", "type", "circle"},
      {"c", "radius", "0.5"},
      {"c", "width", nullptr},
      {"c", "height", nullptr},
      {"c", "collisionEnabled", "0"},
      {"c", "restitution", "0.125"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + "." + c.key);
    const lua::LuaTable entry = game().getTable("objects").getTable("world").getTable(c.object);
    if (!c.value) {
      EXPECT_TRUE(entry.isNil(c.key));
    } else {
      EXPECT_EQ(c.value, std::string(entry.getString(c.key).c_str()));
    }
  }
  // "collisionEnabled" is a number, not a boolean.
  EXPECT_FALSE(record("b")->worldEntry.isBoolean("collisionEnabled"));
  EXPECT_TRUE(record("b")->worldEntry.isNumber("collisionEnabled"));
  // The circle's mass comes from Box2D, so the table value is compared with GetMass rather than a
  // literal: π * 0.5² * 1 ≈ 0.785.
  EXPECT_FLOAT_EQ(record("c")->body->GetMass(), number("objects.world.c.mass"));
  // The record's table is the one in objects.world.
  record("b")->worldEntry.setNumber("probe", 7);
  EXPECT_EQ(7, number("objects.world.b.probe"));
}

TEST_F(CreateTest, RecordDefaults) {
  // The sprite name 'nothing' matches no loaded sprite, so both sprite pointers stay null.
  run("createBox('b', 'nothing', 1, 2, 3, 4, 1, 0, 0, true, false, 1)");
  run("createCircle('c', '', 5, 6, 0.5, 1, 0, 0, false, false, 2)");
  const Record* b = record("b");
  EXPECT_EQ(lang::String("b"), b->name);
  EXPECT_EQ(lang::String("nothing"), b->spriteName);
  EXPECT_EQ(nullptr, b->sprite);
  EXPECT_EQ(nullptr, b->compoSprite);
  EXPECT_FALSE(b->useCompoSprite);
  EXPECT_EQ(1, b->stepStates[0].x);
  EXPECT_EQ(2, b->stepStates[1].y);
  EXPECT_EQ(1, b->x);
  EXPECT_EQ(2, b->y);
  EXPECT_EQ(3, b->width);
  EXPECT_EQ(4, b->height);
  // A box has no radius and keeps -1, while a circle keeps width 0, as checked below.
  EXPECT_EQ(-1, b->radius);
  EXPECT_FALSE(b->rolls);
  EXPECT_TRUE(b->visible);
  EXPECT_TRUE(b->collisionEnabled);
  EXPECT_EQ(1, b->xScale);
  EXPECT_EQ(1, b->baseYScale);
  // These fields start at -1, and minForce and material at 0, when the creation call does not set
  // them.
  EXPECT_EQ(-1, b->sensorType);
  EXPECT_EQ(-1, b->gravityMask);
  EXPECT_EQ(-1, b->sensorMode);
  EXPECT_EQ(-1, b->gravityCategory);
  EXPECT_EQ(-1, b->sensorRadius);
  EXPECT_EQ(-1, b->sensorSize);
  EXPECT_EQ(-1, b->timer);
  EXPECT_EQ(0, b->minForce);
  EXPECT_EQ(0, b->material);
  EXPECT_FALSE(b->hasInitialAngle);
  // This non-quib box gets angular damping 1.
  EXPECT_EQ(1, b->body->GetAngularDamping());
  const Record* c = record("c");
  EXPECT_EQ(0.5f, c->radius);
  EXPECT_EQ(0, c->width);
  // Circles are marked as rolling; boxes are not.
  EXPECT_TRUE(c->rolls);
  EXPECT_FALSE(c->collisionEnabled);
  EXPECT_EQ(2, c->zOrder);
}

TEST_F(CreateTest, DepthBuckets) {
  // The depth argument is truncated toward zero to pick the bucket: -0.5 goes to 0, 2.9 to 2, 3 to
  // 3 and -1.5 to -1. A box named exactly 'ground' goes into no bucket. A circle with that name
  // and a box named 'Ground' both go into bucket 1, so the name check is case-sensitive and
  // applies to the box only.
  struct Case {
    const char* call;
    const char* name;
    int bucket;  // -100: in no bucket
  } cases[] = {
      {"createBox('ground', '', 0, 0, 1, 1, 0, 0, 0, true, false, 1)", "ground", -100},
      {"createCircle('ground', '', 0, 0, 1, 0, 0, 0, true, false, 1)", "ground", 1},
      {"createBox('Ground', '', 0, 0, 1, 1, 0, 0, 0, true, false, 1)", "Ground", 1},
      {"createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false, -0.5)", "a", 0},
      {"createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false, 2.9)", "a", 2},
      {"createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false, 3)", "a", 3},
      {"createBox('a', '', 0, 0, 1, 1, 1, 0, 0, true, false, -1.5)", "a", -1},
  };
  run("blockTable.blocks[''] = {}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    run(c.call);
    // Checks every depth from -2 to 3, so the object must be found in its own bucket and in no
    // other.
    for (int depth = -2; depth <= 3; ++depth) {
      EXPECT_EQ(depth == c.bucket, inBucket(depth, c.name)) << depth;
    }
    // Removal must take the name out of every bucket.
    run(std::string("removeObject('") + c.name + "')");
    for (int depth = -2; depth <= 3; ++depth) {
      EXPECT_FALSE(inBucket(depth, c.name)) << depth;
    }
  }
  // Names stay in creation order.
  box("x", 0, 0, 1);
  // Depth 1.5 truncates to 1, so x and y share bucket 1, and y, made second, sits at index 1.
  box("y", 0, 0, 1.5f);
  ASSERT_EQ(2, game().world().depthBuckets().get(1).size());
  EXPECT_EQ(lang::String("y"), game().world().depthBuckets().get(1)[1]);
}

TEST_F(CreateTest, LinesPolygonsAndTheVertexList) {
  // Four vertices give three segments, one edge fixture each.
  vertices("{0, 0}, {1, 0}, {2, 1}, {3, 1}");
  run("createLineShape('l', '', 0, 0, 3, 1, 0, 0, 0, true, false, 0)");
  EXPECT_EQ(3, fixtureCount("l"));
  for (b2Fixture* f = record("l")->body->GetFixtureList(); f; f = f->GetNext()) {
    ASSERT_EQ(b2Shape::e_edge, f->GetType());
    const b2EdgeShape* edge = static_cast<const b2EdgeShape*>(f->GetShape());
    EXPECT_FALSE(edge->m_oneSided);  // level chains collide from both sides
    EXPECT_FLOAT_EQ(0.01f, edge->m_radius);
    // Each fixture's user data points back at the object's record.
    EXPECT_EQ(record("l"), physics::getUserData(f));
  }
  // The creators read the list and keep it.
  run("createLineShape('l2', '', 0, 0, 3, 1, 0, 0, 0, true, false, 0)");
  // The first createLineShape did not clear the list, so l2 gets the same three segments.
  EXPECT_EQ(3, fixtureCount("l2"));

  vertices("{5, 5}");
  run("createLineShape('one', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)");
  // A single vertex gives no segment, and an empty list gives none either. The line object is
  // still made, with no fixtures and no error raised.
  EXPECT_EQ(0, fixtureCount("one"));
  run("clearVertices(); createLineShape('none', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)");
  EXPECT_EQ(0, fixtureCount("none"));

  // The polygon made keeps only the convex hull of the points and merges repeated ones, so m_count
  // can be lower than the list length. The dented point (0.5, 0.2) drops out and the second (0, 1)
  // is merged. Eight points, the most a polygon may take, all survive.
  struct Case {
    const char* points;
    int hull;  // vertices of the made polygon
  } cases[] = {
      {"{0, 0}, {1, 0}, {0, 1}", 3},
      {"{0, 0}, {1, 0}, {1, 1}, {0, 1}", 4},
      {"{0, 0}, {0, 1}, {1, 1}, {1, 0}", 4},              // clockwise: Box2D orders it
      {"{0, 0}, {1, 0}, {1, 1}, {0.5, 0.2}, {0, 1}", 4},  // not convex: its hull
      {"{0, 0}, {1, 0}, {0, 1}, {0, 1}", 3},              // a repeated point is welded
      {"{2,0}, {1.4,1.4}, {0,2}, {-1.4,1.4}, {-2,0}, {-1.4,-1.4}, {0,-2}, {1.4,-1.4}", 8},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    vertices(c.points);
    // Each case gets a fresh name, so the earlier polygons stay in the world.
    const std::string name = "p" + std::to_string(index++);
    run("createPolygon('" + name + "', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
    ASSERT_EQ(1, fixtureCount(name.c_str()));
    const b2Fixture* f = record(name.c_str())->body->GetFixtureList();
    EXPECT_EQ(c.hull, static_cast<const b2PolygonShape*>(f->GetShape())->m_count);
    // Density 1 over a hull with area gives a positive mass.
    EXPECT_GT(f->GetBody()->GetMass(), 0);
  }
}

TEST_F(CreateTest, QuibsStartInactive) {
  // The triangle is used by qp.
  vertices("{-1, -1}, {1, -1}, {0, 1}");
  run("createCircle('q', '', 0, 0, 0.5, 1, 0, 0, true, true, 1)");
  run("createCircle('c', '', 0, 0, 0.5, 1, 0, 0, true, false, 1)");
  run("createBox('qb', '', 0, 0, 1, 1, 1, 0, 0, true, true, 1)");
  run("createPolygon('qp', '', 0, 0, 1, 1, 1, 0, 0, true, true, 1)");
  // Only the quib circle starts inactive and goes into the quibs table. The quib box keeps damping
  // 1 and the quib polygon gets damping 2, yet neither is inactive or in the table. All cases
  // except c have isQuib set.
  struct Case {
    const char* name;
    bool active;
    float angularDamping;
    bool inQuibTable;
  } cases[] = {
      {"q", false, 2, true},
      {"c", true, 1, false},
      {"qb", true, 1, false},
      {"qp", true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.active, physics::isActive(record(c.name)->body));
    EXPECT_EQ(c.angularDamping, record(c.name)->body->GetAngularDamping());
    EXPECT_EQ(c.inQuibTable, game().world().quibs().containsKey(c.name));
    EXPECT_TRUE(record(c.name)->isQuib || std::string(c.name) == "c");
  }

  // The inactive quib overlaps the box and the circle, yet touches nothing until it is
  // activated.
  for (int i = 0; i < 3; ++i) {
    // Three steps of the bodies alone, during which the inactive quib at the origin must not touch
    // the box or the circle it overlaps.
    stepBodiesOnly(1 / 60.0f, 8, 3);
  }
  // True if any contact on the body is touching. A contact can be listed when only the bounding
  // boxes overlap, so being in the list alone is not enough.
  const auto touching = [this](const char* name) {
    for (b2ContactEdge* e = record(name)->body->GetContactList(); e; e = e->next) {
      if (e->contact->IsTouching()) {
        return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(touching("q"));
  run("setActive('q', true)");
  // One step after activation is enough for the overlap to become a touching contact.
  stepBodiesOnly(1 / 60.0f, 8, 3);
  EXPECT_TRUE(touching("q"));
}

TEST_F(CreateTest, BadValuesAreRefusedBeforeBox2DSeesThem) {
  box("taken");
  // The body count is taken once taken exists, and is compared again after all refusals.
  const int bodies = game().world().getPhysicsWorld()->GetBodyCount();
  // Each case gives an optional vertex list, the call and the exact message. Sizes must be
  // positive and have area: 1e-4 x 1e-4 is refused, while 0.01 x 0.01 is accepted further down. A
  // density of 1e-45 becomes the smallest positive float, printed as 1.4013e-45, which gives no
  // usable mass. Polygons need 3 to 8 distinct, non-collinear points enclosing enough area.
  // Messages number vertices from 1.
  struct Case {
    const char* vertexList;  // nullptr: not needed
    const char* call;
    const char* message;
  } cases[] = {
      {nullptr, "createBox('taken', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createBox: object 'taken': an object of that name exists already"},
      {nullptr, "createCircle('taken', '', 0, 0, 1, 1, 0, 0, true, false, 0)",
       "createCircle: object 'taken': an object of that name exists already"},
      {nullptr, "createBox('o', '', 0, 0, 0, 1, 1, 0, 0, true, false, 0)",
       "createBox: object 'o': the size 0 x 1 is not positive"},
      {nullptr, "createBox('o', '', 0, 0, 1, -1, 1, 0, 0, true, false, 0)",
       "createBox: object 'o': the size 1 x -1 is not positive"},
      {nullptr, "createBox('o', '', 0, 0, 1e-4, 1e-4, 1, 0, 0, true, false, 0)",
       "createBox: object 'o': the box has no area"},
      {nullptr, "createBox('o', '', 0/0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createBox: object 'o': x is -nan, not a finite number"},
      {nullptr, "createBox('o', '', 0, 1/0, 1, 1, 1, 0, 0, true, false, 0)",
       "createBox: object 'o': y is inf, not a finite number"},
      {nullptr, "createBox('o', '', 0, 0, 1, 1, -1/0, 0, 0, true, false, 0)",
       "createBox: object 'o': density is -inf, not a finite number"},
      {nullptr, "createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 1/0)",
       "createBox: object 'o': depth is inf, not a finite number"},
      {nullptr, "createBox('o', '', 0, 0, 1, 1, -2, 0, 0, true, false, 0)",
       "createBox: object 'o': the density -2 is negative"},
      {nullptr, "createBox('o', '', 0, 0, 1, 1, 1, -0.5, 0, true, false, 0)",
       "createBox: object 'o': the friction -0.5 is negative"},
      {nullptr, "createBox('o', '', 0, 0, 1e30, 1e30, 1, 0, 0, true, false, 0)",
       "createBox: object 'o': the width is 1e+30, outside the range -1000 to 1000"},
      {nullptr, "createCircle('o', '', 0, 0, 0, 1, 0, 0, true, false, 0)",
       "createCircle: object 'o': the radius 0 is not positive"},
      {nullptr, "createCircle('o', '', 0, 0, -1, 1, 0, 0, true, false, 0)",
       "createCircle: object 'o': the radius -1 is not positive"},
      {nullptr, "createCircle('o', '', 0, 0, 0/0, 1, 0, 0, true, false, 0)",
       "createCircle: object 'o': radius is -nan, not a finite number"},
      {nullptr, "createCircle('o', '', 0, 0, 1e20, 1, 0, 0, true, false, 0)",
       "createCircle: object 'o': the radius is 1e+20, outside the range -1000 to 1000"},
      {nullptr, "createCircle('o', '', 0, 0, 1, 1e-45, 0.5, 0.2, true, false, 1)",
       "createCircle: object 'o': the circle has no usable mass at density 1.4013e-45: it is "
       "too small, too large or too far off its body"},
      {nullptr, "createBox('o', '', 0, 0, 1, 1, 1e-45, 0.5, 0.2, true, false, 1)",
       "createBox: object 'o': the box has no usable mass at density 1.4013e-45: it is too "
       "small, too large or too far off its body"},
      {"{0, 0}, {1, 0}", "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createPolygon: object 'o': the vertex list (2 points) has fewer than 3 points"},
      {"", "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createPolygon: object 'o': the vertex list (0 points) has fewer than 3 points"},
      {"{2,0}, {1.4,1.4}, {0,2}, {-1.4,1.4}, {-2,0}, {-1.4,-1.4}, {0,-2}, {1.4,-1.4}, {2,-1}",
       "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createPolygon: object 'o': the vertex list (9 points) has more than 8 points"},
      {"{0, 0}, {1, 1}, {2, 2}", "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createPolygon: object 'o': the vertex list (3 points) has all points on one line"},
      {"{0, 0}, {1, 0}, {1, 0.001}, {0, 0.0005}",
       "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createPolygon: object 'o': the vertex list (4 points) has fewer than 3 distinct points"},
      {"{0, 0}, {1, 0}, {0, 0.0000001}",
       "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createPolygon: object 'o': the vertex list (3 points) has fewer than 3 distinct points"},
      {"{0, 0}, {1, 0}, {0.5, 0.0000002}",
       "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createPolygon: object 'o': the vertex list (3 points) has an area too small"},
      {"{0, 0}, {1, 0}, {0, 0/0}", "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createPolygon: object 'o': the vertex list (3 points) has a point that is not a finite "
       "number"},
      {"{1000, 1000}, {1000.1, 1000}, {1000, 1000.1}",
       "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createPolygon: object 'o': vertex 2 is (1000.1, 1000), outside the range -1000 to 1000"},
      {"{0, 0}, {1, 0}, {0, 1}", "createPolygon('o', '', 0, 0, 1, 1, 1e-45, 0, 0, true, false, 0)",
       "createPolygon: object 'o': the polygon has no usable mass at density 1.4013e-45: it is too "
       "small, too large or too far off its body"},
      {"{0, 0}, {1, 0}, {1, 0}", "createLineShape('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createLineShape: object 'o': the segment from vertex 2 to 3 is shorter than 0.005"},
      {"{0, 0}, {1/0, 0}", "createLineShape('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createLineShape: object 'o': vertex 2 is not a pair of finite numbers"},
  };
  std::vector<vxtest::FailureCase> failures;
  for (const Case& c : cases) {
    // The lambda copies c, so each failure carries its own vertex list and call.
    failures.push_back({c.call,
                        [this, c] {
                          // The vertex list is loaded inside the lambda, just before its call, so
                          // each case sees only its own list.
                          if (c.vertexList) {
                            vertices(c.vertexList);
                          }
                          run(c.call);
                        },
                        "LuaException", c.message});
  }
  vxtest::expectFailures(failures);
  // No refused call created a body or an object named o, and taken is left as it was.
  EXPECT_EQ(bodies, game().world().getPhysicsWorld()->GetBodyCount());
  EXPECT_EQ(nullptr, record("o"));
  EXPECT_EQ(lang::String("taken"), record("taken")->name);

  // The last values accepted on the other side of the limits.
  vertices("{0, 0}, {1, 0}, {0, 0.01}");
  run("createPolygon('thin', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
  // The area is 0.5 * 1 * 0.000002 = 1e-6 and is accepted, whereas 0.0000002 (area 1e-7) was
  // refused.
  vertices("{0, 0}, {1, 0}, {0.5, 0.000002}");
  run("createPolygon('sliver', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
  // The last segment is 0.006 long, just over the 0.005 minimum.
  vertices("{0, 0}, {1, 0}, {1, 0.006}");
  run("createLineShape('short', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
  // A 0.01 box and a circle of radius 0.001 still have area and mass.
  run("createBox('small', '', 0, 0, 0.01, 0.01, 1, 0, 0, true, false, 0)");
  run("createCircle('tiny', '', 0, 0, 0.001, 1, 0, 0, true, false, 0)");
  for (int i = 0; i < 10; ++i) {
    stepBodiesOnly(1 / 60.0f, 8, 3);
  }
  // All five boundary objects were created and stepped ten times, and each added one body.
  EXPECT_EQ(bodies + 5, game().world().getPhysicsWorld()->GetBodyCount());
}

// Bodies live within 10000 units of the origin and shapes within 1000 of their body's
// origin, static ones too: the last value accepted on each side, and the first refused.
TEST_F(CreateTest, PositionsAndSizesStayInTheWorldsRange) {
  const int bodies = game().world().getPhysicsWorld()->GetBodyCount();
  // Each case has an accepted call, a refused call (or null), and a message that must appear
  // within the one thrown. Body positions may reach ±10000, and widths, heights, radii and
  // vertices ±1000. The first values refused are 10000.001 and 1000.0001.
  struct Case {
    const char* vertexList;  // nullptr: not needed
    const char* accepted;
    const char* refused;
    const char* message;
  } cases[] = {
      {nullptr, "createBox('o', '', 10000, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createBox('o', '', 10000.001, 0, 1, 1, 1, 0, 0, true, false, 0)",
       "createBox: object 'o': x is 10000.001, outside the range -10000 to 10000"},
      {nullptr, "createBox('o', '', 0, -10000, 1, 1, 0, 0, 0, true, false, 0)",
       "createBox('o', '', 0, -10000.001, 1, 1, 0, 0, 0, true, false, 0)",
       "createBox: object 'o': y is -10000.001, outside the range -10000 to 10000"},
      {nullptr, "createCircle('o', '', -10000, 10000, 1, 0, 0, 0, true, false, 0)",
       "createCircle('o', '', -10000.001, 10000, 1, 0, 0, 0, true, false, 0)",
       "createCircle: object 'o': x is -10000.001, outside the range -10000 to 10000"},
      {nullptr, "createBox('o', '', 0, 0, 1000, 1, 0, 0, 0, true, false, 0)",
       "createBox('o', '', 0, 0, 1000.0001, 1, 0, 0, 0, true, false, 0)",
       "createBox: object 'o': the width is 1000.0001, outside the range -1000 to 1000"},
      {nullptr, "createBox('o', '', 0, 0, 1, 1000, 100, 0, 0, true, false, 0)",
       "createBox('o', '', 0, 0, 1, 1e20, 100, 0, 0, true, false, 0)",
       "createBox: object 'o': the height is 1e+20, outside the range -1000 to 1000"},
      {nullptr, "createCircle('o', '', 0, 0, 1000, 1, 0, 0, true, false, 0)",
       "createCircle('o', '', 0, 0, 1000.0001, 0, 0, 0, true, false, 0)",
       "createCircle: object 'o': the radius is 1000.0001, outside the range -1000 to 1000"},
      {"{-1000, 0}, {1000, 0}, {0, 1000}",
       "createPolygon('o', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)", nullptr,
       "createPolygon: object 'o': vertex 2 is (1000.0001, 0), outside the range -1000 to 1000"},
      {"{0, -1000}, {0, 1000}", "createLineShape('o', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)",
       nullptr,
       "createLineShape: object 'o': vertex 2 is (0, 1000.0001), outside the range -1000 to "
       "1000"},
      {nullptr, "createCircle('o', '', 0, 0, 1, 1e-37, 0, 0, true, false, 0)",
       "createCircle('o', '', 0, 0, 1, 1e-45, 0, 0, true, false, 0)",
       "createCircle: object 'o': the circle has no usable mass at density 1.4013e-45: it is "
       "too small, too large or too far off its body"},
  };
  // The refused vertex lists: the accepted ones with one coordinate past the edge.
  const char* const refusedVertices[] = {"{-1000, 0}, {1000.0001, 0}, {0, 1000}",
                                         "{0, -1000}, {0, 1000.0001}"};
  // An index into refusedVertices that advances only for cases with a vertex list, so the two
  // lists pair with the polygon and line cases in order.
  int vertexCase = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accepted);
    if (c.vertexList) {
      vertices(c.vertexList);
    }
    run(c.accepted);
    ASSERT_NE(nullptr, record("o"));
    // The engine steps the accepted body (next to a dynamic one) without complaint.
    const b2Vec2 at = record("o")->body->GetPosition();
    // The ball sits 1.5 units from o toward y = 0: at y = -10000 it goes to -9998.5, and at y = 0
    // to 1.5.
    run("createCircle('ball', '', " + std::to_string(at.x) + ", " +
        std::to_string(at.y > 0 ? at.y - 1.5f : at.y + 1.5f) + ", 0.5, 1, 0, 0, true, false, 0)");
    for (int i = 0; i < 5; ++i) {
      // Five steps of 1/35 s with 10 velocity and 10 position iterations.
      stepBodiesOnly(1 / 35.0f, 10, 10);
    }
    // Both objects get definition 'plain', a new empty entry in blockTable.blocks, before they are
    // removed.
    run("blockTable.blocks.plain = {} objects.world.o.definition = 'plain'"
        " objects.world.ball.definition = 'plain' removeObject('o') removeObject('ball')");
    if (c.vertexList) {
      vertices(refusedVertices[vertexCase++]);
    }
    // A null refused call means the accepted call is rerun, now with the refused vertex list
    // loaded.
    const std::string refused = c.refused ? c.refused : c.accepted;
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { run(refused); });
    EXPECT_EQ("LuaException", thrown.kind);
    EXPECT_NE(std::string::npos, thrown.message.find(c.message)) << thrown.message;
    EXPECT_EQ(nullptr, record("o"));
  }
  // Every accepted body was removed again, so the count is back to where it started.
  EXPECT_EQ(bodies, game().world().getPhysicsWorld()->GetBodyCount());

  // Moving a body: the same range, for each coordinate alone.
  box("moved");
  // The accepted corner, with each coordinate at its limit.
  run("setPosition('moved', 10000, -10000)");
  const char* const refusedMoves[][2] = {
      {"setPosition('moved', 10000.001, 0)",
       "setPosition: object 'moved': x is 10000.001, outside the range -10000 to 10000"},
      {"setPosition('moved', 0, -10000.001)",
       "setPosition: object 'moved': y is -10000.001, outside the range -10000 to 10000"},
  };
  // Each refused move names the offending coordinate and leaves the body at the corner.
  for (const auto& move : refusedMoves) {
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { run(move[0]); });
    EXPECT_NE(std::string::npos, thrown.message.find(move[1])) << thrown.message;
    EXPECT_EQ(b2Vec2(10000, -10000), record("moved")->body->GetPosition());
  }
}

}  // namespace

namespace {

TEST_F(CreateTest, LinesCollideFromBothSides) {
  vertices("{-5, 0}, {5, 0}");
  run("createLineShape('floor', '', 0, 0, 10, 0, 0, 0, 0, true, false, 0)");
  // Each ball starts 2 units from the line and heads toward it at 10 units per second, so it would
  // reach the line after about 0.2 s. After 60 steps of 1/60 s it must still be on its starting
  // side.
  struct Case {
    float y;         // start height of the ball
    float velocity;  // towards the line
  } cases[] = {{2, -10}, {-2, 10}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    const std::string name = "ball" + std::to_string(index++);
    Record* ball = circle(name, 0, c.y);
    ball->body->SetLinearVelocity(b2Vec2(0, c.velocity));
    for (int i = 0; i < 60; ++i) {
      stepBodiesOnly(1 / 60.0f, 8, 3);
    }
    // Ending and starting y with the same sign, so that their product is positive, means the ball
    // stayed on its side.
    EXPECT_GT(ball->body->GetPosition().y * c.y, 0) << "the ball went through the line";
  }
}

}  // namespace

namespace {

// A PNG of width x height opaque white RGBA pixels, made here with zlib.
std::string whitePng(int width, int height) {
  // Appends v as four bytes, most significant first: 13 becomes 00 00 00 0D.
  const auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      out += char((v >> shift) & 0xFF);
    }
  };
  // Each PNG chunk is its data length, the four-letter type, the data, and then a CRC-32 computed
  // over the type and data together.
  const auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  std::string header;
  be32(header, uint32_t(width));
  be32(header, uint32_t(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
  // Each row is one filter byte followed by 4 bytes per pixel, so 16 x 16 gives 16 * (1 + 64) =
  // 1040 bytes.
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    raw += std::string(size_t(width) * 4, '\xFF');
  }
  // compress needs a buffer of at least compressBound bytes and sets size to the number of bytes
  // written; packed is then cut to that size.
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(size);
  // The eight-byte signature every PNG file starts with, followed by the three chunks in the order
  // PNG requires.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

TEST_F(CreateTest, SpritesResolveToSheetOrCompositeSprites) {
  // Builds a sheet holding one sprite, crate, on sheet.png, and a composite set holding tower,
  // made of two crate parts. Both are written, together with a real 16 x 16 PNG, into the
  // fixture's data path and then loaded.
  reswriter::Sheet sheet;
  sheet.image = "sheet.png";
  sheet.sprites.push_back({"crate", 0, 0, 16, 16, 8, 8});
  reswriter::CompositeSet set;
  set.composites.push_back({"tower", {{"crate", 0, 0}, {"crate", 0, 16}}, {}});
  ASSERT_TRUE(reswriter::writeFile(fixture.dataPath("sheet.sht"), reswriter::sheetFile(sheet)));
  {
    std::ofstream image(fixture.dataPath("sheet.png"), std::ios::binary);
    image << whitePng(16, 16);
  }
  ASSERT_TRUE(reswriter::writeFile(fixture.dataPath("set.cmp"), reswriter::compositeFile(set)));
  // thrownBy reports the kind none when loading throws nothing; otherwise its message is shown.
  const vxtest::Thrown loading = vxtest::thrownBy([this] {
    fixture.resources().createSpriteSheet("sheet.sht", false);
    fixture.resources().createCompoSpriteSet("set.cmp", false);
  });
  ASSERT_EQ("none", loading.kind) << loading.message;

  // Creation resolves the sprite name. A sheet sprite fills sprite, while a composite fills
  // compoSprite and sets useCompoSprite. An unknown or empty name leaves both null.
  run("createBox('a', 'crate', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
  run("createCircle('b', 'tower', 0, 0, 1, 1, 0, 0, true, false, 0)");
  run("createBox('c', 'missing', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
  run("createBox('d', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
  struct Case {
    const char* name;
    bool sprite, compoSprite;
  } cases[] = {
      {"a", true, false},
      {"b", false, true},
      {"c", false, false},
      {"d", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.sprite, record(c.name)->sprite != nullptr);
    EXPECT_EQ(c.compoSprite, record(c.name)->compoSprite != nullptr);
    EXPECT_EQ(c.compoSprite, record(c.name)->useCompoSprite);
  }
  // The records hold the same pointers that the resource store returns for these names.
  EXPECT_EQ(fixture.resources().getSprite("crate"), record("a")->sprite);
  EXPECT_EQ(fixture.resources().getCompoSprite("tower"), record("b")->compoSprite);
}

}  // namespace
