// The fixed-function state cache: its capability table and which OpenGL calls each cached
// operation makes, counted through the call counter on a real OpenGL context.

#include "gr/gl1/GL1_State.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace vxtest {

namespace {

using gr::GL1_State;

// Row-major matrices. B is not symmetric, so a transpose on the way to OpenGL can be detected, and
// A differs from B, so loading one after the other forces a new load.
const float kMatrixA[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const float kMatrixB[16] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};

// A labelled action together with the exact call log it must leave, written as the call counter
// formats it. Pointer arguments appear as "ptr".
struct CallCase {
  const char* label;
  std::function<void()> run;
  std::vector<std::string> calls;
};

}  // namespace

// The table has eight texture-2D entries, keyed as GL_TEXTURE_2D plus the unit. Multisampling is
// the only capability that starts on.
TEST(GL1State, FreshRecordListsFortyCapabilitiesWithOnlyMultisampleOn) {
  const struct {
    unsigned capability;
    bool enabled;
  } cases[] = {
      {GL_VERTEX_ARRAY, false},
      {GL_NORMAL_ARRAY, false},
      {GL_COLOR_ARRAY, false},
      {GL_TEXTURE_COORD_ARRAY, false},
      {GL_NORMALIZE, false},
      {GL_RESCALE_NORMAL, false},
      {GL_CLIP_PLANE0, false},
      {GL_CLIP_PLANE1, false},
      {GL_CLIP_PLANE2, false},
      {GL_CLIP_PLANE3, false},
      {GL_CLIP_PLANE4, false},
      {GL_CLIP_PLANE5, false},
      {GL_FOG, false},
      {GL_LIGHTING, false},
      {GL_COLOR_MATERIAL, false},
      {GL_LIGHT0, false},
      {GL_POINT_SMOOTH, false},
      {GL_LINE_SMOOTH, false},
      {GL_CULL_FACE, false},
      {GL_POLYGON_OFFSET_FILL, false},
      {GL_MULTISAMPLE, true},
      {GL_SAMPLE_ALPHA_TO_COVERAGE, false},
      {GL_SAMPLE_ALPHA_TO_ONE, false},
      {GL_SAMPLE_COVERAGE, false},
      {GL_SAMPLE_COVERAGE_INVERT, false},
      {GL_TEXTURE_2D, false},
      {GL_TEXTURE_2D + 1, false},
      {GL_TEXTURE_2D + 2, false},
      {GL_TEXTURE_2D + 3, false},
      {GL_TEXTURE_2D + 4, false},
      {GL_TEXTURE_2D + 5, false},
      {GL_TEXTURE_2D + 6, false},
      {GL_TEXTURE_2D + 7, false},
      {GL_SCISSOR_TEST, false},
      {GL_ALPHA_TEST, false},
      {GL_STENCIL_TEST, false},
      {GL_DEPTH_TEST, false},
      {GL_BLEND, false},
      {GL_DITHER, false},
      {GL_COLOR_LOGIC_OP, false},
  };
  GL1_State state;
  EXPECT_EQ(state.m_caps.size(), 40);
  for (const auto& c : cases) {
    EXPECT_TRUE(state.m_caps.containsKey(c.capability)) << std::hex << c.capability;
    EXPECT_EQ(state.m_caps[c.capability], c.enabled) << std::hex << c.capability;
  }
  // Lookups of listed capabilities, through containsKey or [], leave the size at 40.
  EXPECT_EQ(state.m_caps.size(), 40);
  // A capability the table does not list reads as off, and is listed from then on.
  EXPECT_FALSE(state.m_caps[GL_POLYGON_OFFSET_LINE]);
  EXPECT_EQ(state.m_caps.size(), 41);
}

