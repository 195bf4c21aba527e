// Compound bodies built from description tables, on a real game object and Box2D world.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/CompoSprite.h"
#include "game/CompoSpriteSet.h"
#include "game/Resources.h"
#include "game/SpriteSheet.h"
#include "physics/B2Adapter.h"
#include "scripting/GameLua.h"
#include "support/Failures.h"
#include "support/game/GameFixture.h"
#include "world/RenderObjectData.h"

namespace {

using Record = RenderObjectData;

class CompoundTest : public ::testing::Test {
 protected:
  CompoundTest() {
    game().world().resetPhysicsWorld(b2Vec2(0, -10), true);
    run("objects.world = {}; objects.joints = {}");
    sheet = new game::SpriteSheet(fixture.context().createImage(
        64, 64, 1, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr));
    // 'plank' is the sprite name that box parts give. PartsTakeCompositeOrPlainSprites expects
    // this very sprite back from the sheet for such a part.
    sheet->createSprite("plank", 0, 0, 16, 8, 8, 4);
    fixture.resources().addSpriteSheet("sheet", sheet);
    compo = new game::CompoSprite;
    compo->addSprite(0, "plank", 5, 0, sheet->getSprite("plank"));
    // 'tower' is registered in this composite set and not on the sheet. A part naming it therefore
    // gets a composite sprite and no plain one.
    lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet;
    set->add("tower", compo);
    fixture.resources().addCompoSpriteSet("compos", set);
  }
  // The destructor body runs before the members are destroyed. The compound shape list is
  // therefore emptied while the fixture and its world still exist.
  ~CompoundTest() override { game().world().clearShapesArray(); }

  GameLua& game() { return fixture.game(); }
  // A script error fails the test and shows the script as context. ASSERT_EQ only returns from
  // this helper, so the calling test carries on after a failed script.
  void run(const std::string& code) {
    const std::string error = fixture.runError(code);
    ASSERT_EQ("", error) << code;
  }
  // Builds "c" at (10, 20) with angle 0.25 from the children's Lua source.
  Record* build(const std::string& children, float density = 1) {
    // std::to_string prints six decimals, so a density of 0.001 arrives as 0.001000, while one
    // below 0.0000005 would arrive as 0. The mass tests pass their tiny densities through
    // compoundCall instead, which keeps nine significant digits.
    run("createCompoundBodyFromTable({name = 'c', type = 'whatever', x = 10, y = 20, "
        "angle = 0.25, material = {density = " +
        std::to_string(density) + ", friction = 0.5, restitution = 0.125}, children = {" +
        children + "}})");
    // This is null when the call made no object, and every caller asserts on that before going on.
    return game().world().findObject("c");
  }
  // Walks the body's fixture list. Each comparison adds 1 for a fixture of the given type and 0
  // for any other.
  static int fixtureCount(const Record* record, b2Shape::Type type) {
    int n = 0;
    for (const b2Fixture* f = record->body->GetFixtureList(); f; f = f->GetNext()) {
      n += f->GetType() == type;
    }
    return n;
  }
  // Each refused call is checked to leave this count as it was, so no half-built body stays in the
  // world.
  int bodyCount() { return game().world().getPhysicsWorld()->GetBodyCount(); }

  // Declared first, so it is built before sheet and compo and destroyed after them. Their
  // references are therefore dropped while the fixture's resources still exist.
  vxtest::GameFixture fixture;
  lang::Ptr<game::SpriteSheet> sheet;
  lang::Ptr<game::CompoSprite> compo;
};

// The offset (1, 0), the angle 0.5 and the definition 'crate' are what
// BoxChildSitsAtItsOffsetAndAngle and the breaking test expect back for this part.
const char* const kBox =
    "{x = 1, y = 0, angle = 0.5, definition = 'crate', "
    "blockData = {type = 'box', sprite = 'plank', width = 2, height = 1}}";

// Children for the mass tests.
const std::string kTriangle =
    "{worldVertices = {{0, 0}, {10, 0}, {0, 10}}, blockData = {type = 'polygon'}}";
// A 2 x 2 square less its 1 x 1 corner, so its area is 3. It is not convex, so it becomes more
// than one polygon fixture, which CircleAndPolygonChildren checks.
const std::string kLShape =
    "{worldVertices = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, "
    "blockData = {type = 'polygon'}}";
const std::string kUnitCircle = "{blockData = {type = 'circle', radius = 1}}";
const std::string kUnitBox = "{blockData = {type = 'box', width = 1, height = 1}}";
// Three vertices give two segments, hence two edge fixtures, and edges carry no mass.
const std::string kLine = "{blockData = {type = 'line', vertices = {{0, 0}, {1, 0}, {1, 1}}}}";
// Far out and close together, their inertia about the centre is a small difference of
// large sums: the engine sums the newest fixture first, and in that order the third
// one leaves none, though in the order they were added it leaves some.
const std::string kFarCircles[] = {
    "{x = 893.082886, blockData = {type = 'circle', radius = 0.582843065}}",
    "{x = 893.088867, blockData = {type = 'circle', radius = 0.501229703}}",
    "{x = 893.079407, blockData = {type = 'circle', radius = 0.539060235}}",
};

// The script call that makes a compound of these children at this density.
std::string compoundCall(const std::string& name, float density, const std::string& children) {
  // "%.9g" prints nine significant digits, enough for any float to read back as the same float. A
  // density like 5.87760628e-41f thus reaches the script exactly. The buffer holds the longest
  // such text, e.g. -1.17549435e-38, which is 15 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", density);
  return "createCompoundBodyFromTable({name = '" + name + "', material = {density = " + text +
         ", friction = 0, restitution = 0}, children = {" + children + "}})";
}

// memcpy reads the float's bits without aliasing it through a pointer. Comparing these bits counts
// 0 and -0, or two NaNs, as they are stored rather than as == sees them.
uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// A body's mass, rotational inertia and centre (in the body and in the world), bit for bit.
std::vector<uint32_t> massOf(const b2Body& body) {
  // The values are compared as bits, so the compound's sum must equal Box2D's exactly, not merely
  // closely.
  return {bitsOf(body.GetMass()),          bitsOf(body.GetInertia()),
          bitsOf(body.GetLocalCenter().x), bitsOf(body.GetLocalCenter().y),
          bitsOf(body.GetWorldCenter().x), bitsOf(body.GetWorldCenter().y)};
}

// The same of a body of the same type, place and fixtures that Box2D built by itself, in a
// world of its own: the fixtures added in the same order, each with its density, so that
// Box2D summed the mass again after each.
std::vector<uint32_t> massSummedAfterEachFixture(const b2Body& body) {
  // A private world without gravity. The copy dies with it when the function returns, after massOf
  // has already read the copy.
  b2World world(b2Vec2(0, 0));
  b2BodyDef def;
  def.type = body.GetType();
  def.position = body.GetPosition();
  def.angle = body.GetAngle();
  b2Body* copy = world.CreateBody(&def);
  // Box2D puts each new fixture at the head of the body's list, so the list runs newest first.
  // Inserting each one at the front turns it back into the order the parts were added.
  std::vector<const b2Fixture*> oldestFirst;
  for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
    oldestFirst.insert(oldestFirst.begin(), f);
  }
  for (const b2Fixture* f : oldestFirst) {
    // Box2D copies the shape into the new fixture. On a dynamic body a positive density makes it
    // sum the mass again over all fixtures so far. The last call's result is therefore one sum
    // over every fixture, in the engine's newest-first order.
    copy->CreateFixture(f->GetShape(), f->GetDensity());
  }
  return massOf(*copy);
}

