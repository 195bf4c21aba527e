#pragma once

// The game application for the harnesses that drive the game world: a GameApp on the
// tests' recording context (800 x 600) and an OS interface that only names the data
// folder, with OpenAL Soft's null output for sound. Two worlds:
//   - the demo game: a copy, in this process's own folder, of the repository's data/
//     folder as the main build makes it (target vx-demo-data), so a harness may replace
//     one of its files;
//   - a bare world: a data folder whose "gamelogic.lua" defines the engine's callbacks
//     and does nothing else, beside the two data files the start-up reads, empty.
// Saves go to a per-user folder of this process's own.

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "app/GameApp.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "levels/FileCipher.h"
#include "scripting/GameLua.h"
#include "support/game/FakeOS.h"
#include "support/gr/RecordingContext.h"

namespace vxfuzz {

enum class World { DEMO, BARE };

inline std::string readWhole(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    return std::string();
  }
  std::string bytes;
  char piece[4096];
  size_t n;
  while ((n = std::fread(piece, 1, sizeof(piece), file)) > 0) {
    bytes.append(piece, n);
  }
  std::fclose(file);
  return bytes;
}

inline std::string encipher(const std::string& plain) {
  cipher::Bytes in;
  for (char c : plain) {
    in.add((unsigned char)c);
  }
  cipher::Bytes out;
  if (!cipher::encrypt(cipher::configuredKey(cipher::DATA_FILE_KEY), in, out)) {
    std::abort();
  }
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
}

// The folder that holds "data/" for a world, made on first use.
inline const std::string& worldRoot(World world) {
  static std::string roots[2];
  std::string& root = roots[int(world)];
  if (!root.empty()) {
    return root;
  }
  root = privateFolder() + (world == World::DEMO ? "/demo" : "/bare");
  mkdir(root.c_str(), 0755);
  mkdir((root + "/data").c_str(), 0755);
  if (world == World::BARE) {
    mkdir((root + "/data/scripts").c_str(), 0755);
    writeFile(root + "/data/scripts/starLimits.lua", encipher(""));
    writeFile(root + "/data/scripts/loadlist.lua", encipher(""));
    writeFile(root + "/data/scripts/gamelogic.lua",
              encipher("function updateValues() end\nfunction createStartUpAssets() end\n"
                       "function gameResumed() end\nfunction gamePaused() end\n"
                       "function applyForcesAtPhysicsStep() end\n"
                       "function clearLuaForceFunctions() end\nfunction removeBlocks() end\n"
                       "function update(dt) end\nfunction draw() end\n"
                       "function enterCollision(a, b) end\nfunction exitCollision(a, b) end\n"
                       "function blockCollision(a, b, impact, damaged, unused) end\n"
                       "function quibCollision(quib, other, impact, damage) end\n"));
    return root;
  }
  const std::string from = std::string(VX_FUZZ_ROOT) + "/data";
  if (readWhole(from + "/scripts/gamelogic.lua").empty()) {
    std::fprintf(stderr, "%s holds no demo game: build the target vx-demo-data first\n",
                 from.c_str());
    std::abort();
  }
  for (const char* folder : {"scripts", "levels", "images", "fonts", "audio"}) {
    const std::string source = from + "/" + folder;
    const std::string target = root + "/data/" + folder;
    mkdir(target.c_str(), 0755);
    DIR* dir = opendir(source.c_str());
    if (!dir) {
      std::abort();
    }
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') {
        writeFile(target + "/" + entry->d_name, readWhole(source + "/" + entry->d_name));
      }
    }
    closedir(dir);
  }
  return root;
}

// The recording context with the image files it read kept for later runs: decoding the
// demo game's sprite sheet and font image would otherwise cost most of each run. The
// harnesses never change an image file, and one context serves every run of the process.
class CachingContext : public vxtest::RecordingContext {
 public:
  CachingContext() : vxtest::RecordingContext(800, 600) {}

  using vxtest::RecordingContext::createImage;
  gr::Image* createImage(const lang::String& filename) override {
    for (const auto& entry : m_images) {
      if (entry.first == filename.c_str()) {
        return entry.second;
      }
    }
    lang::Ptr<gr::Image> image = vxtest::RecordingContext::createImage(filename);
    m_images.push_back({filename.c_str(), image});
    return image;
  }

  static CachingContext& instance() {
    static lang::Ptr<CachingContext> context(new CachingContext());
    return *context;
  }

 private:
  std::vector<std::pair<std::string, lang::Ptr<gr::Image>>> m_images;
};

// One run of the game application, start-up to deletion.
class GameRun {
 public:
  static constexpr float kStep = 1.0f / 60;

  // Throws what the start-up throws.
  explicit GameRun(World world) : m_os(worldRoot(world)), m_context(&CachingContext::instance()) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string user = privateFolder() + "/user";
    mkdir(user.c_str(), 0755);
    io::AppDataInputStream::setRootPath(user.c_str());
    io::AppDataOutputStream::setRootPath(user.c_str());
    framework::App::Configuration config;
    framework::configure(config, m_os);
    m_app.reset(static_cast<GameApp*>(framework::init(&m_os, m_context.ptr())));
    m_app->activate(true);
    m_app->activateAudio(true);
  }
  ~GameRun() {
    if (m_app) {
      m_app->activateAudio(false);
      m_app->activate(false);
      // The exit step saves, as the shell runs it; a save the engine refuses is its answer,
      // as the shell reports it.
      expectEngineErrorsOnly([&] { m_app->willTerminate(); });
      m_app.reset();
    }
    io::AppDataInputStream::setRootPath("");
    io::AppDataOutputStream::setRootPath("");
  }

  GameApp& app() { return *m_app; }
  GameLua& game() { return *m_app->getGameLua(); }

  // One frame: the scripts' update and the physics steps, then the drawing. An engine
  // exception (a script error in a callback) ends the frame, as the shell reports it.
  void frame() {
    expectEngineErrorsOnly([&] { m_app->update(kStep, m_context.ptr(), 3); });
    m_context->clearRecords();
  }

  // Runs Lua code with the game object's table as its environment, as the main script
  // runs; an engine exception is the answer.
  void run(const std::string& code, const char* name) {
    expectEngineErrorsOnly(
        [&] { m_app->getLuaState()->compile(code.data(), int(code.size()), name, &game()); });
  }

 private:
  vxtest::FakeOS m_os;
  lang::Ptr<CachingContext> m_context;
  std::unique_ptr<GameApp> m_app;
};

}  // namespace vxfuzz
