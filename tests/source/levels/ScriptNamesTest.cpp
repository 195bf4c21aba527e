// A name a script gives reaches the engine whole. Cut at a NUL byte, 'notes.lua\0/../x'
// would pass every check as 'notes.lua' and the call would act on a file (or an object)
// the script never named; whole, the confinement checks refuse it with a script error.

#include <dirent.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/Failures.h"
#include "support/game/GameFixture.h"

namespace {

using vxtest::GameFixture;

// The tables a level load and save need from the scripts.
const char* const kLevelSetUp =
    "deadBlocks = {}\n"
    "worldAttributes = {defaultGravityForceMultiplier = 3, simulationIterations = 60,"
    " simulationTimeStepMultiplier = 1, simulationStorePointsSampler = 5,"
    " simulationAimSpawnTime = 0.25, simulationAimSpeed = 7}\n";

// Every file below a folder with its bytes, the names relative to the folder.
void collect(const std::string& folder, const std::string& prefix,
             std::map<std::string, std::string>& out) {
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    if (entry->d_type == DT_DIR) {
      collect(folder + "/" + name, prefix + name + "/", out);
    } else {
      out[prefix + name] = vxtest::readFile(folder + "/" + name);
    }
  }
  if (dir) {
    closedir(dir);
  }
}

// The whole temporary folder of the fixture: the data and per-user folders and what lies
// beside them, where a climbing name would end.
std::map<std::string, std::string> everything(const GameFixture& fixture) {
  std::map<std::string, std::string> out;
  const std::string& data = fixture.dataFolder();
  collect(data.substr(0, data.rfind('/')), "", out);
  return out;
}

struct Refusal {
  const char* call;
  const char* message;  // the name shown whole, a NUL byte written as \0
};

void expectRefused(GameFixture& fixture, const Refusal& refusal) {
  SCOPED_TRACE(refusal.call);
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { fixture.run(refusal.call); });
  EXPECT_EQ("LuaException", thrown.kind);
  EXPECT_EQ(refusal.message, thrown.message);
}

TEST(ScriptNames, SavesRefuseAFileNameWithANulByteAndWriteNothing) {
  GameFixture fixture;
  fixture.runChecked(kLevelSetUp);
  fixture.runChecked("t = { x = 1 }");
  const std::map<std::string, std::string> before = everything(fixture);
  const Refusal refused[] = {
      {"savePersistentLuaFile('notes.lua\\0/../../x.lua', 't')",
       "savePersistentLuaFile: the file name 'notes.lua\\0/../../x.lua' is outside its folder"},
      {"saveLuaFile('notes.lua\\0', 't', true)",
       "savePersistentLuaFile: the file name 'notes.lua\\0' is outside its folder"},
      {"saveLevel('lvl\\0/../../../x')",
       "saveLevel: the file name 'lvl\\0/../../../x.lua' is outside its folder"},
      {"saveLuaFile('plain.lua\\0.bak', 't', false)",
       "saveLuaFile: the file name 'plain.lua\\0.bak' is outside its folder"},
      {"saveLuaFile('\\0', 't', false)", "saveLuaFile: the file name '\\0' is outside its folder"},
  };
  for (const Refusal& refusal : refused) {
    expectRefused(fixture, refusal);
  }
  EXPECT_EQ(before, everything(fixture));

  // The same names without their tails save where they say.
  fixture.runChecked(
      "savePersistentLuaFile('notes.lua', 't') saveLevel('lvl')"
      " saveLuaFile('plain.lua', 't', false)");
  EXPECT_EQ("x = 1\n", GameFixture::readUserFile(fixture.userPath("notes.lua")));
  EXPECT_TRUE(vxtest::exists(fixture.dataPath("lvl.lua")));
  EXPECT_EQ("x = 1\n", vxtest::readFile(fixture.dataPath("plain.lua")));
}

TEST(ScriptNames, LoadsAndLooksRefuseAFileNameWithANulByte) {
  GameFixture fixture;
  fixture.runChecked(kLevelSetUp);
  fixture.putDataFile("data.lua", "value = 1");
  fixture.putDataFile("one.lua", "filename = 'one.lua'\nmarker = 1");
  fixture.runChecked("target = {}");
  const Refusal refused[] = {
      {"loadLuaFile('data.lua\\0x', 't', false, false)",
       "loadLuaFile: the file name 'data.lua\\0x' is outside its folder"},
      {"loadLuaFile('data.lua\\0', '', false, false)",
       "loadLuaFile: the file name 'data.lua\\0' is outside its folder"},
      {"loadLuaFileToObject('data.lua\\0/x', target, 'k')",
       "loadLuaFileToObject: the file name 'data.lua\\0/x' is outside its folder"},
      {"checkForLuaFile('data.lua\\0x')",
       "checkForLuaFile: the file name 'data.lua\\0x' is outside its folder"},
      {"playVideo('intro.mp4\\0x')",
       "playVideo: the file name 'intro.mp4\\0x' is outside its folder"},
  };
  for (const Refusal& refusal : refused) {
    expectRefused(fixture, refusal);
  }
  fixture.runChecked("loaded = t ~= nil or value ~= nil or target.k ~= nil");
  EXPECT_FALSE(fixture.game().getBoolean("loaded"));

  // A level that cannot be loaded is reported and loads nothing, as for any name the
  // loader refuses.
  fixture.runChecked("loaded = loadLevel('one\\0x', false)");
  EXPECT_FALSE(fixture.game().getBoolean("loaded"));
  EXPECT_TRUE(fixture.game().isNil("loadedObjects"));

  // The names without their tails.
  fixture.runChecked(
      "loadLuaFile('data.lua', 't', false, false) found = checkForLuaFile('data.lua')"
      " loaded = loadLevel('one', false)");
  fixture.runChecked("value = t.value");
  EXPECT_EQ(1, fixture.game().getNumber("value"));
  // An object's key is a name too, stored whole beside the one its first part names.
  fixture.runChecked(
      "target.k = 'kept' loadLuaFileToObject('data.lua', target, 'k\\0x')"
      " keyed = target['k\\0x'].value == 1 and target.k == 'kept'");
  EXPECT_TRUE(fixture.game().getBoolean("keyed"));
  EXPECT_TRUE(fixture.game().getBoolean("found"));
  EXPECT_TRUE(fixture.game().getBoolean("loaded"));
}

