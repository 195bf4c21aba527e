#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "io/AppDataOutputStream.h"
#include "lua/LuaException.h"
#include "support/game/GameFixture.h"

namespace {

using vxtest::GameFixture;

std::vector<std::string> messages(GameFixture& fixture) {
  std::vector<std::string> out;
  for (const lang::String& message : fixture.game().files().messages()) {
    out.push_back(message.c_str());
  }
  return out;
}

// Every file of a folder with its bytes.
std::set<std::pair<std::string, std::string>> contents(const std::string& folder) {
  std::set<std::pair<std::string, std::string>> out;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        out.insert({name, vxtest::readFile(folder + "/" + name)});
      }
    }
    closedir(dir);
  }
  return out;
}

TEST(Saves, FirstRunGivesEmptyTablesAndQueuesOneMessagePerFile) {
  GameFixture fixture;
  EXPECT_EQ((std::vector<std::string>{"File Created:highscores.lua", "File Created:settings.lua"}),
            messages(fixture));
  fixture.run(
      "n = 0 for _ in _G.pairs(settings) do n = n + 1 end for _ in _G.pairs(highscores) "
      "do n = n + 1 end");
  EXPECT_EQ(0, fixture.game().getNumber("n"));
  // Nothing is written before the first save.
  EXPECT_FALSE(vxtest::exists(fixture.userPath("settings.lua")));
  fixture.destroy();
  EXPECT_EQ("", GameFixture::readUserFile(fixture.userPath("settings.lua")));
  EXPECT_EQ("", GameFixture::readUserFile(fixture.userPath("highscores.lua")));
}

TEST(Saves, SettingsAndHighScoresComeBackAfterARestart) {
  GameFixture fixture;
  fixture.run(
      "settings.volume = 3 settings.root = { audioEnabled = true, name = 'a \"b\"' }"
      " highscores.level1 = 1200");
  fixture.destroy();
  const std::string stored = vxtest::readFile(fixture.userPath("settings.lua"));
  EXPECT_EQ(std::string::npos, stored.find("volume"));
  EXPECT_NE(std::string::npos,
            GameFixture::readUserFile(fixture.userPath("settings.lua")).find("volume = 3"));

  fixture.construct();
  EXPECT_TRUE(messages(fixture).empty());
  fixture.run(
      "ok = settings.volume == 3 and settings.root.audioEnabled == true"
      " and settings.root.name == 'a \"b\"' and highscores.level1 == 1200");
  EXPECT_TRUE(fixture.game().getBoolean("ok"));
}

