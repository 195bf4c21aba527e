// io::FileBundle::parseIndex on an arbitrary index file. The index lives in a folder of
// this process's own beside two small bundle files, "a.dat" (100 bytes) and "b.dat"
// (empty), so entries can name real bundles as well as missing ones.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "io/FileBundle.h"

namespace {

std::string g_folder;

void writeFile(const std::string& path, const void* bytes, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::abort();
  }
  if (size > 0 && std::fwrite(bytes, 1, size, file) != size) {
    std::abort();
  }
  std::fclose(file);
}

void removeFolder() {
  for (const char* name : {"/index.txt", "/a.dat", "/b.dat"}) {
    std::remove((g_folder + name).c_str());
  }
  rmdir(g_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/vx-fuzz-bundle-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::abort();
  }
  g_folder = pattern;
  const std::string hundred(100, 'x');
  writeFile(g_folder + "/a.dat", hundred.data(), hundred.size());
  writeFile(g_folder + "/b.dat", nullptr, 0);
  std::atexit(removeFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string index = g_folder + "/index.txt";
  writeFile(index, data, size);
  io::FileBundle bundle;
  vxfuzz::expectEngineErrorsOnly(
      [&] { bundle.parseIndex(lang::String(index.c_str()), lang::String(g_folder.c_str())); });
  // Every entry that was taken lies inside its bundle file.
  for (io::FileBundle::Iterator it = bundle.begin(); it; ++it) {
    const io::FileDescriptor& entry = it.value();
    struct stat info;
    if (stat(entry.bundle.c_str(), &info) != 0 || entry.offset < 0 || entry.size < 0 ||
        entry.offset + (long long)entry.size > (long long)info.st_size) {
      __builtin_trap();
    }
  }
  return 0;
}
