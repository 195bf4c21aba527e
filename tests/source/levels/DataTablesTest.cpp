// Data tables and block definitions, the general data-file loaders and the hand-over of
// messages to the scripts' "onLoadLuaFileFail", on a real game object whose data files
// are enciphered into a temporary data folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/Failures.h"
#include "support/game/GameFixture.h"

namespace {

using ::testing::HasSubstr;

class DataTables : public ::testing::Test {
 protected:
  DataTables() { game().setString("scriptPath", "scripts"); }

  GameLua& game() { return m_fixture.game(); }
  GameFiles& files() { return m_fixture.game().files(); }
  void run(const std::string& code) { m_fixture.run(code); }
  float number(const char* expression) {
    run(std::string("probe = ") + expression);
    return game().getNumber("probe");
  }
  std::string text(const char* expression) {
    run(std::string("probe = ") + expression);
    return game().getString("probe").c_str();
  }
  bool boolean(const char* expression) {
    run(std::string("probe = ") + expression);
    return game().getBoolean("probe");
  }
  // Runs the call and returns what it printed on standard output.
  template <class Call>
  std::string printedBy(Call call) {
    ::testing::internal::CaptureStdout();
    try {
      call();
    } catch (...) {
      ::testing::internal::GetCapturedStdout();
      throw;
    }
    return ::testing::internal::GetCapturedStdout();
  }

