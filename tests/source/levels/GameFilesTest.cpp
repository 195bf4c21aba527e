// The game's files built on their own: a plain script table on a real Lua state, a data
// folder and a per-user folder in a temporary folder, and no game object.

#include "levels/GameFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/AtomicFileOutputStream.h"
#include "io/RootedPath.h"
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
    io::AtomicFileOutputStream::setCreateCall(nullptr);
    io::AtomicFileOutputStream::setPlaceCall(nullptr);
  }

  std::string userPath(const std::string& name) const { return m_folder / ("user/" + name); }
  // The message of the last load, which must be the only one queued.
  static std::string onlyMessage(GameFiles& files) {
    EXPECT_EQ(1, files.messages().size());
    const std::string message = files.messages().size() > 0 ? files.messages()[0].c_str() : "";
    files.clearMessages();
    return message;
  }

  TempFolder m_folder;
  lua::LuaState m_state;
  lua::LuaObject m_game;
};

// A file system that refuses every name, and one that refuses to give a finished file its
// name.
int createNothing(const char*, int, unsigned) {
  errno = EIO;
  return -1;
}

int placeNothing(const char*, const char*, io::AtomicFileOutputStream::Placing) {
  errno = EIO;
  return -1;
}

// A process killed just before its finished file takes its name.
int dieBeforePlacing(const char*, const char*, io::AtomicFileOutputStream::Placing) {
  raise(SIGKILL);
  return -1;
}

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

// The helper answers for the names the savers accept, and refuses the others the way the
// savers do, before it looks at any file: a file outside the per-user folder is neither
// read nor reported.
TEST_F(GameFilesTest, ASaveIsLoadedOnlyUnderANameInsideThePerUserFolder) {
  makeDirectory(m_folder / "user/sub");
  writeFile(m_folder / "outside.lua", GameFixture::encipher("level = 9", true));
  writeFile(userPath("sub/progress.lua"), GameFixture::encipher("level = 4", true));
  GameFiles files(m_game, GameFiles::PathLookup());
  EXPECT_EQ(4, files.loadPersistentFile("sub/progress.lua").getNumber("level"));
  EXPECT_EQ(0, files.messages().size());
  EXPECT_FALSE(files.loadPersistentFile("sub/missing.lua").isNumber("level"));
  EXPECT_EQ("File Created:sub/missing.lua", onlyMessage(files));

  for (const char* name : {"../outside.lua", "sub/../../outside.lua", "../../x", "/etc/passwd",
                           "progress.lua:tmp-Ab3dE9"}) {
    SCOPED_TRACE(name);
    try {
      files.loadPersistentFile(name);
      ADD_FAILURE() << "accepted";
    } catch (const lua::LuaException& e) {
      EXPECT_EQ(
          "loadPersistentFile: the file name '" + std::string(name) + "' is outside its folder",
          e.getMessage().format().c_str());
    }
    EXPECT_EQ(0, files.messages().size());
  }
}