// Object names are names too: one with a NUL byte names no other object.
TEST(ScriptNames, AnObjectNameWithANulByteNamesNoOtherObject) {
  GameFixture fixture;
  fixture.runChecked("createBox('box', '', 2, 3, 1, 1, 1, 0, 0, true, false, 0)");
  const char* const calls[] = {
      "getWorldPoint('box\\0x', 0, 0)",  // read by the function itself
      "getLinearVelocity('box\\0')",
      "setPosition('box\\0x', 7, 7)",  // read by the typed dispatch
      "getAngle('box\\0')",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    const std::string message = fixture.runError(call);
    const std::string function = std::string(call).substr(0, std::string(call).find('('));
    EXPECT_EQ(function + ": no object named 'box", message);
  }
  fixture.runChecked("x, y = getWorldPoint('box', 0, 0)");
  EXPECT_EQ(2, fixture.game().getNumber("x"));
  EXPECT_EQ(3, fixture.game().getNumber("y"));
}

// Compares objects.world with the world of the level loaded last, key by key in both
// directions: "same" is true when every key names the same object (by its x), and
// "differences" lists the keys that differ, shown with their zero bytes.
const char* const kCompareWorlds = R"(
local shown = function(key) return (_G.string.gsub(_G.tostring(key), '%z', '\\0')) end
local saved, loaded = objects.world, loadedObjects.world
local out = {}
for key, object in _G.pairs(saved) do
  if not loaded[key] or loaded[key].x ~= object.x then out[#out + 1] = shown(key) end
end
for key in _G.pairs(loaded) do
  if not saved[key] then out[#out + 1] = '+' .. shown(key) end
end
differences = _G.table.concat(out, ' ')
same = #out == 0
)";

// Saves objects.world as a level and loads it back as the game does: enciphered, with
// its filename field.
void saveAndLoad(GameFixture& fixture) {
  fixture.runChecked("saveLevel('lvl')");
  const std::string text = vxtest::readFile(fixture.dataPath("lvl.lua"));
  fixture.putDataFile("lvl.lua", "filename = 'lvl.lua'\n" + text);
  fixture.runChecked("loaded = loadLevel('lvl', false)");
  ASSERT_TRUE(fixture.game().getBoolean("loaded")) << text;
  fixture.runChecked(kCompareWorlds);
}

// A key of objects.world is a name as well: each object reaches the level file under its
// whole key and reads back under it, beside an object whose name is its first part.
TEST(ScriptNames, ALevelKeepsEveryObjectUnderItsWholeName) {
  GameFixture fixture;
  fixture.runChecked(kLevelSetUp);
  const char* const worlds[] = {
      R"({box = {x = 1}, ['box\0x'] = {x = 2}})",
      R"({['box\0x'] = {x = 2}})",
      R"({['box\0'] = {x = 1}, ['box\0\0'] = {x = 2}, ['\0box'] = {x = 3}, ['\0'] = {x = 4}})",
      R"({['box\0001'] = {x = 1}, ['box\0'] = {x = 2}, box = {x = 3}})",
      // Keys that are no Lua names, and bytes a quoted key must escape.
      R"({['two words'] = {x = 1}, ['end'] = {x = 2}, ['1st'] = {x = 3}, [''] = {x = 4},
          ['q"\\\n\r]=]'] = {x = 5}, ['\255\1'] = {x = 6}})",
  };
  for (const char* world : worlds) {
    SCOPED_TRACE(world);
    fixture.runChecked(std::string("objects.world = ") + world);
    saveAndLoad(fixture);
    EXPECT_EQ("", std::string(fixture.game().getString("differences").c_str()));
    EXPECT_TRUE(fixture.game().getBoolean("same"));
  }

  // Objects the game made, under names that differ after a zero byte.
  fixture.runChecked(
      "objects.world = {}"
      " createBox('box', '', 2, 3, 1, 1, 1, 0, 0, true, false, 0)"
      " createBox('box\\0x', '', 5, 7, 1, 1, 1, 0, 0, true, false, 0)");
  saveAndLoad(fixture);
  EXPECT_EQ("", std::string(fixture.game().getString("differences").c_str()));
  fixture.runChecked(
      "ok = loadedObjects.world.box.x == 2 and loadedObjects.world['box\\0x'].y == 7"
      " and loadedObjects.world['box\\0x'].name == 'box\\0x'");
  EXPECT_TRUE(fixture.game().getBoolean("ok"));
}

}  // namespace
