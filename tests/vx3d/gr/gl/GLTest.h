#pragma once

// What the OpenGL back-end tests share: one real window with an OpenGL context for the
// whole program (under Xvfb in CI), pixels read back with glReadPixels, a fixture that
// makes a fresh OpenGL 2.0 context per test, and a way to run a context creation in a
// child process under other Mesa settings.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gr/gl/GL_Context.h"
#include "lang/Ptr.h"

namespace vxtest {

// The window every test draws into: 800 x 600, made on first use and kept to the end.
const int GL_WINDOW_WIDTH = 800;
const int GL_WINDOW_HEIGHT = 600;
void makeGLViewCurrent();

struct Pixel {
  int r;
  int g;
  int b;
  int a;
};

// The pixel at x, y of the frame buffer being drawn into, with y counted upward from the
// bottom row as OpenGL does.
Pixel readPixel(int x, int y);

// Each channel within 1 of the expected one; the window has no alpha channel, so alpha is
// compared only when withAlpha is set.
::testing::AssertionResult pixelNear(const Pixel& actual, const Pixel& expected,
                                     bool withAlpha = false);

// A fresh OpenGL 2.0 context on the shared window for every test; the counted OpenGL
// calls start empty after it is made.
class GLContextTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  gr::GL_Context& context() { return *m_context; }
  lang::Ptr<gr::GL_Context> m_context;

  // How often the present callback ran.
  static int sm_presents;
  static void countPresent();
};

// Runs the creation probe of this program in a child process with the given environment
// added: it makes a window, an OpenGL 2.0 context and, when renderTarget is set, a
// 64 x 64 render target. Returns "created" or the message of the exception it threw.
std::string probeInChild(const std::map<std::string, std::string>& environment, bool renderTarget);

}  // namespace vxtest
