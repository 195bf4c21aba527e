// The engine's own minimal game in data/: its enciphered scripts decipher to the plain
// sources beside them (data/encipher.sh makes them), and the game starts and runs frames
// on them.

#include <gtest/gtest.h>

#include <string>

#include "support/TempFolder.h"
#include "support/game/GameFixture.h"

namespace {

// The repository's root, from this file's place in it.
std::string repositoryRoot() {
  const std::string file = __FILE__;
  return file.substr(0, file.rfind("/tests/source/app/"));
}

TEST(MinimalGameData, EncipheredScriptsMatchTheirSources) {
  const std::string data = repositoryRoot() + "/data";
  for (const char* name :
       {"scripts/gamelogic.lua", "scripts/starLimits.lua", "scripts/loadlist.lua"}) {
    const std::string plain = vxtest::readFile(data + "/source/" + name);
    ASSERT_NE("<missing>", plain) << name;
    EXPECT_EQ(plain, vxtest::GameFixture::readDataFile(data + "/" + name))
        << name << ": run data/encipher.sh after changing its source";
  }
}

TEST(MinimalGameData, TheMainScriptDefinesTheEngineCallbacks) {
  vxtest::GameFixture fixture;
  fixture.game().setDataRoot((repositoryRoot() + "/data").c_str());
  fixture.game().loadLuaFile("scripts/starLimits.lua", "starTable", false, false);
  ::testing::internal::CaptureStdout();
  fixture.game().compile((repositoryRoot() + "/data/scripts/gamelogic.lua").c_str());
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  ASSERT_TRUE(fixture.game().scriptCompiled());
  fixture.game().createAssets();
  fixture.game().activate(true);
  const int before = fixture.game().getBGColor();
  fixture.run("update(5)");
  EXPECT_NE(before, fixture.game().getBGColor());
  fixture.game().activate(false);
  fixture.run("draw()\nonLoadLuaFileFail('File Created:settings.lua')");
}

}  // namespace
