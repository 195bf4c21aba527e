// The game's files built on their own: a plain script table on a real Lua state, a data
// folder and a per-user folder in a temporary folder, and no game object.

#include "levels/GameFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lua/LuaException.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"
#include "support/TempFolder.h"
#include "support/game/GameFixture.h"

namespace vxtest {

namespace {

class GameFilesTest : public ::testing::Test {
 protected:
  GameFilesTest() : m_game(&m_state) {
    makeDirectory(m_folder / "data");
    makeDirectory(m_folder / "user");
    io::AppDataInputStream::setRootPath((m_folder / "user").c_str());
    io::AppDataOutputStream::setRootPath((m_folder / "user").c_str());
  }
  ~GameFilesTest() override {
    io::AppDataInputStream::setRootPath("");
    io::AppDataOutputStream::setRootPath("");
  }

  TempFolder m_folder;
  lua::LuaState m_state;
  lua::LuaObject m_game;
};

}  // namespace

TEST_F(GameFilesTest, DataFilesAreFoundThroughTheApplicationOrBelowTheDataRoot) {
  std::vector<std::string> looked;
  GameFiles withApp(m_game, [&looked](const lang::String& name) {
    looked.push_back(name.c_str());
    return lang::String("app:") + name;
  });
  withApp.setDataRoot("ignored");
  EXPECT_EQ(lang::String("app:levels/one.lua"), withApp.dataFilePath("levels/one.lua", "f"));
  // A name outside the data folder is refused before the application sees it.
  EXPECT_THROW(withApp.dataFilePath("../one.lua", "f"), lua::LuaException);
  EXPECT_EQ(std::vector<std::string>{"levels/one.lua"}, looked);

  GameFiles alone(m_game, GameFiles::PathLookup());
  EXPECT_EQ(lang::String("levels/one.lua"), alone.dataFilePath("levels/one.lua", "f"));
  alone.setDataRoot("root");
  EXPECT_EQ(lang::String("root/levels/one.lua"), alone.dataFilePath("levels/one.lua", "f"));
}

TEST_F(GameFilesTest, DataTablesArePublishedInTheScriptTableItIsGiven) {
  makeDirectory(m_folder / "data/scripts");
  writeFile(m_folder / "data/scripts/materials.lua",
            GameFixture::encipher("wood = { density = 2 }", false));
  writeFile(m_folder / "data/scripts/worldAttributes.lua",
            GameFixture::encipher("simulationIterations = 7", false));
  GameFiles files(m_game, GameFiles::PathLookup());
  files.setDataRoot((m_folder / "data").c_str());
  m_game.setString("scriptPath", "scripts");
  files.loadBlockData();
  const lua::LuaTable published = m_game.getTable("blockTable");
  EXPECT_EQ(2, published.getTable("materials").getTable("wood").getNumber("density"));
  EXPECT_EQ(lang::String("immovable"),
            files.blockTable().getTable("blocks").getTable("Ground").getString("material"));
  EXPECT_EQ(7, files.worldAttributes().getNumber("simulationIterations"));
}

TEST_F(GameFilesTest, ASaveWrittenWithTheSaveKeyReadsBack) {
  GameFiles files(m_game, GameFiles::PathLookup());
  EXPECT_FALSE(files.loadPersistentFile("progress.lua").isNumber("level"));
  ASSERT_EQ(1, files.messages().size());
  EXPECT_EQ(lang::String("File Created:progress.lua"), files.messages()[0]);
  files.clearMessages();

  lua::LuaTable progress(&m_state);
  progress.setNumber("level", 4);
  m_game.setTable("progress", progress);
  EXPECT_FALSE(files.savePersistentLuaFile("progress.lua", "progress").state());
  EXPECT_EQ("level = 4\n", GameFixture::readUserFile(m_folder / "user/progress.lua"));
  EXPECT_EQ(4, files.loadPersistentFile("progress.lua").getNumber("level"));
  EXPECT_EQ(0, files.messages().size());
}

}  // namespace vxtest
