#pragma once

// What the game's OpenGL tests share: a game object on a real OpenGL context in the
// OpenGL tests' window (2.0, or the fixed-function 1.x back end), pixels read back in
// screen coordinates, and golden images: a binary PPM under a folder of the test's, which
// a missing or differing picture writes beside what it expected in a folder of the
// working directory; VX_UPDATE_GOLDEN=1 writes a missing golden image instead of failing.
// Programs using it compile GameGL.cpp with the OpenGL tests' window and pixel support.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GameLua.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLTest.h"

namespace vxtest {

// The window's pixel at screen (x, y), y counted downward as the game does.
Pixel screenPixel(int x, int y);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// The width x height pixels from (left, top), or every step-th pixel of that area.
Picture readWindow(int left, int top, int width, int height, int step = 1);

// Whether the picture matches the golden image goldenFolder/name.ppm: at most
// maxDifferentPixels pixels with a channel off by more than 8.
::testing::AssertionResult matchesGolden(const std::string& goldenFolder,
                                         const std::string& failureFolder, const std::string& name,
                                         const Picture& actual, int maxDifferentPixels = 0);

// A game object without an application on a fresh context in the OpenGL tests' window,
// its per-user files in a temporary folder.
class GameGL {
 public:
  explicit GameGL(bool fixedFunction = false);
  ~GameGL();
  GameGL(const GameGL&) = delete;
  GameGL& operator=(const GameGL&) = delete;

  // Runs script code with the game object as its environment, then draws what it batched.
  void run(const std::string& code);
  // An A8R8G8B8 image of the given pixels, row by row.
  lang::Ptr<gr::Image> image(int width, int height, const std::vector<uint32_t>& pixels);

  gr::Context* context() { return m_context; }
  game::Resources* resources() { return m_resources; }
  GameLua* game() { return m_game; }

 private:
  TempFolder m_folder;
  lua::LuaState m_lua;
  lang::Ptr<gr::Context> m_context;
  std::function<void()> m_flush;
  lang::Ptr<game::Resources> m_resources;
  lang::Ptr<GameLua> m_game;
};

}  // namespace vxtest