// Viewport and scissor start at a rectangle no real call uses, so the first set of either is
// always sent. The depth function starts at 0 for the same reason. Every matrix slot starts as the
// identity.
TEST(GL1State, FreshRecordFields) {
  GL1_State state;
  for (const auto& slot : state.m_matrices) {
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(slot[i], GL1_State::IDENTITY[i]);
    }
  }
  EXPECT_EQ(state.m_viewport, gr::Rect(-10000, -10000, 10000, 10000));
  EXPECT_EQ(state.m_scissor, gr::Rect(-10000, -10000, 10000, 10000));
  EXPECT_EQ(state.m_activeTexture, unsigned(GL_TEXTURE0));
  EXPECT_EQ(state.m_clientActiveTexture, unsigned(GL_TEXTURE0));
  EXPECT_EQ(state.m_blendSrc, unsigned(GL_ONE));
  EXPECT_EQ(state.m_blendDst, unsigned(GL_ZERO));
  EXPECT_EQ(state.m_depthFunc, 0u);
  EXPECT_EQ(state.m_frontFace, unsigned(GL_CCW));
  EXPECT_EQ(state.m_matrixMode, unsigned(GL_MODELVIEW));
  EXPECT_EQ(state.m_matrixModeProposed, unsigned(GL_MODELVIEW));
  EXPECT_EQ(state.m_lineWidth, 1.0f);
  EXPECT_TRUE(state.m_depthMask);
  EXPECT_EQ(state.m_arrayBuffer, 0u);
  EXPECT_EQ(state.m_elementArrayBuffer, 0u);
}

// A copy, whether made by construction or by assignment, gets its own capability table. Changing
// one table never shows in the other.
TEST(GL1State, CopiesOwnTheirCapabilityTable) {
  GL1_State first;
  GL1_State copy = first;
  copy.m_caps[GL_BLEND] = true;
  EXPECT_FALSE(first.m_caps[GL_BLEND]);
  GL1_State assigned;
  assigned = first;
  assigned.m_caps[GL_FOG] = true;
  EXPECT_FALSE(first.m_caps[GL_FOG]);
  first.m_caps[GL_DITHER] = true;
  EXPECT_FALSE(copy.m_caps[GL_DITHER]);
  EXPECT_FALSE(assigned.m_caps[GL_DITHER]);
}

