#pragma once

// What every harness shares: the engine's own exceptions are the expected answer to bad
// input and are swallowed; anything else (a crash, a sanitizer report, a foreign
// exception, a hang) is left for libFuzzer to report.

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lang/Throwable.h"

namespace vxfuzz {

// Runs body; a lang::Throwable is the engine saying no, which is fine. Its message is
// rendered too, since a caller would show it.
template <class Body>
void expectEngineErrorsOnly(Body body) {
  try {
    body();
  } catch (const lang::Throwable& e) {
    (void)e.getMessage().format();
  }
}

inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  return std::remove(path);
}

// A folder of this process's own for the files a harness hands to readers that take file
// names, in memory (/dev/shm) where there is one; made on first use and removed with its
// contents when the process exits normally (a crash leaves it behind).
inline const std::string& privateFolder() {
  static const std::string folder = [] {
    struct stat info;
    std::string pattern =
        std::string(stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp") + "/vx-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
      std::abort();
    }
    // The handler outlives the string, which exit destroys first.
    static char made[64];
    std::snprintf(made, sizeof(made), "%s", pattern.c_str());
    std::atexit([] { nftw(made, removeEntry, 16, FTW_DEPTH | FTW_PHYS); });
    return pattern;
  }();
  return folder;
}

inline void writeFile(const std::string& path, const void* bytes, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || (size > 0 && std::fwrite(bytes, 1, size, file) != size)) {
    std::abort();
  }
  std::fclose(file);
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  writeFile(path, bytes.data(), bytes.size());
}

}  // namespace vxfuzz