TEST_F(CompoundTest, DensityZeroIsStaticAndTheRecordIsACompound) {
  struct Case {
    float density;
    b2BodyType type;
  };
  // A density of 0 makes a static body, and any positive density, however small, makes a dynamic
  // one.
  const Case cases[] = {{0, b2_staticBody}, {0.001f, b2_dynamicBody}, {2, b2_dynamicBody}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density);
    // Emptied each round so the name 'c' is free again, since creating a second object under a
    // taken name is a script error.
    run("objects.world = {}");
    Record* record = build(kBox, c.density);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(c.type, record->body->GetType());
    // The record is set as user data on both the body and its first fixture.
    EXPECT_EQ(record, physics::getUserData(record->body));
    EXPECT_EQ(record, physics::getUserData(record->body->GetFixtureList()));
    EXPECT_EQ(b2Vec2(10, 20), record->body->GetPosition());
    EXPECT_FLOAT_EQ(0.25f, record->body->GetAngle());
    EXPECT_FLOAT_EQ(1, record->body->GetAngularDamping());
    const b2Fixture* fixture = record->body->GetFixtureList();
    EXPECT_FLOAT_EQ(c.density, fixture->GetDensity());
    EXPECT_FLOAT_EQ(0.5f, fixture->GetFriction());
    EXPECT_FLOAT_EQ(0.125f, fixture->GetRestitution());
    // These are the default filter values: category 1, colliding with every category.
    EXPECT_EQ(1, fixture->GetFilterData().categoryBits);
    EXPECT_EQ(0xFFFF, fixture->GetFilterData().maskBits);
    EXPECT_TRUE(record->isCompound);
    EXPECT_TRUE(record->hasInitialAngle);
    EXPECT_FLOAT_EQ(0.25f, record->initialAngle);
    EXPECT_TRUE(record->visible);
    EXPECT_TRUE(record->collisionEnabled);
    EXPECT_EQ(-1, record->sensorType);
    EXPECT_EQ(-1, record->timer);
    EXPECT_EQ(10, record->stepStates[1].x);
    EXPECT_FLOAT_EQ(0.25f, record->stepStates[0].angle);
    EXPECT_EQ(nullptr, record->sprite);
    EXPECT_GE(game().world().depthBuckets().get(0).indexOf("c"), 0);
    // The record's script entry says 'compound' whatever type the table gave ('whatever' here),
    // and its mass mirrors the body's mass.
    EXPECT_EQ("compound", std::string(record->worldEntry.getString("type").c_str()));
    EXPECT_FLOAT_EQ(record->body->GetMass(), record->worldEntry.getNumber("mass"));
    EXPECT_EQ(1, record->worldEntry.getNumber("collisionEnabled"));
    EXPECT_EQ(1, record->worldEntry.getNumber("animFrame"));
    run("_G.assert(objects.world.c.name == 'c' and objects.world.c.restitution == 0.125)");
    // Each round ends with a fresh world, so the next round's body is the only one in it.
    game().world().resetPhysicsWorld(b2Vec2(0, -10), true);
  }
}

TEST_F(CompoundTest, BoxChildSitsAtItsOffsetAndAngle) {
  Record* record = build(kBox);
  ASSERT_NE(nullptr, record);
  ASSERT_EQ(1, fixtureCount(record, b2Shape::e_polygon));
  const b2PolygonShape* box =
      static_cast<const b2PolygonShape*>(record->body->GetFixtureList()->GetShape());
  // The box's centre lies at the child's offset (1, 0), not at the body origin.
  EXPECT_NEAR(1, box->m_centroid.x, 1e-5f);
  EXPECT_NEAR(0, box->m_centroid.y, 1e-5f);
  // The first corner of a 2 x 1 box, (1, 0.5) from the centre, turned by 0.5.
  const b2Vec2 corner = b2Mul(b2Rot(0.5f), b2Vec2(1, 0.5f)) + b2Vec2(1, 0);
  // The order in which Box2D stores the vertices is not assumed; any vertex within 1e-5 of the
  // corner counts. Turned by 0.5, (1, 0.5) becomes about (0.638, 0.918), so the corner is about
  // (1.638, 0.918).
  bool found = false;
  for (int i = 0; i < box->m_count; ++i) {
    found = found || (b2Vec2(box->m_vertices[i] - corner).Length() < 1e-5f);
  }
  EXPECT_TRUE(found);
  // There is one entry per child in the part arrays. Each holds the child's own offset, angle and
  // definition, which the breaking test later uses to place the spawned blocks.
  ASSERT_EQ(1, record->partOffsets.size());
  EXPECT_EQ(b2Vec2(1, 0), record->partOffsets[0]);
  EXPECT_FLOAT_EQ(0.5f, record->partAngles[0]);
  EXPECT_EQ("crate", std::string(record->partDefinitions[0].c_str()));
}

