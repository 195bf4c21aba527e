// The scene resource manager's cached texture lookup against a standard map from name to
// texture, and a data file's path (checked to stay inside its root, then joined and
// normalised) against std::filesystem's join and lexical normalisation.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "hgr/DefaultResourceManager.h"
#include "io/RootedPath.h"
#include "support/gr/RecordingContext.h"

namespace {

// The timed loops cycle through all 256 names in turn.
const int kTextures = 256;

// Writes kTextures small TGA files to a fresh temporary folder and removes them when
// the object goes.
class TextureFiles {
 public:
  TextureFiles() {
    // mkdtemp rewrites the XXXXXX suffix in place, so the pattern must be a writable array; folder
    // keeps a copy of the result.
    char pattern[] = "/tmp/vx-bench-XXXXXX";
    folder = mkdtemp(pattern);
    for (int i = 0; i < kTextures; ++i) {
      const std::string path = folder + "/block_" + std::to_string(i) + ".tga";
      std::ofstream out(path, std::ios::binary);
      const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 0x28};
      out.write(reinterpret_cast<const char*>(header), sizeof(header));
      const uint32_t pixels[4] = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
      out.write(reinterpret_cast<const char*>(pixels), sizeof(pixels));
      // paths keeps the files in creation order, so both texture benchmarks walk them in the same
      // order.
      paths.push_back(path);
    }
  }
  // remove_all deletes the folder together with every file written into it.
  ~TextureFiles() { std::filesystem::remove_all(folder); }

  std::string folder;
  std::vector<std::string> paths;
};

void BM_ResourceManagerCachedTexture(benchmark::State& state) {
  TextureFiles files;
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(64, 64);
  context->setRecording(false);
  lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context.ptr());
  // The names are converted to lang::String here, so no string conversion falls inside the timed
  // loop.
  std::vector<lang::String> names;
  for (const std::string& path : files.paths) {
    names.push_back(path.c_str());
    // Every name is requested once before timing, so the loop times only repeated requests for
    // names already seen.
    manager->getTexture(names.back());
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(manager->getTexture(names[i]));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_ResourceManagerCachedTexture);

void BM_StdMapCachedTexture(benchmark::State& state) {
  TextureFiles files;
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(64, 64);
  context->setRecording(false);
  std::unordered_map<std::string, lang::Ptr<gr::Texture>> cache;
  for (const std::string& path : files.paths) {
    // The peer fills its map by creating each texture directly through the context.
    cache[path] = context->createTexture(path.c_str());
  }
  size_t i = 0;
  for (auto _ : state) {
    // find is dereferenced without an end check; this holds because every path was inserted above.
    benchmark::DoNotOptimize(cache.find(files.paths[i])->second.ptr());
    i = (i + 1) % files.paths.size();
  }
}
BENCHMARK(BM_StdMapCachedTexture);

const char* const kRoot = "/opt/game/data";
// Two of the names carry ".." and "./" segments, so the normalisation on both sides has something
// to collapse.
const char* const kNames[] = {"scripts/gamelogic.lua", "levels/world1/../world2/level07.lua",
                              "./images/ui/button.png", "audio/music/theme.mp3"};

void BM_PathUnderRoot(benchmark::State& state) {
  const lang::String root(kRoot);
  std::vector<lang::String> names(std::begin(kNames), std::end(kNames));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(io::pathUnderRoot(root, names[i]));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_PathUnderRoot);

void BM_FilesystemJoinNormal(benchmark::State& state) {
  const std::filesystem::path root(kRoot);
  std::vector<std::string> names(std::begin(kNames), std::end(kNames));
  size_t i = 0;
  for (auto _ : state) {
    // The timed work is the join, the lexical normalisation and the string conversion. For
    // example, "levels/world1/../world2/level07.lua" becomes
    // "/opt/game/data/levels/world2/level07.lua".
    benchmark::DoNotOptimize((root / names[i]).lexically_normal().string());
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_FilesystemJoinNormal);

}  // namespace