// Each case checks that a call is sent only when the requested value differs from the cached one,
// and that a default already held sends nothing.
TEST(GL1State, CachedOperationsMakeTheirCallOnlyWhenTheValueChanges) {
  const CallCase cases[] = {
      {"blend enabled twice",
       [] {
         GL1_State::enable(GL_BLEND);
         GL1_State::enable(GL_BLEND);
       },
       {"glEnable(0xbe2)"}},
      {"enabled, then disabled twice",
       [] {
         GL1_State::enable(GL_BLEND);
         GL1_State::disable(GL_BLEND);
         GL1_State::disable(GL_BLEND);
       },
       {"glEnable(0xbe2)", "glDisable(0xbe2)"}},
      {"multisampling is on from the start", [] { GL1_State::enable(GL_MULTISAMPLE); }, {}},
      {"a capability the table does not list counts as off",
       [] { GL1_State::enable(GL_POLYGON_OFFSET_LINE); },
       {"glEnable(0x2a02)"}},
      {"the same projection twice",
       [] {
         GL1_State::proposeMatrixMode(GL_PROJECTION);
         // The proposed mode is sent lazily, just before the first load that actually changes a
         // matrix.
         GL1_State::loadMatrixf(kMatrixA);
         GL1_State::loadMatrixf(kMatrixA);
       },
       {"glMatrixMode(0x1701)", "glLoadMatrixf(ptr)"}},
      {"a projection, then another model-view",
       [] {
         GL1_State::proposeMatrixMode(GL_PROJECTION);
         GL1_State::loadMatrixf(kMatrixA);
         GL1_State::proposeMatrixMode(GL_MODELVIEW);
         GL1_State::loadMatrixf(kMatrixB);
       },
       {"glMatrixMode(0x1701)", "glLoadMatrixf(ptr)", "glMatrixMode(0x1700)",
        "glLoadMatrixf(ptr)"}},
      {"an identity model-view is held from the start",
       [] {
         GL1_State::proposeMatrixMode(GL_MODELVIEW);
         GL1_State::loadMatrixf(GL1_State::IDENTITY);
       },
       {}},
      {"proposing a mode alone calls nothing",
       [] { GL1_State::proposeMatrixMode(GL_TEXTURE); },
       {}},
      {"the same viewport twice, then one pixel taller",
       [] {
         GL1_State::setViewport(0, 0, 800, 600);
         GL1_State::setViewport(0, 0, 800, 600);
         GL1_State::setViewport(0, 0, 800, 601);
       },
       {"glViewport(0, 0, 800, 600)", "glViewport(0, 0, 800, 601)"}},
      {"a negative scissor width is sent as 0, and matches 0 afterwards",
       [] {
         // A width of -5 is clamped to 0 before it is compared and stored. The later widths 0 and
         // -1 therefore both match, and no second call is made.
         GL1_State::setScissor(10, 20, -5, 7);
         GL1_State::setScissor(10, 20, 0, 7);
         GL1_State::setScissor(10, 20, -1, 7);
       },
       {"glScissor(10, 20, 0, 7)"}},
      {"texture bindings are held per unit",
       [] {
         GL1_State::setActiveTexture(GL_TEXTURE1);
         GL1_State::bindTexture(5);
         GL1_State::bindTexture(5);
         GL1_State::setActiveTexture(GL_TEXTURE0);
         // Unit 0 has its own binding, so binding texture 5 there is sent even though unit 1
         // already holds 5.
         GL1_State::bindTexture(5);
         // Unit 0 is already active, so switching to it again makes no call.
         GL1_State::setActiveTexture(GL_TEXTURE0);
       },
       {"glActiveTexture(0x84c1)", "glBindTexture(0xde1, 0x5)", "glActiveTexture(0x84c0)",
        "glBindTexture(0xde1, 0x5)"}},
      {"texturing is held per unit",
       [] {
         GL1_State::setActiveTexture(GL_TEXTURE2);
         GL1_State::enableTexturing();
         GL1_State::enableTexturing();
         GL1_State::setActiveTexture(GL_TEXTURE0);
         // Texturing on unit 0 is still off, so only the unit switch is sent.
         GL1_State::disableTexturing();
       },
       {"glActiveTexture(0x84c2)", "glEnable(0xde1)", "glActiveTexture(0x84c0)"}},
      {"blend factors",
       [] {
         // One, zero is the fresh pair, so no call is made. The final pair differs in its source
         // factor only, and that is enough to send it.
         GL1_State::setBlendFunc(GL_ONE, GL_ZERO);
         GL1_State::setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         GL1_State::setBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         GL1_State::setBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
       },
       {"glBlendFunc(0x302, 0x303)", "glBlendFunc(0x1, 0x303)"}},
      {"the first depth function is always sent",
       [] {
         // The stored 0 matches no depth function, so the first one is always sent.
         GL1_State::setDepthFunc(GL_LEQUAL);
         GL1_State::setDepthFunc(GL_LEQUAL);
       },
       {"glDepthFunc(0x203)"}},
      {"depth mask",
       [] {
         GL1_State::setDepthMask(true);
         GL1_State::setDepthMask(false);
         GL1_State::setDepthMask(false);
       },
       {"glDepthMask(0)"}},
      {"front face",
       [] {
         GL1_State::setFrontFace(GL_CCW);
         GL1_State::setFrontFace(GL_CW);
       },
       {"glFrontFace(0x900)"}},
      {"line width",
       [] {
         GL1_State::setLineWidth(1);
         GL1_State::setLineWidth(2);
         GL1_State::setLineWidth(2);
       },
       {"glLineWidth(2)"}},
      {"clear colour",
       [] {
         GL1_State::setClearColor(0, 0, 0, 0);
         GL1_State::setClearColor(1, 0, 1, 1);
         GL1_State::setClearColor(1, 0, 1, 1);
       },
       {"glClearColor(1, 0, 1, 1)"}},
      {"client arrays",
       [] {
         GL1_State::enableClientState(GL_VERTEX_ARRAY);
         GL1_State::enableClientState(GL_VERTEX_ARRAY);
         GL1_State::disableClientState(GL_VERTEX_ARRAY);
         // The colour array is still off, so disabling it makes no call.
         GL1_State::disableClientState(GL_COLOR_ARRAY);
       },
       {"glEnableClientState(0x8074)", "glDisableClientState(0x8074)"}},
      {"texture coordinates are held per client unit",
       [] {
         GL1_State::setClientActiveTexture(GL_TEXTURE1);
         GL1_State::enableClientState(GL_TEXTURE_COORD_ARRAY);
         GL1_State::setClientActiveTexture(GL_TEXTURE0);
         GL1_State::enableClientState(GL_TEXTURE_COORD_ARRAY);
         GL1_State::setClientActiveTexture(GL_TEXTURE1);
         // Unit 1's coordinate array is already on, so only the client unit switch is logged.
         GL1_State::enableClientState(GL_TEXTURE_COORD_ARRAY);
       },
       {"glClientActiveTexture(0x84c1)", "glEnableClientState(0x8078)",
        "glClientActiveTexture(0x84c0)", "glEnableClientState(0x8078)",
        "glClientActiveTexture(0x84c1)"}},
      {"buffer bindings start at 0",
       [] {
         GL1_State::bindArrayBuffer(0);
         GL1_State::bindElementArrayBuffer(0);
       },
       {}},
  };
  // Each case starts from a fresh record, and its log holds only the calls it makes itself.
  for (const CallCase& c : cases) {
    resetGL1State();
    c.run();
    EXPECT_EQ(GLCalls::log(), c.calls) << c.label;
  }
}