TEST_F(CompoundTest, LineChildAddsOneEdgePerSegment) {
  struct Case {
    const char* vertices;
    int edges;
  };
  // For n vertices a line child adds n - 1 edges. A single vertex or none adds no edge and raises
  // no error. Both {x, y} pairs and named x/y fields are read.
  const Case cases[] = {
      {"{0, 0}, {1, 0}, {1, 1}, {0, 1}", 3},
      {"{x = 0, y = 0}, {x = 2, y = 0}", 1},
      {"{0, 0}", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    run("objects.world = {}");
    game().world().resetPhysicsWorld(b2Vec2(0, -10), true);
    Record* record = build(std::string("{x = 3, y = 0, blockData = {type = 'line', vertices = {") +
                           c.vertices + "}}}");
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(c.edges, fixtureCount(record, b2Shape::e_edge));
  }
  // Offset, not rotated, by the child's place.
  game().world().resetPhysicsWorld(b2Vec2(0, -10), true);
  run("objects.world = {}");
  // For a child at (3, 1) with angle 1, vertex (2, 0) lands at (5, 1), not at (3 + 2cos 1, 1 +
  // 2sin 1). Line vertices thus take the child's offset but not its angle.
  Record* record =
      build("{x = 3, y = 1, angle = 1, blockData = {type = 'line', vertices = {{0, 0}, {2, 0}}}}");
  const b2EdgeShape* line =
      static_cast<const b2EdgeShape*>(record->body->GetFixtureList()->GetShape());
  EXPECT_EQ(b2Vec2(3, 1), line->m_vertex1);
  EXPECT_EQ(b2Vec2(5, 1), line->m_vertex2);
}

TEST_F(CompoundTest, CircleAndPolygonChildren) {
  // The children are a circle at (2, 3), the L moved by (-4, 0), and a child whose type 'triangle'
  // the builder does not know.
  Record* record = build(
      "{x = 2, y = 3, blockData = {type = 'circle', radius = 0.5}}, "
      "{x = -4, y = 0, worldVertices = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, "
      " blockData = {type = 'polygon'}}, "
      "{x = 0, y = 0, blockData = {type = 'triangle'}}");
  ASSERT_NE(nullptr, record);
  ASSERT_EQ(1, fixtureCount(record, b2Shape::e_circle));
  EXPECT_GE(fixtureCount(record, b2Shape::e_polygon), 2);
  float polygonArea = 0;
  for (const b2Fixture* f = record->body->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData mass;
    // ComputeMass at density 1 gives a mass equal to the shape's area. The polygon pieces' masses
    // therefore add up to the L's area.
    f->GetShape()->ComputeMass(&mass, 1);
    if (f->GetType() == b2Shape::e_circle) {
      const b2CircleShape* circle = static_cast<const b2CircleShape*>(f->GetShape());
      EXPECT_EQ(b2Vec2(2, 3), circle->m_p);
      EXPECT_EQ(0.5f, circle->m_radius);
    } else {
      polygonArea += mass.mass;
      EXPECT_LE(mass.center.x, -2);  // offset by (-4, 0)
    }
  }
  // 3 is the area of the L: the 2 x 2 square less its 1 x 1 notch. The decomposed pieces must add
  // up to it within 1e-4.
  EXPECT_NEAR(3, polygonArea, 1e-4f);
  // An unknown type adds no fixture but keeps its part entries.
  EXPECT_EQ(3, record->partOffsets.size());
}

TEST_F(CompoundTest, PartsTakeCompositeOrPlainSprites) {
  // 'tower' resolves in the composite set and 'plank' on the sheet. 'missing' resolves nowhere,
  // and the fourth child names no sprite; those two leave both slots null instead of failing the
  // call.
  Record* record = build(
      "{blockData = {type = 'box', width = 1, height = 1, sprite = 'tower'}}, "
      "{blockData = {type = 'box', width = 1, height = 1, sprite = 'plank'}}, "
      "{blockData = {type = 'box', width = 1, height = 1, sprite = 'missing'}}, "
      "{blockData = {type = 'box', width = 1, height = 1}}");
  ASSERT_NE(nullptr, record);
  ASSERT_EQ(4, record->partSprites.size());
  EXPECT_EQ(compo.ptr(), record->partCompoSprites[0]);
  EXPECT_EQ(nullptr, record->partSprites[0]);
  EXPECT_EQ(nullptr, record->partCompoSprites[1]);
  EXPECT_EQ(sheet->getSprite("plank"), record->partSprites[1]);
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(nullptr, record->partSprites[i]);
    EXPECT_EQ(nullptr, record->partCompoSprites[i]);
  }
}

TEST_F(CompoundTest, ChildrenThatAreNotTablesLeaveEmptyEntriesAtTheEnd) {
  // The string and the number children still get part entries after the box's. They keep a zero
  // offset and an empty definition.
  Record* record = build(std::string(kBox) + ", 'text', 7");
  ASSERT_NE(nullptr, record);
  ASSERT_EQ(3, record->partOffsets.size());
  EXPECT_EQ(b2Vec2(1, 0), record->partOffsets[0]);
  EXPECT_EQ(b2Vec2(0, 0), record->partOffsets[2]);
  EXPECT_TRUE(record->partDefinitions[2].length() == 0);
}

