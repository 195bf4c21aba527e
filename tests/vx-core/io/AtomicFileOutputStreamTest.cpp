// How the atomic stream creates its temporary file and gives it its name: owner-only
// for as long as it has the temporary name, under a fallback name where the folder
// refuses ':' (as FAT and exFAT do), never under a path that holds a NUL byte, and, where
// asked, only under a name that is free. The folders are real; replaced create and place
// calls act as the refusing file system, look at the file the moment it exists, or stop
// the process around the moment it gets its name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "io/AtomicFileOutputStream.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using Rights = io::AtomicFileOutputStream::Rights;
using Placing = io::AtomicFileOutputStream::Placing;

// "<target><marker>" and six letters or digits.
bool isTemporaryNameOf(const std::string& name, const std::string& target,
                       const std::string& marker) {
  const std::string start = target + marker;
  if (name.size() != start.size() + 6 || name.compare(0, start.size(), start) != 0) {
    return false;
  }
  return std::all_of(name.begin() + long(start.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// What the replaced create calls saw: the file name of every call, and the rights of
// every file they created, read the moment it was made. A plain function pointer takes
// no captures, hence the one shared record.
struct CreateRecord {
  std::vector<std::string> names;
  std::vector<int> createdModes;
};
CreateRecord record;
// How the refusing folder answers for a ':' name, and for the others (0: it creates them).
int refusedError = EINVAL;
int fallbackError = 0;

std::string fileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

int createAndLook(const char* path, int flags, unsigned mode) {
  record.names.push_back(fileNameOf(path));
  const int descriptor = open(path, flags, mode_t(mode));
  struct stat status;
  if (descriptor >= 0 && fstat(descriptor, &status) == 0) {
    record.createdModes.push_back(int(status.st_mode & 0777));
  }
  return descriptor;
}

// A folder that refuses ':' in names, with refusedError (EINVAL on FAT and exFAT, ENOENT
// or EPERM through FUSE), and the other names with fallbackError unless it is 0.
int createRefusingColons(const char* path, int flags, unsigned mode) {
  const bool colon = fileNameOf(path).find(':') != std::string::npos;
  if (colon || fallbackError != 0) {
    record.names.push_back(fileNameOf(path));
    errno = colon ? refusedError : fallbackError;
    return -1;
  }
  return createAndLook(path, flags, mode);
}

// A process killed the moment its temporary file exists, before anything else is done.
int createAndDie(const char* path, int flags, unsigned mode) {
  const int descriptor = open(path, flags, mode_t(mode));
  raise(SIGKILL);
  return descriptor;
}

// A process killed just before its finished file gets the target's name, and one killed
// just after.
int dieBeforePlacing(const char*, const char*, Placing) {
  raise(SIGKILL);
  return -1;
}

int placeAndDie(const char* temporaryPath, const char* path, Placing placing) {
  const int placed =
      placing == Placing::REPLACE ? rename(temporaryPath, path) : link(temporaryPath, path);
  raise(SIGKILL);
  return placed;
}

// A file system without hard links (FAT and exFAT): link(2) answers EPERM.
int placeWithoutHardLinks(const char* temporaryPath, const char* path, Placing placing) {
  if (placing == Placing::NEW_NAME_ONLY) {
    errno = EPERM;
    return -1;
  }
  return rename(temporaryPath, path);
}

class AtomicFileOutputStreamTest : public testing::Test {
 protected:
  void SetUp() override { record = CreateRecord(); }
  void TearDown() override {
    io::AtomicFileOutputStream::setCreateCall(nullptr);
    io::AtomicFileOutputStream::setPlaceCall(nullptr);
    io::AtomicFileOutputStream::setMaskStatusPath("");
    refusedError = EINVAL;
    fallbackError = 0;
  }

  // Runs the body in a child process that the test kills once the body has written to
  // the pipe (or that dies on its own); returns when the child is gone.
  void runChildUntilKilled(void (*body)(const std::string& path, int ready)) {
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      close(ready[0]);
      body(path, ready[1]);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    // Nothing to read when the child killed itself.
    (void)read(ready[0], &byte, 1);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status));
    close(ready[0]);
  }

  vxtest::TempFolder folder;
  const std::string path = folder / "level.lua";
};

// Whatever the mask and the rights the file will have, nobody else may open the
// temporary file from the moment it exists: a write killed at that moment leaves a file
// of nobody else's, which the sweep recognises.
TEST_F(AtomicFileOutputStreamTest, TheTemporaryFileIsOwnerOnlyFromItsCreation) {
  io::AtomicFileOutputStream::setCreateCall(&createAndLook);
  for (const unsigned mask : {000u, 002u, 022u}) {
    for (const Rights rights : {Rights::USUAL, Rights::OWNER_ONLY}) {
      SCOPED_TRACE(testing::Message() << std::oct << "mask 0" << mask
                                      << (rights == Rights::USUAL ? ", usual" : ", owner-only"));
      record = CreateRecord();
      vxtest::ScopedUmask scoped(mask);
      io::AtomicFileOutputStream out(path.c_str(), rights);
      EXPECT_EQ(std::vector<int>{0600}, record.createdModes);
      out.write("x", 1);
      out.close();
    }
  }
}

TEST_F(AtomicFileOutputStreamTest, AWriteKilledAsItsFileIsCreatedLeavesALeftoverTheSweepTakes) {
  runChildUntilKilled([](const std::string& target, int) {
    // The mask that opens a file the widest.
    umask(0);
    io::AtomicFileOutputStream::setCreateCall(&createAndDie);
    io::AtomicFileOutputStream out(target.c_str());
  });
  const std::vector<std::string> left = vxtest::folderEntries(folder.path());
  ASSERT_EQ(1u, left.size());
  EXPECT_TRUE(isTemporaryNameOf(left[0], "level.lua", ":tmp-")) << left[0];
  EXPECT_EQ(0600, vxtest::permissionBits(folder / left[0]));
  EXPECT_EQ(1, io::AtomicFileOutputStream::removeLeftovers(folder.path().c_str()));
  EXPECT_TRUE(vxtest::folderEntries(folder.path()).empty());
}

// FAT and exFAT refuse ':' (EINVAL from the kernel's drivers, ENOENT through exfat-fuse,
// EPERM through fusefat): the write goes to "<target>.tmp-XXXXXX" and completes with the
// rights it would have had anywhere else.
TEST_F(AtomicFileOutputStreamTest, AFolderThatRefusesColonsGetsTheFallbackName) {
  io::AtomicFileOutputStream::setCreateCall(&createRefusingColons);
  vxtest::ScopedUmask mask(022);
  const struct {
    Rights rights;
    int before;  // the replaced file's rights; -1: a new file
    int after;
  } cases[] = {
      {Rights::USUAL, -1, 0644},
      {Rights::USUAL, 0640, 0640},
      {Rights::OWNER_ONLY, -1, 0600},
      {Rights::OWNER_ONLY, 0644, 0600},
  };
  for (const int refusal : {EINVAL, ENOENT, EPERM}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "refused with errno " << refusal << std::oct
                                      << ", replacing 0" << c.before << ", after 0" << c.after);
      refusedError = refusal;
      record = CreateRecord();
      std::remove(path.c_str());
      if (c.before >= 0) {
        vxtest::writeFile(path, "old");
        chmod(path.c_str(), mode_t(c.before));
      }
      io::AtomicFileOutputStream out(path.c_str(), c.rights);
      out.write("new", 3);
      ASSERT_EQ(2u, record.names.size());
      EXPECT_TRUE(isTemporaryNameOf(record.names[0], "level.lua", ":tmp-")) << record.names[0];
      EXPECT_TRUE(isTemporaryNameOf(record.names[1], "level.lua", ".tmp-")) << record.names[1];
      EXPECT_EQ(std::vector<int>{0600}, record.createdModes);
      // The previous file stays whole until the write completes.
      EXPECT_EQ(c.before >= 0 ? "old" : "<missing>", vxtest::readFile(path));
      out.close();
      EXPECT_EQ(std::vector<std::string>{"level.lua"}, vxtest::folderEntries(folder.path()));
      EXPECT_EQ("new", vxtest::readFile(path));
      EXPECT_EQ(c.after, vxtest::permissionBits(path));
    }
  }
}