// Copies of one save are "<name>.bak", then "<name>.1.bak" up to "<name>.99.bak": each a
// name the per-user check accepts and none like a save's temporary file. A copy with the
// same bytes serves again; one with other bytes is passed over, never replaced; with
// every name taken no copy is kept, and then the file itself is never replaced.
TEST_F(GameFilesTest, ACopySetAsideTakesTheFirstFreeNameAndNeverReplacesAnother) {
  EXPECT_EQ(lang::String("progress.lua.bak"), GameFiles::copyName("progress.lua", 0));
  EXPECT_EQ(lang::String("progress.lua.1.bak"), GameFiles::copyName("progress.lua", 1));
  EXPECT_EQ(lang::String("progress.lua.99.bak"),
            GameFiles::copyName("progress.lua", GameFiles::kMostCopiesSetAside - 1));
  GameFiles files(m_game, GameFiles::PathLookup());
  m_game.setTable("progress", lua::LuaTable(&m_state));
  const std::string refusal =
      "savePersistentLuaFile: progress.lua could not be read whole and no copy of it could be "
      "kept, so it is not replaced";
  const auto saveError = [&files](const char* name) -> std::string {
    try {
      files.savePersistentLuaFile(name, "progress");
      return "";
    } catch (const lua::LuaException& e) {
      return e.getMessage().format().c_str();
    }
  };

  // Loaded twice with the same unreadable bytes: one copy.
  writeFile(userPath("progress.lua"), "unreadable 0");
  for (int load = 0; load < 2; ++load) {
    EXPECT_FALSE(files.loadPersistentFile("progress.lua").isNumber("level"));
    EXPECT_EQ("File Unreadable:progress.lua (kept as progress.lua.bak)", onlyMessage(files));
  }
  EXPECT_FALSE(exists(userPath("progress.lua.1.bak")));

  // The last free name is taken, ...
  for (int number = 1; number < GameFiles::kMostCopiesSetAside - 1; ++number) {
    writeFile(userPath(GameFiles::copyName("progress.lua", number).c_str()),
              "copy " + std::to_string(number));
  }
  writeFile(userPath("progress.lua"), "unreadable 1");
  files.loadPersistentFile("progress.lua");
  EXPECT_EQ("File Unreadable:progress.lua (kept as progress.lua.99.bak)", onlyMessage(files));
  EXPECT_EQ("unreadable 1", readFile(userPath("progress.lua.99.bak")));
  EXPECT_EQ("", saveError("progress.lua"));

  // ... and with every one taken none is replaced, nor is the save.
  writeFile(userPath("progress.lua"), "unreadable 2");
  files.loadPersistentFile("progress.lua");
  EXPECT_EQ(
      "File Unreadable:progress.lua (not replaced: every copy name from progress.lua.bak to "
      "progress.lua.99.bak is taken)",
      onlyMessage(files));
  EXPECT_EQ(refusal, saveError("progress.lua"));
  EXPECT_EQ("unreadable 2", readFile(userPath("progress.lua")));
  EXPECT_EQ("unreadable 0", readFile(userPath("progress.lua.bak")));
  EXPECT_EQ("copy 98", readFile(userPath("progress.lua.98.bak")));
  EXPECT_EQ("unreadable 1", readFile(userPath("progress.lua.99.bak")));
  EXPECT_FALSE(exists(userPath("progress.lua.100.bak")));
  // Other saves go on.
  EXPECT_EQ("", saveError("other.lua"));

  // None of the copies looks like a save's unfinished temporary file.
  EXPECT_EQ(0, io::AtomicFileOutputStream::removeLeftovers((m_folder / "user").c_str()));
  for (int number = 0; number < GameFiles::kMostCopiesSetAside; ++number) {
    const lang::String copy = GameFiles::copyName("progress.lua", number);
    EXPECT_TRUE(io::isNameInsideRoot(copy)) << copy.c_str();
    EXPECT_TRUE(exists(userPath(copy.c_str()))) << copy.c_str();
  }

  // A name freed again is taken, and the file may be saved once it was kept.
  std::remove(userPath("progress.lua.5.bak").c_str());
  files.loadPersistentFile("progress.lua");
  EXPECT_EQ("File Unreadable:progress.lua (kept as progress.lua.5.bak)", onlyMessage(files));
  EXPECT_EQ("unreadable 2", readFile(userPath("progress.lua.5.bak")));
  EXPECT_EQ("", saveError("progress.lua"));
  EXPECT_EQ("", GameFixture::readUserFile(userPath("progress.lua")));
}

// A save that exists but cannot be read cannot be copied either: it is kept by never
// being replaced.
TEST_F(GameFilesTest, ASaveThatCannotBeReadIsNotReplaced) {
  makeDirectory(userPath("progress.lua"));
  writeFile(userPath("progress.lua/kept"), "kept");
  GameFiles files(m_game, GameFiles::PathLookup());
  m_game.setTable("progress", lua::LuaTable(&m_state));
  files.loadPersistentFile("progress.lua");
  EXPECT_EQ("File Unreadable:progress.lua (not replaced: it cannot be copied)", onlyMessage(files));
  makeDirectory(userPath("sub"));
  for (const std::string name : {"progress.lua", "./progress.lua", "sub/../progress.lua"}) {
    SCOPED_TRACE(name);
    try {
      files.savePersistentLuaFile(name.c_str(), "progress");
      ADD_FAILURE() << "replaced";
    } catch (const lua::LuaException& e) {
      EXPECT_EQ("savePersistentLuaFile: " + name +
                    " could not be read whole and no copy of it could be kept, so it is not "
                    "replaced",
                std::string(e.getMessage().format().c_str()));
    }
  }
  EXPECT_EQ("kept", readFile(userPath("progress.lua/kept")));
}

// A copy is the player's alone, as the save it keeps, whatever the process's mask.
TEST_F(GameFilesTest, ACopySetAsideIsOwnerOnly) {
  GameFiles files(m_game, GameFiles::PathLookup());
  for (const unsigned mask : {000u, 002u, 022u}) {
    SCOPED_TRACE(testing::Message() << std::oct << "mask 0" << mask);
    ScopedUmask scoped(mask);
    std::remove(userPath("progress.lua.bak").c_str());
    writeFile(userPath("progress.lua"), "unreadable");
    files.loadPersistentFile("progress.lua");
    EXPECT_EQ("File Unreadable:progress.lua (kept as progress.lua.bak)", onlyMessage(files));
    EXPECT_EQ("unreadable", readFile(userPath("progress.lua.bak")));
    EXPECT_EQ(0600, permissionBits(userPath("progress.lua.bak")));
  }
}

