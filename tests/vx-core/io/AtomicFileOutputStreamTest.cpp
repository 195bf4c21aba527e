// How the atomic stream creates its temporary file: owner-only from the first moment,
// under a fallback name where the folder refuses ':' (as FAT and exFAT do), and never
// under a path that holds a NUL byte. The folders are real; a replaced create call acts
// as the refusing file system, or looks at the file the moment it exists.

#include <fcntl.h>
#include <gtest/gtest.h>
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
int refusedError = EINVAL;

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

// A folder that refuses ':' in names, with refusedError (EINVAL on FAT and exFAT).
int createRefusingColons(const char* path, int flags, unsigned mode) {
  if (fileNameOf(path).find(':') != std::string::npos) {
    record.names.push_back(fileNameOf(path));
    errno = refusedError;
    return -1;
  }
  return createAndLook(path, flags, mode);
}

// A folder that refuses every name.
int createNothing(const char* path, int, unsigned) {
  record.names.push_back(fileNameOf(path));
  errno = EINVAL;
  return -1;
}

// A process killed the moment its temporary file exists, before anything else is done.
int createAndDie(const char* path, int flags, unsigned mode) {
  const int descriptor = open(path, flags, mode_t(mode));
  raise(SIGKILL);
  return descriptor;
}

class AtomicFileOutputStreamTest : public testing::Test {
 protected:
  void SetUp() override { record = CreateRecord(); }
  void TearDown() override {
    io::AtomicFileOutputStream::setCreateCall(nullptr);
    refusedError = EINVAL;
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

// FAT and exFAT refuse ':' with EINVAL: the write goes to "<target>.tmp-XXXXXX" and
// completes with the rights it would have had anywhere else.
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
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::oct << "replacing 0" << c.before << ", after 0" << c.after);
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

// Only the refusal of the name leads to the other name; any other failure, or a folder
// that refuses the fallback name too, fails the write and keeps the previous file.
TEST_F(AtomicFileOutputStreamTest, OnlyARefusedNameIsTriedAgainUnderTheFallbackName) {
  vxtest::writeFile(path, "old");
  const struct {
    const char* label;
    io::AtomicFileOutputStream::CreateCall create;
    int error;
    std::vector<std::string> markers;
  } cases[] = {
      {"no right to create", &createRefusingColons, EACCES, {":tmp-"}},
      {"no room", &createRefusingColons, ENOSPC, {":tmp-"}},
      {"both names refused", &createNothing, EINVAL, {":tmp-", ".tmp-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    record = CreateRecord();
    refusedError = c.error;
    io::AtomicFileOutputStream::setCreateCall(c.create);
    const vxtest::Thrown thrown =
        vxtest::thrownBy([&] { io::AtomicFileOutputStream out(path.c_str()); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ("Failed to open " + path + " for writing, with errno " + std::to_string(c.error),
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
    EXPECT_EQ("Failed to open " + path + " for writing, with errno 22", thrown.message);
  }
  EXPECT_TRUE(record.names.empty());
  EXPECT_TRUE(vxtest::folderEntries(folder.path()).empty());
}

}  // namespace