// Any refusal of the ':' name but a name taken already leads to the fallback name once; a
// folder that refuses that one too fails the write with the first refusal and keeps the
// previous file. A taken name is only ever a name drawn again.
TEST_F(AtomicFileOutputStreamTest, EveryRefusalButATakenNameIsTriedOnceUnderTheFallbackName) {
  vxtest::writeFile(path, "old");
  const std::vector<std::string> both = {":tmp-", ".tmp-"};
  const struct {
    const char* label;
    int colonError;
    int fallbackError;
    std::vector<std::string> markers;
  } cases[] = {
      {"no right to create", EACCES, EACCES, both},
      {"no room", ENOSPC, ENOSPC, both},
      {"both names refused", EINVAL, EINVAL, both},
      {"exfat-fuse, then no right", ENOENT, EACCES, both},
      {"fusefat, then no room", EPERM, ENOSPC, both},
      {"every ':' name taken", EEXIST, EACCES, std::vector<std::string>(100, ":tmp-")},
  };
  io::AtomicFileOutputStream::setCreateCall(&createRefusingColons);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    record = CreateRecord();
    refusedError = c.colonError;
    fallbackError = c.fallbackError;
    const vxtest::Thrown thrown =
        vxtest::thrownBy([&] { io::AtomicFileOutputStream out(path.c_str()); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ("Failed to open " + path + " for writing, with errno " + std::to_string(c.colonError),
              thrown.message);
    ASSERT_EQ(c.markers.size(), record.names.size());
    for (size_t i = 0; i < c.markers.size(); ++i) {
      EXPECT_TRUE(isTemporaryNameOf(record.names[i], "level.lua", c.markers[i])) << record.names[i];
    }
    EXPECT_EQ(std::vector<std::string>{"level.lua"}, vxtest::folderEntries(folder.path()));
    EXPECT_EQ("old", vxtest::readFile(path));
  }
}

// Any name such a folder takes is one a script may save under as well, so the sweep
// cannot tell a fallback file from a finished save: a write killed there leaves its file.
TEST_F(AtomicFileOutputStreamTest, TheSweepLeavesTheFallbackFileOfAKilledWrite) {
  runChildUntilKilled([](const std::string& target, int ready) {
    io::AtomicFileOutputStream::setCreateCall(&createRefusingColons);
    io::AtomicFileOutputStream out(target.c_str(), Rights::OWNER_ONLY);
    out.write("half", 4);
    const char byte = 1;
    if (write(ready, &byte, 1) != 1) {
      _exit(1);
    }
    pause();
  });
  const std::vector<std::string> left = vxtest::folderEntries(folder.path());
  ASSERT_EQ(1u, left.size());
  EXPECT_TRUE(isTemporaryNameOf(left[0], "level.lua", ".tmp-")) << left[0];
  EXPECT_EQ(0600, vxtest::permissionBits(folder / left[0]));
  EXPECT_EQ(0, io::AtomicFileOutputStream::removeLeftovers(folder.path().c_str()));
  EXPECT_EQ(left, vxtest::folderEntries(folder.path()));
}

// The file system would end the name at the NUL byte and write "level.lua".
TEST_F(AtomicFileOutputStreamTest, APathWithANulByteIsRefused) {
  io::AtomicFileOutputStream::setCreateCall(&createAndLook);
  for (const Rights rights : {Rights::USUAL, Rights::OWNER_ONLY}) {
    lang::String withNul(path.c_str());
    withNul.append("\0/../x", 6);
    const vxtest::Thrown thrown =
        vxtest::thrownBy([&] { io::AtomicFileOutputStream out(withNul, rights); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ("Failed to open " + path + "\\0/../x for writing, with errno 22", thrown.message);
  }
  EXPECT_TRUE(record.names.empty());
  EXPECT_TRUE(vxtest::folderEntries(folder.path()).empty());
}

// The parameters of a child process, set before it is forked: a function without
// captures is all runChildUntilKilled takes.
unsigned childMask = 022;
io::AtomicFileOutputStream::PlaceCall childPlace = nullptr;

// Killed just before its file takes the target's name, a write leaves its temporary file,
// owner-only whatever the mask and the rights it was to have, and the sweep takes it;
// killed just after, the new file is whole under the target's name, owner-only, never
// wider open than it was to be, and nothing is left to sweep.
TEST_F(AtomicFileOutputStreamTest, AWriteKilledAsItsFileTakesTheNameLeavesNothingOpenToOthers) {
  for (const bool killedBefore : {true, false}) {
    for (const unsigned mask : {002u, 022u}) {
      for (const int before : {-1, 0644, 0666}) {
        SCOPED_TRACE(testing::Message()
                     << (killedBefore ? "killed before" : "killed after") << std::oct << ", mask 0"
                     << mask << ", replacing 0" << before);
        std::remove(path.c_str());
        if (before >= 0) {
          vxtest::writeFile(path, "old");
          chmod(path.c_str(), mode_t(before));
        }
        childMask = mask;
        childPlace = killedBefore ? &dieBeforePlacing : &placeAndDie;
        runChildUntilKilled([](const std::string& target, int) {
          umask(childMask);
          io::AtomicFileOutputStream::setPlaceCall(childPlace);
          io::AtomicFileOutputStream out(target.c_str());
          out.write("new", 3);
          out.close();
        });
        std::vector<std::string> temporaries;
        for (const std::string& name : vxtest::folderEntries(folder.path())) {
          if (name != "level.lua") {
            temporaries.push_back(name);
          }
        }
        if (killedBefore) {
          EXPECT_EQ(before >= 0 ? "old" : "<missing>", vxtest::readFile(path));
          EXPECT_EQ(before, vxtest::permissionBits(path));
          ASSERT_EQ(1u, temporaries.size());
          EXPECT_TRUE(isTemporaryNameOf(temporaries[0], "level.lua", ":tmp-")) << temporaries[0];
          EXPECT_EQ(0600, vxtest::permissionBits(folder / temporaries[0]));
          EXPECT_EQ("new", vxtest::readFile(folder / temporaries[0]));
          EXPECT_EQ(1, io::AtomicFileOutputStream::removeLeftovers(folder.path().c_str()));
        } else {
          EXPECT_EQ("new", vxtest::readFile(path));
          EXPECT_EQ(0600, vxtest::permissionBits(path));
          EXPECT_TRUE(temporaries.empty());
          EXPECT_EQ(0, io::AtomicFileOutputStream::removeLeftovers(folder.path().c_str()));
        }
        const bool targetStays = before >= 0 || !killedBefore;
        EXPECT_EQ(targetStays ? std::vector<std::string>{"level.lua"} : std::vector<std::string>(),
                  vxtest::folderEntries(folder.path()));
      }
    }
  }
}

// A write that may take only a free name never replaces anything there: with the name
// taken (by a file, a folder, a link to nowhere) it drops its own file and says so, and
// close() fails. A file system without hard links places it by the rename that refuses
// to replace. Either way no temporary file stays.
TEST_F(AtomicFileOutputStreamTest, AWriteUnderANewNameOnlyNeverReplacesWhatHasTheName) {
  vxtest::ScopedUmask mask(022);
  const struct {
    const char* label;
    const char* taken;  // by a "file", a "folder", a "link" to nowhere; null: free
    io::AtomicFileOutputStream::PlaceCall place;
  } cases[] = {
      {"free", nullptr, nullptr},
      {"free, without hard links", nullptr, &placeWithoutHardLinks},
      {"a file", "file", nullptr},
      {"a file, without hard links", "file", &placeWithoutHardLinks},
      {"a folder", "folder", nullptr},
      {"a link to nowhere", "link", nullptr},
      {"a link to nowhere, without hard links", "link", &placeWithoutHardLinks},
  };
  for (const Rights rights : {Rights::USUAL, Rights::OWNER_ONLY}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << c.label << (rights == Rights::USUAL ? ", usual" : ", owner-only"));
      vxtest::TempFolder here;
      const std::string target = here / "copy.bak";
      const std::string taken = c.taken ? c.taken : "";
      if (taken == "file") {
        vxtest::writeFile(target, "old");
      } else if (taken == "folder") {
        vxtest::makeDirectory(target);
      } else if (taken == "link") {
        ASSERT_EQ(0, symlink((here / "nowhere").c_str(), target.c_str()));
      }
      io::AtomicFileOutputStream::setPlaceCall(c.place);
      {
        io::AtomicFileOutputStream out(target.c_str(), rights, Placing::NEW_NAME_ONLY);
        out.write("new", 3);
        EXPECT_EQ(!c.taken, out.closeUnlessTaken());
      }
      EXPECT_EQ(std::vector<std::string>{"copy.bak"}, vxtest::folderEntries(here.path()));
      struct stat status;
      ASSERT_EQ(0, lstat(target.c_str(), &status));
      if (!c.taken) {
        EXPECT_EQ("new", vxtest::readFile(target));
        EXPECT_EQ(rights == Rights::USUAL ? 0644 : 0600, vxtest::permissionBits(target));
        continue;
      }
      EXPECT_TRUE(taken == "file"     ? S_ISREG(status.st_mode)
                  : taken == "folder" ? S_ISDIR(status.st_mode)
                                      : S_ISLNK(status.st_mode));
      const vxtest::Thrown thrown = vxtest::thrownBy([&] {
        io::AtomicFileOutputStream out(target.c_str(), rights, Placing::NEW_NAME_ONLY);
        out.write("new", 3);
        out.close();
      });
      EXPECT_EQ("IOException", thrown.kind);
      EXPECT_EQ("Failed to close " + target + " with errno 17", thrown.message);
      EXPECT_EQ(std::vector<std::string>{"copy.bak"}, vxtest::folderEntries(here.path()));
      if (taken == "file") {
        EXPECT_EQ("old", vxtest::readFile(target));
      }
    }
  }
}

// The number of files opened under the watch since it was last asked.
int openedSince(int watch) {
  int opened = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t count; (count = read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      opened += (event->mask & IN_OPEN) != 0 ? 1 : 0;
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
  return opened;
}

// The mask is read (from the status file) only for a new file: a replaced file keeps its
// rights whatever the mask has become since, and costs no read.
TEST_F(AtomicFileOutputStreamTest, TheMaskIsReadOnlyForANewFile) {
  vxtest::TempFolder proc;
  const std::string status = proc / "status";
  vxtest::writeFile(status, "Name:\tvx\nUmask:\t0022\n");
  io::AtomicFileOutputStream::setMaskStatusPath(status.c_str());
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_LE(0, watch);
  ASSERT_LE(0, inotify_add_watch(watch, status.c_str(), IN_OPEN));
  const auto save = [this] {
    io::AtomicFileOutputStream out(path.c_str());
    out.write("x", 1);
    out.close();
  };
  const struct {
    const char* label;
    const char* mask;
    bool replaces;
    int after;
    int opened;
  } steps[] = {
      {"a new file", "0022", false, 0644, 1},
      {"replaced under a narrower mask", "0077", true, 0644, 0},
      {"replaced under a wider mask", "0000", true, 0644, 0},
      {"new again", "0077", false, 0600, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.label);
    if (!step.replaces) {
      std::remove(path.c_str());
    }
    vxtest::writeFile(status, std::string("Name:\tvx\nUmask:\t") + step.mask + "\n");
    vxtest::ScopedUmask mask(unsigned(std::stoul(step.mask, nullptr, 8)));
    openedSince(watch);
    save();
    EXPECT_EQ(step.opened, openedSince(watch));
    EXPECT_EQ(step.after, vxtest::permissionBits(path));
  }
  close(watch);
}

// Where the status cannot be read or shows no mask, a new file is made owner-only, never
// more open than the mask may have asked. "Umask:" counts only at the start of a line, also
// after a line longer than the reader takes at once (255 bytes).
TEST_F(AtomicFileOutputStreamTest, ANewFileIsOwnerOnlyWhereTheMaskCannotBeRead) {
  vxtest::TempFolder proc;
  const std::string status = proc / "status";
  const struct {
    const char* label;
    std::string text;  // empty: no status file
    int after;
  } cases[] = {
      {"no status file", "", 0600},
      {"no Umask line", "Name:\tvx\nState:\tR (running)\n", 0600},
      {"no number", "Umask:\tnone\n", 0600},
      {"the mask", "Name:\tvx\nUmask:\t0002\n", 0664},
      {"after a line the reader takes whole", std::string(254, 'x') + "\nUmask:\t0002\n", 0664},
      {"after a line one byte longer", std::string(255, 'x') + "\nUmask:\t0002\n", 0664},
      {"inside a long line", std::string(255, 'x') + "Umask:\t0000\n", 0600},
  };
  // The process's own mask, which none of the answers may take instead.
  vxtest::ScopedUmask mask(0);
  io::AtomicFileOutputStream::setMaskStatusPath(status.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::remove(status.c_str());
    if (!c.text.empty()) {
      vxtest::writeFile(status, c.text);
    }
    std::remove(path.c_str());
    io::AtomicFileOutputStream out(path.c_str());
    out.write("x", 1);
    out.close();
    EXPECT_EQ(c.after, vxtest::permissionBits(path));
  }
}

}  // namespace