// A copy name held by something that is no file (a folder, a link to nowhere or to a
// folder) keeps no bytes, not even those of an empty save: it is passed over, left as it
// is, and the copy goes to the next name.
TEST_F(GameFilesTest, ACopyNameThatHoldsNoFileIsPassedOver) {
  makeDirectory(m_folder / "elsewhere");
  const struct {
    const char* label;
    const char* stored;
    const char* taken;  // "folder", or the target of a link
  } cases[] = {
      {"a folder", "unreadable", "folder"},
      {"a folder, the save empty", "", "folder"},
      {"a link to nowhere", "unreadable", "nowhere"},
      {"a link to nowhere, the save empty", "", "nowhere"},
      {"a link to a folder, the save empty", "", "elsewhere"},
  };
  GameFiles files(m_game, GameFiles::PathLookup());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder user;
    io::AppDataInputStream::setRootPath(user.path().c_str());
    io::AppDataOutputStream::setRootPath(user.path().c_str());
    const std::string copy = user / "progress.lua.bak";
    if (std::string(c.taken) == "folder") {
      makeDirectory(copy);
    } else {
      ASSERT_EQ(0, symlink((m_folder / c.taken).c_str(), copy.c_str()));
    }
    writeFile(user / "progress.lua", c.stored);
    files.loadPersistentFile("progress.lua");
    EXPECT_EQ("File Unreadable:progress.lua (kept as progress.lua.1.bak)", onlyMessage(files));
    EXPECT_EQ(c.stored, readFile(user / "progress.lua.1.bak"));
    struct stat status;
    ASSERT_EQ(0, lstat(copy.c_str(), &status));
    EXPECT_EQ(std::string(c.taken) == "folder", S_ISDIR(status.st_mode));
    EXPECT_EQ((std::vector<std::string>{"progress.lua", "progress.lua.1.bak", "progress.lua.bak"}),
              folderEntries(user.path()));
  }
}

// A copy that fails (its file cannot be created, or cannot be given its name) leaves no
// file behind and keeps the save from being replaced, until a later load keeps a copy.
TEST_F(GameFilesTest, ACopyThatFailsKeepsTheSaveFromBeingReplaced) {
  const std::string copy = userPath("progress.lua.bak");
  const struct {
    const char* label;
    io::AtomicFileOutputStream::CreateCall create;
    io::AtomicFileOutputStream::PlaceCall place;
    std::string why;
  } cases[] = {
      {"not created", &createNothing, nullptr,
       "Failed to open " + copy + " for writing, with errno 5"},
      {"not placed", nullptr, &placeNothing, "Failed to close " + copy + " with errno 5"},
  };
  m_game.setTable("progress", lua::LuaTable(&m_state));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    GameFiles files(m_game, GameFiles::PathLookup());
    std::remove(copy.c_str());
    writeFile(userPath("progress.lua"), "unreadable");
    io::AtomicFileOutputStream::setCreateCall(c.create);
    io::AtomicFileOutputStream::setPlaceCall(c.place);
    files.loadPersistentFile("progress.lua");
    io::AtomicFileOutputStream::setCreateCall(nullptr);
    io::AtomicFileOutputStream::setPlaceCall(nullptr);
    EXPECT_EQ("File Unreadable:progress.lua (not replaced: its copy failed: " + c.why + ")",
              onlyMessage(files));
    EXPECT_EQ(std::vector<std::string>{"progress.lua"}, folderEntries(m_folder / "user"));
    try {
      files.savePersistentLuaFile("progress.lua", "progress");
      ADD_FAILURE() << "replaced";
    } catch (const lua::LuaException& e) {
      EXPECT_EQ(
          "savePersistentLuaFile: progress.lua could not be read whole and no copy of it could be "
          "kept, so it is not replaced",
          std::string(e.getMessage().format().c_str()));
    }
    EXPECT_EQ("unreadable", readFile(userPath("progress.lua")));

    files.loadPersistentFile("progress.lua");
    EXPECT_EQ("File Unreadable:progress.lua (kept as progress.lua.bak)", onlyMessage(files));
    files.savePersistentLuaFile("progress.lua", "progress");
    EXPECT_EQ("unreadable", readFile(copy));
    EXPECT_EQ("", GameFixture::readUserFile(userPath("progress.lua")));
  }
}

// A process killed while it copies a save aside takes no copy name: its half-made copy
// is a temporary file the next start removes, and that start keeps the copy whole under
// the first name.
TEST_F(GameFilesTest, ACopyKilledOnTheWayTakesNoCopyName) {
  const std::string stored(1 << 20, 'u');
  writeFile(userPath("progress.lua"), stored);
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    GameFiles files(m_game, GameFiles::PathLookup());
    io::AtomicFileOutputStream::setPlaceCall(&dieBeforePlacing);
    files.loadPersistentFile("progress.lua");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> left = folderEntries(m_folder / "user");
  ASSERT_EQ(2u, left.size());
  EXPECT_EQ("progress.lua", left[0]);
  EXPECT_EQ(0u, left[1].find("progress.lua.bak:tmp-")) << left[1];

  GameFiles files(m_game, GameFiles::PathLookup());
  files.removeUnfinishedSaves();
  EXPECT_EQ(std::vector<std::string>{"progress.lua"}, folderEntries(m_folder / "user"));
  files.loadPersistentFile("progress.lua");
  EXPECT_EQ("File Unreadable:progress.lua (kept as progress.lua.bak)", onlyMessage(files));
  EXPECT_EQ(stored, readFile(userPath("progress.lua.bak")));
}

}  // namespace vxtest
