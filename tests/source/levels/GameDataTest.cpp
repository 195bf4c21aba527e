// The game in the repository's data/ folder, whichever it is: every enciphered script in
// data/scripts deciphers to its plain source in data/source/scripts (levels are stamped
// with their file names, so they differ), and the main script compiles in a game object
// and defines the callbacks the engine calls by name. The build makes the enciphered
// scripts (the target vx-demo-data); a test run before that fails rather than passing
// with nothing checked.

#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RepositoryRoot.h"
#include "support/TempFolder.h"
#include "support/game/GameFixture.h"

namespace {

// The .lua files below folder, as paths relative to it.
void listScripts(const std::string& folder, const std::string& relative,
                 std::vector<std::string>& out) {
  DIR* dir = opendir((folder + "/" + relative).c_str());
  if (!dir) {
    return;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    const std::string path = relative.empty() ? name : relative + "/" + name;
    if (entry->d_type == DT_DIR) {
      listScripts(folder, path, out);
    } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0) {
      out.push_back(path);
    }
  }
  closedir(dir);
}

TEST(GameData, EncipheredScriptsMatchTheirSources) {
  const std::string data = vxtest::repositoryRoot() + "/data";
  std::vector<std::string> sources;
  listScripts(data + "/source", "scripts", sources);
  ASSERT_FALSE(sources.empty());
  for (const std::string& name : sources) {
    const std::string enciphered = data + "/" + name;
    if (!vxtest::exists(enciphered)) {
      ADD_FAILURE() << name << " is not enciphered yet: build the target vx-demo-data first";
      continue;
    }
    EXPECT_EQ(vxtest::readFile(data + "/source/" + name),
              vxtest::GameFixture::readDataFile(enciphered))
        << name << ": encipher it again after changing its source";
  }
}

TEST(GameData, TheMainScriptDefinesTheEngineCallbacks) {
  const std::string main = vxtest::repositoryRoot() + "/data/scripts/gamelogic.lua";
  ASSERT_TRUE(vxtest::exists(main))
      << "the main script is not enciphered yet: build the target vx-demo-data first";
  vxtest::GameFixture fixture;
  ::testing::internal::CaptureStdout();
  fixture.game().compile(main.c_str());
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  ASSERT_TRUE(fixture.game().scriptCompiled());
  for (const char* callback : {"updateValues", "createStartUpAssets", "onLoadLuaFileFail",
                               "gameResumed", "gamePaused", "update", "draw"}) {
    EXPECT_NO_THROW(fixture.game().requireScriptFunction(callback)) << callback;
  }
}

}  // namespace
