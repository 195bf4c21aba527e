/*
 * Makes a fresh folder for each test with mkdtemp and removes its whole tree on destruction. The
 * free helpers over stdio, stat and dirent report problems through gtest failures or sentinel
 * values instead of throwing. write() joins the name to the root with operator/ and then stores
 * the bytes through writeFile. ScopedUmask swaps the process's mask and puts the old one back in
 * its destructor.
 */
#include "support/TempFolder.h"

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vxtest {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, so the pattern has to
  // be a writable std::string.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vx-test-XXXXXX";
  if (!mkdtemp(&pattern[0])) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
  }
  root_ = pattern;
}

// The 16 is the most descriptors nftw keeps open at once. std::remove deletes files and empty
// folders alike, and a nonzero result from it stops the walk.
TempFolder::~TempFolder() {
  // Depth first and without following links, so a link in the folder never takes the
  // removal outside it.
  nftw(
      root_.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) const {
  const std::string path = *this / name;
  writeFile(path, bytes);
  return path;
}

std::string TempFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  return write(name, std::string(bytes.begin(), bytes.end()));
}

void makeDirectory(const std::string& path) {
  EXPECT_EQ(0, mkdir(path.c_str(), 0755)) << path;
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    ADD_FAILURE() << "cannot write " << path;
    return;
  }
  // A short write is reported as a failure, but the file is still closed.
  EXPECT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file)) << path;
  std::fclose(file);
}

std::string readFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    return "<missing>";
  }
  std::string bytes;
  char piece[4096];
  size_t n;
  // Reads in 4 KiB pieces until fread returns 0, whether at end of file or on an error.
  while ((n = std::fread(piece, 1, sizeof(piece), file)) > 0) {
    bytes.append(piece, n);
  }
  std::fclose(file);
  return bytes;
}

bool exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

int permissionBits(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    closedir(dir);
  }
  // Sorted because readdir gives the names in no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

// umask returns the mask it replaces, which is kept so the destructor can restore it.
ScopedUmask::ScopedUmask(unsigned mask) : previous_(umask(mode_t(mask))) {}

ScopedUmask::~ScopedUmask() {
  umask(mode_t(previous_));
}

}  // namespace vxtest
