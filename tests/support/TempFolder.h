#pragma once

// A temporary folder for tests that work on real files: made fresh under $TMPDIR (or
// /tmp) and removed with everything in it when the object goes away. The free helpers
// write, read and look for files anywhere.

#include <cstdint>
#include <string>
#include <vector>

namespace vxtest {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();

  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return root_; }
  std::string operator/(const std::string& relative) const { return root_ + "/" + relative; }

  // Writes bytes to the named file in the folder and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::string root_;
};

// These report a failure to the running test rather than throw.
void makeDirectory(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// The file's bytes, or "<missing>" when it cannot be opened.
std::string readFile(const std::string& path);
bool exists(const std::string& path);
// The file's permission bits (0777 and below); -1 when it is missing.
int permissionBits(const std::string& path);
// The names in a folder but "." and "..", sorted; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string& folder);

// Sets the process's file mode mask for its lifetime and puts the earlier one back.
class ScopedUmask {
 public:
  explicit ScopedUmask(unsigned mask);
  ~ScopedUmask();

  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  unsigned previous_;
};

}  // namespace vxtest
