#pragma once

// A scene written by our scene writer into a temporary folder of its own, removed with
// its contents when the benchmark is done with it.

#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/scenewriter/SceneWriter.h"

namespace vxbench {

class SceneFile {
 public:
  explicit SceneFile(const scenewriter::Scene& scene) {
    char pattern[] = "/tmp/vx-bench-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder + "/scene.hgr";
    const scenewriter::Bytes bytes = scenewriter::write(scene);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    size = bytes.size();
  }
  ~SceneFile() { std::filesystem::remove_all(folder); }

  SceneFile(const SceneFile&) = delete;
  SceneFile& operator=(const SceneFile&) = delete;

  std::string folder;
  std::string path;
  size_t size;
};

}  // namespace vxbench
