/*
 * Tests a game object that hands its physics world, renderer and file services to Lua scripts. The
 * first tests build one fixture and check what construction publishes, what destruction saves and
 * how file keys from the environment are taken or refused. TwinGames then runs the same script
 * steps in two fixtures: in one the script names keep the functions the parts register, in the
 * other bindTyped and bindRaw rebind them to GameLua's methods. After each step the serializers
 * (worldState, drawingState, fileState and the Lua dump_) turn both games into text that must
 * match. The per-user stream roots are static, so use() must point them at a fixture before that
 * fixture runs, saves or is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "drawing/AimStream.h"
#include "drawing/GameRenderer.h"
#include "drawing/Particles.h"
#include "game/CompoSprite.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteSheet.h"
#include "gr/RenderState2D.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/IOException.h"
#include "levels/FileCipher.h"
#include "lua/LuaFunctor.h"
#include "lua/LuaRawMethodDispatcher.h"
#include "support/TempFolder.h"
#include "support/game/GameFixture.h"
#include "support/gr/RecordingContext.h"
#include "surface/SurfaceFormat.h"
#include "world/RenderObjectData.h"

namespace {

using vxtest::GameFixture;

// Every check runs inside one Lua expression, and C++ reads the combined result back as ok.
// runError returns the script error text, so an empty string means the chunk ran. The last two
// comparisons make sure the key tables are separate tables and not one table under three names.
TEST(GameObject, PublishesItsTablesAtConstruction) {
  GameFixture fixture;
  ASSERT_EQ("", fixture.runError(
                    "ok = _G.type(objects) == 'table' and _G.type(cursor) == 'table'"
                    " and _G.type(keyPressed) == 'table' and _G.type(keyReleased) == 'table'"
                    " and _G.type(keyHold) == 'table' and _G.type(multitouchSweep) == 'table'"
                    " and _G.type(clippedText) == 'table' and _G.type(settings) == 'table'"
                    " and _G.type(highscores) == 'table' and multitouchZoom.zoomCoolingTime == -1"
                    " and screenWidth == 800 and screenHeight == 600"
                    " and keyPressed ~= keyReleased and keyReleased ~= keyHold"));
  EXPECT_TRUE(fixture.game().getBoolean("ok"));
}

// Construction alone must leave a physics world with zero gravity and no bodies, physics switched
// off, a gravity force multiplier of 4, an aim stream, and 32-byte data and save file keys.
TEST(GameObject, MakesItsWorldAndServicesAtConstruction) {
  GameFixture fixture;
  GameLua& game = fixture.game();
  ASSERT_NE(nullptr, game.world().getPhysicsWorld());
  EXPECT_EQ(0, game.world().getPhysicsWorld()->GetGravity().x);
  EXPECT_EQ(0, game.world().getPhysicsWorld()->GetGravity().y);
  EXPECT_EQ(0, game.world().getPhysicsWorld()->GetBodyCount());
  EXPECT_NE(nullptr, game.renderer().getAimStream());
  EXPECT_FALSE(game.world().isPhysicsEnabled());
  EXPECT_EQ(4, game.world().getGravityForceMultiplier());
  EXPECT_EQ(32, game.files().dataFileKey().size());
  EXPECT_EQ(32, game.files().saveFileKey().size());
  // getfenv(1) is the environment of the running chunk, so the test passes only when scripts run
  // inside the table they see as this, while the real globals stay reachable through _G.
  fixture.run("isTable = _G.type(this) == 'table' and this == _G.getfenv(1)");
  EXPECT_TRUE(game.getBoolean("isTable"));
}

// Destruction frees every object and its body with the world; the sanitizer build
// reports anything left behind.
TEST(GameObject, DestructionFreesAWorldWithObjects) {
  // createBox and createCircle each add a Box2D body, but addCircleToCompoundList only adds to the
  // compound list, which is why the body count is 2 and not 3.
  GameFixture fixture;
  fixture.run(
      "createBox('box', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)"
      " createCircle('ball', '', 3, 0, 1, 1, 0, 0, true, true, 1)"
      " clearShapesArray() addCircleToCompoundList('part', 0, 0, 1, 1)");
  EXPECT_EQ(2, fixture.game().world().getPhysicsWorld()->GetBodyCount());
  // The script never wrote settings or highscores, yet destroy must still leave both files in the
  // user folder.
  fixture.destroy();
  EXPECT_TRUE(vxtest::exists(fixture.userPath("settings.lua")));
  EXPECT_TRUE(vxtest::exists(fixture.userPath("highscores.lua")));
}

// At exit a field that holds no table is nothing to save: its old file stays, the other
// file is saved and no failure is reported. The scripts' own saver still refuses it.
TEST(GameObject, AtExitAFieldThatHoldsNoTableIsNothingToSave) {
  // change is the script run after construction, and noTable is the field the scripts' saver is
  // asked to write. settings and highscores are the file contents expected after saveAtExit.
  struct Case {
    const char* change;
    const char* noTable;
    const char* settings;
    const char* highscores;
  };
  // Trace of the first case: settings becomes the number 5, so settings.lua keeps its old "volume
  // = 0.5". highscores is still a table with level1 = 20, so it is saved. In the third case
  // neither field holds a table, so both old files stay.
  const Case cases[] = {
      {"settings = 5 highscores.level1 = 20", "settings", "volume = 0.5\n", "level1 = 20\n"},
      {"settings.volume = 0.25 highscores = nil", "highscores", "volume = 0.25\n", "level1 = 10\n"},
      {"settings = 'loud' highscores = _G.print", "settings", "volume = 0.5\n", "level1 = 10\n"},
  };
  for (const Case& c : cases) {
    // LATER delays construction until the user files are in place, so the game starts from the
    // files written just below.
    GameFixture fixture(GameFixture::Construct::LATER);
    fixture.putUserFile("settings.lua", "volume = 0.5\n");
    fixture.putUserFile("highscores.lua", "level1 = 10\n");
    fixture.construct();
    fixture.run(c.change);
    // Called from a script, savePersistentLuaFile on the non-table field must report an error. The
    // saveAtExit path must accept the same field without throwing.
    EXPECT_NE("", fixture.runError(std::string("savePersistentLuaFile('other.lua', '") + c.noTable +
                                   "')"))
        << c.change;
    EXPECT_NO_THROW(fixture.game().saveAtExit()) << c.change;
    EXPECT_EQ(c.settings, GameFixture::readUserFile(fixture.userPath("settings.lua"))) << c.change;
    EXPECT_EQ(c.highscores, GameFixture::readUserFile(fixture.userPath("highscores.lua")))
        << c.change;
  }
}

// Sets an environment variable for one scope and unsets it in the destructor. Only the name
// pointer is stored, so the name must outlive the object; every caller passes a string literal.
class KeySetting {
 public:
  // The third argument 1 lets setenv replace a value already set, so a leftover value cannot
  // change the test.
  KeySetting(const char* name, const char* value) : m_name(name) { setenv(name, value, 1); }
  ~KeySetting() { unsetenv(m_name); }

 private:
  const char* m_name;
};

TEST(GameObject, UsesTheConfiguredKeysAndRefusesMalformedOnes) {
  // Sixty-four characters is the key length this test expects to be accepted; the loop below
  // passes two fewer.
  const std::string digits(64, 'd');
  {
    // The fixture outlives the inner scope, so the second read of settings.lua happens after the
    // variable has been unset.
    GameFixture fixture(GameFixture::Construct::LATER);
    {
      KeySetting setting("VX_SAVE_FILE_KEY", digits.c_str());
      fixture.construct();
      fixture.run("settings.volume = 1");
      // destroy runs while the variable is still set, so the save on destruction uses the
      // configured key. The read on the next line happens under the same setting.
      fixture.destroy();
      EXPECT_EQ("volume = 1\n", GameFixture::readUserFile(fixture.userPath("settings.lua")));
    }
    // Written with the configured key, so the built-in one cannot read it.
    EXPECT_EQ("<undecipherable>", GameFixture::readUserFile(fixture.userPath("settings.lua")));
  }
  // Each file key variable is tried on its own with a 62-character value, the 64 accepted above
  // minus the first two.
  const char* const variables[] = {"VX_DATA_FILE_KEY", "VX_SAVE_FILE_KEY"};
  for (const char* variable : variables) {
    SCOPED_TRACE(variable);
    // The SCOPED_TRACE names the variable in any failure. setenv copies the value, so the
    // temporary substring may end with this statement.
    KeySetting setting(variable, digits.substr(2).c_str());
    GameFixture fixture(GameFixture::Construct::LATER);
    // A refused key must make construct throw io::IOException and leave the fixture without a
    // game, which hasGame reports.
    EXPECT_THROW(fixture.construct(), io::IOException);
    EXPECT_FALSE(fixture.hasGame());
    // Nothing was read or written with a key that was refused.
    EXPECT_FALSE(vxtest::exists(fixture.userPath("settings.lua")));
  }
}

// --- The parts' functions under the game object's names ---
//
// Two game objects set up alike: in the first the script functions are the ones the
// game object registers on its parts, in the second the same names are bound to the game
// object's methods of those names. After every step of a script both must hold the same
// state, and a step that changes the first must change it.

template <class Method>
void bindTyped(GameLua& game, const char* name, Method method) {
  // The dispatcher is instantiated for GameLua and this exact method type and is registered with
  // the functor under the script name. This differs from bindRaw, whose methods get the Lua state
  // and read their own arguments.
  lua::LuaFunctor functor(&game, method);
  game.registerClosure(name, &functor, &lua::LuaRawMethodDispatcher<GameLua, Method>::dispatch);
}

// Used for methods that take the raw Lua state, which the world and drawing tests need for table
// arguments and for several return values.
void bindRaw(GameLua& game, const char* name, int (GameLua::*method)(lua::LuaState*)) {
  game.registerLuaMethod(name, &game, method);
}

// Script values as text that two states share when the values are equal: keys sorted,
// numbers to 6 digits, functions and other references by their kind only, the global
// tables by name.
const char* const kDump =
    "function dump_(v, depth)\n"
    "  depth = depth or 0\n"
    "  local kind = _G.type(v)\n"
    "  if kind == 'number' then return _G.string.format('%.6g', v) end\n"
    "  if kind == 'string' then return \"'\" .. v .. \"'\" end\n"
    "  if kind == 'boolean' then return _G.tostring(v) end\n"
    "  if kind ~= 'table' then return kind end\n"
    "  if v == _G or v == this then return 'globals' end\n"
    "  if depth > 4 then return '{..}' end\n"
    "  local keys = {}\n"
    "  for k in _G.pairs(v) do keys[#keys + 1] = k end\n"
    "  _G.table.sort(keys, function(a, b) return _G.tostring(a) < _G.tostring(b) end)\n"
    "  local out = {}\n"
    "  for _, k in _G.ipairs(keys) do\n"
    "    out[#out + 1] = _G.tostring(k) .. '=' .. dump_(v[k], depth + 1)\n"
    "  end\n"
    "  return '{' .. _G.table.concat(out, ',') .. '}'\n"
    "end\n";

// What a step of a script does to the state: changes it (or gives a result), leaves it,
// or fails with the same script error in both.
enum Outcome { CHANGES, KEEPS, FAILS };

// outcome defaults to CHANGES, so most entries in the step lists give only their code. stepBodies
// is set only where the effect appears after the world advances.
struct Step {
  std::string code;
  Outcome outcome = CHANGES;
  // One Box2D step follows, without the game's contact rules: forces show.
  bool stepBodies = false;
};

// For one step of 1/35 s, with 10 velocity and 10 position iterations, the game's contact listener
// is replaced by a default b2ContactListener that does nothing. The original is put back
// afterwards: otherwise the world would keep a pointer to the local none, which dies when this
// function returns.
void stepBodies(GameLua& game) {
  b2World* physics = game.world().getPhysicsWorld();
  b2ContactListener* rules = physics->GetContactManager().m_contactListener;
  b2ContactListener none;
  physics->SetContactListener(&none);
  physics->Step(1.0f / 35, 10, 10);
  physics->SetContactListener(rules);
}

// Points the per-user streams at the fixture's folder: a second game object in a test
// moves them to its own, and its end clears them.
void use(GameFixture& fixture) {
  // Both the input and the output stream roots are set. The file tests compare data read and
  // written, so setting only one would mix the two fixtures' folders.
  io::AppDataInputStream::setRootPath(fixture.userFolder().c_str());
  io::AppDataOutputStream::setRootPath(fixture.userFolder().c_str());
}

// Runs the same scripts in two fixtures and checks that the second, whose names are bound to
// GameLua's methods, ends up in the same state as the first. viaParts is the reference: its error
// text, records and state are read first and viaGame must match them. Both fixtures are public so
// a test can reach either game directly.
class TwinGames {
 public:
  using State = std::function<std::string(GameFixture&)>;

  // setUp runs on both; bind binds the names of the second to the game object's methods;
  // state reads what the steps may change, and dumped is a Lua expression of the script
  // values to compare besides the result r. records, when given, reads and forgets what a
  // step left behind that the next one does not see (what it drew): a step that
  // recorded anything changed something.
  TwinGames(const std::function<void(GameFixture&)>& setUp, void (*bind)(GameLua&), State state,
            std::string dumped, State records = nullptr)
      : m_state(std::move(state)), m_dumped(std::move(dumped)), m_records(std::move(records)) {
    // In each fixture the streams are repointed first, then dump_ is defined, then the caller's
    // setUp runs. recordsOf then reads and drops whatever setUp drew, so the first step is
    // compared only on its own drawing.
    for (GameFixture* fixture : {&viaParts, &viaGame}) {
      use(*fixture);
      fixture->runChecked(kDump);
      setUp(*fixture);
      recordsOf(*fixture);
    }
    // Binding only after setUp means both fixtures build their starting state through the parts'
    // functions, so any difference can come only from the rebound names.
    bind(viaGame.game());
  }
  // Each game object saves into its own per-user folder as it goes.
  ~TwinGames() {
    // use comes before destroy because destroy saves the user files through the static streams,
    // which the other fixture may have moved.
    for (GameFixture* fixture : {&viaParts, &viaGame}) {
      use(*fixture);
      fixture->destroy();
    }
  }

  // For each step, the first game runs the code and its failure must match the step's outcome; the
  // second game must then give exactly the same error text. Records and state from both are
  // compared, and a step counts as a change when the state text differs from the previous step's
  // or anything was recorded. KEEPS and FAILS both require no change. For example, "r =
  // getAngle('b')" only sets r, but stateOf dumps r, so it counts as CHANGES.
  void expectSameSteps(const std::vector<Step>& steps) {
    std::string before = stateOf(viaParts);
    EXPECT_EQ(before, stateOf(viaGame));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.code);
      // The roots are moved before each game's step because the file functions read and write
      // through the static streams.
      use(viaParts);
      const std::string error = viaParts.runError(step.code);
      EXPECT_EQ(step.outcome == FAILS, !error.empty()) << error;
      use(viaGame);
      // The error text is compared, not only whether each step failed, so a wrapper that fails
      // with a different message is caught.
      EXPECT_EQ(error, viaGame.runError(step.code));
      if (step.stepBodies) {
        stepBodies(viaParts.game());
        stepBodies(viaGame.game());
      }
      // Each recordsOf call also clears that game's records, so the records are read exactly once
      // per step and per game.
      const std::string recorded = recordsOf(viaParts);
      EXPECT_EQ(recorded, recordsOf(viaGame));
      const std::string after = stateOf(viaParts);
      EXPECT_EQ(after, stateOf(viaGame));
      // A FAILS step must also leave state and records untouched, since only CHANGES may make this
      // side true.
      EXPECT_EQ(step.outcome == CHANGES, after != before || !recorded.empty());
      // The baseline comes from viaParts; viaGame's state has just been checked equal to it.
      before = after;
    }
  }

  GameFixture viaParts;
  GameFixture viaGame;

 private:
  // Runs dump_ on r and on the test's own expression into the script global dumped_, then joins
  // that text to the C++ state reader's text. runChecked is used because a failure here is a fault
  // in the harness, not in the step.
  std::string stateOf(GameFixture& fixture) {
    fixture.runChecked("dumped_ = dump_(r) .. '|' .. " + m_dumped);
    return m_state(fixture) + "|" + fixture.game().getString("dumped_").c_str();
  }
  // Without a records reader nothing is recorded, so only state changes count as changes.
  std::string recordsOf(GameFixture& fixture) { return m_records ? m_records(fixture) : ""; }

  State m_state;
  std::string m_dumped;
  State m_records;
};

// A few script names differ from the method they are bound to, such as applyForceNative to
// applyForce, finalizeCompoundObject to createCompoundObject and linkSensor to LinkSensor, so the
// pairing follows the names the scripts use. Methods that take tables or give several results go
// through bindRaw.
void bindWorldFunctions(GameLua& game) {
  bindTyped(game, "setGravityForceMultiplier", &GameLua::setGravityForceMultiplier);
  bindTyped(game, "getGravityForceMultiplier", &GameLua::getGravityForceMultiplier);
  bindTyped(game, "ClearSimulationTrajectory", &GameLua::ClearSimulationTrajectory);
  bindTyped(game, "setSensorMinimumAndMaximumForces", &GameLua::setSensorMinimumAndMaximumForces);
  bindTyped(game, "setSensorGravityMask", &GameLua::setSensorGravityMask);
  bindTyped(game, "setObjectGravityCategory", &GameLua::setObjectGravityCategory);
  bindTyped(game, "clearShapesArray", &GameLua::clearShapesArray);
  bindTyped(game, "addBoxToCompoundList", &GameLua::addBoxToCompoundListLua);
  bindTyped(game, "addPolygonToCompoundList", &GameLua::addPolygonToCompoundListLua);
  bindTyped(game, "addLineToCompoundList", &GameLua::addLineToCompoundListLua);
  bindTyped(game, "addCircleToCompoundList", &GameLua::addCircleToCompoundListLua);
  bindTyped(game, "setCompoundShapeLinearDamping", &GameLua::setCompoundShapeLinearDamping);
  bindTyped(game, "setCompoundShapeParameter", &GameLua::setCompoundShapeParameter);
  bindTyped(game, "finalizeCompoundObject", &GameLua::createCompoundObject);
  bindTyped(game, "setSelectedQuibDuringSimulation", &GameLua::setSelectedQuibDuringSimulation);
  bindRaw(game, "createCompoundBodyFromTable", &GameLua::createCompoundBodyFromTable);
  bindTyped(game, "createBox", &GameLua::createBoxLua);
  bindTyped(game, "createCircle", &GameLua::createCircleLua);
  bindTyped(game, "createPolygon", &GameLua::createPolygonLua);
  bindTyped(game, "createLineShape", &GameLua::createLineShapeLua);
  bindRaw(game, "createJoint", &GameLua::createJointLua);
  bindRaw(game, "createJoints", &GameLua::createJoints);
  bindTyped(game, "destroyJoint", &GameLua::destroyJointLua);
  bindRaw(game, "setJointParameters", &GameLua::setJointParameters);
  bindTyped(game, "clearVertices", &GameLua::clearVertices);
  bindTyped(game, "addVertex", &GameLua::addVertex);
  bindTyped(game, "applyImpulse", &GameLua::applyImpulse);
  bindTyped(game, "applyForceNative", &GameLua::applyForce);
  bindTyped(game, "setPosition", &GameLua::setPosition);
  bindTyped(game, "setRotation", &GameLua::setRotation);
  bindTyped(game, "setVelocity", &GameLua::setVelocity);
  bindTyped(game, "setAngularVelocity", &GameLua::setAngularVelocity);
  bindTyped(game, "getAngularVelocity", &GameLua::getAngularVelocity);
  bindTyped(game, "getVelocity", &GameLua::getVelocity);
  bindRaw(game, "getLinearVelocity", &GameLua::getLinearVelocity);
  bindTyped(game, "setLinearDamping", &GameLua::setLinearDampingForBody);
  bindTyped(game, "setAsSensor", &GameLua::setAsSensor);
  bindTyped(game, "multiplyVelocity", &GameLua::multiplyVelocity);
  bindTyped(game, "setPhysicsSimulationScale", &GameLua::setPhysicsSimulationScale);
  bindTyped(game, "setPhysicsEnabled", &GameLua::setPhysicsEnabled);
  bindTyped(game, "isPhysicsEnabled", &GameLua::isPhysicsEnabled);
  bindTyped(game, "removeObject", &GameLua::removeObject);
  bindTyped(game, "removeJointsFromObject", &GameLua::removeJointsFromObject);
  bindTyped(game, "setRevoluteJointSpeed", &GameLua::setRevoluteJointSpeed);
  bindTyped(game, "removeBreakableJointsFromObject", &GameLua::removeBreakableJointsFromObject);
  bindTyped(game, "linkSensor", &GameLua::LinkSensor);
  bindTyped(game, "getAimingTime", &GameLua::getAimingTime);
  bindTyped(game, "setMaterial", &GameLua::setMaterial);
  bindTyped(game, "setSleeping", &GameLua::setSleeping);
  bindTyped(game, "setActive", &GameLua::setActive);
  bindTyped(game, "setObjectParameter", &GameLua::setObjectParameter);
  bindTyped(game, "setCollisionEnabled", &GameLua::setCollisionEnabled);
  bindTyped(game, "startNewTrajectory", &GameLua::startNewTrajectory);
  bindTyped(game, "addToTrajectory", &GameLua::addToTrajectory);
  bindTyped(game, "addPuffToTrajectory", &GameLua::addPuffToTrajectory);
  bindTyped(game, "getAngle", &GameLua::getAngle);
  bindRaw(game, "getIntersectingObjects", &GameLua::getIntersectingObjects);
  bindRaw(game, "getRayCastedObjects", &GameLua::getRayCastedObjects);
  bindTyped(game, "checkJointLimits", &GameLua::checkJointLimits);
  bindRaw(game, "getWorldPoint", &GameLua::getWorldPoint);
  bindRaw(game, "getLocalPoint", &GameLua::getLocalPoint);
  bindTyped(game, "setNormalTrailSprite", &GameLua::setNormalTrailSprite);
  bindTyped(game, "setSpecialTrailSprite", &GameLua::setSpecialTrailSprite);
  bindTyped(game, "setRecordVelocity", &GameLua::setRecordVelocity);
  bindTyped(game, "setRevertGravity", &GameLua::setRevertGravity);
}

// A shape as text: its kind, its radius and its points in the body's frame.
void writeShape(std::ostream& out, const b2Shape& shape) {
  // Every shape writes its type and radius. Circles add their centre, polygons their m_count
  // vertices and edges both end points; any other type writes only the type and radius.
  out << shape.GetType() << '/' << shape.m_radius;
  switch (shape.GetType()) {
    case b2Shape::e_circle: {
      const b2Vec2& p = static_cast<const b2CircleShape&>(shape).m_p;
      out << '@' << p.x << ',' << p.y;
      break;
    }
    case b2Shape::e_polygon: {
      const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
      for (int i = 0; i < polygon.m_count; ++i) {
        out << '@' << polygon.m_vertices[i].x << ',' << polygon.m_vertices[i].y;
      }
      break;
    }
    case b2Shape::e_edge: {
      const b2EdgeShape& edge = static_cast<const b2EdgeShape&>(shape);
      out << '@' << edge.m_vertex1.x << ',' << edge.m_vertex1.y << '@' << edge.m_vertex2.x << ','
          << edge.m_vertex2.y;
      break;
    }
    default:
      break;
  }
}

// Writes the body's position, angle, velocities, damping, mass, inertia and gravity scale. The
// boolean flags and the body type are written with no separator between them; this still compares
// correctly because each prints as a single digit. Each fixture follows in brackets with its
// shape, material, sensor flag and collision filter, in Box2D's fixture list order.
void writeBody(std::ostream& out, const b2Body& body) {
  out << body.GetPosition().x << ',' << body.GetPosition().y << ',' << body.GetAngle() << ','
      << body.GetLinearVelocity().x << ',' << body.GetLinearVelocity().y << ','
      << body.GetAngularVelocity() << ',' << body.GetLinearDamping() << ','
      << body.GetAngularDamping() << ',' << body.GetMass() << ',' << body.GetInertia() << ','
      << body.GetGravityScale() << ',' << body.IsAwake() << body.IsEnabled() << body.GetType()
      << body.IsBullet() << body.IsFixedRotation() << body.IsSleepingAllowed();
  for (const b2Fixture* fixture = body.GetFixtureList(); fixture; fixture = fixture->GetNext()) {
    out << '[';
    writeShape(out, *fixture->GetShape());
    const b2Filter& filter = fixture->GetFilterData();
    out << ',' << fixture->GetDensity() << ',' << fixture->GetFriction() << ','
        << fixture->GetRestitution() << ',' << fixture->IsSensor() << ',' << filter.categoryBits
        << ',' << filter.maskBits << ',' << filter.groupIndex << ']';
  }
}

// The boolean fields run together as digits, like in writeBody. Of gravitySensors only the count
// is written. Parts are written by index into partOffsets, partDefinitions and partAngles, so the
// three arrays must be of equal length.
void writeRecord(std::ostream& out, const RenderObjectData& record) {
  out << record.spriteName.c_str() << ',' << (record.sprite != nullptr) << ',' << record.radius
      << ',' << record.width << ',' << record.height << ',' << record.x << ',' << record.y << ','
      << record.angle << ',' << record.initialAngle << record.hasInitialAngle << ','
      << record.xScale << ',' << record.yScale << ',' << record.zOrder << ',' << record.material
      << record.visible << record.isCompound << record.isQuib << record.launched
      << record.recordVelocity << record.revertGravity << record.collisionEnabled
      << record.hasPendingVelocity << ',' << record.pendingVelocityX << ','
      << record.pendingVelocityY << ',' << record.sensorType << ',' << record.sensorMode << ','
      << record.gravityCategory << ',' << record.gravityMask << ',' << record.minForce << ','
      << record.maxForce << ',' << record.sensorRadius << ',' << record.sensorSize << ','
      << record.forceAngle << ',' << record.gravitySensors.size() << ',' << record.timer;
  for (int i = 0; i < record.partOffsets.size(); ++i) {
    out << '<' << record.partDefinitions[i].c_str() << ',' << record.partOffsets[i].x << ','
        << record.partOffsets[i].y << ',' << record.partAngles[i] << '>';
  }
}

// Writes the joint's name, its two end names and coordType. When a Box2D joint exists, it adds the
// joint type, the body names looked up through the world, both anchors and collideConnected.
// Revolute joints also add their motor and limit settings, so a setJointParameters or
// setRevoluteJointSpeed change shows in the text. Each joint ends with ';'.
void writeJoint(std::ostream& out, const PhysicsWorld& world,
                const PhysicsWorld::jointData& joint) {
  out << joint.name.c_str() << ':' << joint.end1.c_str() << '-' << joint.end2.c_str() << ','
      << joint.coordType;
  if (b2Joint* j = joint.joint) {
    out << ',' << j->GetType() << ',' << world.getBodyName(j->GetBodyA()).c_str() << '-'
        << world.getBodyName(j->GetBodyB()).c_str() << ',' << j->GetAnchorA().x << ','
        << j->GetAnchorA().y << ',' << j->GetAnchorB().x << ',' << j->GetAnchorB().y << ','
        << j->GetCollideConnected();
    if (j->GetType() == e_revoluteJoint) {
      const b2RevoluteJoint* hinge = static_cast<const b2RevoluteJoint*>(j);
      out << ",motor " << hinge->IsMotorEnabled() << ',' << hinge->GetMotorSpeed() << ','
          << hinge->GetMaxMotorTorque() << ",limit " << hinge->IsLimitEnabled() << ','
          << hinge->GetLowerLimit() << ',' << hinge->GetUpperLimit();
    }
  }
  out << ';';
}

// Writes the Box2D world totals, each depth bucket, then every listed object's body and record.
// Then come joints, removal links, the broken joint count, compound list shapes, trails and the
// aim simulation. Buckets and names are sorted so that iteration order cannot make two equal
// worlds read differently.
std::string worldState(GameFixture& fixture) {
  PhysicsWorld& world = fixture.game().world();
  const b2World& physics = *world.getPhysicsWorld();
  std::ostringstream out;
  out << physics.GetBodyCount() << ',' << physics.GetJointCount() << ',' << physics.GetGravity().x
      << ',' << physics.GetGravity().y << ',' << physics.GetAllowSleeping() << ';';
  // Every object of every depth, by name.
  std::vector<std::string> names;
  std::vector<std::string> buckets;
  // Bucket text is collected first and sorted below, because the iteration order is not something
  // both games are known to share.
  for (auto bucket = world.depthBuckets().getIterator(); bucket; ++bucket) {
    std::string text = std::to_string(bucket.key()) + '#';
    for (const lang::String& name : bucket.value()) {
      names.push_back(name.c_str());
      text += std::string(name.c_str()) + ',';
    }
    buckets.push_back(text);
  }
  std::sort(buckets.begin(), buckets.end());
  for (const std::string& bucket : buckets) {
    out << bucket << ';';
  }
  std::sort(names.begin(), names.end());
  // After sorting, unique removes repeats, so a name listed at several depths is written only
  // once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) {
    out << '\n' << name << ':';
    const RenderObjectData* record = world.findObject(name.c_str());
    // A name listed in a bucket without a matching object record prints none instead of being
    // skipped, so such a difference still shows.
    if (!record) {
      out << "none";
      continue;
    }
    if (const b2Body* body = record->body) {
      writeBody(out, *body);
    }
    out << " record ";
    writeRecord(out, *record);
  }
  out << "\njoints ";
  for (const PhysicsWorld::jointData& joint : world.joints()) {
    writeJoint(out, world, joint);
  }
  out << "\nlinks ";
  for (const PhysicsWorld::jointData& link : world.removalLinks()) {
    writeJoint(out, world, link);
  }
  // The broken joint count follows the last link with no separator.
  out << world.brokenJoints().size() << "\ncompound shapes ";
  // compoundShapeNames is indexed in step with compoundShapes, so each name belongs to the shape
  // at the same index.
  for (int i = 0; i < world.compoundShapes().size(); ++i) {
    out << world.compoundShapeNames()[i].c_str() << '=';
    writeShape(out, *world.compoundShapes()[i]);
    out << ';';
  }
  out << "\ntrails ";
  for (const PhysicsWorld::TrajectoryData& trail : world.trails()) {
    for (const math::float2& point : trail.points) {
      out << point.x << ',' << point.y << ' ';
    }
    out << trail.hasPuff << '@' << trail.puff.x << ',' << trail.puff.y << ','
        << trail.normalSprite.c_str() << '/' << trail.specialSprite.c_str() << ';';
  }
  out << "\naim " << world.currentTrailIndex() << ',';
  for (const math::float2& point : world.simulatedAimPoints()) {
    out << point.x << ',' << point.y << ' ';
  }
  // The selected simulation body is written by name; getBodyName gives an empty string for no
  // body, as the helper test checks.
  out << world.getBodyName(world.selectedSimulationBody()).c_str() << ','
      << world.getGravityForceMultiplier() << ',' << world.physicsScale() << ','
      << world.physicsEnabled();
  return out.str();
}

// setUp gives each game a block table, empty world and joint tables, and simulation attributes,
// and then clears the trajectories. Only then does TwinGames rebind the names in the second game.
TEST(GameObject, WorldFunctionsUnderItsNamesDoWhatTheWorldsDo) {
  TwinGames twins(
      [](GameFixture& fixture) {
        // Removal looks up the object's block definition ("", as the objects name none).
        fixture.runChecked("blocks_ = {['']={}}");
        // blocks_ is placed in the game's block table under blocks, so that removeObject's lookup
        // of block definitions finds the empty-named entry.
        lua::LuaTable blockTable = fixture.game().blockTable();
        blockTable.setTable("blocks", fixture.game().getTable("blocks_"));
        fixture.runChecked(
            "objects.world = {}; objects.joints = {}\n"
            "worldAttributes = {simulationIterations = 10, simulationTimeStepMultiplier = 1,"
            " simulationStorePointsSampler = 1}\n");
        fixture.game().world().applyWorldAttributes(fixture.game().getTable("worldAttributes"),
                                                    true);
        // In the helper test, clearTrajectories leaves two trails with the first one current. This
        // gives startNewTrajectory and addToTrajectory a known starting point.
        fixture.game().world().clearTrajectories();
      },
      bindWorldFunctions, worldState, "dump_(objects)");
  // The steps build a box, two circles, a polygon and a line, then change, push, query and join
  // them. QuibSimulation is later chosen as the selected simulation body. Only the
  // applyForceNative step advances the world, because a force shows only after a step. Steps that
  // assign r count as changes through dump_(r). The compound list steps follow, ending with
  // clearShapesArray and a body built from a table. The KEEPS entries are the calls expected to
  // touch nothing, called with names that would show up if they reached another function.
  twins.expectSameSteps({
      {"createBox('a', '', 0.25, -0.5, 1.5, 0.75, 2, 0.5, 0.125, true, false, 1)"},
      {"createCircle('b', '', 3, 0, 0.5, 1, 0.5, 0, true, false, 1)"},
      {"createCircle('QuibSimulation', '', -3, 0, 0.5, 1, 0, 0, false, true, 0)"},
      {"clearVertices() addVertex(0, 0) addVertex(2, 0) addVertex(0, 1)"
       " createPolygon('p', '', 0, 5, 1.5, 0.5, 2, 0.5, 0, true, false, 1)"},
      {"clearVertices() addVertex(0, 0) addVertex(2, 0)"
       " createLineShape('l', '', 0, -5, 2, 0.25, 0.75, 0.5, 0, true, false, 1)"},
      {"setMaterial('a', 'rock')"},
      {"setObjectParameter('a', 5, 2)"},
      {"setRecordVelocity('a', true)"},
      {"setRevertGravity('b', true)"},
      {"applyImpulse('a', 1, -0.5, 0.25, 0.75)"},
      {"applyForceNative('b', 0, 50, 4, 1)", CHANGES, true},
      {"setPosition('b', 4, 1)"},
      {"setRotation('b', 0.5)"},
      {"setVelocity('b', 1, 2)"},
      {"setAngularVelocity('b', 3)"},
      {"r = getAngularVelocity('b')"},
      {"r = getVelocity('b')"},
      {"r = {getLinearVelocity('b')}"},
      {"setLinearDamping('b', 0.25)"},
      {"multiplyVelocity('b', 2)"},
      {"r = getAngle('b')"},
      {"r = getIntersectingObjects({x = 0, y = 0, left = -10, right = 10, down = -10, up = 10})"},
      {"r = getRayCastedObjects({x1 = -10, y1 = 1, x2 = 10, y2 = 1})"},
      {"r = {getWorldPoint('a', 1, 0)}"},
      {"r = {getLocalPoint('a', 3, 0)}"},
      {"setAsSensor('l', true)"},
      {"setPhysicsSimulationScale(2)"},
      {"setPhysicsEnabled(true) r = isPhysicsEnabled()"},
      {"setSleeping('a', true)"},
      {"setActive('p', false)"},
      {"setCollisionEnabled('a', false)"},
      {"setGravityForceMultiplier(3) r = getGravityForceMultiplier()"},
      {"setSensorMinimumAndMaximumForces('l', 1, 2)"},
      {"setSensorGravityMask('l', 5)"},
      {"setObjectGravityCategory('a', 3)"},
      {"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b'})"},
      {"createJoints({{type = 3, name = 'h', end1 = 'b', end2 = 'QuibSimulation'},"
       " {type = 3, name = 'k', end1 = 'a', end2 = 'p', breakable = true, breakForce = 1}})"},
      {"setJointParameters({name = 'h', motor = true, motorSpeed = 2, maxTorque = 5,"
       " limit = true, lowerLimit = -1, upperLimit = 0})"},
      // It does nothing; the names are a joint's and an object's with joints, so that a
      // call that reached a joint or object function would show.
      {"linkSensor('h') linkSensor('b')", KEEPS},
      {"checkJointLimits('h')"},
      {"setRevoluteJointSpeed('h', 3)"},
      // These do nothing; the names are objects' with joints and a joint's, so that a call
      // that reached another function would show.
      {"setCompoundShapeLinearDamping('a', 2) setCompoundShapeLinearDamping('b', 2)"
       " setCompoundShapeLinearDamping('h', 2) setCompoundShapeParameter('b', 5, 2)"
       " finalizeCompoundObject('b', 0, 0, 0, 1, 0, 0, false, false, 0)",
       KEEPS},
      {"removeBreakableJointsFromObject('a', 100)"},
      {"destroyJoint('j')"},
      {"removeJointsFromObject('b')"},
      {"startNewTrajectory() addToTrajectory(0, 1, 2) addPuffToTrajectory(0, 3, 4)"},
      {"setNormalTrailSprite('dot')"},
      {"setSpecialTrailSprite('star')"},
      {"setSelectedQuibDuringSimulation('QuibSimulation')"},
      {"r = getAimingTime()"},
      {"updateQuibTrajectoryTable()"},
      {"ClearSimulationTrajectory()"},
      {"clearShapesArray() addBoxToCompoundList('x', 0.5, -1, 0.25, 2, 1)"},
      {"clearVertices() addVertex(0, 0) addVertex(2, 0) addVertex(0, 1)"
       " addPolygonToCompoundList('y', 1, -2, 0, 0, 0)"},
      {"addLineToCompoundList('z', 2, -3, 0, 0, 0)"},
      {"addCircleToCompoundList('w', 0.5, -1.5, 0, 1.25)"},
      {"clearShapesArray()"},
      {"createCompoundBodyFromTable({name = 'c', x = 10, y = 20, angle = 0.25,"
       " material = {density = 1, friction = 0.5, restitution = 0.125}, children = {"
       " {x = 1, y = 0, angle = 0.5, definition = 'crate',"
       " blockData = {type = 'box', width = 2, height = 1}}}})"},
      {"removeObject('p')"},
  });
}

// Names ending in Native are bound to methods without that suffix, except drawForegroundNative,
// which has a method of the same name next to drawForeground. drawUIText, renderGravityVisuals,
// setRenderState and drawBox take the raw Lua state.
void bindDrawingFunctions(GameLua& game) {
  bindTyped(game, "setBGColor", &GameLua::setBGColor);
  bindRaw(game, "drawUITextNative", &GameLua::drawUIText);
  bindRaw(game, "renderGravityVisualsNative", &GameLua::renderGravityVisuals);
  bindTyped(game, "enableAimingAid", &GameLua::enableAimingAid);
  bindTyped(game, "renderMaskedImageNative", &GameLua::renderMaskedImage);
  bindTyped(game, "createThemeSprite", &GameLua::createThemeSprite);
  bindTyped(game, "removeThemeSprite", &GameLua::removeThemeSprite);
  bindTyped(game, "modifyThemeSprite", &GameLua::modifyThemeSprite);
  bindTyped(game, "rotateThemeSprites", &GameLua::rotateThemeSprites);
  bindTyped(game, "setThemeSprite", &GameLua::setThemeSprite);
  bindTyped(game, "setTopLeft", &GameLua::setTopLeft);
  bindTyped(game, "setEditing", &GameLua::setEditing);
  bindTyped(game, "drawSelectedTexturizedObject", &GameLua::drawSelectedTexturizedObject);
  bindTyped(game, "drawRect", &GameLua::drawRect);
  bindTyped(game, "drawTexturedRect", &GameLua::drawTexturedRect);
  bindRaw(game, "setRenderState", &GameLua::setRenderState);
  bindTyped(game, "drawGameNative", &GameLua::drawGame);
  bindTyped(game, "drawBackgroundNative", &GameLua::drawBackground);
  bindTyped(game, "drawLayer", &GameLua::drawLayer);
  bindTyped(game, "drawParticlesNative", &GameLua::drawParticles);
  bindTyped(game, "drawMenuParticlesNative", &GameLua::drawMenuParticles);
  bindTyped(game, "updateMenuParticlesNative", &GameLua::updateMenuParticles);
  bindTyped(game, "setMenuParticlesScale", &GameLua::setMenuParticlesScale);
  bindTyped(game, "clearParticlesNative", &GameLua::clearParticles);
  bindTyped(game, "enableInGameParticlesNative", &GameLua::enableInGameParticles);
  bindTyped(game, "setTheme", &GameLua::setTheme);
  bindTyped(game, "drawLine2D", &GameLua::drawLine2D);
  bindTyped(game, "drawRectLines", &GameLua::drawRectLines);
  bindTyped(game, "drawCompoSprite", &GameLua::drawCompoSpriteLua);
  bindTyped(game, "drawForegroundNative", &GameLua::drawForegroundNative);
  bindTyped(game, "drawForeground", &GameLua::drawForeground);
  bindTyped(game, "clipText", &GameLua::clipText);
  bindTyped(game, "setLevelLimits", &GameLua::setLevelLimits);
  bindTyped(game, "setStartingCameraValue", &GameLua::setStartingCameraValue);
  bindRaw(game, "drawBoxNative", &GameLua::drawBox);
}

// The drawing's sprites: one sheet ("sheet") of sprites at their own places, so that a
// drawn quad tells its sprite by its texture coordinates, and a composite sprite.
void addSprites(GameFixture& fixture) {
  // A 256 by 256 A8R8G8B8 image with no pixel data backs the sheet. The three sprites start at x
  // 0, 16 and 32, so they do not overlap and their texture coordinates tell them apart.
  lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(fixture.context().createImage(
      256, 256, 1, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr));
  sheet->createSprite("block", 0, 0, 10, 6, 3, 2);
  sheet->createSprite("puff", 16, 0, 6, 6, 3, 3);
  sheet->createSprite("other", 32, 0, 12, 8, 6, 4);
  fixture.resources().addSpriteSheet("sheet", sheet);
  // The composite holds puff and block, each added with its own index and offset, and is
  // registered as compo inside the set compos.
  lang::Ptr<game::CompoSprite> compo = new game::CompoSprite;
  compo->addSprite(0, "puff", 5, 0, sheet->getSprite("puff"));
  compo->addSprite(1, "block", -3, 2, sheet->getSprite("block"));
  lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet;
  set->add("compo", compo);
  fixture.resources().addCompoSpriteSet("compos", set);
}

// Each vector is followed by a space so that the values of consecutive vectors do not run
// together; writeVectors chooses the overload by the element type.
void writeVector(std::ostream& out, const math::float2& v) {
  out << v.x << ',' << v.y << ' ';
}
void writeVector(std::ostream& out, const math::float3& v) {
  out << v.x << ',' << v.y << ',' << v.z << ' ';
}
void writeVector(std::ostream& out, const math::float4& v) {
  out << v.x << ',' << v.y << ',' << v.z << ',' << v.w << ' ';
}

template <class Vector>
void writeVectors(std::ostream& out, const char* label, const std::vector<Vector>& values) {
  out << label;
  for (const Vector& v : values) {
    writeVector(out, v);
  }
}

// Writes the rectangle's edges through its accessors, in the order left, top, right, bottom.
void writeRect(std::ostream& out, const gr::Rect& rect) {
  out << '[' << rect.left() << ',' << rect.top() << ',' << rect.right() << ',' << rect.bottom()
      << ']';
}

// Everything the context recorded since the last look, the batches flushed first: the
// calls, the drawings handed to the batcher and the primitives drawn; then forgotten.
std::string drawingRecords(GameFixture& fixture) {
  // The batcher is flushed first so that quads still waiting in a batch appear as primitives
  // before they are read. The records are cleared at the end, so the next call sees only what was
  // drawn since. TwinGames and the helper test also call this just to discard the drawing done
  // during setup.
  vxtest::RecordingContext& context = fixture.context();
  std::ostringstream out;
  context.flushBatcher();
  for (const std::string& call : context.calls()) {
    out << call << ',';
  }
  for (const vxtest::Drawing2D& drawing : context.drawings()) {
    out << "\ndrawing " << drawing.kind << ',' << drawing.shader << ','
        << (drawing.image != nullptr) << ',' << drawing.lineWidth << ',' << drawing.alpha;
    writeRect(out, drawing.clipRect);
    writeVectors(out, " at ", drawing.positions);
    writeVectors(out, " uv ", drawing.uv);
    writeVectors(out, " colours ", drawing.colours);
  }
  for (const vxtest::DrawnPrimitive& primitive : context.primitives()) {
    out << "\nprimitive " << primitive.type << ',' << primitive.shader << ',' << primitive.pass
        << ',' << primitive.batch << ',' << (primitive.texture != nullptr)
        << (primitive.texture1 != nullptr) << (primitive.texture2 != nullptr) << ','
        << primitive.alphaFactor << ',' << primitive.lineWidth << ',' << primitive.indices.size();
    writeRect(out, primitive.clipRect);
    writeVectors(out, " at ", primitive.positions);
    writeVectors(out, " uv ", primitive.uv);
    writeVectors(out, " colours ", primitive.colours);
  }
  context.clearRecords();
  return out.str();
}

// The rotation is written as four entries, after the clip rectangle, followed by translation,
// scale, pivot, alpha and angle.
void writeRenderState(std::ostream& out, const gr::RenderState2D& state) {
  writeRect(out, state.clipRect);
  out << state.rotation[0] << ',' << state.rotation[1] << ',' << state.rotation[2] << ','
      << state.rotation[3] << ',' << state.translation.x << ',' << state.translation.y << ','
      << state.scale.x << ',' << state.scale.y << ',' << state.pivot.x << ',' << state.pivot.y
      << ',' << state.alpha << ',' << state.angle;
}

// The drawing's settings, the render state, the theme's layers and sprites, and the
// particles.
std::string drawingState(GameFixture& fixture) {
  // getLevelLimits fills the four-entry array. The editing, aiming aid, starting camera and
  // in-game particle flags are written together without separators.
  GameRenderer& renderer = fixture.game().renderer();
  std::ostringstream out;
  int limits[4];
  renderer.getLevelLimits(limits);
  out << "settings " << renderer.getBGColor() << ',' << renderer.getTopLeft().x << ','
      << renderer.getTopLeft().y << ',' << renderer.isEditing() << renderer.isAimingAidEnabled()
      << renderer.getStartingCameraValue() << renderer.areInGameParticlesEnabled() << ','
      << limits[0] << ',' << limits[1] << ',' << limits[2] << ',' << limits[3] << ",state ";
  // The render state is read from the recording context, not the renderer, so a setRenderState
  // that bypassed the context would not show as a change.
  writeRenderState(out, fixture.context().getRenderState2D());
  const Particles& particles = *renderer.getParticles();
  out << "\nparticles " << particles.menuScale() << ';';
  for (const ParticleData& p : particles.particles()) {
    out << p.typeName.c_str() << ':' << p.spriteName.c_str() << ',' << p.x << ',' << p.y << ','
        << p.vx << ',' << p.vy << ',' << p.angle << ',' << p.scale << ',' << p.age << ';';
  }
  for (const GravitySensorData& s : particles.sensors()) {
    out << "sensor " << s.x << ',' << s.y << ',' << s.strength << ',' << s.radial << ',' << s.radius
        << ',' << s.directionX << ',' << s.directionY << ';';
  }
  // One loop covers background and then foreground layers by iterating over pointers to both
  // arrays. Each layer lists its sprites with their motion fields, so a move or rotate step shows.
  for (const auto* layers : {&renderer.backgroundLayers(), &renderer.foregroundLayers()}) {
    for (const GameRenderer::ThemeLayerData& layer : *layers) {
      out << '\n'
          << layer.name.c_str() << ',' << layer.sprite.c_str() << ',' << layer.posX << ','
          << layer.posY << '[';
      for (const GameRenderer::ThemeSpriteData& sprite : layer.sprites) {
        out << sprite.id.c_str() << ':' << sprite.spriteName.c_str() << ','
            << (sprite.spriteRef != nullptr) << ',' << sprite.x << ',' << sprite.y << ','
            << sprite.xScale << ',' << sprite.yScale << ',' << sprite.angle << ','
            << sprite.angularSpeed << ',' << sprite.mirrored << ',' << sprite.velX << ','
            << sprite.velY << ',' << sprite.scaleSpeed << ',' << sprite.startX << ','
            << sprite.startY << ' ';
      }
      out << ']';
    }
  }
  return out.str();
}

// Besides the C++ drawing state, the clippedText table and uiText_ are dumped. uiText_ is set only
// by the line function in the drawUITextNative step. drawingRecords counts what each step drew.
TEST(GameObject, DrawingFunctionsUnderItsNamesDoWhatTheDrawingsDo) {
  TwinGames twins(
      [](GameFixture& fixture) {
        addSprites(fixture);
        // A theme, the block of a gravity field, a particle type whose every range is one
        // value (so that the random draws change nothing and both game objects spawn
        // alike), and an object for the world pass to draw.
        fixture.runChecked(
            "themes_ = {layered = {skyColor = {r = 1, g = 2, b = 3}, groundColor = {},"
            " bgLayers = {{'sky', '', bgLayer = true}}, fgLayers = {{'front', 'other'}}}}\n"
            "blocks_ = {[''] = {}, field = {type = 'circle'}}\n"
            "particleTable = {particles = {dust = {sprites = {'puff'}, lifeTime = 100,"
            " minVel = 10, maxVel = 10, minAngleEmitter = 30, maxAngleEmitter = 30,"
            " minAngle = 20, maxAngle = 20, minAngleVel = 2, maxAngleVel = 2,"
            " minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 3, maxScaleEnd = 3}}}\n"
            "createBox('box', 'block', 1, 2, 1, 1, 1, 0.5, 0, true, false, 1)");
        // Themes and blocks go into the game's block table, from which setTheme and the gravity
        // visuals read their definitions.
        lua::LuaTable blockTable = fixture.game().blockTable();
        blockTable.setTable("themes", fixture.game().getTable("themes_"));
        blockTable.setTable("blocks", fixture.game().getTable("blocks_"));
      },
      bindDrawingFunctions, drawingState, "dump_(clippedText) .. dump_(uiText_)", drawingRecords);
  // Settings steps come first, then one dust particle, then direct drawing, themes and theme
  // sprites, text, boxes, gravity visuals and masked images, then particles. Every FAILS entry
  // repeats its call with missing arguments or unknown names, after a working version of the same
  // call. rotateThemeSprites is KEEPS the second time because the first call has already brought
  // the angles into range. drawParticlesNative is KEEPS once in-game particles are disabled.
  twins.expectSameSteps({
      {"setBGColor(10, 20, 30)"},
      {"setTopLeft(5, 6)"},
      {"enableAimingAid(true)"},
      {"setEditing(true)"},
      {"setLevelLimits(-10, -20, 30, 40)"},
      {"setStartingCameraValue(true)"},
      {"_G.particles.addParticles('dust', 1, 30, 40, 0, 0, 0)"},
      {"setRenderState(2, 3, 1.5, 0.5, 0.25, 4, 5)"},
      {"drawRect(1, 0.5, 0.25, 1, 10, 20, 30, 40, true)"},
      {"drawLine2D(1, 2, 13, 24, 1, 255, 10, 20, 255)"},
      {"drawRectLines(10, 20, 30, 40, 2, 5, 255, 15, 255)"},
      // An unknown sprite draws nothing, but the render state is reset.
      {"drawTexturedRect('none', 0, 0, 10, 10, false)"},
      {"drawTexturedRect('block', 1, 2, 13, 24, false)"},
      {"drawCompoSprite('compo', 1, 2)"},
      {"drawCompoSprite('none', 1, 2)", KEEPS},
      {"setTheme('layered')"},
      {"createThemeSprite('s1', 'block', 1, 2, 1.5, 0.5, 0.25, 0, 0.125, true, 3, 4)"},
      {"modifyThemeSprite('s1', 3, 4, 2, 0.75, 7, 0)"},
      // Nothing to draw at a depth.
      {"drawLayer(0.75)", KEEPS},
      // The sprites a script makes do not turn, but their angles are brought into 0 to
      // 2 pi.
      {"rotateThemeSprites(0.5)"},
      {"rotateThemeSprites(0.5)", KEEPS},
      {"setThemeSprite('s1', 'other', 0)"},
      {"drawBackgroundNative()"},
      {"drawForegroundNative()"},
      {"drawForeground()"},
      {"drawGameNative()"},
      {"removeThemeSprite('s1', 0)"},
      {"removeThemeSprite('s1', 2)", FAILS},
      // Without a font only an empty text wraps.
      {"clipText('texts', '', 100)"},
      {"clipText('texts', 'HELLO', 100)", FAILS},
      // Clipped text draws its lines through their own functions.
      {"drawUITextNative({visible = true, clipped = true, x = 1, y = 2, scaleX = 1, scaleY = 1,"
       " lines = {{draw = function(line, x, y, sx, sy, angle) uiText_ = {x, y, sx, sy, angle}"
       " end}}}, 3, 4, 2, 5, 0.5)"},
      {"drawUITextNative()", FAILS},
      {"drawBoxNative({topLeft = 'block', topMiddle = 'puff', center = 'other'}, 100, 50, 40,"
       " 30, 'HCENTER', 'BOTTOM')"},
      {"drawBoxNative()", FAILS},
      {"renderGravityVisualsNative({sensorType = 'radial', addVisualTimer = 0, active = true,"
       " definition = 'field', radius = 10, gravityVisuals = {{sprite = 'puff', scale = 1,"
       " x = 1, y = 2}}}, 100, 200, 1.5)"},
      {"renderGravityVisualsNative({})", FAILS},
      {"renderMaskedImageNative('sheet', 1, 2, 13, 4, 15, 26, 7, 28, 1.5)"},
      {"renderMaskedImageNative('none', 0, 0, 10, 0, 10, 10, 0, 10, 1)", FAILS},
      {"drawSelectedTexturizedObject('block', 'sheet', 1, 2, 1.5, 0.5)"},
      {"drawSelectedTexturizedObject('none', 'none', 0, 0, 1, 1)", FAILS},
      {"drawParticlesNative()"},
      {"drawMenuParticlesNative()"},
      {"setMenuParticlesScale(2)"},
      {"drawMenuParticlesNative()"},
      {"updateMenuParticlesNative(0.1)"},
      {"enableInGameParticlesNative(false)"},
      {"drawParticlesNative()", KEEPS},
      {"_G.particles.addGravitySensor(0, 0, 5, false, 0, 0, 1, -2)"},
      {"clearParticlesNative()"},
  });
}

// The drawing's helpers under the game object's names, in two game objects set up alike:
// the first calls the renderer, the second the game object. After each call both must
// have drawn and hold the same, and each call must draw or change something; the
// helpers that answer must answer as the renderer does.
TEST(GameObject, DrawingHelpersUnderItsNamesDrawAsTheRenderers) {
  // This test calls C++ directly, not through Lua: viaRenderer calls GameRenderer and viaGame
  // calls the same-named GameLua method. Both fixtures get the same sprites, a theme with moving
  // layers, a box, a trail with a puff, a top-left offset, a physics scale of 20 and a world scale
  // of 1.5.
  GameFixture viaRenderer;
  GameFixture viaGame;
  for (GameFixture* fixture : {&viaRenderer, &viaGame}) {
    use(*fixture);
    addSprites(*fixture);
    // The trajectories are cleared before the script starts a new one and adds points to it.
    fixture->game().world().clearTrajectories();
    fixture->runChecked(
        "themes_ = {moving = {skyColor = {}, groundColor = {},"
        " bgLayers = {{'sky', 'other', velX = 2, velY = -1}}, fgLayers = {{'front', 'puff'}}}}\n"
        "createBox('box', 'block', 1, 2, 1, 1, 1, 0.5, 0, true, false, 1)\n"
        "startNewTrajectory() setNormalTrailSprite('puff') setSpecialTrailSprite('other')"
        " addToTrajectory(0, 30, 40) addToTrajectory(0, 50, 45) addPuffToTrajectory(0, 60, 50)\n"
        "setTopLeft(-5, 7) setPhysicsSimulationScale(20)");
    // The world scale is set on the renderer itself, since no script function in this setup
    // changes it.
    fixture->game().renderer().setWorldScale(1.5f);
    lua::LuaTable blockTable = fixture->game().blockTable();
    blockTable.setTable("themes", fixture->game().getTable("themes_"));
    // Two theme sprites with non-zero speeds give moveLayerSprites something to move.
    fixture->runChecked(
        "setTheme('moving')"
        " createThemeSprite('s', 'puff', 1, 2, 1, 1, 0, 0, 0.5, false, 3, -4)"
        " createThemeSprite('t', 'block', 4, 5, 1, 1, 0, 1, 0.25, false, -2, 1)");
    // An aiming stream along a path, filled with its particles.
    lang::Array<math::float2> path;
    // Point i lies at (10i, 5i - i²), which traces a rise and fall. For i from 0 to 7 the y values
    // are 0, 4, 6, 6, 4, 0, -6 and -14 at x from 0 to 70.
    for (int i = 0; i < 8; ++i) {
      path.add(math::float2(float(10 * i), float(5 * i - i * i)));
    }
    AimStream* stream = fixture->game().renderer().getAimStream();
    stream->setStream(path, AimStream::STREAMTYPE_PARTICLES);
    stream->setStreamSprite("puff");
    // Filling the stream with its particles gives the aim stream something to draw. The
    // drawingRecords call that follows discards that drawing and the rest of the setup drawing.
    stream->populateStream();
    drawingRecords(*fixture);
  }

  using Call = std::function<void(GameFixture&)>;
  // name labels failures; the two calls must do the same thing, one through the renderer and one
  // through the game object.
  struct Case {
    const char* name;
    Call viaRenderer;
    Call viaGame;
  };
  const Case cases[] = {
      {"drawTrajectories", [](GameFixture& f) { f.game().renderer().drawTrajectories(); },
       [](GameFixture& f) { f.game().drawTrajectories(); }},
      {"drawSimulationTrajectory",
       [](GameFixture& f) { f.game().renderer().drawSimulationTrajectory(); },
       [](GameFixture& f) { f.game().drawSimulationTrajectory(); }},
      {"drawCompoOrNormalSprite",
       [](GameFixture& f) {
         f.game().renderer().drawCompoOrNormalSprite(*f.game().findObject("box"), false);
       },
       [](GameFixture& f) {
         f.game().drawCompoOrNormalSprite(*f.game().findObject("box"), false);
       }},
      {"drawCompoOrNormalSprite at unit scale",
       [](GameFixture& f) {
         f.game().renderer().drawCompoOrNormalSprite(*f.game().findObject("box"), true);
       },
       [](GameFixture& f) { f.game().drawCompoOrNormalSprite(*f.game().findObject("box"), true); }},
      {"moveLayerSprites", [](GameFixture& f) { f.game().renderer().moveLayerSprites(0.5f); },
       [](GameFixture& f) { f.game().moveLayerSprites(0.5f); }},
      {"setAlpha", [](GameFixture& f) { f.game().renderer().setAlpha(0.25f); },
       [](GameFixture& f) { f.game().setAlpha(0.25f); }},
  };
  // As in TwinGames, each call must leave the same records and drawing state in both fixtures and
  // must draw or change something.
  std::string before = drawingState(viaRenderer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.viaRenderer(viaRenderer);
    c.viaGame(viaGame);
    const std::string recorded = drawingRecords(viaRenderer);
    EXPECT_EQ(recorded, drawingRecords(viaGame));
    const std::string after = drawingState(viaRenderer);
    EXPECT_EQ(after, drawingState(viaGame));
    EXPECT_TRUE(after != before || !recorded.empty());
    before = after;
  }

  // Points and boxes whose coordinates differ, so that no answer survives a swap.
  const GameRenderer& renderer = viaGame.game().renderer();
  GameLua& game = viaGame.game();
  const math::float2 points[] = {{0, 0}, {3, -2}, {-40, 25}, {120.5f, 7.25f}};
  for (const math::float2& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    // Each transform is compared on all four points, whose x and y differ. A wrapper that swapped
    // the coordinates, or called another of the three transforms, would give a different answer.
    EXPECT_EQ(renderer.worldToScreenTransform(p.x, p.y), game.worldToScreenTransform(p.x, p.y));
    EXPECT_EQ(renderer.physicsToWorldTransform(p.x, p.y), game.physicsToWorldTransform(p.x, p.y));
    EXPECT_EQ(renderer.physicsToScreenTransform(p.x, p.y), game.physicsToScreenTransform(p.x, p.y));
  }
  // Near every edge (physics units; the screen's are 30 times as many), with boxes wide
  // and tall (screen units): among them are boxes whose answer changes when x and y, or
  // the width and the height, change places.
  int inside = 0;
  int outside = 0;
  int tellPlaces = 0;
  int tellSizes = 0;
  for (float x : {-30.0f, -10.0f, 0.0f, 10.0f, 25.0f, 28.0f}) {
    for (float y : {-20.0f, 0.0f, 10.0f, 18.0f, 21.0f}) {
      for (const math::float2& size :
           {math::float2(10, 400), math::float2(400, 10), math::float2(0, 5), math::float2(5, 0)}) {
        const bool answer = renderer.isObjectInsideScreen(x, y, size.x, size.y);
        EXPECT_EQ(answer, game.isObjectInsideScreen(x, y, size.x, size.y))
            << x << ", " << y << ", " << size.x << ", " << size.y;
        // The conditional picks which counter to increment, so every case is counted as either
        // inside or outside.
        ++(answer ? inside : outside);
        // tellPlaces counts cases where swapping x and y changes the renderer's answer, and
        // tellSizes does the same for width and height.
        tellPlaces += answer != renderer.isObjectInsideScreen(y, x, size.x, size.y);
        tellSizes += answer != renderer.isObjectInsideScreen(x, y, size.y, size.x);
      }
    }
  }
  // These four checks prove the sample covers both answers and includes cases that swapped
  // arguments would get wrong. Without them, the equality checks above could pass for a wrapper
  // that mixes up its parameters.
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
  EXPECT_GT(tellPlaces, 0);
  EXPECT_GT(tellSizes, 0);

  // Each game object saves into its own per-user folder.
  for (GameFixture* fixture : {&viaRenderer, &viaGame}) {
    use(*fixture);
    fixture->destroy();
  }
}

// setGameParameters and loadLuaFileToObject take the raw Lua state; every other name keeps the
// method of the same name.
void bindFileFunctions(GameLua& game) {
  bindTyped(game, "loadBlocksForEditing", &GameLua::loadBlocksForEditing);
  bindTyped(game, "loadLevel", &GameLua::loadLevel);
  bindTyped(game, "loadBlockData", &GameLua::loadBlockData);
  bindTyped(game, "loadPreviousLevel", &GameLua::loadPreviousLevel);
  bindTyped(game, "saveLevel", &GameLua::saveLevel);
  bindTyped(game, "saveLevelForReload", &GameLua::saveLevelForReload);
  bindTyped(game, "saveLuaFile", &GameLua::saveLuaFile);
  bindTyped(game, "savePersistentLuaFile", &GameLua::savePersistentLuaFile);
  bindTyped(game, "storePersistentData", &GameLua::storePersistentData);
  bindTyped(game, "checkForLuaFile", &GameLua::checkForLuaFile);
  bindRaw(game, "setGameParameters", &GameLua::setGameParameters);
  bindTyped(game, "onLoadLuaFileFail", &GameLua::onLoadLuaFileFail);
  bindRaw(game, "loadLuaFileToObject", &GameLua::loadLuaFileToObject);
  bindTyped(game, "loadLuaFile", &GameLua::loadLuaFile);
}

// The files below a folder with their bytes, by their path in it.
std::string filesBelow(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      const std::string path = entry.path().string();
      // The paths from recursive_directory_iterator start with the folder given to it, so removing
      // that many characters leaves the relative path.
      files.push_back(path.substr(folder.size()) + "=" + vxtest::readFile(path));
    }
  }
  std::sort(files.begin(), files.end());
  std::string out;
  for (const std::string& file : files) {
    out += file + ",";
  }
  return out;
}

// Joins the data folder, the user folder and the queued messages, then the gravity multiplier, the
// world's gravity and whether sleeping is allowed. A load that remakes the world shows through
// those last values.
std::string fileState(GameFixture& fixture) {
  std::ostringstream out;
  out << filesBelow(fixture.dataFolder()) << ';' << filesBelow(fixture.userFolder()) << ';';
  for (const lang::String& message : fixture.game().files().messages()) {
    out << message.c_str() << ',';
  }
  // A level load with deterministic physics makes the physics world anew, without
  // gravity and with sleeping allowed.
  PhysicsWorld& world = fixture.game().world();
  const b2World& physics = *world.getPhysicsWorld();
  out << ';' << world.getGravityForceMultiplier() << ',' << physics.GetGravity().x << ','
      << physics.GetGravity().y << ',' << physics.GetAllowSleeping();
  return out.str();
}

TEST(GameObject, FileFunctionsUnderItsNamesDoWhatTheFilesDo) {
  TwinGames twins(
      [](GameFixture& fixture) {
        // Besides one level, the data folder holds scripts for loadLuaFile and checkForLuaFile and
        // a blocks file under own, which scriptPath in the script below names.
        fixture.putDataFile("one.lua", "filename = 'one.lua'\nmarker = 1");
        fixture.putDataFile("scripts/x.lua", "value = 3");
        fixture.putDataFile("scripts/materials.lua", "wood = { density = 2 }");
        fixture.putDataFile("scripts/more.lua", "stone = {{definition = 'Pebble'}}");
        fixture.putDataFile("own/blocks_wood.lua", "BLOCK_A = {strength = 5}", false);
        fixture.runChecked(
            "deadBlocks = {}; worldAttributes = {}; objects.world = {}; objects.joints = {}\n"
            "scriptPath = 'own'; target = {}");
        // The block table is exposed as the global blockTable_, so the dumped expression shows
        // what loading blocks put into it.
        fixture.game().setTable("blockTable_", fixture.game().blockTable());
        // Gravity of (0, -10) without sleeping differs from what a deterministic-physics level
        // load makes, so that remade world shows in fileState.
        fixture.game().resetPhysicsWorld(b2Vec2(0, -10), false);
      },
      bindFileFunctions, fileState,
      "dump_(loadedObjects) .. dump_(blockEditorTable) .. dump_(blockTable_) .. dump_(holder)"
      " .. dump_(intoGame) .. dump_(intoBlocks) .. dump_(value) .. dump_(target)"
      " .. dump_(objects.previousLevel) .. dump_(failed_)");
  // The steps check that storePersistentData does nothing, load a level that exists and one that
  // does not, then load the previous level. They then save the level twice, load blocks for
  // editing, load block data and probe two files. loadLuaFile follows in each of its flag
  // combinations and loadLuaFileToObject fills target. Two saves give r, and the deterministic
  // setting is tried. The last step replaces the script's onLoadLuaFileFail for one call, so the
  // failure shows in failed_, and then restores it.
  twins.expectSameSteps({
      // It does nothing; first, before the block data is loaded, so that a call that
      // loaded it would show.
      {"storePersistentData()", KEEPS},
      {"r = loadLevel('one', false)"},
      {"r = loadLevel('none', false)"},
      {"objects.previousLevel = {gravityForceMultiplier = 7} loadPreviousLevel('x')"},
      {"objects.world = {box = {x = 1}}; saveLevel('edited')"},
      {"saveLevelForReload('x')"},
      {"loadBlocksForEditing()"},
      {"loadBlockData()"},
      {"r = checkForLuaFile('scripts/x.lua')"},
      {"r = checkForLuaFile('scripts/none.lua')"},
      // Into a table of the game's, the block table's, merged into the blocks, or the
      // game's own: the two flags differ in two of them, so that swapped flags show.
      {"loadLuaFile('scripts/x.lua', 'holder', false, false)"},
      {"loadLuaFile('scripts/x.lua', 'intoBlocks', true, false)"},
      {"loadLuaFile('scripts/x.lua', 'intoGame', false, true)"},
      {"loadLuaFile('scripts/more.lua', 'merged', true, true)"},
      {"loadLuaFile('scripts/x.lua', '', false, false)"},
      {"loadLuaFileToObject('scripts/x.lua', target, 'p')"},
      {"settings.volume = 2 r = savePersistentLuaFile('settings.lua', 'settings')"},
      {"progress = {level = 5} r = saveLuaFile('progress.lua', 'progress', true)"},
      // The setting shows in the next level load, which then makes the world anew.
      {"setGameParameters({deterministicPhysics = true}) r = loadLevel('one', false)"},
      {"setGameParameters({deterministicPhysics = false})", KEEPS},
      // Without a script function of its own the failure goes to the debug sink; with one,
      // to the script.
      {"onLoadLuaFileFail('lost')", KEEPS},
      {"engine_ = onLoadLuaFileFail onLoadLuaFileFail = function(m) failed_ = m end"
       " engine_('lost') onLoadLuaFileFail = engine_"},
  });
}

// Two boxes joined by a hinge, and a radial gravity field over the first.
const char* const kHelperWorld =
    "objects.world = {}; objects.joints = {}\n"
    "createBox('a', '', 2, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
    "createBox('b', '', 5, 0, 1, 1, 1, 0.5, 0, true, false, 1)\n"
    "createCircle('field', '', 0, 0, 10, 0, 0, 0, false, false, 0)\n"
    "setAsSensor('field', true); setObjectParameter('field', 21, 2)\n"
    "setObjectParameter('field', 26, 50); setObjectParameter('field', 27, 10)\n"
    "createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b'})\n";

// The static_asserts require GameLua's layer and sprite records to be the renderer's own types, so
// code that takes either type accepts both.
TEST(GameObject, WorldHelpersUnderItsNamesAnswerAsTheWorlds) {
  static_assert(std::is_same<GameLua::ThemeLayerData, GameRenderer::ThemeLayerData>::value,
                "the theme's layer record");
  static_assert(std::is_same<GameLua::ThemeSpriteData, GameRenderer::ThemeSpriteData>::value,
                "the theme's sprite record");
  GameFixture fixture;
  GameLua& game = fixture.game();
  PhysicsWorld& world = game.world();
  // resetPhysicsWorld must set both gravity and the sleeping flag. The second call returns to zero
  // gravity with sleeping allowed before the helper world is built.
  game.resetPhysicsWorld(b2Vec2(0, -10), false);
  EXPECT_EQ(b2Vec2(0, -10), world.getPhysicsWorld()->GetGravity());
  EXPECT_FALSE(world.getPhysicsWorld()->GetAllowSleeping());
  game.resetPhysicsWorld(b2Vec2(0, 0), true);
  fixture.runChecked(kHelperWorld);

  // getBody and getBodyName must agree with the world. An unknown name gives null, and a null body
  // gives an empty name. checkJointsForObject is true for a, which is joined by j, and false for
  // the field, which has no joint.
  ASSERT_NE(nullptr, game.getBody("a"));
  EXPECT_EQ(world.getBody("a"), game.getBody("a"));
  EXPECT_EQ(nullptr, game.getBody("none"));
  EXPECT_EQ(lang::String("b"), game.getBodyName(game.getBody("b")));
  EXPECT_EQ(lang::String(), game.getBodyName(nullptr));
  EXPECT_TRUE(game.checkJointsForObject("a"));
  EXPECT_FALSE(game.checkJointsForObject("field"));

  // The field's pull for the next step, and a body of the compound list's shapes but the
  // last, through either name, in two equal worlds.
  {
    // other builds the same world, so the field's pull can be applied through GameLua in one world
    // and through PhysicsWorld in the other and then compared.
    GameFixture other;
    other.runChecked(kHelperWorld);
    PhysicsWorld& otherWorld = other.game().world();
    game.applySensorForceToObject(world.findObject("field"), world.findObject("a"));
    otherWorld.applySensorForceToObject(otherWorld.findObject("field"), otherWorld.findObject("a"));
    stepBodies(game);
    stepBodies(other.game());
    // The pull must move a along x after one step, so equal velocities cannot come from no force
    // at all.
    EXPECT_NE(0, game.getBody("a")->GetLinearVelocity().x);
    EXPECT_EQ(otherWorld.getBody("a")->GetLinearVelocity(), game.getBody("a")->GetLinearVelocity());

    const char* const shapes =
        "clearShapesArray() addBoxToCompoundList('x', 0.5, -1, 0.25, 2, 1)"
        " addCircleToCompoundList('y', 1, 2, 0, 0.75) addCircleToCompoundList('last', 0, 0, 0, 1)";
    fixture.runChecked(shapes);
    other.runChecked(shapes);
    std::ostringstream viaGame;
    std::ostringstream viaWorld;
    // Both compound bodies are built from the same three-shape list with the same arguments, and
    // writeBody must give the same text for both.
    writeBody(viaGame, *game.createCompoundBody(5, -3, 0.25, 2, 0.5, 0.125, false, true, 0));
    writeBody(viaWorld, *otherWorld.createCompoundBody(5, -3, 0.25, 2, 0.5, 0.125, false, true, 0));
    EXPECT_EQ(viaWorld.str(), viaGame.str());
  }
  // The other game object's end cleared the per-user folder this one saves into.
  use(fixture);

  // There is no current trajectory until clearTrajectories runs, which leaves two trails with the
  // first one current.
  EXPECT_EQ(nullptr, game.getCurrentTrajectory());
  game.clearTrajectories();
  ASSERT_EQ(2, world.trails().size());
  EXPECT_EQ(&world.trails()[0], game.getCurrentTrajectory());

  // All shapes of the list but the last make the body.
  fixture.runChecked(
      "clearShapesArray() addBoxToCompoundList('x', 0, 0, 0, 1, 1)"
      " addCircleToCompoundList('y', 0, 0, 0, 1) addCircleToCompoundList('last', 0, 0, 0, 1)");
  // Three shapes are listed but the new body has two fixtures, so the last shape of the list is
  // not used.
  const int bodies = world.getPhysicsWorld()->GetBodyCount();
  b2Body* compound = game.createCompoundBody(5, 5, 0, 1, 0, 0, false, false, 0);
  ASSERT_NE(nullptr, compound);
  EXPECT_EQ(bodies + 1, world.getPhysicsWorld()->GetBodyCount());
  int fixtures = 0;
  for (const b2Fixture* f = compound->GetFixtureList(); f; f = f->GetNext()) {
    ++fixtures;
  }
  EXPECT_EQ(2, fixtures);

  // Breaking a compound object spawns its blocks through the scripts and removes it.
  fixture.runChecked("blocks_ = {['']={}}");
  lua::LuaTable blockTable = game.blockTable();
  blockTable.setTable("blocks", game.getTable("blocks_"));
  // spawnNewObject is replaced by a script function that collects the names it is given. The
  // compound object c gets two children, so breaking it must call the function twice.
  fixture.runChecked(
      "spawned = {} function spawnNewObject(name) spawned[#spawned + 1] = name end\n"
      "createCompoundBodyFromTable({name = 'c', material = {density = 1}, children = {"
      " {definition = 'crate', blockData = {type = 'box', width = 2, height = 1}},"
      " {definition = 'stone', blockData = {type = 'circle', radius = 0.5}}}})");
  ASSERT_NE(nullptr, world.findObject("c"));
  // After spawning its blocks, the broken object must be gone from the world.
  game.spawnBrokenCompoundBodies(world.findObject("c"));
  EXPECT_EQ(nullptr, world.findObject("c"));
  fixture.runChecked("count = #spawned");
  EXPECT_EQ(2, game.getNumber("count"));
}

TEST(GameObject, FileHelpersAndTheMessageQueueUnderItsNames) {
  GameFixture fixture;
  GameLua& game = fixture.game();
  // messages is a reference, so its size can be read again after each call below.
  const lang::Array<lang::String>& messages = game.files().messages();
  const int before = messages.size();
  // For a user file that does not exist yet, loadPersistentFile must queue "File
  // Created:notes.lua" and return an empty table, which the script below checks with next.
  const lua::LuaTable loaded = game.loadPersistentFile("notes.lua");
  ASSERT_EQ(before + 1, messages.size());
  EXPECT_EQ(lang::String("File Created:notes.lua"), messages[before]);
  game.setTable("loaded", loaded);
  fixture.runChecked("empty = _G.type(loaded) == 'table' and _G.next(loaded) == nil");
  EXPECT_TRUE(game.getBoolean("empty"));
  // queueErrorMessage appends to the same queue right after the file message.
  game.queueErrorMessage("lost and found");
  ASSERT_EQ(before + 2, messages.size());
  EXPECT_EQ(lang::String("lost and found"), messages[before + 1]);

  fixture.runChecked("blocks_ = {} file = {wood = {{definition = 'Plank'}}}");
  lua::LuaTable blockTable = game.blockTable();
  blockTable.setTable("blocks", game.getTable("blocks_"));
  // file maps the group wood to a list holding the definition Plank. After the merge,
  // blocks_.Plank must name wood as its group.
  game.addToBlocksTable(game.getTable("file"));
  fixture.runChecked("group = blocks_.Plank and blocks_.Plank.group");
  EXPECT_EQ(lang::String("wood"), game.getString("group"));
}

}  // namespace
