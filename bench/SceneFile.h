#pragma once

// A scene written by our scene writer into a temporary folder of its own, removed with
// its contents when the benchmark is done with it.

#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/scenewriter/SceneWriter.h"

namespace vxbench {

class SceneFile {
 public:
  explicit SceneFile(const scenewriter::Scene& scene) {
    const scenewriter::Bytes bytes = scenewriter::write(scene);
    char pattern[] = "/tmp/vx-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
      throw std::runtime_error("cannot make a folder under /tmp for the scene file");
    }
    folder = pattern;
    path = folder + "/scene.hgr";
    std::ofstream out(path, std::ios::binary);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))
             .flush()) {
      std::filesystem::remove_all(folder);
      throw std::runtime_error("cannot write " + path);
    }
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
