/*
 * Checks the per-user streams and io::AtomicFileOutputStream. The streams resolve a relative name
 * below a root folder, and input and output roots are set apart. A write goes to a temporary file
 * in the target's folder, which replaces the target only when the stream completes. Temporary
 * files are owner-only while written, and removeLeftovers sweeps the ones whose writer is gone.
 * Also checked: name validation, seeking, and failed, interrupted or killed writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using io::AppDataInputStream;
using io::AppDataOutputStream;

// Reads the whole named file, sized by available(); the read must return every byte.
std::string readPerUser(const char* name) {
  AppDataInputStream in(name);
  std::string bytes(size_t(in.available()), 0);
  EXPECT_EQ(int(bytes.size()), in.read(&bytes[0], int(bytes.size())));
  return bytes;
}

class AppDataStreamTest : public testing::Test {
 protected:
  // Points both roots at the fresh temporary folder before each test.
  void SetUp() override {
    AppDataInputStream::setRootPath(folder.path().c_str());
    AppDataOutputStream::setRootPath(folder.path().c_str());
  }
  void TearDown() override {
    // Empty roots afterwards, which make any later open fail, as the last test shows.
    AppDataInputStream::setRootPath("");
    AppDataOutputStream::setRootPath("");
  }

  vxtest::TempFolder folder;
};

TEST_F(AppDataStreamTest, WritesAndReadsBelowTheRoot) {
  {
    AppDataOutputStream out("settings.lua");
    // toString gives the full path below the root.
    EXPECT_EQ(folder / "settings.lua", out.toString().c_str());
    out.write("volume = 1", 10);
    out.close();
  }
  EXPECT_EQ("volume = 1", vxtest::readFile(folder / "settings.lua"));
  EXPECT_EQ("volume = 1", readPerUser("settings.lua"));

  AppDataInputStream in("settings.lua");
  EXPECT_EQ(folder / "settings.lua", in.toString().c_str());
  char byte;
  // The file holds 10 bytes. Seeking one back from the end leaves the last byte, '1', and nothing
  // is available after it.
  EXPECT_TRUE(in.seek(-1, io::InputStream::SEEK_FROM_END));
  EXPECT_EQ(1, in.read(&byte, 1));
  EXPECT_EQ('1', byte);
  EXPECT_EQ(0, in.available());
  // A seek mode outside the enumeration is refused with false.
  EXPECT_FALSE(in.seek(0, io::InputStream::SeekMode(4)));
  // From position 2, skipping 3 reaches 5 and one back is 4, which leaves 10 - 4 = 6 bytes.
  EXPECT_TRUE(in.seek(2, io::InputStream::SEEK_FROM_START));
  EXPECT_EQ(3, in.skip(3));
  EXPECT_TRUE(in.seek(-1, io::InputStream::SEEK_FROM_CURRENT));
  EXPECT_EQ(6, in.available());
}

TEST_F(AppDataStreamTest, NamesMayHoldSubfolders) {
  vxtest::makeDirectory(folder / "saves");
  {
    // The "./" segment is accepted, and reading back with a backslash separator finds the same
    // file.
    AppDataOutputStream out("saves/./slot1.lua");
    out.write("x", 1);
  }
  EXPECT_EQ("x", vxtest::readFile(folder / "saves/slot1.lua"));
  EXPECT_EQ("x", readPerUser("saves\\slot1.lua"));
}

TEST_F(AppDataStreamTest, TheTwoRootsAreSeparate) {
  vxtest::makeDirectory(folder / "in");
  // Only the input root moves, into "in". The output still writes to the folder itself, so opening
  // scores.lua for reading fails.
  AppDataInputStream::setRootPath((folder / "in").c_str());
  {
    AppDataOutputStream out("scores.lua");
    out.write("out", 3);
  }
  EXPECT_EQ("out", vxtest::readFile(folder / "scores.lua"));
  EXPECT_FALSE(vxtest::exists(folder / "in/scores.lua"));
  EXPECT_EQ("IOException", vxtest::thrownBy([] { AppDataInputStream in("scores.lua"); }).kind);
}

TEST_F(AppDataStreamTest, ASaveReplacesTheFileOnlyWhenComplete) {
  vxtest::writeFile(folder / "highscores.lua", "previous");
  {
    AppDataOutputStream out("highscores.lua");
    out.write("new scores", 10);
    // While the stream is open the target keeps its old content; leaving the scope without an
    // explicit close completes the save.
    EXPECT_EQ("previous", vxtest::readFile(folder / "highscores.lua"));
  }
  EXPECT_EQ("new scores", vxtest::readFile(folder / "highscores.lua"));
  // Only one entry remains, so no temporary file is left beside the target.
  EXPECT_EQ(std::vector<std::string>{"highscores.lua"}, vxtest::folderEntries(folder.path()));

  struct stat status;
  ASSERT_EQ(0, stat((folder / "highscores.lua").c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 0777u);
}

TEST_F(AppDataStreamTest, AnInterruptedSaveKeepsThePreviousFile) {
  vxtest::writeFile(folder / "settings.lua", "previous");
  // The exception leaves the scope with the stream still open. Unlike a normal scope exit, this
  // must not replace the target, and no temporary file may remain.
  EXPECT_THROW(
      {
        AppDataOutputStream out("settings.lua");
        out.write("half", 4);
        throw std::runtime_error("the writer failed");
      },
      std::runtime_error);
  EXPECT_EQ("previous", vxtest::readFile(folder / "settings.lua"));
  EXPECT_EQ(std::vector<std::string>{"settings.lua"}, vxtest::folderEntries(folder.path()));
}

TEST_F(AppDataStreamTest, AFailedCloseKeepsThePreviousFileAndSaysSo) {
  // The target is a folder, so the finished file cannot take its place.
  vxtest::makeDirectory(folder / "taken");
  AppDataOutputStream out("taken");
  out.write("data", 4);
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { out.close(); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Failed to close " + (folder / "taken") + " with errno 21", thrown.message);
  // After the failed close, only the folder "taken" remains: the temporary file is gone.
  EXPECT_EQ(std::vector<std::string>{"taken"}, vxtest::folderEntries(folder.path()));
}

// Only the stream's own temporary files go: "<target>:tmp-" and exactly six letters or
// digits, a regular file of this user's that nobody else may use, in the folder or any
// folder below it. The names of the earlier naming (".tmp-") are ordinary save names now.
TEST_F(AppDataStreamTest, RemovingLeftoversTakesOnlyTheStreamsOwnTemporaryFiles) {
  vxtest::makeDirectory(folder / "saves");
  vxtest::makeDirectory(folder / "saves/old");
  // Each case gives a path below the folder, the mode it gets and whether the sweep removes it.
  // Only the first five go, which the count of 5 confirms.
  struct Case {
    const char* name;
    unsigned mode;
    bool removed;
  } cases[] = {
      {"settings.lua:tmp-Ab3dE9", 0600, true},
      {"highscores.lua:tmp-000000", 0600, true},
      {"x:tmp-zzzzzz", 0600, true},
      {"saves/slot.lua:tmp-Ab3dE9", 0600, true},
      {"saves/old/slot.lua:tmp-Ab3dE9", 0600, true},
      {"settings.lua", 0600, false},
      {"settings.lua.bak", 0600, false},
      {"settings.lua:tmp-Ab3dE", 0600, false},
      {"settings.lua:tmp-Ab3dE9x", 0600, false},
      {"settings.lua:tmp-Ab-dE9", 0600, false},
      {"settings.lua;tmp-Ab3dE9", 0600, false},
      {"settings.lua.Ab3dE9", 0600, false},
      {":tmp-Ab3dE9", 0600, false},
      {"settings.lua.tmp-Ab3dE9", 0600, false},
      {"slot.tmp-level1", 0600, false},
      {"notes.backup", 0644, false},
      // Others may read or write it: no temporary file of ours.
      {"a:tmp-Ab3dE9", 0640, false},
      {"b:tmp-Ab3dE9", 0604, false},
      {"c:tmp-Ab3dE9", 0644, false},
      {"d:tmp-Ab3dE9", 0620, false},
      {"e:tmp-Ab3dE9", 0602, false},
  };
  for (const Case& c : cases) {
    vxtest::writeFile(folder / c.name, "x");
    // chmod sets the mode exactly, whatever the umask made of the new file.
    chmod((folder / c.name).c_str(), c.mode);
  }
  // A folder and links of the temporary naming, and a leftover reached only through a
  // linked folder: none of them goes.
  vxtest::makeDirectory(folder / "dir:tmp-Ab3dE9");
  ASSERT_EQ(0, symlink((folder / "settings.lua").c_str(), (folder / "link:tmp-Ab3dE9").c_str()));
  vxtest::TempFolder elsewhere;
  vxtest::writeFile(elsewhere / "x:tmp-Ab3dE9", "x");
  chmod((elsewhere / "x:tmp-Ab3dE9").c_str(), 0600);
  // The linked folder leads to a second temporary folder whose leftover must survive, so the sweep
  // may not follow folder links.
  ASSERT_EQ(0, symlink(elsewhere.path().c_str(), (folder / "linked").c_str()));

  // removeLeftovers returns the number of files it removed.
  EXPECT_EQ(5, io::AtomicFileOutputStream::removeLeftovers(folder.path().c_str()));
  for (const Case& c : cases) {
    EXPECT_EQ(!c.removed, vxtest::exists(folder / c.name)) << c.name;
  }
  for (const char* kept : {"dir:tmp-Ab3dE9", "link:tmp-Ab3dE9", "linked/x:tmp-Ab3dE9"}) {
    EXPECT_TRUE(vxtest::exists(folder / kept)) << kept;
  }
  // An empty path and a missing folder remove nothing and return 0.
  EXPECT_EQ(0, io::AtomicFileOutputStream::removeLeftovers(""));
  EXPECT_EQ(0, io::AtomicFileOutputStream::removeLeftovers((folder / "missing").c_str()));
}

// A finished save is owner-only like a temporary file: whatever its name, the clean-up at
// start-up must leave it, however much the name looks like a temporary one.
TEST_F(AppDataStreamTest, RemovingLeftoversKeepsFinishedSavesOfAnyName) {
  const char* names[] = {"slot.level1",
                         "game.backup",
                         "x.zzzzzz",
                         "settings.lua.Ab3dE9",
                         "slot.tmp-level1",
                         "x.tmp-zzzzzz",
                         "settings.lua.tmp-Ab3dE9"};
  for (const char* name : names) {
    // Saving through the per-user stream makes each file owner-only like a temporary one, so only
    // its name sets it apart.
    AppDataOutputStream out(name);
    out.write("kept", 4);
    out.close();
  }
  EXPECT_EQ(0, io::AtomicFileOutputStream::removeLeftovers(folder.path().c_str()));
  for (const char* name : names) {
    EXPECT_EQ("kept", readPerUser(name)) << name;
  }
}

// The temporary file of a write under way is locked by its writer: a sweep (of a second
// running copy of the game) leaves it, and the write completes.
TEST_F(AppDataStreamTest, RemovingLeftoversLeavesTheFileOfAWriteUnderWay) {
  AppDataOutputStream pending("settings.lua");
  pending.write("half", 4);
  // The target does not exist yet, so the one entry is the pending write's temporary file, and the
  // sweep leaves it.
  EXPECT_EQ(0, io::AtomicFileOutputStream::removeLeftovers(folder.path().c_str()));
  EXPECT_EQ(1u, vxtest::folderEntries(folder.path()).size());
  pending.write(" and the rest", 13);
  pending.close();
  // Bytes written both before and after the sweep arrive.
  EXPECT_EQ("half and the rest", readPerUser("settings.lua"));
  EXPECT_EQ(std::vector<std::string>{"settings.lua"}, vxtest::folderEntries(folder.path()));
}

// A writer in another process keeps its temporary file while it lives; once it is killed,
// the file is a leftover.
TEST_F(AppDataStreamTest, RemovingLeftoversTakesTheFileOnceItsWriterIsKilled) {
  // The child reports through opened once its temporary file exists. It then blocks reading hold,
  // since the parent keeps hold[1] open until after the kill.
  int opened[2];
  int hold[2];
  ASSERT_EQ(0, pipe(opened));
  ASSERT_EQ(0, pipe(hold));
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  // _exit runs no destructors, so even the child's own exits leave the stream's temporary file in
  // place.
  if (child == 0) {
    AppDataOutputStream out("settings.lua");
    out.write("half", 4);
    char byte = 1;
    if (write(opened[1], &byte, 1) != 1 || read(hold[0], &byte, 1) < 0) {
      _exit(1);
    }
    _exit(0);  // reached only if the test ends before it kills the writer
  }
  // Each side closes the pipe ends it does not use.
  close(opened[1]);
  close(hold[0]);
  char byte = 0;
  ASSERT_EQ(1, read(opened[0], &byte, 1));
  // While the writer is alive, the sweep removes nothing.
  EXPECT_EQ(0, io::AtomicFileOutputStream::removeLeftovers(folder.path().c_str()));
  EXPECT_EQ(1u, vxtest::folderEntries(folder.path()).size());

  // SIGKILL ends the child without running destructors, so its temporary file stays behind as a
  // leftover.
  kill(child, SIGKILL);
  int status = 0;
  // Reaping the child first ensures it has exited before the second sweep.
  ASSERT_EQ(child, waitpid(child, &status, 0));
  close(opened[0]);
  close(hold[1]);
  EXPECT_EQ(1, io::AtomicFileOutputStream::removeLeftovers(folder.path().c_str()));
  EXPECT_TRUE(vxtest::folderEntries(folder.path()).empty());
}

// A file gets the rights an ordinary write would give it, unless it is owner-only: a new
// one what the mask leaves of 0666, a replaced one its own. While it is written it is
// owner-only whatever it becomes, as a leftover of it must be.
TEST_F(AppDataStreamTest, FilesGetTheRightsOfAnOrdinaryWriteUnlessOwnerOnly) {
  using Rights = io::AtomicFileOutputStream::Rights;
  struct Case {
    unsigned mask;
    Rights rights;
    int before;  // the replaced file's rights; -1: a new file
    int after;
  } cases[] = {
      {022, Rights::USUAL, -1, 0644},        {077, Rights::USUAL, -1, 0600},
      {027, Rights::USUAL, -1, 0640},        {002, Rights::USUAL, -1, 0664},
      {000, Rights::USUAL, -1, 0666},        {022, Rights::OWNER_ONLY, -1, 0600},
      {000, Rights::OWNER_ONLY, -1, 0600},   {002, Rights::OWNER_ONLY, -1, 0600},
      {022, Rights::USUAL, 0640, 0640},      {077, Rights::USUAL, 0644, 0644},
      {022, Rights::USUAL, 0600, 0600},      {002, Rights::USUAL, 0644, 0644},
      {022, Rights::OWNER_ONLY, 0644, 0600},
  };
  const std::string path = folder / "level.lua";
  for (const Case& c : cases) {
    testing::Message trace;
    trace << std::oct << "mask 0" << c.mask;
    if (c.before >= 0) {
      trace << ", replacing a file of 0" << c.before;
    }
    SCOPED_TRACE(trace);
    // Removes the previous case's file, so a before of -1 really starts without a target.
    std::remove(path.c_str());
    if (c.before >= 0) {
      vxtest::writeFile(path, "old");
      chmod(path.c_str(), mode_t(c.before));
    }
    // The umask holds only for this case and applies to the stream created next.
    vxtest::ScopedUmask mask(c.mask);
    io::AtomicFileOutputStream out(path.c_str(), c.rights);
    out.write("new", 3);
    int temporaries = 0;
    // During the write exactly one other entry exists, the temporary file, and it is 0600 in every
    // case.
    for (const std::string& name : vxtest::folderEntries(folder.path())) {
      if (name != "level.lua") {
        ++temporaries;
        EXPECT_EQ(0600, vxtest::permissionBits(folder / name)) << name;
      }
    }
    EXPECT_EQ(1, temporaries);
    out.close();
    EXPECT_EQ(c.after, vxtest::permissionBits(path));
    EXPECT_EQ("new", vxtest::readFile(path));
  }
  // The per-user streams write owner-only.
  {
    vxtest::ScopedUmask mask(0);
    // Under a umask of 0, USUAL rights would give 0666, so 0600 shows the per-user stream writes
    // owner-only.
    AppDataOutputStream out("settings.lua");
    out.write("x", 1);
  }
  EXPECT_EQ(0600, vxtest::permissionBits(folder / "settings.lua"));
}

TEST_F(AppDataStreamTest, BadNamesAndMissingFilesThrow) {
  const std::string root = folder.path();
  // Each case opens one stream inside a lambda and expects an IOException with exactly this
  // message. Absolute names, ".." segments with either separator, empty names, folder names and
  // the root itself are all refused.
  const struct {
    std::string label;
    std::function<void()> open;
    std::string message;
  } cases[] = {
      {"absolute name", [] { AppDataOutputStream out("/settings.lua"); },
       "Invalid per-user file name \"/settings.lua\""},
      {"absolute name, backslash", [] { AppDataInputStream in("\\settings.lua"); },
       "Invalid per-user file name \"\\settings.lua\""},
      {"parent segment", [] { AppDataOutputStream out("../settings.lua"); },
       "Invalid per-user file name \"../settings.lua\""},
      {"parent segment inside", [] { AppDataInputStream in("a/../../x"); },
       "Invalid per-user file name \"a/../../x\""},
      {"parent segment with backslashes", [] { AppDataOutputStream out("a\\..\\x"); },
       "Invalid per-user file name \"a\\..\\x\""},
      {"parent segment at the end", [] { AppDataOutputStream out("a/.."); },
       "Invalid per-user file name \"a/..\""},
      {"empty name", [] { AppDataOutputStream out(""); }, "Invalid per-user file name \"\""},
      // The file system would see "settings.lua" alone.
      {"NUL byte",
       [] {
         lang::String name;
         // The length 14 keeps the NUL and the "x" after it inside the name.
         name.assign("settings.lua\0x", 14);
         AppDataOutputStream out(name);
       },
       "Invalid per-user file name \"settings.lua\\0x\""},
      {"folder name", [] { AppDataInputStream in("saves/"); },
       "Invalid per-user file name \"saves/\""},
      {"the root itself", [] { AppDataInputStream in("."); }, "Invalid per-user file name \".\""},
      {"missing file", [] { AppDataInputStream in("nothing.lua"); },
       "Failed to open " + root + "/nothing.lua"},
      {"missing folder", [] { AppDataOutputStream out("no/x.lua"); },
       "Failed to open " + root + "/no/x.lua for writing, with errno 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const vxtest::Thrown thrown = vxtest::thrownBy(c.open);
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
  // None of the refused or failed opens left anything in the folder.
  EXPECT_TRUE(vxtest::folderEntries(root).empty());
}

TEST_F(AppDataStreamTest, NothingOpensWhileTheRootIsEmpty) {
  AppDataInputStream::setRootPath("");
  AppDataOutputStream::setRootPath("");
  const vxtest::Thrown write = vxtest::thrownBy([] { AppDataOutputStream out("vx-io-test.lua"); });
  EXPECT_EQ("IOException", write.kind);
  EXPECT_EQ("Per-user folder not set, cannot open \"vx-io-test.lua\"", write.message);
  // No file appears in the working directory either.
  EXPECT_FALSE(vxtest::exists("vx-io-test.lua"));
  const vxtest::Thrown read = vxtest::thrownBy([] { AppDataInputStream in("settings.lua"); });
  EXPECT_EQ("Per-user folder not set, cannot open \"settings.lua\"", read.message);
}

}  // namespace
