#pragma once

// What the game's OpenGL tests share: a game object on a real OpenGL context in the
// OpenGL tests' window (2.0, or the fixed-function 1.x back end), with the window's
// pixels and golden images of vx3d/gr/gl/GLGolden.h. Programs using it compile GameGL.cpp
// with the OpenGL tests' window and pixel support.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/Resources.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "scripting/GameLua.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLGolden.h"
#include "vx3d/gr/gl/GLTest.h"

namespace vxtest {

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