TEST_F(CompoundTest, BadDescriptionsAreScriptErrorsThatLeaveTheWorldAsItWas) {
  // A valid remainder of a table, used where a case breaks only the name or the position.
  const std::string good = "material = {density = 1}, children = {}";
  const std::string box = "{x = 0, y = 0, blockData = {type = 'box', width = 1, height = 1}}";
  struct Case {
    const char* label;
    std::string table;
    const char* message;
  };
  // Errors for a missing sub-table come from the table reader. The rest name the object and, for a
  // child, its index counting from 1. Where a valid box comes first, the error names child 2, and
  // that valid child still leaves no body behind.
  const Case cases[] = {
      {"no material", "{name = 'c', children = {}}",
       "Tried to get value material from table, but type was NIL instead of TABLE"},
      {"no children", "{name = 'c', material = {}}",
       "Tried to get value children from table, but type was NIL instead of TABLE"},
      {"child without block data", "{name = 'c', material = {}, children = {{}}}",
       "Tried to get value blockData from table, but type was NIL instead of TABLE"},
      {"polygon without vertices",
       "{name = 'c', material = {}, children = {{blockData = {type = 'polygon'}}}}",
       "Tried to get value worldVertices from table, but type was NIL instead of TABLE"},
      {"name taken", "{name = 'taken', " + good + "}",
       "createCompoundBodyFromTable: object 'taken': an object of that name exists already"},
      {"x not finite", "{name = 'c', x = 1/0, " + good + "}",
       "createCompoundBodyFromTable: object 'c': x is inf, not a finite number"},
      {"angle not a number", "{name = 'c', angle = 0/0, " + good + "}",
       "createCompoundBodyFromTable: object 'c': angle is "},
      {"negative density", "{name = 'c', material = {density = -1}, children = {}}",
       "createCompoundBodyFromTable: object 'c': the density -1 is negative"},
      {"box of width 0",
       "{name = 'c', material = {density = 1}, children = {" + box +
           ", {blockData = {type = 'box', width = 0, height = 1}}}}",
       "createCompoundBodyFromTable: object 'c': child 2: the size is not positive"},
      {"circle of radius 0",
       "{name = 'c', material = {density = 1}, children = {{blockData = {type = 'circle'}}}}",
       "createCompoundBodyFromTable: object 'c': child 1: the radius 0 is not positive"},
      {"line with a repeated vertex",
       "{name = 'c', material = {}, children = {{blockData = {type = 'line', "
       "vertices = {{0, 0}, {0, 0}}}}}}",
       "createCompoundBodyFromTable: object 'c': child 1: the segment from vertex 1 to 2 is "
       "shorter than 0.005"},
      {"polygon vertex not a number",
       "{name = 'c', material = {}, children = {{worldVertices = {{0, 0}, {1, 1/0}, {0, 1}}, "
       "blockData = {type = 'polygon'}}}}",
       "createCompoundBodyFromTable: object 'c': child 1 vertex 2 y is inf, not a finite number"},
      {"sliver polygon",
       "{name = 'c', material = {density = 1}, children = {" + box +
           ", {worldVertices = {{0, 0}, {2, 0}, {1, 0.01}}, blockData = {type = 'polygon'}}}}",
       "createCompoundBodyFromTable: object 'c': child 2: the polygon cannot be decomposed into "
       "convex pieces"},
      {"collinear polygon",
       "{name = 'c', material = {}, children = {{worldVertices = {{0, 0}, {1, 0}, {2, 0}}, "
       "blockData = {type = 'polygon'}}}}",
       "createCompoundBodyFromTable: object 'c': child 1: the polygon cannot be decomposed into "
       "convex pieces"},
  };
  // Makes 'taken' first so the name-taken case collides with it. The body count is read after it.
  run("createCompoundBodyFromTable({name = 'taken', " + good + "})");
  const int bodies = bodyCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string error = fixture.runError("createCompoundBodyFromTable(" + c.table + ")");
    // Only a fragment has to match. For NaN the case keeps just 'angle is ', as the text a C
    // library prints for NaN ("nan" or "-nan") is implementation-defined.
    EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    EXPECT_EQ(bodies, bodyCount());
    // No object 'c' remains after any refusal, so the next case can use that name too.
    EXPECT_EQ(nullptr, game().world().findObject("c"));
  }
  // No objects.world: the same table-type error.
  run("objects.world = nil");
  EXPECT_NE(std::string::npos,
            fixture.runError("createCompoundBodyFromTable({name = 'c', " + good + "})")
                .find("Tried to get value world from table"));
}

