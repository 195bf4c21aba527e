/*
 * Tests GL_State, which turns key and value strings into OpenGL settings and applies them. Parsing
 * looks each value up in a name table that ends in a null pointer and takes the enumerant at the
 * same index in a parallel table. An unknown key or value throws without changing the state. The
 * static sm_current caches what OpenGL holds, so begin(false) and the static setters call OpenGL
 * only for differences. begin(true) makes every call regardless, and reset() rewrites the cache to
 * defaults without calling OpenGL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/gl/GL_State.h"
#include "support/Failures.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

using gr::GL_State;
using vxtest::GLCalls;

// Every key with one value, and the field it must have changed.
TEST(GL_State, ParsesEveryKeyIntoItsField) {
  GL_State state;
  state.parse("EnableCulling", "FALSE");
  state.parse("CullFace", "FRONT_AND_BACK");
  state.parse("EnableDepthTest", "FALSE");
  state.parse("EnableDepthMask", "FALSE");
  state.parse("DepthFunc", "GEQUAL");
  state.parse("EnableBlending", "TRUE");
  state.parse("BlendEquation", "FUNC_REVERSE_SUBTRACT");
  state.parse("BlendFuncSrc", "SRC_ALPHA_SATURATE");
  state.parse("BlendFuncDst", "ONE_MINUS_SRC_ALPHA");
  EXPECT_FALSE(state.cullingEnabled);
  EXPECT_EQ(state.cullFace, GL_FRONT_AND_BACK);
  EXPECT_FALSE(state.depthTestEnabled);
  EXPECT_FALSE(state.depthWriteEnabled);
  EXPECT_EQ(state.depthFunc, GL_GEQUAL);
  EXPECT_TRUE(state.blendingEnabled);
  EXPECT_EQ(state.blendEquation, GL_FUNC_REVERSE_SUBTRACT);
  EXPECT_EQ(state.blendSrc, GL_SRC_ALPHA_SATURATE);
  EXPECT_EQ(state.blendDst, GL_ONE_MINUS_SRC_ALPHA);
}

// Each table maps every name to its OpenGL enumerant, in order.
TEST(GL_State, ValueTablesMatchTheOpenGLNames) {
  // Each entry pairs a names array with its enumerant array and the names and enumerants expected,
  // in order.
  struct Table {
    const char* const* names;
    const unsigned short* values;
    std::vector<std::pair<std::string, unsigned>> expected;
  };
  const Table tables[] = {
      {gr::CullFaceValues,
       gr::CullFaceEnums,
       {{"FRONT", GL_FRONT}, {"BACK", GL_BACK}, {"FRONT_AND_BACK", GL_FRONT_AND_BACK}}},
      {gr::DepthFuncValues,
       gr::DepthFuncEnums,
       {{"NEVER", GL_NEVER},
        {"ALWAYS", GL_ALWAYS},
        {"LESS", GL_LESS},
        {"LEQUAL", GL_LEQUAL},
        {"EQUAL", GL_EQUAL},
        {"GREATER", GL_GREATER},
        {"GEQUAL", GL_GEQUAL},
        {"NOTEQUAL", GL_NOTEQUAL}}},
      {gr::BlendEquationValues,
       gr::BlendEquationEnums,
       {{"FUNC_ADD", GL_FUNC_ADD},
        {"FUNC_SUBTRACT", GL_FUNC_SUBTRACT},
        {"FUNC_REVERSE_SUBTRACT", GL_FUNC_REVERSE_SUBTRACT}}},
      {gr::BlendFuncSrcValues,
       gr::BlendFuncSrcEnums,
       {{"ZERO", GL_ZERO},
        {"ONE", GL_ONE},
        {"DST_COLOR", GL_DST_COLOR},
        {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
        {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
        {"SRC_ALPHA", GL_SRC_ALPHA},
        {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
        {"DST_ALPHA", GL_DST_ALPHA},
        {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA}}},
      {gr::BlendFuncDstValues,
       gr::BlendFuncDstEnums,
       {{"ZERO", GL_ZERO},
        {"ONE", GL_ONE},
        {"SRC_COLOR", GL_SRC_COLOR},
        {"ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
        {"SRC_ALPHA", GL_SRC_ALPHA},
        {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
        {"DST_ALPHA", GL_DST_ALPHA},
        {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA}}},
  };
  for (const Table& table : tables) {
    size_t i = 0;
    // The names array ends in a null pointer, which stops the loop.
    for (; table.names[i]; ++i) {
      // The assertion comes before indexing, so a table longer than expected stops the test
      // instead of reading past the expected list.
      ASSERT_LT(i, table.expected.size());
      EXPECT_EQ(table.names[i], table.expected[i].first);
      // parseValue finds the name's index in names and returns the enumerant at that index in
      // values.
      EXPECT_EQ(gr::parseValue(table.names[i], table.names, table.values),
                table.expected[i].second);
    }
    // Catches a table shorter than expected.
    EXPECT_EQ(i, table.expected.size());
  }
}

TEST(GL_State, RefusesUnknownKeysAndValuesAndKeepsTheRecord) {
  GL_State state;
  // Matching is exact and case sensitive, the GL_ prefix is refused, and the two factor tables
  // differ: DST_COLOR is only a source factor and SRC_COLOR only a destination factor.
  const vxtest::FailureCase cases[] = {
      {"boolean in lower case", [&] { state.parse("EnableBlending", "true"); }, "GraphicsException",
       "Unsupported value \"true\""},
      {"key in lower case", [&] { state.parse("enableblending", "TRUE"); }, "GraphicsException",
       "Unsupported key \"enableblending\""},
      {"source-only factor as destination", [&] { state.parse("BlendFuncDst", "DST_COLOR"); },
       "GraphicsException", "Unsupported value \"DST_COLOR\""},
      {"destination-only factor as source", [&] { state.parse("BlendFuncSrc", "SRC_COLOR"); },
       "GraphicsException", "Unsupported value \"SRC_COLOR\""},
      {"enumerant with its prefix", [&] { state.parse("DepthFunc", "GL_LESS"); },
       "GraphicsException", "Unsupported value \"GL_LESS\""},
      {"empty value", [&] { state.parse("CullFace", ""); }, "GraphicsException",
       "Unsupported value \"\""},
      {"empty key", [&] { state.parse("", "TRUE"); }, "GraphicsException", "Unsupported key \"\""},
  };
  vxtest::expectFailures(cases);
  // After seven refused inputs the state still equals a default one, so a failing parse leaves no
  // partial change.
  EXPECT_TRUE(state == GL_State());
}

TEST(GL_State, ResetRestoresTheDefaultsWithoutTouchingOpenGL) {
  // Changes three fields of the shared cache so that reset has something to undo.
  GL_State::sm_current.blendingEnabled = true;
  GL_State::sm_current.boundTexture[3] = 7;
  GL_State::sm_current.viewport = gr::Rect(0, 0, 10, 10);
  GLCalls::clear();
  // reset() only rewrites the cache, so it makes no OpenGL call.
  GL_State::reset();
  EXPECT_TRUE(GL_State::sm_current == GL_State());
  EXPECT_EQ(GLCalls::total(), 0);
  EXPECT_EQ(GL_State::sm_current.viewport, gr::Rect(-10000, -10000, 10000, 10000));
  EXPECT_EQ(GL_State::sm_current.activeTexture, unsigned(GL_TEXTURE0));
}

// Gives the state tests a live context with call logging.
class GL_StateCalls : public vxtest::GLContextTest {};

TEST_F(GL_StateCalls, ForcedBeginMakesAllNineCalls) {
  // begin(true) makes every call even where the cache already matches; a default state has no
  // program, so it ends with glUseProgram of 0.
  GL_State().begin(true);
  const std::vector<std::string> expected = {
      "glEnable(0xb44)",         "glCullFace(0x405)",     "glEnable(0xb71)",
      "glDepthMask(1)",          "glDepthFunc(0x201)",    "glDisable(0xbe2)",
      "glBlendEquation(0x8006)", "glBlendFunc(0x1, 0x0)", "glUseProgram(0x0)"};
  EXPECT_EQ(GLCalls::log(), expected);
}

TEST_F(GL_StateCalls, BeginningTheSamePassTwiceCallsOpenGLOnlyOnce) {
  GL_State pass;
  pass.parse("EnableBlending", "TRUE");
  pass.parse("BlendFuncSrc", "SRC_ALPHA");
  pass.parse("BlendFuncDst", "ONE_MINUS_SRC_ALPHA");
  pass.parse("EnableDepthTest", "FALSE");
  // Only blending, the blend factors and the depth test differ from the cached state, and both
  // factors go in one glBlendFunc, so four parsed keys make three calls.
  pass.begin(false);
  EXPECT_EQ(GLCalls::total(), 3);
  GLCalls::clear();
  // The cache now matches, so nothing is called; glIsEnabled then confirms that OpenGL holds the
  // values.
  pass.begin(false);
  EXPECT_EQ(GLCalls::total(), 0);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
  EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
}

TEST_F(GL_StateCalls, ADifferentDestinationFactorMakesOneBlendFuncCallWithBoth) {
  GL_State first;
  first.parse("BlendFuncSrc", "SRC_ALPHA");
  first.parse("BlendFuncDst", "ONE_MINUS_SRC_ALPHA");
  first.begin(false);
  // The copy matches what was just applied, so only the changed destination factor differs.
  GL_State second = first;
  second.parse("BlendFuncDst", "ONE");
  GLCalls::clear();
  second.begin(false);
  // OpenGL sets both factors in one call, so the unchanged source is sent again with the new
  // destination.
  EXPECT_EQ(GLCalls::log(), std::vector<std::string>{"glBlendFunc(0x302, 0x1)"});
  GLint destination = 0;
  glGetIntegerv(GL_BLEND_DST_RGB, &destination);
  EXPECT_EQ(destination, GL_ONE);
}

// The cached calls of the rest of the back end call OpenGL only on a change.
TEST_F(GL_StateCalls, CachedSettersCallOpenGLOnlyOnAChange) {
  const float red[4] = {1, 0, 0, 1};
  // The second round repeats every value, so the log holds only the seven calls from the first
  // round.
  for (int round = 0; round < 2; ++round) {
    GL_State::setActiveTexture(GL_TEXTURE1);
    GL_State::bindTexture(5);
    GL_State::setLineWidth(3);
    GL_State::setClearColor(red);
    GL_State::setViewport(gr::Rect(0, 0, 100, 50));
    // Rect takes two corners: 30 minus 10 and 40 minus 20 give the width and height of 20 that
    // glScissor receives.
    GL_State::setScissor(gr::Rect(10, 20, 30, 40));
    GL_State::setDepthWrite(false);
  }
  const std::vector<std::string> expected = {"glActiveTexture(0x84c1)",
                                             "glBindTexture(0xde1, 0x5)",
                                             "glLineWidth(3)",
                                             "glClearColor(1, 0, 0, 1)",
                                             "glViewport(0, 0, 100, 50)",
                                             "glScissor(10, 20, 20, 20)",
                                             "glDepthMask(0)"};
  EXPECT_EQ(GLCalls::log(), expected);
  // The bind went to unit 1, which was active at the time; unit 0 still holds 0.
  EXPECT_EQ(GL_State::sm_current.boundTexture[1], 5u);
  EXPECT_EQ(GL_State::sm_current.boundTexture[0], 0u);
  // Restores texture 0 and unit 0 so later tests start from unit 0 with nothing bound on unit 1.
  GL_State::bindTexture(0);
  GL_State::setActiveTexture(GL_TEXTURE0);
}

}  // namespace