// The texture matrix of unit 3 goes to slot 5, while slot 2 stays the identity. One mode call is
// sent.
TEST(GL1State, TextureMatrixGoesToTheSlotOfTheActiveUnit) {
  resetGL1State();
  GL1_State::setActiveTexture(GL_TEXTURE3);
  GL1_State::proposeMatrixMode(GL_TEXTURE);
  GL1_State::loadMatrixf(kMatrixB);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(GL1_State::sm_current.m_matrices[5][i], kMatrixB[i]);
    EXPECT_EQ(GL1_State::sm_current.m_matrices[2][i], GL1_State::IDENTITY[i]);
  }
  EXPECT_EQ(GLCalls::count("glMatrixMode"), 1);
  EXPECT_TRUE(GLCalls::contains("glMatrixMode(0x1702)"));
}

TEST(GL1State, MatricesReachOpenGLTransposed) {
  resetGL1State();
  GL1_State::proposeMatrixMode(GL_MODELVIEW);
  GL1_State::loadMatrixf(kMatrixB);
  float loaded[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, loaded);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      // OpenGL reads the array in column-major order, so the array's row r, column c becomes
      // OpenGL's (r, c). For example, kMatrixB[3] = 1 at row 0, column 3 is read back as
      // loaded[12], the x translation.
      EXPECT_EQ(loaded[column * 4 + row], kMatrixB[row * 4 + column]);
    }
  }
}

TEST(GL1State, ReleaseEmptiesBothCapabilityTables) {
  resetGL1State();
  GL1_State::sm_current.m_caps[GL_BLEND] = false;
  GL1_State::sm_current.m_lineWidth = 3;
  // release empties both the current and the default capability tables but leaves the other fields
  // as they were, so the line width stays 3.
  GL1_State::release();
  EXPECT_EQ(GL1_State::sm_current.m_caps.size(), 0);
  EXPECT_EQ(GL1_State::sm_defaults.m_caps.size(), 0);
  EXPECT_EQ(GL1_State::sm_current.m_lineWidth, 3.0f);
  // Multisampling, on in a fresh record, now counts as off.
  GL1_State::enable(GL_MULTISAMPLE);
  EXPECT_EQ(GLCalls::log(), std::vector<std::string>{"glEnable(0x809d)"});
  // A fresh default record is put back and the state is reset, so tests that run after this one do
  // not see the emptied tables.
  GL1_State::sm_defaults = GL1_State();
  resetGL1State();
}

}  // namespace vxtest