// The compound's position within 10000 units of the origin, its children's offsets,
// sizes and vertices within 1000 of its own: the last value accepted and the first refused.
TEST_F(CompoundTest, PositionsAndSizesStayInTheWorldsRange) {
  struct Case {
    const char* label;
    const char* accepted;
    const char* refused;
    const char* message;
  } cases[] = {
      {"x", "x = 10000, children = {%s}", "x = 10000.001, children = {%s}",
       "x is 10000.001, outside the range -10000 to 10000"},
      {"y", "y = -10000, children = {%s}", "y = -10000.001, children = {%s}",
       "y is -10000.001, outside the range -10000 to 10000"},
      {"child offset",
       "children = {{x = 999.5, y = 0, blockData = {type = 'box', width = 1, "
       "height = 1}}}",
       "children = {{x = 1000.0001, y = 0, blockData = {type = 'box', width = 1, height = 1}}}",
       "child 1 x is 1000.0001, outside the range -1000 to 1000"},
      {"box width", "children = {{blockData = {type = 'box', width = 1000, height = 1}}}",
       "children = {{blockData = {type = 'box', width = 1e20, height = 1}}}",
       "child 1 width is 1e+20, outside the range -1000 to 1000"},
      {"circle radius", "children = {{blockData = {type = 'circle', radius = 1000}}}",
       "children = {{blockData = {type = 'circle', radius = 1000.0001}}}",
       "child 1 radius is 1000.0001, outside the range -1000 to 1000"},
      {"polygon vertex",
       "children = {{worldVertices = {{-1000, 0}, {1000, 0}, {0, 1000}}, "
       "blockData = {type = 'polygon'}}}",
       "children = {{worldVertices = {{-1000, 0}, {1000.0001, 0}, {0, 1000}}, "
       "blockData = {type = 'polygon'}}}",
       "child 1 vertex 2 x is 1000.0001, outside the range -1000 to 1000"},
      {"line vertex on the body",
       "children = {{x = 500, blockData = {type = 'line', vertices = {{0, 0}, {500, 0}}}}}",
       "children = {{x = 500, blockData = {type = 'line', vertices = {{0, 0}, {500.0001, 0}}}}}",
       "child 1 vertex 2 x on the body is 1000.0001, outside the range -1000 to 1000"},
  };
  const std::string box = "{blockData = {type = 'box', width = 1, height = 1}}";
  // Puts a valid unit-box child wherever a case's fields hold %s, so the position cases still have
  // one part. Density 0 keeps every one of these bodies static, and static compounds sum no mass.
  const auto table = [&](const std::string& name, std::string fields) {
    const size_t slot = fields.find("%s");
    if (slot != std::string::npos) {
      fields.replace(slot, 2, box);
    }
    return "createCompoundBodyFromTable({name = '" + name +
           "', material = {density = 0, friction = 0, restitution = 0}, " + fields + "})";
  };
  // Each accepted body needs its own name (ok0, ok1, and so on), since a taken name is refused.
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    run(table("ok" + std::to_string(made++), c.accepted));
    // Counted after the accepted body is made, so only the refused call could change it.
    const int bodies = bodyCount();
    const std::string error = fixture.runError(table("c", c.refused));
    // The number in the message is the value printed back. For example, 1e20 shows as 1e+20, and a
    // line vertex is checked on the body, so 500 + 500.0001 gives 1000.0001.
    EXPECT_NE(std::string::npos,
              error.find(std::string("createCompoundBodyFromTable: object 'c': ") + c.message))
        << error;
    EXPECT_EQ(bodies, bodyCount());
    EXPECT_EQ(nullptr, game().world().findObject("c"));
  }
  // A dynamic compound whose parts have no usable mass together: refused as well.
  const std::string error = fixture.runError(
      "createCompoundBodyFromTable({name = 'c', material = {density = 1e-45, friction = 0, "
      "restitution = 0}, children = {{blockData = {type = 'circle', radius = 1}}}})");
  // Even a single unit circle at density 1e-45 has no usable mass. The check therefore covers one
  // part alone, not only sums of parts.
  EXPECT_NE(std::string::npos,
            error.find("createCompoundBodyFromTable: object 'c': child 1: the circle is too small "
                       "or too large to have a mass"))
      << error;
}

// Box2D aborts on a body's mass without a positive inertia; the decomposed polygon's
// pieces went to it unchecked. Each kind of part at the densities where its mass ends, on
// both sides, and parts that only fail together.
TEST_F(CompoundTest, EveryPartHasAUsableMassOrTheCallIsAScriptError) {
  // The call a script made that ended the process, exactly.
  const std::string error = fixture.runError(
      "createCompoundBodyFromTable({name='k', x=0, y=0, angle=0, material={density=1e-45, "
      "friction=0.5, restitution=0.1}, children={{x=0, y=0, angle=0, blockData={type='polygon', "
      "sprite=''}, worldVertices={{0,0},{10,0},{0,10}}}}})");
  // The whole message, naming the object and the child, comes back as a script error, and no
  // object 'k' is left.
  EXPECT_NE(std::string::npos,
            error.find("createCompoundBodyFromTable: object 'k': child 1: the polygon is too "
                       "small or too large to have a mass"))
      << error;
  EXPECT_EQ(nullptr, game().world().findObject("k"));

  // The three far circles, in the order they are declared. In the engine's newest-first sum, the
  // third one cancels the inertia.
  const std::string farCircles = kFarCircles[0] + ", " + kFarCircles[1] + ", " + kFarCircles[2];
  struct Case {
    const char* label;
    std::string children;
    float accepted;  // the last density accepted (nothing when 0)
    float refused;   // the first refused
    const char* message;
  };
  // Each case brackets the density where the mass ends. The accepted density makes a body with
  // positive inertia, and where both densities are given they are neighbouring floats. kTriangle
  // has area 50, so its mass is 50 times the density.
  const Case cases[] = {
      {"polygon, small", kTriangle, 5.87760628e-41f, 5.87746615e-41f,
       "child 1: the polygon is too small or too large to have a mass"},
      {"polygon, large", kTriangle, 1.02084695e+35f, 1.02084705e+35f,
       "child 1: the polygon is too small or too large to have a mass"},
      {"polygon of several pieces", kLShape, 0, 1e-45f,
       "child 1: the polygon is too small or too large to have a mass"},
      {"circle, small", kUnitCircle, 1.87085817e-39f, 1.87085676e-39f,
       "child 1: the circle is too small or too large to have a mass"},
      {"circle, large", kUnitCircle, 1.08315227e+38f, 1.08315237e+38f,
       "child 1: the circle is too small or too large to have a mass"},
      {"box, small", kUnitBox, 1.76324167e-38f, 1.76324153e-38f,
       "child 1: the box is too small or too large to have a mass"},
      // Each part alone has a mass; the second one's sum overflows.
      {"polygon after a circle", kUnitCircle + ", " + kLShape, 0, 5e37f,
       "child 2: the polygon is too small or too large to have a mass"},
      {"circle after a polygon", kLShape + ", " + kUnitCircle, 0, 5e37f,
       "child 2: the circle is too small or too large to have a mass"},
      {"circles summed in the engine's order", farCircles, 0, 1,
       "child 3: the circle is too small or too large to have a mass"},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // An accepted density of 0 marks a case with no accepted side: parts that fail only together,
    // or that fail at every density.
    if (c.accepted != 0) {
      const std::string name = "ok" + std::to_string(made++);
      run(compoundCall(name, c.accepted, c.children));
      Record* record = game().world().findObject(name.c_str());
      ASSERT_NE(nullptr, record);
      // The density reaches the fixture unrounded because compoundCall prints nine significant
      // digits.
      EXPECT_EQ(c.accepted, record->body->GetFixtureList()->GetDensity());
      EXPECT_GT(record->body->GetInertia(), 0);
    }
    const int bodies = bodyCount();
    const std::string refused = fixture.runError(compoundCall("c", c.refused, c.children));
    EXPECT_NE(std::string::npos,
              refused.find(std::string("createCompoundBodyFromTable: object 'c': ") + c.message))
        << refused;
    // A refusal leaves the world's body count where it was before the call.
    EXPECT_EQ(bodies, bodyCount());
    EXPECT_EQ(nullptr, game().world().findObject("c"));
  }
  // Alone, each of those has a mass at that density.
  run(compoundCall("circle", 5e37f, kUnitCircle));
  run(compoundCall("l", 5e37f, kLShape));
  // A static compound sums no mass: the density that no dynamic one may have is fine.
  run(compoundCall("static", 0, kTriangle));
  // Edges carry no mass: a dynamic compound of lines alone is made at any density.
  run(compoundCall("lines", 1e-45f, kLine));
  EXPECT_NE(nullptr, game().world().findObject("lines"));

  // Box2D sums the mass once, after the last part: parts whose sum has no mass only
  // part-way make a body (Box2D, summing after each part, would have aborted part-way).
  // The far circles with one more on the other side, and an L so far out that its first
  // piece alone has no inertia.
  const std::string farL =
      "{x = 891, worldVertices = {{0, 0}, {1.5, 0}, {1.5, 0.05}, {0.1, 0.05}, {0.1, 0.5}, "
      "{0, 0.5}}, blockData = {type = 'polygon'}}";
  const std::string partWay[] = {
      farCircles + ", {x = -893, blockData = {type = 'circle', radius = 0.5}}",
      farL,
  };
  for (const std::string& children : partWay) {
    SCOPED_TRACE(children);
    // Emptied so that the name 'c' can be reused in the next round.
    run("objects.world = {}");
    run(compoundCall("c", 1, children));
    Record* record = game().world().findObject("c");
    ASSERT_NE(nullptr, record);
    EXPECT_GT(record->body->GetInertia(), 0);
    EXPECT_EQ(record->body->GetMass(), record->worldEntry.getNumber("mass"));
    // One step runs the body through the solver with the mass that was summed once, at the end.
    game().world().getPhysicsWorld()->Step(1 / 60.0f, 8, 3);
    // Reset so that the next set of parts is built in an empty world.
    game().world().resetPhysicsWorld(b2Vec2(0, -10), true);
  }
}

