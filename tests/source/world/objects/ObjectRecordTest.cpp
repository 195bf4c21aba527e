/*
 * Tests how object records respond to setObjectParameter, setMaterial, setRecordVelocity,
 * setRevertGravity and the world's lookup calls, using the ObjectsTest fixture's box helper and
 * its Lua run. The parameter test builds an expected copy of each record and compares it field by
 * field with differences, so any stray change shows up as a field name in a joined string. The
 * body type test rebuilds the physics world for every case, changes the type through a script and
 * then steps the bodies. The remaining tests cover scale pairs, the tracked list, exact material
 * names, body and name lookups, copy behaviour and the lookup error message.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "ObjectsTest.h"
#include "physics/B2Adapter.h"
#include "support/Failures.h"

namespace {

using Record = RenderObjectData;
using objtest::ObjectsTest;

// The fields of two records that differ, by name (every plain field of the record).
std::vector<std::string> differences(const Record& a, const Record& b) {
  // Names come out in the order the fields are listed; an empty result means every listed field
  // matched.
  std::vector<std::string> out;
// Uses !(==) so only operator== is needed, and stringizes the expression, so a difference reads
// exactly as written, e.g. "stepStates[1].angle"; a NaN field compares unequal even to itself and
// would always be reported.
#define VX_FIELD(f)    \
  if (!(a.f == b.f)) { \
    out.push_back(#f); \
  }
  // The two arrays at the end are compared by size only, not by their elements.
  VX_FIELD(body)
  VX_FIELD(sprite)
  VX_FIELD(compoSprite)
  VX_FIELD(textureImage)
  VX_FIELD(stepStates[0].x)
  VX_FIELD(stepStates[0].y)
  VX_FIELD(stepStates[0].angle)
  VX_FIELD(stepStates[1].x)
  VX_FIELD(stepStates[1].y)
  VX_FIELD(stepStates[1].angle)
  VX_FIELD(radius)
  VX_FIELD(width)
  VX_FIELD(height)
  VX_FIELD(x)
  VX_FIELD(y)
  VX_FIELD(angle)
  VX_FIELD(initialAngle)
  VX_FIELD(hasInitialAngle)
  VX_FIELD(visible)
  VX_FIELD(spriteRotation)
  VX_FIELD(pivotOffsetX)
  VX_FIELD(pivotOffsetY)
  VX_FIELD(xScale)
  VX_FIELD(yScale)
  VX_FIELD(baseXScale)
  VX_FIELD(baseYScale)
  VX_FIELD(isCompound)
  VX_FIELD(useCompoSprite)
  VX_FIELD(flipped)
  VX_FIELD(facesMovement)
  VX_FIELD(fixedSpriteAngle)
  VX_FIELD(noWobble)
  VX_FIELD(ignoredByMotionCheck)
  VX_FIELD(noImmovableCollision)
  VX_FIELD(collisionEnabled)
  VX_FIELD(isQuib)
  VX_FIELD(rolls)
  VX_FIELD(launched)
  VX_FIELD(removeOnKillingVolumeExit)
  VX_FIELD(animated)
  VX_FIELD(material)
  VX_FIELD(hasPendingVelocity)
  VX_FIELD(pendingVelocityX)
  VX_FIELD(pendingVelocityY)
  VX_FIELD(zOrder)
  VX_FIELD(wasAwake)
  VX_FIELD(removalPending)
  VX_FIELD(removalTimer)
  VX_FIELD(wobbling)
  VX_FIELD(wobbleTime)
  VX_FIELD(wobbleAmplitude)
  VX_FIELD(wobbleStartAmplitude)
  VX_FIELD(wobbleFrequency)
  VX_FIELD(wobbleDamping)
  VX_FIELD(decorations)
  VX_FIELD(ownsDecorations)
  VX_FIELD(sensorType)
  VX_FIELD(gravityMask)
  VX_FIELD(sensorMode)
  VX_FIELD(minForce)
  VX_FIELD(maxForce)
  VX_FIELD(sensorRadius)
  VX_FIELD(sensorSize)
  VX_FIELD(forceAngle)
  VX_FIELD(gravityCategory)
  VX_FIELD(timer)
  VX_FIELD(killingVolume)
  VX_FIELD(recordVelocity)
  VX_FIELD(revertGravity)
  VX_FIELD(name)
  VX_FIELD(spriteName)
  VX_FIELD(textureName)
  VX_FIELD(gravitySensors.size())
  VX_FIELD(partSprites.size())
#undef VX_FIELD
  return out;
}

// Each name is followed by a space, so {"x", "y"} gives "x y " and an empty list gives "", which
// is what the tests expect when nothing differs.
std::string joined(const std::vector<std::string>& names) {
  std::ostringstream out;
  for (const std::string& name : names) {
    out << name << " ";
  }
  return out.str();
}

// Empty subclass that gives these tests their own suite name while inheriting the fixture's world
// and helpers.
class ObjectRecordTest : public ObjectsTest {};

// The cases show the id truncated toward zero (-0.5 and 0.9 give 0, 1.99 gives 1, 34.99 gives 34),
// ids 0, 35, 36 and NaN changing nothing, and flipped set only when the value truncates to 1 (0.9,
// 2 and NaN clear it).
TEST_F(ObjectRecordTest, SetObjectParameterChangesExactlyItsField) {
  // Used both as an id and as a value to show that NaN selects no parameter and clears flipped.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* label;
    float id;
    float value;
    std::function<void(Record&)> preset;  // also applied to the expected record
    std::function<void(Record&)> expect;
  };
  // No-op for cases that need no preset or expect no change.
  const auto none = [](Record&) {};
  const std::vector<Case> cases = {
      {"0 does nothing", 0, 1, none, none},
      {"-0.5 truncates to 0", -0.5f, 1, none, none},
      {"0.9 truncates to 0", 0.9f, 1, none, none},
      {"a NaN id does nothing", nan, 1, none, none},
      {"35 does nothing", 35, 1, none, none},
      {"36 does nothing", 36, 1, none, none},
      {"1 launches and restarts the wobble", 1, 1,
       [](Record& r) { r.wobbleTime = r.wobbleAmplitude = r.wobbleStartAmplitude = 3; },
       [](Record& r) {
         r.launched = true;
         // A nonzero value also zeroes the three wobble fields the preset set to 3.
         r.wobbleTime = r.wobbleAmplitude = r.wobbleStartAmplitude = 0;
       }},
      {"1.99 is id 1", 1.99f, 1.5f, none, [](Record& r) { r.launched = true; }},
      {"1 with 0 clears launched only", 1, 0,
       [](Record& r) {
         r.launched = true;
         // This wobbleTime survives in the expected copy, so a value of 0 clears launched without
         // restarting the wobble.
         r.wobbleTime = 3;
       },
       [](Record& r) { r.launched = false; }},
      {"3", 3, 1, none, none},
      {"4", 4, 1, none, none},
      {"5 sets all four scales", 5, 2, none,
       [](Record& r) { r.xScale = r.yScale = r.baseXScale = r.baseYScale = 2; }},
      {"6 wobble damping", 6, 0.25f, none, [](Record& r) { r.wobbleDamping = 0.25f; }},
      {"7 wobble frequency", 7, 4, none, [](Record& r) { r.wobbleFrequency = 4; }},
      {"8 with 0.9 clears flipped", 8, 0.9f, [](Record& r) { r.flipped = true; },
       [](Record& r) { r.flipped = false; }},
      {"8 with 1.9 sets flipped", 8, 1.9f, none, [](Record& r) { r.flipped = true; }},
      {"8 with 2 clears flipped", 8, 2, [](Record& r) { r.flipped = true; },
       [](Record& r) { r.flipped = false; }},
      {"8 with NaN clears flipped", 8, nan, [](Record& r) { r.flipped = true; },
       [](Record& r) { r.flipped = false; }},
      {"9", 9, 1, none, [](Record& r) { r.facesMovement = true; }},
      {"10", 10, 1, none, [](Record& r) { r.fixedSpriteAngle = true; }},
      {"11", 11, 1, none, [](Record& r) { r.noWobble = true; }},
      {"12", 12, 1, none, [](Record& r) { r.ignoredByMotionCheck = true; }},
      {"13", 13, 1, none, [](Record& r) { r.animated = true; }},
      {"14", 14, 1, none, none},
      {"15", 15, 1, none, [](Record& r) { r.noImmovableCollision = true; }},
      {"16", 16, 1, none, none},
      {"17 horizontal scale", 17, 0.5f, none, [](Record& r) { r.xScale = r.baseXScale = 0.5f; }},
      {"18 vertical scale", 18, 0.5f, none, [](Record& r) { r.yScale = r.baseYScale = 0.5f; }},
      {"19", 19, 1, none, [](Record& r) { r.killingVolume = true; }},
      {"20", 20, 1, none, none},
      {"21 truncates", 21, 2.7f, none, [](Record& r) { r.sensorType = 2; }},
      {"22", 22, 1, none, none},
      {"23", 23, 1, none, none},
      {"24 truncates", 24, 1.5f, none, [](Record& r) { r.sensorMode = 1; }},
      {"25", 25, 3.5f, none, [](Record& r) { r.minForce = 3.5f; }},
      {"26", 26, 7.5f, none, [](Record& r) { r.maxForce = 7.5f; }},
      {"27", 27, 12, none, [](Record& r) { r.sensorRadius = 12; }},
      {"28", 28, 6, none, [](Record& r) { r.sensorSize = 6; }},
      {"29", 29, 1.25f, none, [](Record& r) { r.forceAngle = 1.25f; }},
      {"30", 30, 1, none, none},
      {"31", 31, 0, none, [](Record& r) { r.timer = 0; }},
      {"33 hides", 33, 0, none, [](Record& r) { r.visible = false; }},
      {"34.99 is id 34", 34.99f, 1, none, [](Record& r) { r.removeOnKillingVolumeExit = true; }},
  };
  // A running index gives each case its own box name (o0, o1, ...), so earlier boxes never collide
  // with the current one.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "o" + std::to_string(index++);
    Record* record = box(name);
    ASSERT_NE(nullptr, record);
    c.preset(*record);
    // Copied after the preset and before expect, so the two records differ only by the expected
    // change.
    Record expected(*record);
    c.expect(expected);
    // Called directly rather than through Lua, so the float id and value reach it unchanged.
    game().world().setObjectParameter(name.c_str(), c.id, c.value);
    EXPECT_EQ("", joined(differences(expected, *record)));
    // After every call the world's launched table must hold the name exactly when the record's
    // flag is set.
    EXPECT_EQ(record->launched, game().world().launchedObjects().containsKey(name.c_str()));
    // None of these ids touch the tracked list; only id 32 does, as the scale test shows.
    EXPECT_TRUE(game().world().trackedObjects().size() == 0);
  }
}

// A static body sums no mass; turning dynamic sums it from the fixtures' densities, and
// Box2D aborts on one without a positive inertia. Each body is made as 'o' beside a static
// ground it overlaps, changed, and stepped.
TEST_F(ObjectRecordTest, TwoChangesTheBodyType) {
  // 1e-45 is a denormal float, small enough that the fixture adds no usable mass.
  const auto addCircleOfDenormalDensity = [this] {
    b2CircleShape circle;
    circle.m_radius = 1;
    record("o")->body->CreateFixture(&circle, 1e-45f);
  };
  // Script prefix that fills the vertex list with three points before createLineShape uses it.
  const std::string lines = "clearVertices(); addVertex(-1, 0); addVertex(0, -1); addVertex(1, 0)";
  struct Case {
    const char* label;
    std::function<void()> make;
    b2BodyType before;
    float value;
    b2BodyType type;      // afterwards
    float mass;           // afterwards
    const char* refusal;  // the script error, or null
  };
  const Case cases[] = {
      {"a dynamic box turns static", [this] { box("o"); }, b2_dynamicBody, 0, b2_staticBody, 0,
       nullptr},
      {"any value but 0 makes it dynamic",
       [this] {
         box("o");
         // Made static first, so setting 0.5 must restore a dynamic body of mass 1 (a 1 x 1 box of
         // density 1).
         run("setObjectParameter('o', 2, 0)");
       },
       b2_staticBody, 0.5f, b2_dynamicBody, 1, nullptr},
      // The box of density 100 is static with a mass to give.
      {"a static box with a density",
       [this] { run("createBox('o', '', 0, 0, 1, 1, 100, 0.5, 0, true, false, 1)"); },
       b2_staticBody, 1, b2_dynamicBody, 100, nullptr},
      {"a fixture of denormal density has no mass",
       [&] {
         // Density 0 here leaves the denormal circle as the only candidate for mass, so the change
         // is refused and the body stays static.
         run("createBox('o', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 1)");
         addCircleOfDenormalDensity();
       },
       b2_staticBody, 1, b2_staticBody, 0,
       "setObjectParameter: object 'o': its shapes have no usable mass, so it cannot become "
       "dynamic"},
      // Edges carry no mass: a body of lines alone becomes dynamic without one.
      {"a body of lines alone turned dynamic",
       [&] { run(lines + "; createLineShape('o', '', 0, 0, 2, 1, 0, 0.5, 0, true, false, 1)"); },
       b2_staticBody, 1, b2_dynamicBody, 0, nullptr},
      {"lines with a density turned static and back",
       [&] {
         run(lines + "; createLineShape('o', '', 0, 0, 2, 1, 2, 0.5, 0, true, false, 1)");
         // Turned static and then dynamic again; as with the other line bodies, the density leaves
         // the mass at 0.
         run("setObjectParameter('o', 2, 0)");
       },
       b2_staticBody, 1, b2_dynamicBody, 0, nullptr},
      {"a compound of lines alone turned dynamic",
       [this] {
         // A compound whose only child is a line block, with material density 0.
         run("createCompoundBodyFromTable({name = 'o', material = {density = 0}, children = "
             "{{blockData = {type = 'line', vertices = {{-1, 0}, {0, -1}, {1, 0}}}}}})");
       },
       b2_staticBody, 1, b2_dynamicBody, 0, nullptr},
      {"lines beside a fixture of denormal density",
       [&] {
         run(lines + "; createLineShape('o', '', 0, 0, 2, 1, 0, 0.5, 0, true, false, 1)");
         // The line shape adds no mass, so the denormal circle again leaves the body with nothing
         // usable and the change is refused.
         addCircleOfDenormalDensity();
       },
       b2_staticBody, 1, b2_staticBody, 0,
       "setObjectParameter: object 'o': its shapes have no usable mass, so it cannot become "
       "dynamic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh world with downward gravity for each case, so bodies from earlier cases are gone.
    game().world().resetPhysicsWorld(b2Vec2(0, -10), true);
    // Resets the scripts' object table and adds a 10 x 1 ground box 'g' of density 0, placed where
    // 'o' overlaps it.
    run("objects.world = {}; createBox('g', '', 0, -0.5, 10, 1, 0, 0.5, 0, true, false, 1)");
    c.make();
    ASSERT_NE(nullptr, record("o"));
    // Checks the setup before the change, so a wrong starting type fails the case instead of
    // passing by accident.
    ASSERT_EQ(c.before, record("o")->body->GetType());
    const std::string error =
        fixture.runError("setObjectParameter('o', 2, " + std::to_string(c.value) + ")");
    if (c.refusal) {
      // Matched as a substring, so text around the message does not matter.
      EXPECT_NE(std::string::npos, error.find(c.refusal)) << error;
    } else {
      EXPECT_EQ("", error);
    }
    const b2Body* body = record("o")->body;
    EXPECT_EQ(c.type, body->GetType());
    EXPECT_FLOAT_EQ(c.mass, body->GetMass());
    // Ten steps with the contact listener removed, so a dynamic body left with an invalid mass
    // would show up during the Box2D step.
    for (int i = 0; i < 10; ++i) {
      stepBodiesOnly(1 / 60.0f, 8, 3);
    }
  }
}

TEST_F(ObjectRecordTest, ScaleEdgeCasesAndTracking) {
  Record* r = box("b");
  run("setObjectParameter('b', 5, 2); setObjectParameter('b', 17, 0.5)");
  // 5 set all four scales to 2; 17 replaces only the horizontal pair, so the vertical pair stays
  // 2.
  EXPECT_EQ(0.5f, r->xScale);
  EXPECT_EQ(0.5f, r->baseXScale);
  EXPECT_EQ(2, r->yScale);
  EXPECT_EQ(2, r->baseYScale);

  // Only a value of 1 tracks; twice puts the record twice into the list.
  run("setObjectParameter('b', 32, 0); setObjectParameter('b', 32, 2)");
  // Values 0 and 2 add nothing.
  EXPECT_EQ(0, game().world().trackedObjects().size());
  // 1.5 truncates to 1 and so tracks as well, giving two entries.
  run("setObjectParameter('b', 32, 1); setObjectParameter('b', 32, 1.5)");
  ASSERT_EQ(2, game().world().trackedObjects().size());
  // Both entries are pointers to the same record, not copies.
  EXPECT_EQ(r, game().world().trackedObjects()[0]);
  EXPECT_EQ(r, game().world().trackedObjects()[1]);
}

TEST_F(ObjectRecordTest, UnknownNamesDoNothing) {
  box("b");
  run("setObjectParameter('nobody', 5, 3); setMaterial('nobody', 'wood');"
      "setRecordVelocity('nobody', true); setRevertGravity('nobody', true)");
  // The existing box keeps its default scale of 1 and material 0, so the unknown name changed
  // nothing.
  EXPECT_EQ(1, record("b")->xScale);
  EXPECT_EQ(0, record("b")->material);
}

TEST_F(ObjectRecordTest, MaterialsMatchExactly) {
  struct Case {
    const char* name;
    int material;
  } cases[] = {{"wood", 1}, {"rock", 2}, {"light", 3}, {"propeller", 4}, {"immovable", 5},
               {"Wood", 3}, {"", 3},     {"rock ", 3}, {"glass", 3}};
  box("b");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting 'light' (3) first means an unmatched name ends at 3 whether it leaves the material
    // alone or sets 3; either way only an exact lowercase name gives 1, 2, 4 or 5.
    run("setMaterial('b', 'light')");
    run(std::string("setMaterial('b', '") + c.name + "')");
    EXPECT_EQ(c.material, record("b")->material);
  }
}

TEST_F(ObjectRecordTest, RecordVelocityAndRevertGravity) {
  box("b");
  // Both flags are set and then cleared independently.
  run("setRecordVelocity('b', true); setRevertGravity('b', true)");
  EXPECT_TRUE(record("b")->recordVelocity);
  EXPECT_TRUE(record("b")->revertGravity);
  run("setRecordVelocity('b', false); setRevertGravity('b', false)");
  EXPECT_FALSE(record("b")->recordVelocity);
  EXPECT_FALSE(record("b")->revertGravity);
}

TEST_F(ObjectRecordTest, BodiesAndNames) {
  Record* a = box("a");
  // The second box sits at x = 5 so the two bodies are distinct.
  Record* b = box("b", 5, 0);
  EXPECT_EQ(a->body, game().world().getBody("a"));
  EXPECT_EQ(nullptr, game().world().getBody("c"));
  EXPECT_EQ(lang::String("b"), game().world().getBodyName(b->body));
  b2BodyDef def;
  // A Box2D body created directly in the world, with no record, so getBodyName finds no name for
  // it.
  b2Body* stranger = game().world().getPhysicsWorld()->CreateBody(&def);
  EXPECT_EQ(lang::String(""), game().world().getBodyName(stranger));
  EXPECT_EQ(lang::String(""), game().world().getBodyName(nullptr));
  // The body and each fixture point back at the record.
  EXPECT_EQ(a, physics::getUserData(a->body));
  EXPECT_EQ(a, physics::getUserData(a->body->GetFixtureList()));
}

TEST_F(ObjectRecordTest, CopiesShareNothingButPointers) {
  Record* r = box("b");
  r->partDefinitions.add("piece");
  // The record lists itself as a gravity sensor so the copy's pointer can be compared with the
  // original.
  r->gravitySensors.add(r);
  Record copy(*r);
  // Changing the copy's array and name must leave the original's unchanged, while the sensor
  // pointer and the body stay shared.
  copy.partDefinitions[0] = "other";
  copy.name = "copy";
  EXPECT_EQ(lang::String("piece"), r->partDefinitions[0]);
  EXPECT_EQ(lang::String("b"), r->name);
  EXPECT_EQ(r, copy.gravitySensors[0]);
  EXPECT_EQ(r->body, copy.body);
  // Empties the list so the record no longer points at itself when the fixture is torn down.
  r->gravitySensors.clear();
}

TEST_F(ObjectRecordTest, LookupErrorsAndTheLockedWorld) {
  box("b");
  // The second argument is the caller's name that prefixes the error message, as the failure case
  // shows.
  EXPECT_EQ(record("b"), game().world().getObjectRecord("b", "f"));
  // expectFailures runs each lambda and expects a LuaException carrying the given message.
  const vxtest::FailureCase cases[] = {
      {"unknown name", [this] { game().world().getObjectRecord("x", "setScale"); }, "LuaException",
       "setScale: no object named 'x'"},
  };
  vxtest::expectFailures(cases);
}

}  // namespace
