/*
 * Tests level loading, saving and block-editor loading by running script text in a GameFixture's
 * game, then reading globals, the world or written files back. Each test gets a fresh fixture
 * whose constructor runs kLevelSetUp, so every load starts with an empty deadBlocks table and a
 * default gravity multiplier of 3. Data files are placed with putDataFile, and loads go through
 * the script function loadLevel. Most tests loop over a table of cases under SCOPED_TRACE, so a
 * failure names its case. Saved levels are read back byte for byte with readPlain.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "levels/LevelLoader.h"
#include "lua/LuaObject.h"
#include "scripting/GameLua.h"
#include "support/Failures.h"
#include "support/game/GameFixture.h"

namespace {

using vxtest::GameFixture;

// The tables a level load needs from the scripts.
const char* const kLevelSetUp =
    "deadBlocks = {}\n"
    "worldAttributes = {defaultGravityForceMultiplier = 3, simulationIterations = 60.7,"
    " simulationTimeStepMultiplier = 1.5, simulationStorePointsSampler = 5,"
    " simulationAimSpawnTime = 0.25, simulationAimSpeed = 7}\n";

// Returns a file's bytes unchanged; a file that cannot be opened yields an empty string.
std::string readPlain(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The user data of a body the game never made.
const uintptr_t kWorldMarker = 0x5eed;

// Fixture for the level tests; the constructor's setup script is what makes 3 the expected
// fallback multiplier in several tests.
class LevelTest : public ::testing::Test {
 protected:
  LevelTest() { run(kLevelSetUp); }

  void run(const std::string& code) { fixture.runChecked(code); }

  // The name has no ".lua", since "one" loads one.lua. The result comes back through the Lua
  // global "loaded", because loadLevel is called from script text.
  bool load(const std::string& name) {
    run("loaded = loadLevel('" + name + "', false)");
    return fixture.game().getBoolean("loaded");
  }

  GameFixture fixture;
};

// A level loads only if its filename field equals the file's own name without folders.
// "levels/two" with filename 'two.lua' loads. A case difference (Three), a path (levels/four.lua),
// a missing field, a number and a missing file all fail.
TEST_F(LevelTest, TheFilenameFieldMustNameTheFileExactly) {
  fixture.putDataFile("one.lua", "filename = 'one.lua'\nmarker = 1");
  fixture.putDataFile("levels/two.lua", "filename = 'two.lua'\nmarker = 2");
  fixture.putDataFile("levels/Three.lua", "filename = 'three.lua'\nmarker = 3");
  fixture.putDataFile("levels/four.lua", "filename = 'levels/four.lua'\nmarker = 4");
  fixture.putDataFile("levels/five.lua", "marker = 5");
  fixture.putDataFile("levels/six.lua", "filename = 6\nmarker = 6");
  struct Case {
    const char* name;
    bool loads;
  } cases[] = {
      {"one", true},
      {"levels/two", true},
      {"levels/Three", false},
      {"levels/four", false},
      {"levels/five", false},
      {"levels/six", false},
      {"levels/missing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.loads, load(c.name));
    // The and/or idiom gives 0 when loadedObjects is nil, so a positive marker shows that this
    // case's level was loaded.
    run("marker = loadedObjects and loadedObjects.marker or 0");
    EXPECT_EQ(c.loads, fixture.game().getNumber("marker") > 0);
  }
}

// A good load first sets the multiplier to 9. Each failure (bad text, a file put with the plain
// flag, a missing file, a name outside the data folder) must clear loadedObjects, fall back to the
// default 3 and leave the world not loading.
TEST_F(LevelTest, AFailedLoadLeavesNoStaleLevelAndStillAppliesTheWorldAttributes) {
  fixture.putDataFile("good.lua", "filename = 'good.lua'\ngravityForceMultiplier = 9");
  ASSERT_TRUE(load("good"));
  fixture.putDataFile("bad.lua", "filename = 'bad.lua'\nthis is not lua");
  fixture.putDataFile("plain.lua", "filename = 'plain.lua'", false);
  for (const char* name : {"bad", "plain", "missing", "../outside"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(load(name));
    run("stale = loadedObjects ~= nil; multiplier = getGravityForceMultiplier()");
    EXPECT_FALSE(fixture.game().getBoolean("stale"));
    EXPECT_FLOAT_EQ(3, fixture.game().getNumber("multiplier"));
    EXPECT_FALSE(fixture.game().world().loading());
  }
}

// Level text runs within the bounds saves are read with: endless or greedy text is a
// failed load, and the game goes on.
TEST_F(LevelTest, LevelTextThatRunsAwayIsAFailedLoad) {
  // Doubling 'x' forty times would build a 2^40-byte string, so the greedy level must be stopped
  // by a memory bound. After each runaway load a good load must still succeed.
  fixture.putDataFile("good.lua", "filename = 'good.lua'");
  fixture.putDataFile("endless.lua", "filename = 'endless.lua'\nwhile true do end");
  fixture.putDataFile("greedy.lua",
                      "filename = 'greedy.lua'\ns = 'x'\nfor i = 1, 40 do s = s .. s end");
  for (const char* name : {"endless", "greedy"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(load(name));
    run("stale = loadedObjects ~= nil");
    EXPECT_FALSE(fixture.game().getBoolean("stale"));
    EXPECT_FALSE(fixture.game().world().loading());
    EXPECT_TRUE(load("good"));
  }
}

// Each case replaces worldAttributes before loading. The level's own 2.5 wins, then
// defaultGravityForceMultiplier (3), and with neither the multiplier is 0.
TEST_F(LevelTest, TheGravityMultiplierComesFromTheLevelThenTheDefault) {
  fixture.putDataFile("own.lua", "filename = 'own.lua'\ngravityForceMultiplier = 2.5");
  fixture.putDataFile("none.lua", "filename = 'none.lua'");
  struct Case {
    const char* level;
    const char* attributes;
    float multiplier;
  } cases[] = {
      {"own", "worldAttributes = {defaultGravityForceMultiplier = 3}", 2.5f},
      {"none", "worldAttributes = {defaultGravityForceMultiplier = 3}", 3},
      {"none", "worldAttributes = {}", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    run(c.attributes);
    ASSERT_TRUE(load(c.level));
    run("multiplier = getGravityForceMultiplier()");
    EXPECT_FLOAT_EQ(c.multiplier, fixture.game().getNumber("multiplier"));
  }
}

// loadPreviousLevel applies the sampler. Traced through the cases, 2.9 stores 2 and 0.99 stores 1,
// so the value is truncated to an integer. Zero, negatives and nil are raised to 1.
TEST_F(LevelTest, TheStorePointsSamplerIsAtLeastOne) {
  struct Case {
    const char* sampler;
    int stored;
  } cases[] = {{"5", 5}, {"1", 1}, {"0.99", 1}, {"0", 1}, {"-3", 1}, {"nil", 1}, {"2.9", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sampler);
    run(std::string("worldAttributes = {simulationStorePointsSampler = ") + c.sampler +
        "}; loadPreviousLevel('x')");
    EXPECT_EQ(c.stored, fixture.game().world().storePointsSampler());
  }
}

// fixture.run is used instead of runChecked so the exception escapes to thrownBy. The third case
// calls loadLevel without its second argument. After every error the world must not be left
// loading.
TEST_F(LevelTest, ErrorsOfTheScriptsTablesReachTheScriptAndEndTheLoad) {
  fixture.putDataFile("one.lua", "filename = 'one.lua'");
  const vxtest::FailureCase cases[] = {
      {"no dead blocks", [&] { fixture.run("deadBlocks = nil; loadLevel('one', false)"); },
       "LuaException", ""},
      {"no world attributes",
       [&] { fixture.run("deadBlocks = {}; worldAttributes = nil; loadLevel('one', false)"); },
       "LuaException", ""},
      {"a level name that is not a string", [&] { fixture.run("loadLevel('one')"); },
       "LuaException", ""},
  };
  for (const vxtest::FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ("LuaException", vxtest::thrownBy(c.run).kind);
    EXPECT_FALSE(fixture.game().world().loading());
  }
}

// Whether the world holds the body that only the test knows. A fresh world may be given
// the old one's address, so the world is known by its contents, not its pointer.
bool holdsMarker(b2World* world) {
  // Walks the world's body list looking for the marker in each body's user data.
  for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
    if (body->GetUserData().pointer == kWorldMarker) {
      return true;
    }
  }
  return false;
}

// The marker body goes into the current world. Ordinary loads keep that world, and
// setGameParameters with a non-table argument leaves the world kept. With deterministicPhysics
// set, a load builds a new world without the marker and with zero gravity.
TEST_F(LevelTest, DeterministicPhysicsGivesEveryLevelAFreshWorld) {
  fixture.putDataFile("one.lua", "filename = 'one.lua'");
  b2BodyDef marker;
  marker.userData.pointer = kWorldMarker;
  fixture.game().world().getPhysicsWorld()->CreateBody(&marker);
  ASSERT_TRUE(load("one"));
  EXPECT_TRUE(holdsMarker(fixture.game().world().getPhysicsWorld()));

  run("setGameParameters('ignored', 1)");
  ASSERT_TRUE(load("one"));
  EXPECT_TRUE(holdsMarker(fixture.game().world().getPhysicsWorld()));

  run("setGameParameters({deterministicPhysics = true})");
  ASSERT_TRUE(load("one"));
  EXPECT_FALSE(holdsMarker(fixture.game().world().getPhysicsWorld()));
  EXPECT_EQ(b2Vec2(0, 0), fixture.game().world().getPhysicsWorld()->GetGravity());
}

// With no previousLevel the default 3 applies; once objects.previousLevel carries 7, that value is
// used.
TEST_F(LevelTest, ThePreviousLevelTakesItsMultiplierOrTheDefault) {
  run("loadPreviousLevel('x'); a = getGravityForceMultiplier()");
  run("objects.previousLevel = {gravityForceMultiplier = 7}");
  run("loadPreviousLevel('x'); b = getGravityForceMultiplier()");
  EXPECT_FLOAT_EQ(3, fixture.game().getNumber("a"));
  EXPECT_FLOAT_EQ(7, fixture.game().getNumber("b"));
  EXPECT_FALSE(fixture.game().world().loading());
}

// Every kind of object a level holds, and the keys a saved level copies.
const char* const kEditedObjects =
    "objects.theme = 'night'\n"
    "objects.physicsToWorld = 20\n"
    "objects.doNotWaitForMovingObjects = true\n"
    "objects.counts = {quibs = 3}\n"
    "objects.gravityForceMultiplier = '4'\n"  // a string: not saved
    "objects.world = {\n"
    "  box = {name = 'box', definition = 'BLOCK_WOOD', x = 10, y = 20, angle = 0.5, scale = 2,"
    "         scaleX = 3, startNumber = 1, canBeEdited = true, explosionForce = 5,"
    "         explosionRadius = 'big'},\n"
    "  planet = {name = 'planet', definition = 'PLANET', sensorType = 'gravitation',"
    "            gravitationMinForce = 1, gravitationMaxForce = 2, radius = 30},\n"
    "  field = {name = 'field', definition = 'FIELD', sensorType = 'gravitation',"
    "           gravitationMinForce = 1, gravitationMaxForce = 2, width = 4, height = 5,"
    "           forceAngle = 0.25},\n"
    "  stream = {name = 'stream', definition = 'STREAM', sensorType = 'stream', radius = 6,"
    "            force = 7, nodes = {1, 2}, vertices = {3}},\n"
    "  kill = {name = 'kill', definition = 'KILL', sensorType = 'killing', width = 8,"
    "          height = 9, useEmotionSensor = false},\n"
    "  group = {name = 'group', definition = 'G', type = 'compound', scaleY = 0.5,"
    "           themeTexture = 'stone'},\n"
    "  grunkA = {name = 'grunkA', definition = 'BLOCK_SENSOR_GRUNK_A'},\n"
    "  grunkB = {name = 'grunkB', definition = 'BLOCK_SENSOR_GRUNK_B'},\n"
    "  note = 'not a table',\n"
    "}\n";

// The saved text is run as a chunk with setfenv into an empty table, so its assignments land in f
// and not in the globals. The [==[ long bracket passes the text through unescaped.
TEST_F(LevelTest, SaveLevelWritesEachObjectKindAndReadsBack) {
  run(kEditedObjects);
  run("saveLevel('edited')");
  const std::string text = readPlain(fixture.dataPath("edited.lua"));
  ASSERT_FALSE(text.empty());

  // The written level is plain Lua; read it back and check what came through.
  run("local f = {}\n"
      "local chunk = _G.assert(_G.loadstring(" +
      std::string("[==[") + text +
      "]==]))\n"
      "_G.setfenv(chunk, f)\n"
      "chunk()\n"
      "saved = f\n");
  // failed holds the 1-based index of the first false check, e.g. 5 if the string
  // gravityForceMultiplier was saved, so the expectation names the broken check. The checks show
  // the saver drops scaleX, string explosionRadius, sensorType and grunk sensors, takes a group's
  // type as its definition, writes x = 0 for a group, and skips non-table values.
  run("local w = saved.world\n"
      "checks = {\n"
      "  saved.theme == 'night', saved.physicsToWorld == 20,"
      "  saved.doNotWaitForMovingObjects == true, saved.counts.quibs == 3,"
      "  saved.gravityForceMultiplier == nil, saved.filename == nil,"
      "  w.box.scale == 2, w.box.scaleX == nil, w.box.startNumber == 1,"
      "  w.box.explosionForce == 5, w.box.explosionRadius == nil, w.box.x == 10,"
      "  w.box.angle == 0.5, w.box.definition == 'BLOCK_WOOD',"
      "  w.planet.radius == 30, w.planet.width == nil, w.planet.gravitationMaxForce == 2,"
      "  w.planet.sensorType == nil,"
      "  w.field.width == 4, w.field.forceAngle == 0.25, w.field.radius == nil,"
      "  w.stream.force == 7, #w.stream.nodes == 2, w.stream.vertices[1] == 3,"
      "  w.kill.height == 9, w.kill.useEmotionSensor == false,"
      "  w.group.definition == 'compound', w.group.scaleY == 0.5, w.group.scaleX == nil,"
      "  w.group.themeTexture == 'stone', w.group.x == 0,"
      "  w.grunkA == nil, w.grunkB == nil, w.note == nil,"
      "}\n"
      "failed = 0\n"
      "for i = 1, 34 do if not checks[i] then failed = i break end end\n");
  EXPECT_EQ(0, fixture.game().getNumber("failed"));
}

// A nil world is written as an empty world table, and no other key appears.
TEST_F(LevelTest, SaveLevelWritesAnEmptyWorldAndNothingAbsent) {
  run("objects.world = nil; saveLevel('empty')");
  EXPECT_EQ("world = {\n\n}\n", readPlain(fixture.dataPath("empty.lua")));
}

// The first save gives the baseline bytes. A stream sensor whose nodes are a number, and a joints
// table that contains itself, both throw without touching the file. Names outside the data folder,
// relative or absolute, throw as well.
TEST_F(LevelTest, SaveLevelStaysInTheDataFolderAndKeepsTheOldFileOnFailure) {
  run("objects.world = {}; saveLevel('kept')");
  const std::string before = readPlain(fixture.dataPath("kept.lua"));
  // A stream sensor whose nodes are not a table stops the save before the file changes.
  run("objects.world = {s = {sensorType = 'stream', nodes = 1}}");
  EXPECT_EQ("LuaException", vxtest::thrownBy([&] { fixture.run("saveLevel('kept')"); }).kind);
  EXPECT_EQ(before, readPlain(fixture.dataPath("kept.lua")));
  // A table the text cannot hold fails with the function and the file named.
  run("objects.world = {}; objects.joints = {}; objects.joints.again = objects.joints");
  const vxtest::Thrown cyclic = vxtest::thrownBy([&] { fixture.run("saveLevel('kept')"); });
  EXPECT_EQ("LuaException", cyclic.kind);
  EXPECT_NE(std::string::npos,
            cyclic.message.find("saveLevel: kept.lua could not be saved: Failed to write Lua "
                                "table: the table contains itself"))
      << cyclic.message;
  EXPECT_EQ(before, readPlain(fixture.dataPath("kept.lua")));

  for (const char* name : {"../escaped", "/tmp/absolute"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ("LuaException", vxtest::thrownBy([&] {
                                fixture.run(std::string("saveLevel('") + name + "')");
                              }).kind);
  }
}

// The level's world table keeps its objects under string keys only (a number key would
// be renumbered or left out by the table text), so an object under any other key refuses
// the save with its key named, and the earlier level stays. Values that are no objects
// are skipped under any key.
TEST_F(LevelTest, SaveLevelRefusesAnObjectUnderAKeyThatIsNoString) {
  // Both functions run first, so the file and objects.previousLevel hold the baseline level that
  // every refused row must leave in place.
  run("objects.world = {kept = {x = 1}}; saveLevel('keys'); saveLevelForReload('keys')");
  const std::string before = readPlain(fixture.dataPath("keys.lua"));
  const struct {
    const char* world;
    const char* key;
  } rows[] = {
      {"{box = {}, [3] = {}}", "the number key 3"},    {"{[1] = {}}", "the number key 1"},
      {"{[-2.5] = {}}", "the number key -2.5"},        {"{[1/0] = {}}", "the number key inf"},
      {"{[true] = {}}", "a key of type BOOLEAN"},      {"{[{}] = {}}", "a key of type TABLE"},
      {"{[_G.print] = {}}", "a key of type FUNCTION"},
  };
  // Only the message's first line is compared, since text may follow a newline. Number keys are
  // printed as numbers, with 1/0 as "inf"; other key types are named by type.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.world);
    run(std::string("objects.world = ") + row.world);
    for (const char* function : {"saveLevel", "saveLevelForReload"}) {
      const vxtest::Thrown thrown =
          vxtest::thrownBy([&] { fixture.run(std::string(function) + "('keys')"); });
      EXPECT_EQ("LuaException", thrown.kind);
      EXPECT_EQ(std::string(function) + ": objects.world holds an object under " + row.key +
                    "; a level names its objects by strings",
                thrown.message.substr(0, thrown.message.find('\n')));
    }
    EXPECT_EQ(before, readPlain(fixture.dataPath("keys.lua")));
    run("ok = objects.previousLevel.world.kept.x == 1");
    EXPECT_TRUE(fixture.game().getBoolean("ok"));
  }

  // Non-string keys holding non-table values are skipped, not refused. The file starts with the
  // box entry, and the reloaded world has exactly one key.
  run("objects.world = {box = {x = 2}, [3] = 'note', [true] = 4, [{}] = false}"
      " saveLevel('keys') saveLevelForReload('keys')");
  const std::string start = "world = {\n    [\"box\"] = {\n";
  EXPECT_EQ(start, readPlain(fixture.dataPath("keys.lua")).substr(0, start.size()));
  run("local n = 0 for k in _G.pairs(objects.previousLevel.world) do n = n + 1 end"
      " ok = n == 1 and objects.previousLevel.world.box.x == 2");
  EXPECT_TRUE(fixture.game().getBoolean("ok"));
}

// saveLevelForReload keeps the level in objects.previousLevel, so the box's scale of 2 can be read
// without a file.
TEST_F(LevelTest, SaveLevelForReloadKeepsTheLevelInMemory) {
  run(kEditedObjects);
  run("saveLevelForReload('x'); ok = objects.previousLevel.world.box.scale == 2");
  EXPECT_TRUE(fixture.game().getBoolean("ok"));
}

// Each file under scriptPath becomes a subtable named after the file. A file that does not parse
// is left out (quibs is nil) while the others still load.
TEST_F(LevelTest, BlocksForEditingReadPlainFilesIntoTheEditorTable) {
  fixture.putDataFile("scripts/blocks_wood.lua", "BLOCK_A = {strength = 5}", false);
  fixture.putDataFile("scripts/groups.lua", "list = {1, 2}", false);
  fixture.putDataFile("scripts/quibs.lua", "broken ((", false);
  run("scriptPath = 'scripts'; loadBlocksForEditing()");
  run("ok = blockEditorTable.blocks_wood.BLOCK_A.strength == 5"
      " and #blockEditorTable.groups.list == 2 and blockEditorTable.quibs == nil");
  EXPECT_TRUE(fixture.game().getBoolean("ok"));
  EXPECT_FALSE(fixture.game().world().loading());
}

// A loader built directly on the game's parts writes the level into the script table it
// is given, and reads "scriptPath" from it, never the game object's.
TEST_F(LevelTest, ALoaderBuiltOnThePartsUsesTheScriptTableItIsGiven) {
  // The loader is built on its own scripts object and the game's world, renderer and files. Loads
  // write loadedObjects there and leave the game's global nil. A failed load clears the scripts
  // object's loadedObjects. Block loading follows the scripts object's scriptPath ('own'), not the
  // game's ('elsewhere').
  GameLua& game = fixture.game();
  lua::LuaObject scripts(game.state());
  LevelLoader loader(scripts, game.world(), game.renderer(), game.files());
  fixture.putDataFile("one.lua", "filename = 'one.lua'\nmarker = 7");
  EXPECT_TRUE(loader.loadLevel("one", false));
  EXPECT_FLOAT_EQ(7, scripts.getTable("loadedObjects").getNumber("marker"));
  run("absent = loadedObjects == nil");
  EXPECT_TRUE(game.getBoolean("absent"));

  EXPECT_FALSE(loader.loadLevel("missing", false));
  EXPECT_TRUE(scripts.isNil("loadedObjects"));

  fixture.putDataFile("own/groups.lua", "list = {1, 2, 3}", false);
  run("scriptPath = 'elsewhere'");
  scripts.setString("scriptPath", "own");
  loader.loadBlocksForEditing();
  EXPECT_FLOAT_EQ(
      3, scripts.getTable("blockEditorTable").getTable("groups").getTable("list").getNumber(3));
  EXPECT_FALSE(game.world().loading());
}

}  // namespace
