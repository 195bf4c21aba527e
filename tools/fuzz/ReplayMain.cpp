// Replays saved inputs through one fuzz harness without libFuzzer: every file named on
// the command line, or found under a folder named there, goes once through the
// harness's LLVMFuzzerTestOneInput, in name order. The sanitizer build of the tests
// runs the seed corpora and the saved crash files this way, so a fixed crash that comes
// back fails CI like any other test.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool isFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The files under path (path itself when it is a file); false when it does not exist.
bool collect(const std::string& path, std::vector<std::string>& files) {
  if (!isFolder(path)) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
      return false;
    }
    files.push_back(path);
    return true;
  }
  DIR* folder = opendir(path.c_str());
  if (!folder) {
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] != '.') {
      names.push_back(entry->d_name);
    }
  }
  closedir(folder);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    collect(path + "/" + name, files);
  }
  return true;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    return false;
  }
  bytes.clear();
  uint8_t piece[4096];
  size_t n;
  while ((n = std::fread(piece, 1, sizeof(piece), file)) > 0) {
    bytes.insert(bytes.end(), piece, piece + n);
  }
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
    return 2;
  }
  if (LLVMFuzzerInitialize) {
    LLVMFuzzerInitialize(&argc, &argv);
  }
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!collect(argv[i], files)) {
      std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
      return 2;
    }
  }
  std::vector<uint8_t> bytes;
  for (const std::string& path : files) {
    if (!readFile(path, bytes)) {
      std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
      return 2;
    }
    std::printf("replay: %s\n", path.c_str());
    std::fflush(stdout);
    // A block exactly as large as the input, so that reading past it is caught.
    std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size() > 0 ? bytes.size() : 1]);
    if (!bytes.empty()) {
      std::memcpy(input.get(), bytes.data(), bytes.size());
    }
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
  }
  std::printf("replay: %zu inputs, no fault\n", files.size());
  return files.empty() ? 1 : 0;
}
