#pragma once

// What the fixed-function back-end tests share: the shared window of the OpenGL tests
// (vx3d/gr/gl/GLTest.h), a fixture that makes a fresh fixed-function context on it with
// the state cache and OpenGL brought into agreement first, the 2D scenes every path of
// the back end must draw alike, and a way to run one of this program's tests in a child
// process under other Mesa settings.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gr/gl1/GL1_Context.h"
#include "lang/Ptr.h"
#include "vx3d/gr/gl/GLTest.h"
#include "vx3d/gr/gl1/GL1Child.h"

namespace vxtest {

// A fresh state record, and OpenGL set to what it describes (capabilities, texture units
// and their environment, client arrays, matrices, blending, depth, line width, clear
// colour, buffer bindings), so that every test starts where a new context would.
void resetGL1State();

// A new fixed-function context (with its templates) on the shared window; the caller
// takes the reference. present is not called back: drawing stays in the back buffer.
lang::Ptr<gr::GL1_Context> createGL1Context(
    gr::Context::OrientationType orientation = gr::Context::ORIENTATION_NONE);

class GL1ContextTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  gr::GL1_Context& context() { return *m_context; }
  lang::Ptr<gr::GL1_Context> m_context;
};

// The 2D scenes: each draws with its own context and checks the window's pixels against
// values computed here. Failures are reported with the scene's name.
void sceneOpaqueSprite();
void scenePremultipliedSprite();
void sceneTranslucentOverOpaque();
void sceneClippedDraw();
void sceneOrientation90();
void sceneRenderTargetThenScreen();

}  // namespace vxtest