// A save file that cannot be deciphered loads as an empty table, and a copy is kept as
// "<name>.bak" before anything can overwrite it.
TEST(Saves, AnUnreadableSaveIsKeptAsBackupAndLoadsEmpty) {
  const std::string good = GameFixture::encipher("volume = 3\nmusic = 1\n", true);
  struct Case {
    const char* label;
    std::string stored;
  } cases[] = {
      {"cut in its last block", good.substr(0, good.size() - 1)},
      {"cut to half a block", good.substr(0, 8)},
      {"plain text", "volume = 3\n"},
      {"the data-file key", GameFixture::encipher("volume = 3\n", false)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GameFixture fixture(GameFixture::Construct::LATER);
    fixture.putUserFile("settings.lua", c.stored, false);
    fixture.construct();
    EXPECT_EQ((std::vector<std::string>{"File Created:highscores.lua",
                                        "File Unreadable:settings.lua (kept as settings.lua.bak)"}),
              messages(fixture));
    fixture.run("empty = _G.next(settings) == nil settings.volume = 5");
    EXPECT_TRUE(fixture.game().getBoolean("empty"));
    fixture.destroy();
    EXPECT_EQ(c.stored, vxtest::readFile(fixture.userPath("settings.lua.bak")));
    EXPECT_EQ("volume = 5\n", GameFixture::readUserFile(fixture.userPath("settings.lua")));
  }
}

// A save that deciphers but is not read whole (text that does not parse, or fails part
// way) keeps in its table what the text assigned before the error, and its bytes are set
// aside as "<name>.bak" like those of a file that does not decipher: the save at exit
// replaces the file, and every score it held can still be recovered.
TEST(Saves, TextThatFailsKeepsWhatItAssignedAndIsSetAsideWhole) {
  struct Case {
    const char* label;
    const char* text;
    const char* check;
  } cases[] = {
      {"syntax error", "best = 1150\nlevel1 = 900\nlevel2 = = 3\n",
       "ok = _G.next(highscores) == nil"},
      {"run-time error", "best = 1150\nlevel1 = nil + 1\nlevel2 = 3\n",
       "ok = highscores.best == 1150 and highscores.level2 == nil"},
      {"error in a call", "a = 1\nb = 'two'\nc = nothing.field\nd = 4\n",
       "ok = highscores.a == 1 and highscores.b == 'two' and highscores.d == nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GameFixture fixture(GameFixture::Construct::LATER);
    fixture.putUserFile("settings.lua", "volume = 3\n");
    const std::string stored = vxtest::readFile(fixture.putUserFile("highscores.lua", c.text));
    fixture.construct();
    EXPECT_EQ(
        std::vector<std::string>{"File Unreadable:highscores.lua (kept as highscores.lua.bak)"},
        messages(fixture));
    fixture.run(c.check);
    EXPECT_TRUE(fixture.game().getBoolean("ok"));
    fixture.run("highscores.level3 = 40");
    fixture.destroy();
    // The save at exit replaced the file; the copy holds the original bytes.
    EXPECT_NE(std::string::npos,
              GameFixture::readUserFile(fixture.userPath("highscores.lua")).find("level3 = 40"));
    EXPECT_EQ(stored, vxtest::readFile(fixture.userPath("highscores.lua.bak")));
    EXPECT_EQ(c.text, GameFixture::readUserFile(fixture.userPath("highscores.lua.bak")));
    EXPECT_FALSE(vxtest::exists(fixture.userPath("settings.lua.bak")));
  }
}

// Two starts in a row that cannot read the saves (the first with another save key, whose
// save at exit the second cannot read either) keep both files: a copy set aside never
// replaces an earlier one with other bytes, and one with the same bytes is not copied
// again. The copies survive the next start's sweep of unfinished saves.
TEST(Saves, ACopySetAsideNeverReplacesAnEarlierOne) {
  GameFixture fixture(GameFixture::Construct::LATER);
  fixture.putUserFile("settings.lua", "volume = 3\n");
  const std::string good =
      vxtest::readFile(fixture.putUserFile("highscores.lua", "best = 1150\nlevel2 = 3\n"));

  setenv("VX_SAVE_FILE_KEY", std::string(64, 'd').c_str(), 1);
  fixture.construct();
  unsetenv("VX_SAVE_FILE_KEY");
  EXPECT_EQ((std::vector<std::string>{"File Unreadable:highscores.lua (kept as highscores.lua.bak)",
                                      "File Unreadable:settings.lua (kept as settings.lua.bak)"}),
            messages(fixture));
  fixture.destroy();
  const std::string otherKey = vxtest::readFile(fixture.userPath("highscores.lua"));
  ASSERT_NE(good, otherKey);

  fixture.construct();
  EXPECT_EQ(
      (std::vector<std::string>{"File Unreadable:highscores.lua (kept as highscores.lua.1.bak)",
                                "File Unreadable:settings.lua (kept as settings.lua.1.bak)"}),
      messages(fixture));
  fixture.destroy();
  EXPECT_EQ(good, vxtest::readFile(fixture.userPath("highscores.lua.bak")));
  EXPECT_EQ(otherKey, vxtest::readFile(fixture.userPath("highscores.lua.1.bak")));
  EXPECT_EQ("best = 1150\nlevel2 = 3\n",
            GameFixture::readUserFile(fixture.userPath("highscores.lua.bak")));

  // The same unreadable bytes once more: the copy that holds them is named, none is added.
  vxtest::writeFile(fixture.userPath("highscores.lua"), otherKey);
  fixture.construct();
  EXPECT_EQ(
      std::vector<std::string>{"File Unreadable:highscores.lua (kept as highscores.lua.1.bak)"},
      messages(fixture));
  fixture.destroy();
  std::set<std::string> names;
  for (const auto& file : contents(fixture.userFolder())) {
    names.insert(file.first);
  }
  EXPECT_EQ((std::set<std::string>{"highscores.lua", "highscores.lua.bak", "highscores.lua.1.bak",
                                   "settings.lua", "settings.lua.bak", "settings.lua.1.bak"}),
            names);
  EXPECT_EQ(good, vxtest::readFile(fixture.userPath("highscores.lua.bak")));
  EXPECT_EQ(otherKey, vxtest::readFile(fixture.userPath("highscores.lua.1.bak")));
}

// Text that goes beyond the read bounds is no save the game wrote: it is unreadable,
// kept as "<name>.bak" and reported, and nothing it assigned is kept.
TEST(Saves, TextBeyondTheReadBoundsIsAnUnreadableSave) {
  struct Case {
    const char* label;
    const char* file;
    const char* text;
  } cases[] = {
      {"endless loop", "settings.lua", "a = 1\nwhile true do end\n"},
      {"too large", "highscores.lua", "a = 1\ns = 'x'\nfor i = 1, 40 do s = s .. s end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GameFixture fixture(GameFixture::Construct::LATER);
    fixture.putUserFile("settings.lua", "b = 2\n");
    fixture.putUserFile("highscores.lua", "b = 2\n");
    const std::string stored = fixture.putUserFile(c.file, c.text);
    const std::string storedBytes = vxtest::readFile(stored);
    fixture.construct();
    const std::string name = c.file;
    EXPECT_EQ(std::vector<std::string>{"File Unreadable:" + name + " (kept as " + name + ".bak)"},
              messages(fixture));
    const std::string table = name.substr(0, name.find('.'));
    fixture.run("ok = _G.next(" + table + ") == nil");
    EXPECT_TRUE(fixture.game().getBoolean("ok"));
    fixture.destroy();
    EXPECT_EQ(storedBytes, vxtest::readFile(fixture.userPath(name + ".bak")));
  }
}

// One entry the save text cannot hold (a top-level key that is not a name, a table that
// contains itself) no longer costs the whole save: the others are written, and the
// scripts get the keys left out (nil when nothing was), or standard error at exit.
TEST(Saves, EntriesThatCannotBeSavedAreLeftOutAndNamed) {
  GameFixture fixture;
  fixture.run(
      "highscores.level1 = 100 highscores['level-1'] = 3 highscores[1] = 7"
      " highscores.loop = {} highscores.loop.me = highscores.loop highscores.level2 = 200"
      " left = savePersistentLuaFile('highscores.lua', 'highscores')"
      " n = #left named = {} for _, key in _G.ipairs(left) do named[key] = true end"
      " ok = named['level-1'] and named[1] and named.loop");
  EXPECT_EQ(3, fixture.game().getNumber("n"));
  EXPECT_TRUE(fixture.game().getBoolean("ok"));
  const std::string saved = GameFixture::readUserFile(fixture.userPath("highscores.lua"));
  EXPECT_NE(std::string::npos, saved.find("level1 = 100")) << saved;
  EXPECT_NE(std::string::npos, saved.find("level2 = 200")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("level-1")) << saved;

  fixture.run("settings.volume = 2 whole = savePersistentLuaFile('settings.lua', 'settings')");
  EXPECT_TRUE(fixture.game().isNil("whole"));
  fixture.run("highscores.loop = nil highscores[1] = nil");
  ::testing::internal::CaptureStderr();
  fixture.destroy();
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ("Saving highscores.lua left out the entries under 'level-1': they cannot be saved\n",
            printed);
  const std::string atExit = GameFixture::readUserFile(fixture.userPath("highscores.lua"));
  EXPECT_NE(std::string::npos, atExit.find("level2 = 200")) << atExit;
  EXPECT_EQ("volume = 2\n", GameFixture::readUserFile(fixture.userPath("settings.lua")));
}

// The plain saver under the data folder leaves out what it cannot write as the enciphered
// ones do: one routine makes the text of all three.
TEST(Saves, EverySaverLeavesOutOnlyTheEntriesItCannotWrite) {
  struct Case {
    const char* call;
    bool perUser;
  } cases[] = {
      {"saveLuaFile('out.lua', 'scores', false)", false},
      {"saveLuaFile('out.lua', 'scores', true)", true},
      {"savePersistentLuaFile('out.lua', 'scores')", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    GameFixture fixture;
    fixture.runChecked(
        std::string("scores = { level1 = 100, level2 = 200 } scores['level-3'] = 3"
                    " scores[1] = 7 left = ") +
        c.call +
        " n = #left named = {} for _, key in _G.ipairs(left) do named[key] = true end"
        " ok = named['level-3'] and named[1]");
    EXPECT_EQ(2, fixture.game().getNumber("n"));
    EXPECT_TRUE(fixture.game().getBoolean("ok"));
    const std::string saved = c.perUser ? GameFixture::readUserFile(fixture.userPath("out.lua"))
                                        : vxtest::readFile(fixture.dataPath("out.lua"));
    EXPECT_NE(std::string::npos, saved.find("level1 = 100")) << saved;
    EXPECT_NE(std::string::npos, saved.find("level2 = 200")) << saved;
    EXPECT_EQ(std::string::npos, saved.find("level-3")) << saved;

    fixture.runChecked(std::string("scores['level-3'] = nil scores[1] = nil whole = ") + c.call);
    EXPECT_TRUE(fixture.game().isNil("whole"));
  }
}

// Entries that each fit but together make a text too long to read back: nothing can be
// left out to mend that, so the save fails as a whole, naming its function and file, and
// the previous file stays.
TEST(Saves, ATextTooLongAsAWholeFailsNamingTheFunctionAndTheFile) {
  struct Case {
    const char* call;
    const char* message;
    bool perUser;
  } cases[] = {
      {"saveLuaFile('big.lua', 'big', false)",
       "saveLuaFile: big.lua could not be saved: Failed to write Lua table: its text of ", false},
      {"saveLuaFile('big.lua', 'big', true)",
       "savePersistentLuaFile: big.lua could not be saved: Failed to write Lua table: its text "
       "of ",
       true},
  };
  GameFixture fixture;
  fixture.putUserFile("big.lua", "before = 1");
  fixture.putDataFile("big.lua", "before = 1", false);
  fixture.runChecked(
      "local half = _G.string.rep('x', 9 * 1024 * 1024) big = { a = half, b = half .. 'y' }");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const std::string error = fixture.runError(c.call);
    EXPECT_EQ(0u, error.find(c.message)) << error;
    EXPECT_EQ("before = 1", c.perUser ? GameFixture::readUserFile(fixture.userPath("big.lua"))
                                      : vxtest::readFile(fixture.dataPath("big.lua")));
  }
}

TEST(Saves, ScriptSaversWriteCipherTextPerUserAndPlainTextUnderTheData) {
  GameFixture fixture;
  fixture.run(
      "progress = { level = 7 }"
      " saveLuaFile('progress.lua', 'progress', true)"
      " saveLuaFile('export.lua', 'progress', false)"
      " savePersistentLuaFile('direct.lua', 'progress')");
  EXPECT_EQ("level = 7\n", GameFixture::readUserFile(fixture.userPath("progress.lua")));
  EXPECT_EQ("level = 7\n", GameFixture::readUserFile(fixture.userPath("direct.lua")));
  EXPECT_EQ("level = 7\n", vxtest::readFile(fixture.dataPath("export.lua")));
  EXPECT_FALSE(vxtest::exists(fixture.userPath("export.lua")));

  // A field that is not a table: the persistent saver raises the table access error, the
  // plain one does nothing; either way an existing file keeps its bytes.
  const std::string before = vxtest::readFile(fixture.userPath("progress.lua"));
  fixture.run("progress = 5");
  EXPECT_NE("", fixture.runError("saveLuaFile('progress.lua', 'progress', true)"));
  EXPECT_NE("", fixture.runError("savePersistentLuaFile('progress.lua', 'missing')"));
  EXPECT_EQ("", fixture.runError("saveLuaFile('export.lua', 'progress', false)"));
  EXPECT_EQ(before, vxtest::readFile(fixture.userPath("progress.lua")));
  EXPECT_EQ("level = 7\n", vxtest::readFile(fixture.dataPath("export.lua")));
}

TEST(Saves, FileNamesStayInsideTheirFolders) {
  GameFixture fixture;
  fixture.run("t = { x = 1 }");
  struct Case {
    const char* call;
    const char* message;
  } refused[] = {
      {"saveLuaFile('../out.lua', 't', false)",
       "saveLuaFile: the file name '../out.lua' is outside its folder"},
      {"saveLuaFile('/tmp/out.lua', 't', false)",
       "saveLuaFile: the file name '/tmp/out.lua' is outside its folder"},
      {"saveLuaFile('a/../../out.lua', 't', true)",
       "savePersistentLuaFile: the file name 'a/../../out.lua' is outside its folder"},
      {"savePersistentLuaFile('../settings.lua', 't')",
       "savePersistentLuaFile: the file name '../settings.lua' is outside its folder"},
      {"savePersistentLuaFile('/etc/settings.lua', 't')",
       "savePersistentLuaFile: the file name '/etc/settings.lua' is outside its folder"},
      // The naming of the savers' temporary files, which no save may share.
      {"savePersistentLuaFile('slot.lua:tmp-Ab3dE9', 't')",
       "savePersistentLuaFile: the file name 'slot.lua:tmp-Ab3dE9' is outside its folder"},
      {"saveLuaFile('slot.lua:tmp-Ab3dE9', 't', false)",
       "saveLuaFile: the file name 'slot.lua:tmp-Ab3dE9' is outside its folder"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.message, fixture.runError(c.call));
  }
  // Climbing that stays inside is fine for data files.
  vxtest::makeDirectory(fixture.dataPath("a"));
  EXPECT_EQ("", fixture.runError("saveLuaFile('a/./../inside.lua', 't', false)"));
  EXPECT_EQ("x = 1\n", vxtest::readFile(fixture.dataPath("inside.lua")));

  // A NUL byte would cut the name short at the file system.
  lang::String withNul;
  withNul.assign("inside.lua\0../../x", 18);
  EXPECT_THROW(fixture.game().files().dataFilePath(withNul, "loadLevel"), lua::LuaException);
  EXPECT_THROW(GameFiles::checkUserFileName(withNul, "load"), lua::LuaException);
  EXPECT_EQ(lang::String((fixture.dataFolder() + "/levels/one.lua").c_str()),
            fixture.game().files().dataFilePath("levels/one.lua", "loadLevel"));
}

// A save the process is killed in leaves its temporary file beside the save; the next
// start removes it, and nothing else of the per-user folder.
TEST(Saves, StartUpRemovesTheTemporaryFilesOfInterruptedSaves) {
  GameFixture fixture(GameFixture::Construct::LATER);
  fixture.putUserFile("settings.lua", "volume = 3");
  fixture.putUserFile("settings.lua.bak", "volume = 1");
  fixture.putUserFile("notes.lua", "kept = 1", false);
  for (const char* save : {"settings.lua", "highscores.lua"}) {
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      io::AppDataOutputStream out(save);
      out.write("half a save", 11);
      _exit(0);  // killed: no close, no destructor
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
  }
  EXPECT_EQ(5u, contents(fixture.userFolder()).size());

  fixture.construct();
  std::set<std::string> names;
  for (const auto& file : contents(fixture.userFolder())) {
    names.insert(file.first);
  }
  EXPECT_EQ((std::set<std::string>{"notes.lua", "settings.lua", "settings.lua.bak"}), names);
  fixture.run("volume = settings.volume");
  EXPECT_EQ(3, fixture.game().getNumber("volume"));
}

// Names that looked like temporary files to the earlier clean-up are ordinary saves: the
// next start keeps them, in the per-user folder and under the data folder alike.
TEST(Saves, ASaveWhoseNameLooksTemporarySurvivesTheNextStart) {
  GameFixture fixture;
  const char* const names[] = {"slot.tmp-level1", "settings.lua.tmp-Ab3dE9", "x.tmp-zzzzzz"};
  fixture.run("progress = { level = 1 }");
  for (const std::string name : names) {
    fixture.run("savePersistentLuaFile('" + name + "', 'progress') saveLuaFile('" + name +
                "', 'progress', false)");
  }
  fixture.destroy();
  fixture.construct();
  // The fixture names its data folder only after construction: the sweep again, with it.
  fixture.game().files().removeUnfinishedSaves();
  for (const std::string name : names) {
    EXPECT_EQ("level = 1\n", GameFixture::readUserFile(fixture.userPath(name))) << name;
    EXPECT_EQ("level = 1\n", vxtest::readFile(fixture.dataPath(name))) << name;
  }
}

// What the game saves under the data folder gets the rights of an ordinary new file (or
// keeps those of the file it replaces); the per-user saves are the player's alone.
TEST(Saves, DataFolderSavesGetTheUsualRightsAndPerUserSavesStayPrivate) {
  GameFixture fixture;
  fixture.run("t = { x = 1 }");
  const struct {
    unsigned mask;
    const char* suffix;
    int usual;
  } cases[] = {{022, "022", 0644}, {077, "077", 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    vxtest::ScopedUmask mask(c.mask);
    const std::string suffix = c.suffix;
    fixture.run("saveLevel('level" + suffix + "') saveLuaFile('plain" + suffix +
                ".lua', 't', false) saveLuaFile('saved" + suffix +
                ".lua', 't', true) savePersistentLuaFile('direct" + suffix + ".lua', 't')");
    EXPECT_EQ(c.usual, vxtest::permissionBits(fixture.dataPath("level" + suffix + ".lua")));
    EXPECT_EQ(c.usual, vxtest::permissionBits(fixture.dataPath("plain" + suffix + ".lua")));
    EXPECT_EQ(0600, vxtest::permissionBits(fixture.userPath("saved" + suffix + ".lua")));
    EXPECT_EQ(0600, vxtest::permissionBits(fixture.userPath("direct" + suffix + ".lua")));
  }
  // A replaced data file keeps its rights; a per-user save does not.
  chmod(fixture.dataPath("plain077.lua").c_str(), 0640);
  chmod(fixture.dataPath("level022.lua").c_str(), 0604);
  chmod(fixture.userPath("direct022.lua").c_str(), 0644);
  fixture.run(
      "saveLuaFile('plain077.lua', 't', false) saveLevel('level022')"
      " savePersistentLuaFile('direct022.lua', 't')");
  EXPECT_EQ(0640, vxtest::permissionBits(fixture.dataPath("plain077.lua")));
  EXPECT_EQ(0604, vxtest::permissionBits(fixture.dataPath("level022.lua")));
  EXPECT_EQ(0600, vxtest::permissionBits(fixture.userPath("direct022.lua")));
}

TEST(Saves, StorePersistentDataTouchesNothing) {
  GameFixture fixture;
  fixture.run("settings.volume = 2");
  fixture.destroy();
  fixture.construct();
  const auto before = contents(fixture.userFolder());
  fixture.run("settings.volume = 9 storePersistentData()");
  EXPECT_EQ(before, contents(fixture.userFolder()));
}

// A failed save is reported and the other one still happens; nothing leaves the
// destructor.
TEST(Saves, AFailedSaveDoesNotStopTheOther) {
  GameFixture fixture;
  fixture.run("settings.volume = 2 highscores.level1 = 20");
  // A folder where the settings file belongs: its save at exit cannot replace it.
  vxtest::makeDirectory(fixture.userPath("settings.lua"));
  vxtest::writeFile(fixture.userPath("settings.lua/kept"), "kept");
  ::testing::internal::CaptureStderr();
  fixture.destroy();
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, reported.find("Saving settings.lua failed")) << reported;
  EXPECT_EQ("kept", vxtest::readFile(fixture.userPath("settings.lua/kept")));
  EXPECT_EQ("level1 = 20\n", GameFixture::readUserFile(fixture.userPath("highscores.lua")));
}

// In a child process, as an ordinary user when the tests run as root (who may write
// anywhere): a per-user folder without write permission fails both saves at exit, and
// the earlier files survive intact.
void saveIntoAReadOnlyFolder() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
    std::exit(3);
  }
  GameFixture fixture;
  fixture.run("settings.volume = 2 highscores.level1 = 10");
  fixture.destroy();
  const std::string settings = vxtest::readFile(fixture.userPath("settings.lua"));
  const std::string highscores = vxtest::readFile(fixture.userPath("highscores.lua"));
  fixture.construct();
  fixture.run("settings.volume = 4 highscores.level1 = 30");
  chmod(fixture.userFolder().c_str(), 0555);
  fixture.destroy();
  chmod(fixture.userFolder().c_str(), 0755);
  const bool kept = settings == vxtest::readFile(fixture.userPath("settings.lua")) &&
                    highscores == vxtest::readFile(fixture.userPath("highscores.lua")) &&
                    GameFixture::readUserFile(fixture.userPath("settings.lua")) == "volume = 2\n";
  std::exit(kept && !::testing::Test::HasFailure() ? 0 : 1);
}

TEST(SavesDeathTest, AReadOnlyPerUserFolderKeepsTheOldFiles) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(saveIntoAReadOnlyFolder(), ::testing::ExitedWithCode(0),
              "Saving settings.lua failed: Failed to open .*settings.lua for writing");
}

}  // namespace