// The fixtures are made without a density and the mass summed once at the end: the mass,
// inertia and centre are those Box2D gives the same fixtures added one by one, bit for
// bit.
TEST_F(CompoundTest, TheMassIsTheOneBox2DSumsFixtureByFixture) {
  std::string grid;
  const std::string kinds[] = {kUnitBox, kUnitCircle, kLShape, kLine};
  // Forty parts cycling through box, circle, L and line, on a grid of 8 columns by 5 rows, 3 units
  // apart.
  for (int i = 0; i < 40; ++i) {
    const std::string& part = kinds[i % 4];
    // substr(0, 1) is the opening brace and substr(1) the rest, so the position goes in first. For
    // example, part 9 is "{x = 3, y = 3, blockData = {type = 'circle', radius = 1}}".
    grid += (i ? ", " : "") + part.substr(0, 1) + "x = " + std::to_string(i % 8 * 3) +
            ", y = " + std::to_string(i / 8 * 3) + ", " + part.substr(1);
  }
  struct Case {
    const char* label;
    std::string children;
    float density;
  };
  // The cases cover many parts, far-out circles whose sum depends on order, the smallest density a
  // triangle takes, lines alone with no mass, and a static body at density 0.
  const Case cases[] = {
      {"one box", kBox, 1},
      {"box, circle, L and line",
       std::string(kBox) + ", " + kUnitCircle + ", " + kLShape + ", " + kLine, 2.5f},
      {"forty parts", grid, 0.75f},
      {"far out, where the order of the sums counts", kFarCircles[0] + ", " + kFarCircles[1], 1},
      {"the smallest density a triangle takes", kTriangle, 5.87760628e-41f},
      {"lines alone", kLine, 3},
      {"static", std::string(kBox) + ", " + kLShape, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    run("objects.world = {}");
    run(compoundCall("c", c.density, c.children));
    const Record* record = game().world().findObject("c");
    ASSERT_NE(nullptr, record);
    // The body's mass, inertia and both centres must equal, bit for bit, those of the copy Box2D
    // summed fixture by fixture.
    EXPECT_EQ(massSummedAfterEachFixture(*record->body), massOf(*record->body));
    game().world().resetPhysicsWorld(b2Vec2(0, -10), true);
  }

  // The same from the shape list.
  run("clearShapesArray(); clearVertices(); addVertex(0, 0); addVertex(1, 0); addVertex(0, 1)");
  // The same grid as above, added through the C++ entry points rather than the script.
  for (int i = 0; i < 40; ++i) {
    const float x = float(i % 8 * 3);
    const float y = float(i / 8 * 3);
    switch (i % 4) {
      case 0:
        game().world().addBoxToCompoundListLua("b", x, y, 0.5f, 2, 1);
        break;
      case 1:
        game().world().addCircleToCompoundListLua("c", x, y, 0, 0.75f);
        break;
      case 2:
        game().world().addPolygonToCompoundListLua("p", x, y, 0, 0, 0);
        break;
      default:
        game().world().addLineToCompoundListLua("l", x, y, 0, 0, 0);
        break;
    }
  }
  // A final shape, which the body leaves out, so all forty grid shapes go into it.
  run("addCircleToCompoundList('last', 0, 0, 0, 1)");
  // Both bodies are made from the same list, which the first call leaves in place.
  for (float density : {1.5f, 0.0f}) {
    SCOPED_TRACE(density);
    b2Body* body = nullptr;
    const vxtest::Thrown made = vxtest::thrownBy([&] {
      body = game().world().createCompoundBody(5, 6, 0.5f, density, 0.25f, 0, false, false, 0);
    });
    ASSERT_EQ("none", made.kind) << made.message;
    EXPECT_EQ(massSummedAfterEachFixture(*body), massOf(*body));
    // Destroyed through the physics world directly, so the next density starts without this body.
    game().world().getPhysicsWorld()->DestroyBody(body);
  }
}

TEST_F(CompoundTest, TheShapeListIsNeverABody) {
  run("clearVertices(); addVertex(0, 0); addVertex(1, 0); addVertex(1, 1); addVertex(0, 1)");
  // A 2 x 4 box placed at (1, 2), so its centroid is (1, 2).
  run("addBoxToCompoundList('b', 1, 2, 0.5, 2, 4)");
  run("addPolygonToCompoundList('p', 5, 5, 0, 0, 0)");
  run("addLineToCompoundList('l', 0, 0, 0, 0, 0)");
  run("addCircleToCompoundList('c', 3, 4, 0, 1.5)");
  // One box, one polygon on the square, three edges on the square's four vertices, and one circle
  // make six shapes, with one name kept per shape.
  EXPECT_EQ(1 + 1 + 3 + 1, game().world().compoundShapes().size());
  EXPECT_EQ(game().world().compoundShapes().size(), game().world().compoundShapeNames().size());
  const b2PolygonShape* box =
      static_cast<const b2PolygonShape*>(game().world().compoundShapes()[0]);
  EXPECT_NEAR(1, box->m_centroid.x, 1e-5f);
  EXPECT_NEAR(2, box->m_centroid.y, 1e-5f);
  const b2CircleShape* circle =
      static_cast<const b2CircleShape*>(game().world().compoundShapes()[5]);
  EXPECT_EQ(b2Vec2(3, 4), circle->m_p);
  EXPECT_EQ(1.5f, circle->m_radius);

  const int bodies = bodyCount();
  // Neither setting shape parameters nor finalizeCompoundObject turns the list into a body.
  run("setCompoundShapeLinearDamping('b', 1); setCompoundShapeParameter('b', 1, 2)");
  run("finalizeCompoundObject('x', 0, 0, 0, 1, 0, 0, true, false, 0)");
  EXPECT_EQ(bodies, bodyCount());

  // A polygon Box2D would refuse is a script error, and nothing is added.
  run("clearVertices(); addVertex(0, 0); addVertex(1, 0); addVertex(2, 0)");
  EXPECT_NE("", fixture.runError("addPolygonToCompoundList('bad', 0, 0, 0, 0, 0)"));
  // The refused polygon added nothing, so the list still holds six shapes.
  EXPECT_EQ(6, game().world().compoundShapes().size());

  run("clearShapesArray()");
  // Clearing empties the shapes and their names together.
  EXPECT_EQ(0, game().world().compoundShapes().size());
  EXPECT_EQ(0, game().world().compoundShapeNames().size());
}

TEST_F(CompoundTest, CompoundBodyFromTheShapeListLeavesOutTheLastShape) {
  // With three vertices the polygon is a triangle and the line gives two edges. The list then
  // holds a box, a circle, a triangle and two edges.
  run("clearVertices(); addVertex(0, 0); addVertex(1, 0); addVertex(0, 1)");
  run("addBoxToCompoundList('b', 1, 2, 0, 2, 4); addCircleToCompoundList('c', 3, 4, 0, 1)");
  run("addPolygonToCompoundList('p', 0, 0, 0, 0, 0); addLineToCompoundList('l', 0, 0, 0, 0, 0)");
  struct Case {
    float density;
    b2BodyType type;
  };
  // Both densities use the same list, which each call leaves in place.
  for (const Case& c : {Case{2, b2_dynamicBody}, Case{0, b2_staticBody}}) {
    SCOPED_TRACE(c.density);
    b2Body* body = nullptr;
    const vxtest::Thrown made = vxtest::thrownBy([&] {
      body = game().world().createCompoundBody(5, 6, 0.5f, c.density, 0.25f, 0, false, false, 0);
    });
    ASSERT_EQ("none", made.kind) << made.message;
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(c.type, body->GetType());
    EXPECT_EQ(b2Vec2(5, 6), body->GetPosition());
    int polygons = 0, circles = 0, edges = 0;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      polygons += f->GetType() == b2Shape::e_polygon;
      circles += f->GetType() == b2Shape::e_circle;
      edges += f->GetType() == b2Shape::e_edge;
      // Every fixture gets the body's density and the friction 0.25 passed after it.
      EXPECT_FLOAT_EQ(c.density, f->GetDensity());
      EXPECT_FLOAT_EQ(0.25f, f->GetFriction());
    }
    // Box, circle, polygon and the first two of the three edges.
    EXPECT_EQ(2, polygons);
    EXPECT_EQ(1, circles);
    EXPECT_EQ(1, edges);
    game().world().getPhysicsWorld()->DestroyBody(body);
  }
  // Two circles that each have a mass but not together (the sum overflows): refused at
  // the second, no body made.
  run("clearShapesArray(); addCircleToCompoundList('heavy', 0, 0, 0, 1); "
      "addCircleToCompoundList('heavier', 0, 0, 0, 1); addCircleToCompoundList('last', 0, 0, 0, "
      "1)");
  const int before = bodyCount();
  const vxtest::Thrown overflow = vxtest::thrownBy(
      [&] { game().world().createCompoundBody(0, 0, 0, 1e38f, 0, 0, false, false, 0); });
  // The refusal is a LuaException naming the shape at which the running sum first has no usable
  // mass.
  EXPECT_EQ("LuaException", overflow.kind);
  EXPECT_NE(std::string::npos,
            overflow.message.find("createCompoundBody: shape 'heavier': the shapes up to this one "
                                  "have no usable mass together"))
      << overflow.message;
  EXPECT_EQ(before, bodyCount());
  // Three circles that each have a mass, and the first two together, but whose inertia
  // the engine's order of summing (newest first) cancels at the third.
  const std::string farCircles =
      "clearShapesArray(); addCircleToCompoundList('a', 893.082886, 0, 0, 0.582843065); "
      "addCircleToCompoundList('b', 893.088867, 0, 0, 0.501229703); "
      "addCircleToCompoundList('c', 893.079407, 0, 0, 0.539060235); ";
  // With 'last' left out, the list ends at the far circle 'c'.
  run(farCircles + "addCircleToCompoundList('last', 0, 0, 0, 1)");
  const vxtest::Thrown cancelled = vxtest::thrownBy(
      [&] { game().world().createCompoundBody(0, 0, 0, 1, 0, 0, false, false, 0); });
  EXPECT_NE(std::string::npos,
            cancelled.message.find("createCompoundBody: shape 'c': the shapes up to this one "
                                   "have no usable mass together"))
      << cancelled.message;
  EXPECT_EQ(before, bodyCount());
  // The same circles with a line after them: its edges bring no mass, so the refusal
  // still names the last shape that brings one, not the line the list ends in.
  run(farCircles +
      "clearVertices(); addVertex(0, 0); addVertex(1, 0); addVertex(1, 1); "
      "addLineToCompoundList('edges', 0, 0, 0, 0, 0); addCircleToCompoundList('last', 0, 0, 0, "
      "1)");
  const vxtest::Thrown endsInALine = vxtest::thrownBy(
      [&] { game().world().createCompoundBody(0, 0, 0, 1, 0, 0, false, false, 0); });
  EXPECT_EQ("LuaException", endsInALine.kind);
  EXPECT_NE(std::string::npos,
            endsInALine.message.find("createCompoundBody: shape 'c': the shapes up to this one "
                                     "have no usable mass together"))
      << endsInALine.message;
  EXPECT_EQ(before, bodyCount());
  // With a fourth on the other side they have a mass: Box2D sums once, after the last.
  run(farCircles +
      "addCircleToCompoundList('d', -893, 0, 0, 0.5); addCircleToCompoundList('last', 0, 0, 0, 1)");
  b2Body* restored = nullptr;
  const vxtest::Thrown made = vxtest::thrownBy(
      [&] { restored = game().world().createCompoundBody(0, 0, 0, 1, 0, 0, false, false, 0); });
  ASSERT_EQ("none", made.kind) << made.message;
  EXPECT_GT(restored->GetInertia(), 0);
  game().world().getPhysicsWorld()->DestroyBody(restored);
  // Cleared so that the next list starts empty.
  run("clearShapesArray()");
  // A box of no size would reach Box2D as a polygon without area: refused, no body made.
  run("addBoxToCompoundList('flat', 0, 0, 0, 0, 1); addCircleToCompoundList('last', 0, 0, 0, 1)");
  const int bodies = bodyCount();
  const vxtest::Thrown thrown = vxtest::thrownBy(
      [&] { game().world().createCompoundBody(0, 0, 0, 1, 0, 0, false, false, 0); });
  EXPECT_EQ("LuaException", thrown.kind);
  EXPECT_NE(std::string::npos, thrown.message.find("createCompoundBody: shape 'flat'"))
      << thrown.message;
  EXPECT_EQ(bodies, bodyCount());
}