  vxtest::GameFixture m_fixture;
};

TEST_F(DataTables, WithoutFilesTheBlocksHoldOnlyTheGround) {
  const std::string printed = printedBy([&] { files().loadBlockData(); });
  EXPECT_EQ(1, number("(function() local n = 0 for _ in _G.pairs(blockTable.blocks) do n = n + 1 "
                      "end return n end)()"));
  EXPECT_EQ("box", text("blockTable.blocks.Ground.type"));
  EXPECT_EQ("immovable", text("blockTable.blocks.Ground.material"));
  EXPECT_EQ("", text("blockTable.blocks.Ground.sprite .. blockTable.blocks.Ground.texture .. "
                     "blockTable.blocks.Ground.theme"));
  // Every one of the 26 files failed on its own and was reported.
  size_t lines = 0;
  for (size_t at = printed.find("EXCEPTION: "); at != std::string::npos;
       at = printed.find("EXCEPTION: ", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(26u, lines);
}

TEST_F(DataTables, TablesLandWhereTheirStepSays) {
  m_fixture.putDataFile("scripts/materials.lua", "wood = { density = 2 }");
  m_fixture.putDataFile("scripts/damagefactors.lua", "glass = 3");
  m_fixture.putDataFile("scripts/themes.lua", "space = { sky = 1 }");
  m_fixture.putDataFile("scripts/textures.lua", "bark = 'bark.png'");
  m_fixture.putDataFile("scripts/groups.lua", "menu = { 'a' }");
  m_fixture.putDataFile("scripts/worldAttributes.lua", "gravity = 9");
  m_fixture.putDataFile("scripts/particles.lua", "smoke = { life = 4 }");
  printedBy([&] { files().loadBlockData(); });
  EXPECT_EQ(2, number("blockTable.materials.wood.density"));
  EXPECT_EQ(3, number("blockTable.damageFactors.glass"));
  EXPECT_EQ(1, number("blockTable.themes.space.sky"));
  EXPECT_EQ("bark.png", text("textures.bark"));
  EXPECT_EQ("a", text("blockTable.groups.menu[1]"));
  EXPECT_EQ(9, number("worldAttributes.gravity"));
  EXPECT_EQ(4, number("particleTable.smoke.life"));
  EXPECT_FALSE(boolean("blockTable.textures ~= nil or blockTable.particleTable ~= nil"));
}

TEST_F(DataTables, ALaterBlockFileWinsAndNonEntriesAreIgnored) {
  // Wood loads before glass: glass's "Plank" replaces wood's, with its own index and group.
  m_fixture.putDataFile("scripts/blocks_wood.lua",
                        "wood = { { definition = 'Plank', hp = 1 },"
                        "         { definition = 'Beam' } }\n"
                        "wood.named = { definition = 'ByName' }\n");
  m_fixture.putDataFile("scripts/blocks_glass.lua",
                        "glass = { { definition = 'Pane' }, { definition = 'Plank', hp = 2 } }\n"
                        "_G_number = 5\n"
                        "odd = 'not a group'\n");
  printedBy([&] { files().loadBlockData(); });
  EXPECT_EQ(2, number("blockTable.blocks.Plank.hp"));
  EXPECT_EQ("glass", text("blockTable.blocks.Plank.group"));
  EXPECT_EQ(2, number("blockTable.blocks.Plank.index"));
  EXPECT_EQ("wood", text("blockTable.blocks.Beam.group"));
  EXPECT_EQ(2, number("blockTable.blocks.Beam.index"));
  EXPECT_EQ(1, number("blockTable.blocks.Pane.index"));
  EXPECT_FALSE(boolean("blockTable.blocks.ByName ~= nil"));
  // The definition is the file's own table, not a copy.
  run("blockTable.blocks.Pane.marked = true");
  EXPECT_TRUE(boolean("blockTable.blocks.Pane.marked"));
}

TEST_F(DataTables, ANumberKeyAtTheTopOfABlockFileIsNoGroup) {
  printedBy([&] { files().loadBlockData(); });
  // A data file cannot write a number key at its top level, so the file's table is made
  // here.
  run("file = { [1] = { { definition = 'Lost' } }, items = { { definition = 'Kept' } } }");
  files().addToBlocksTable(game().getTable("file"));
  EXPECT_FALSE(boolean("blockTable.blocks.Lost ~= nil"));
  EXPECT_EQ("items", text("blockTable.blocks.Kept.group"));
}

TEST_F(DataTables, ReloadingDropsOldBlocksButKeepsTablesOfFilesThatNowFail) {
  const std::string materials = m_fixture.putDataFile("scripts/materials.lua", "stone = 1");
  m_fixture.putDataFile("scripts/quibs.lua", "quibs = { { definition = 'Red' } }");
  printedBy([&] { files().loadBlockData(); });
  ASSERT_TRUE(boolean("blockTable.blocks.Red ~= nil"));
  vxtest::writeFile(materials, "stone = 2");  // plain text: no longer deciphers
  std::remove(m_fixture.dataPath("scripts/quibs.lua").c_str());
  printedBy([&] { files().loadBlockData(); });
  EXPECT_FALSE(boolean("blockTable.blocks.Red ~= nil"));
  EXPECT_EQ(1, number("blockTable.materials.stone"));
}

TEST_F(DataTables, LoadLuaFileVariants) {
  m_fixture.putDataFile("scripts/x.lua", "x = 1");
  m_fixture.putDataFile("scripts/blocks.lua", "g = { { definition = 'Merged' } }");
  printedBy([&] { files().loadBlockData(); });
  run("other = 7");

  // Empty table name: into the game object's own table, other fields untouched.
  run("loadLuaFile('scripts/x.lua', '', false, false)");
  EXPECT_EQ(1, number("x"));
  EXPECT_EQ(7, number("other"));
  // A table of the game object.
  run("loadLuaFile('scripts/x.lua', 'holder', false, false)");
  EXPECT_EQ(1, number("holder.x"));
  // A table of the block table.
  run("loadLuaFile('scripts/x.lua', 'extra', true, false)");
  EXPECT_EQ(1, number("blockTable.extra.x"));
  // Merged: the table name is not used.
  run("loadLuaFile('scripts/blocks.lua', 'materials2', true, true)");
  EXPECT_EQ("g", text("blockTable.blocks.Merged.group"));
  EXPECT_FALSE(boolean("blockTable.materials2 ~= nil"));
}

TEST_F(DataTables, AFailedLoadIsPrintedAndTheCallReturns) {
  m_fixture.putDataFile("scripts/plain.lua", "y = 2", false);
  m_fixture.putDataFile("scripts/broken.lua", "y = = 2");
  m_fixture.putDataFile("scripts/throws.lua", "y = 3\nlocal t = nil; t.x = 1\n");
  // A file that cannot be deciphered is named with the cause.
  EXPECT_EQ("EXCEPTION: " + m_fixture.dataPath("scripts/plain.lua") +
                " could not be deciphered with the data key\n",
            printedBy([&] { run("loadLuaFile('scripts/plain.lua', 'p', false, false)"); }));
  EXPECT_THAT(printedBy([&] { run("loadLuaFile('scripts/none.lua', 'p', false, false)"); }),
              HasSubstr("EXCEPTION: "));
  // Script errors name the file as the script named it, with the line.
  EXPECT_THAT(printedBy([&] { run("loadLuaFile('scripts/broken.lua', 'p', false, false)"); }),
              HasSubstr("EXCEPTION: Error while compiling Lua: scripts/broken.lua:1: "));
  EXPECT_FALSE(boolean("p ~= nil"));
  // A run-time error keeps the assignments made before it.
  EXPECT_THAT(printedBy([&] { run("loadLuaFile('scripts/throws.lua', '', false, false)"); }),
              HasSubstr("EXCEPTION: scripts/throws.lua:2: attempt to index local 't'"));
  EXPECT_EQ(3, number("y"));
}

TEST_F(DataTables, DataTextThatRunsAwayFailsToLoad) {
  m_fixture.putDataFile("scripts/endless.lua", "x = 1\nwhile true do end");
  m_fixture.putDataFile("scripts/greedy.lua", "s = 'x'\nfor i = 1, 40 do s = s .. s end");
  const char* const calls[] = {
      "loadLuaFile('scripts/endless.lua', 'p', false, false)",
      "loadLuaFile('scripts/greedy.lua', 'p', false, false)",
      "loadLuaFileToObject('scripts/endless.lua', target, 'p')",
      "loadLuaFileToObject('scripts/greedy.lua', target, 'p')",
  };
  run("target = {}");
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    EXPECT_THAT(printedBy([&] { run(call); }), HasSubstr("exceeded the"));
    EXPECT_FALSE(boolean("p ~= nil or target.p ~= nil"));
  }
}

TEST_F(DataTables, LoadLuaFileToObject) {
  m_fixture.putDataFile("scripts/menu.lua", "title = 'Play'\nowner = gamelua");
  run("target = {}\nloadLuaFileToObject('scripts/menu.lua', target, 'menu')");
  EXPECT_EQ("Play", text("target.menu.title"));
  EXPECT_TRUE(boolean("target.menu.owner == this"));
  EXPECT_TRUE(boolean("target.menu.gamelua == this"));
  run("flat = {}\nloadLuaFileToObject('scripts/menu.lua', flat, '')");
  EXPECT_EQ("Play", text("flat.title"));
  EXPECT_FALSE(boolean("flat.gamelua ~= nil"));
  EXPECT_THAT(printedBy([&] { run("loadLuaFileToObject('scripts/no.lua', flat, 'k')"); }),
              HasSubstr("EXCEPTION: "));
  EXPECT_FALSE(boolean("flat.k ~= nil"));
}

TEST_F(DataTables, CheckForLuaFileTakesTheNameAsGiven) {
  m_fixture.putDataFile("scripts/level1.lua", "a = 1");
  EXPECT_TRUE(files().checkForLuaFile("scripts/level1.lua"));
  EXPECT_FALSE(files().checkForLuaFile("scripts/level1"));
  EXPECT_FALSE(files().checkForLuaFile("scripts/level2.lua"));
  EXPECT_TRUE(boolean("checkForLuaFile('scripts/level1.lua')"));
}

TEST_F(DataTables, FileNamesFromScriptsStayInTheDataFolder) {
  const std::string outside = m_fixture.dataPath("../outside.lua");
  vxtest::writeFile(outside, vxtest::GameFixture::encipher("stolen = true", false));
  ASSERT_TRUE(vxtest::exists(outside));
  const char* const names[] = {"../outside.lua", "scripts/../../outside.lua", "/etc/passwd"};
  for (const char* name : names) {
    const std::string quoted = std::string("'") + name + "'";
    const std::string calls[] = {
        "loadLuaFile(" + quoted + ", '', false, false)",
        "loadLuaFileToObject(" + quoted + ", {}, 'k')",
        "checkForLuaFile(" + quoted + ")",
    };
    const char* const functions[] = {"loadLuaFile", "loadLuaFileToObject", "checkForLuaFile"};
    for (int i = 0; i < 3; ++i) {
      const vxtest::Thrown thrown = vxtest::thrownBy([&] { run(calls[i]); });
      EXPECT_EQ("LuaException", thrown.kind) << calls[i];
      EXPECT_THAT(thrown.message, HasSubstr(std::string(functions[i]) + ": the file name"))
          << calls[i];
    }
  }
  // The block loader builds its names from the script path.
  game().setString("scriptPath", "../..");
  EXPECT_EQ("LuaException", vxtest::thrownBy([&] { files().loadBlockData(); }).kind);
  EXPECT_FALSE(boolean("stolen ~= nil"));
}

TEST_F(DataTables, OnLoadLuaFileFailWithoutAScriptFunctionDoesNotRecurse) {
  // The table holds the engine's own entry point: calling it must not call itself.
  files().onLoadLuaFileFail("File Created:settings.lua");
  run("onLoadLuaFileFail('from a script')");
  // A handler that calls the engine's entry point it kept reaches the log, not itself.
  run("saved = onLoadLuaFileFail\n"
      "count = 0\n"
      "received = {}\n"
      "function onLoadLuaFileFail(m) count = count + 1 received[count] = m saved(m) end");
  files().onLoadLuaFileFail("File Created:highscores.lua");
  EXPECT_EQ(1, number("count"));
  EXPECT_EQ("File Created:highscores.lua", text("received[1]"));
  // A handler's error reaches the caller, and the next message is delivered again.
  run("function onLoadLuaFileFail(m) error('handler failed') end");
  EXPECT_EQ("LuaException", vxtest::thrownBy([&] { files().onLoadLuaFileFail("x"); }).kind);
  run("function onLoadLuaFileFail(m) count = count + 10 end");
  files().onLoadLuaFileFail("y");
  EXPECT_EQ(11, number("count"));
}

}  // namespace
