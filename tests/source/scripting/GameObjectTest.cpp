#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "drawing/AimStream.h"
#include "drawing/GameRenderer.h"
#include "io/IOException.h"
#include "levels/FileCipher.h"
#include "support/game/GameFixture.h"

namespace {

using vxtest::GameFixture;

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
  fixture.run("isTable = _G.type(this) == 'table' and this == _G.getfenv(1)");
  EXPECT_TRUE(game.getBoolean("isTable"));
}

// Destruction frees every object and its body with the world; the sanitizer build
// reports anything left behind.
TEST(GameObject, DestructionFreesAWorldWithObjects) {
  GameFixture fixture;
  fixture.run(
      "createBox('box', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)"
      " createCircle('ball', '', 3, 0, 1, 1, 0, 0, true, true, 1)"
      " clearShapesArray() addCircleToCompoundList('part', 0, 0, 1, 1)");
  EXPECT_EQ(2, fixture.game().world().getPhysicsWorld()->GetBodyCount());
  fixture.destroy();
  EXPECT_TRUE(vxtest::exists(fixture.userPath("settings.lua")));
  EXPECT_TRUE(vxtest::exists(fixture.userPath("highscores.lua")));
}

// At exit a field that holds no table is nothing to save: its old file stays, the other
// file is saved and no failure is reported. The scripts' own saver still refuses it.
TEST(GameObject, AtExitAFieldThatHoldsNoTableIsNothingToSave) {
  struct Case {
    const char* change;
    const char* noTable;
    const char* settings;
    const char* highscores;
  };
  const Case cases[] = {
      {"settings = 5 highscores.level1 = 20", "settings", "volume = 0.5\n", "level1 = 20\n"},
      {"settings.volume = 0.25 highscores = nil", "highscores", "volume = 0.25\n", "level1 = 10\n"},
      {"settings = 'loud' highscores = _G.print", "settings", "volume = 0.5\n", "level1 = 10\n"},
  };
  for (const Case& c : cases) {
    GameFixture fixture(GameFixture::Construct::LATER);
    fixture.putUserFile("settings.lua", "volume = 0.5\n");
    fixture.putUserFile("highscores.lua", "level1 = 10\n");
    fixture.construct();
    fixture.run(c.change);
    EXPECT_NE("", fixture.runError(std::string("savePersistentLuaFile('other.lua', '") + c.noTable +
                                   "')"))
        << c.change;
    EXPECT_NO_THROW(fixture.game().saveAtExit()) << c.change;
    EXPECT_EQ(c.settings, GameFixture::readUserFile(fixture.userPath("settings.lua"))) << c.change;
    EXPECT_EQ(c.highscores, GameFixture::readUserFile(fixture.userPath("highscores.lua")))
        << c.change;
  }
}

class KeySetting {
 public:
  KeySetting(const char* name, const char* value) : m_name(name) { setenv(name, value, 1); }
  ~KeySetting() { unsetenv(m_name); }

 private:
  const char* m_name;
};

TEST(GameObject, UsesTheConfiguredKeysAndRefusesMalformedOnes) {
  const std::string digits(64, 'd');
  {
    GameFixture fixture(GameFixture::Construct::LATER);
    {
      KeySetting setting("VX_SAVE_FILE_KEY", digits.c_str());
      fixture.construct();
      fixture.run("settings.volume = 1");
      fixture.destroy();
      EXPECT_EQ("volume = 1\n", GameFixture::readUserFile(fixture.userPath("settings.lua")));
    }
    // Written with the configured key, so the built-in one cannot read it.
    EXPECT_EQ("<undecipherable>", GameFixture::readUserFile(fixture.userPath("settings.lua")));
  }
  const char* const variables[] = {"VX_DATA_FILE_KEY", "VX_SAVE_FILE_KEY"};
  for (const char* variable : variables) {
    SCOPED_TRACE(variable);
    KeySetting setting(variable, digits.substr(2).c_str());
    GameFixture fixture(GameFixture::Construct::LATER);
    EXPECT_THROW(fixture.construct(), io::IOException);
    EXPECT_FALSE(fixture.hasGame());
    // Nothing was read or written with a key that was refused.
    EXPECT_FALSE(vxtest::exists(fixture.userPath("settings.lua")));
  }
}

}  // namespace
