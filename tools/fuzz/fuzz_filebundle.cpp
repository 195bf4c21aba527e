// io::FileBundle::parseIndex on an arbitrary index file. The index lives in a folder of
// this process's own beside two small bundle files, "a.dat" (100 bytes) and "b.dat"
// (empty), so entries can name real bundles as well as missing ones. The index itself
// is a file in memory (memfd), rewritten for each input through its /proc/self/fd path,
// so no input costs a disk write.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "io/FileBundle.h"

namespace {

std::string g_folder;
int g_index = -1;
std::string g_indexPath;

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
  for (const char* name : {"/a.dat", "/b.dat"}) {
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
  g_index = memfd_create("vx-fuzz-index", 0);
  if (g_index < 0) {
    std::abort();
  }
  g_indexPath = "/proc/self/fd/" + std::to_string(g_index);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ftruncate(g_index, 0) != 0 ||
      (size > 0 && pwrite(g_index, data, size, 0) != static_cast<ssize_t>(size))) {
    std::abort();
  }
  io::FileBundle bundle;
  vxfuzz::expectEngineErrorsOnly([&] {
    bundle.parseIndex(lang::String(g_indexPath.c_str()), lang::String(g_folder.c_str()));
  });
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