TEST_F(CompoundTest, BreakingACompoundSpawnsItsBlocksWhereTheyAre) {
  // Removal looks up the object's block definition ("", as the table names none).
  lua::LuaTable blocks(&fixture.lua());
  lua::LuaTable none(&fixture.lua());
  blocks.setTable("", none);
  lua::LuaTable blockTable = game().blockTable();
  blockTable.setTable("blocks", blocks);
  // A script stub that only records each spawn call, so no spawned block makes a body.
  run("spawned = {}; function spawnNewObject(name, definition, x, y, angle) "
      "spawned[#spawned + 1] = {name = name, definition = definition, x = x, y = y, "
      "angle = angle} end");
  // Two parts: kBox at (1, 0) turned by 0.5, and a circle 'stone' at (-2, 1).
  Record* record = build(std::string(kBox) +
                         ", {x = -2, y = 1, angle = 0, definition = 'stone', "
                         "blockData = {type = 'circle', radius = 0.5}}");
  ASSERT_NE(nullptr, record);
  const int bodies = bodyCount();
  const vxtest::Thrown broken =
      vxtest::thrownBy([&] { game().world().spawnBrokenCompoundBodies(record); });
  ASSERT_EQ("none", broken.kind) << broken.message;
  EXPECT_EQ(nullptr, game().world().findObject("c"));
  // Only the compound's body goes; the spawns add none, so the count falls by exactly one.
  EXPECT_EQ(bodies - 1, bodyCount());
  struct Expected {
    const char* name;
    const char* definition;
    b2Vec2 offset;
    float angle;
  };
  // The names are the compound's name plus the part's index, counting from 0.
  const Expected expected[] = {{"c_0", "crate", b2Vec2(1, 0), 0.5f},
                               {"c_1", "stone", b2Vec2(-2, 1), 0}};
  lua::LuaTable spawned = game().getTable("spawned");
  ASSERT_EQ(2, spawned.size());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const lua::LuaTable s = spawned.getTable(i + 1);
    // A part's world place is the body's transform applied to its offset. Part 0 at (1, 0) under
    // angle 0.25 lands near (10 + cos 0.25, 20 + sin 0.25), about (10.969, 20.247).
    const b2Vec2 at = b2Mul(b2Transform(b2Vec2(10, 20), b2Rot(0.25f)), expected[i].offset);
    EXPECT_EQ(expected[i].name, std::string(s.getString("name").c_str()));
    EXPECT_EQ(expected[i].definition, std::string(s.getString("definition").c_str()));
    EXPECT_NEAR(at.x, s.getNumber("x"), 1e-4f);
    EXPECT_NEAR(at.y, s.getNumber("y"), 1e-4f);
    // A spawned block's angle is the body's 0.25 plus the part's own angle, so 0.75 for the crate
    // and 0.25 for the stone.
    EXPECT_NEAR(0.25f + expected[i].angle, s.getNumber("angle"), 1e-5f);
  }
}

}  // namespace
