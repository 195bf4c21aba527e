/*
 * Tests a GLSL program wrapper against a live OpenGL context whose calls are logged by GLCalls.
 * The fixture compiles one vertex shader and one pixel shader, links them, and makes the program
 * current through a GL_State pass. It then clears the log, so each test counts only the calls its
 * own setters make. The tests cover compile and link errors, attribute and uniform lookup, caching
 * that skips unchanged uploads, texture units, and the static pointer to the program in use.
 * GL_State::sm_current is shared across tests, which is why some of them rebind texture 0 and
 * reselect unit 0 before returning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gr/VertexFormat.h"
#include "gr/gl/GL_Shader_Platform.h"
#include "gr/gl/GL_State.h"
#include "gr/gl/GL_Texture.h"
#include "lang/Ptr.h"
#include "support/Failures.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

using gr::GL_Shader_Platform;
using gr::VertexFormat;
using vxtest::GLCalls;

// Wraps a C string as the byte array the compile calls take; the count passed is strlen plus one,
// so the terminating zero is copied too.
lang::Array<char> source(const char* text) {
  lang::Array<char> bytes;
  bytes.add(0, 0, text, int(std::strlen(text)) + 1);
  return bytes;
}

// Both attributes and both uniforms feed gl_Position, so the linker keeps them all active, and
// reading BONES[3] keeps the array at four elements.
const char* const kVertexShader = R"(
#version 120
attribute vec4 DT_POSITION;
attribute vec2 DT_TEX0;
uniform mat4 PROJTM;
uniform mat4 BONES[4];
varying vec2 uv;
void main() {
  uv = DT_TEX0;
  gl_Position = PROJTM * BONES[3] * DT_POSITION;
}
)";

// A uniform name longer than 31 characters, which a fixed 32-byte buffer would cut.
const char* const kLongName = "A_UNIFORM_NAME_OF_FORTY_FOUR_CHARACTERS_XYZ";

// Every uniform reaches gl_FragColor, so none is dropped at link time; with PROJTM and BONES from
// the vertex shader the program has seven active uniforms, the count the lookup test expects.
const char* const kPixelShader = R"(
#version 120
uniform sampler2D BASEMAP;
uniform sampler2D SECONDMAP;
uniform float ALPHA_FACTOR;
uniform vec4 TINT;
uniform float A_UNIFORM_NAME_OF_FORTY_FOUR_CHARACTERS_XYZ;
varying vec2 uv;
void main() {
  vec4 sum = texture2D(BASEMAP, uv) + texture2D(SECONDMAP, uv);
  gl_FragColor = vec4(sum.rgb, ALPHA_FACTOR) + TINT * A_UNIFORM_NAME_OF_FORTY_FOUR_CHARACTERS_XYZ;
}
)";

class GL_Shader_PlatformTest : public vxtest::GLContextTest {
 protected:
  void SetUp() override {
    GLContextTest::SetUp();
    // Compile and link failures throw, so a broken source stops SetUp before any test body runs.
    m_vertex = GL_Shader_Platform::compileVertexShader(source(kVertexShader), "test.vert");
    m_pixel = GL_Shader_Platform::compilePixelShader(source(kPixelShader), "test.frag");
    m_program = new GL_Shader_Platform;
    m_program->setVertexShader(m_vertex);
    m_program->setPixelShader(m_pixel);
    m_program->createShaderProgram(m_vertex, m_pixel);
    // The pass that makes the program current, as an effect pass does.
    m_pass.program = m_program->getProgramObject();
    // Culling and depth testing are off, so the full-screen quad in the texture test is drawn
    // whatever its winding and depth.
    m_pass.parse("EnableDepthTest", "FALSE");
    m_pass.parse("EnableCulling", "FALSE");
    // begin(false) calls OpenGL only for settings that differ from the cached state.
    m_pass.begin(false);
    // Clearing here means each test's call counts start at zero.
    GLCalls::clear();
  }

  void TearDown() override {
    // The program is released while the context still exists, before the base class tears it down.
    m_program = nullptr;
    GLContextTest::TearDown();
  }

  GLuint m_vertex = 0;
  GLuint m_pixel = 0;
  lang::Ptr<GL_Shader_Platform> m_program;
  gr::GL_State m_pass;
};

// This test is not in the fixture, so it makes the GL view current and creates a context itself
// before compiling.
TEST(GL_Shader_PlatformErrors, CompileAndLinkFailuresCarryTheDriversLog) {
  vxtest::makeGLViewCurrent();
  lang::Ptr<gr::GL_Context> context = new gr::GL_Context(
      vxtest::GL_WINDOW_WIDTH, vxtest::GL_WINDOW_HEIGHT, gr::Context::ORIENTATION_NONE, nullptr);
  struct Case {
    const char* label;
    std::function<void()> run;
    std::string prefix;
    const char* inLog;
  };
  // Each case gives the expected message prefix, which ends in a blank line, and a word the
  // driver's log should contain after it.
  const Case cases[] = {
      {"vertex",
       [] {
         // undeclaredThing is never declared, so compilation fails and the driver's log names it.
         GL_Shader_Platform::compileVertexShader(
             source("void main() { gl_Position = undeclaredThing; }"), "shaders/bad.vert");
       },
       "Failed to compile vertex shader: shaders/bad.vert\n\n", "undeclaredThing"},
      {"fragment",
       [] {
         // The body has no closing brace, so the log is only expected to contain "error".
         GL_Shader_Platform::compilePixelShader(source("void main() { gl_FragColor = 1; "),
                                                "shaders/bad.frag");
       },
       "Failed to compile fragment shader: shaders/bad.frag\n\n", "error"},
      {"link",
       [] {
         lang::Ptr<GL_Shader_Platform> program = new GL_Shader_Platform;
         const GLuint vertex = GL_Shader_Platform::compileVertexShader(
             source("void main() { gl_Position = vec4(0.0); }"), "a.vert");
         const GLuint pixel = GL_Shader_Platform::compilePixelShader(
             source("float notMain() { return 1.0; }"), "a.frag");
         program->setVertexShader(vertex);
         program->setPixelShader(pixel);
         program->createShaderProgram(vertex, pixel);
       },
       "Failed to link shader!\n\n", "main"},
  };
  for (const Case& c : cases) {
    const vxtest::Thrown thrown = vxtest::thrownBy(c.run);
    EXPECT_EQ(thrown.kind, "GraphicsException") << c.label;
    EXPECT_EQ(thrown.message.substr(0, c.prefix.size()), c.prefix) << c.label;
    // A message longer than the prefix shows that the driver's log was appended, not just the
    // header.
    EXPECT_GT(thrown.message.size(), c.prefix.size()) << c.label << ": the log is empty";
    EXPECT_NE(thrown.message.find(c.inLog), std::string::npos) << c.label << ": " << thrown.message;
  }
}

// Attribute locations are looked up by the VertexFormat data-type names; DT_NORMAL and DT_TANGENT
// are not declared in the vertex shader, so they give -1.
TEST_F(GL_Shader_PlatformTest, FindsAttributesByTheirDataTypeNames) {
  EXPECT_GE(m_program->attributeLocation(VertexFormat::DT_POSITION), 0);
  EXPECT_GE(m_program->attributeLocation(VertexFormat::DT_TEX0), 0);
  EXPECT_EQ(m_program->attributeLocation(VertexFormat::DT_NORMAL), -1);
  EXPECT_EQ(m_program->attributeLocation(VertexFormat::DT_TANGENT), -1);
}

TEST_F(GL_Shader_PlatformTest, FindsUniformsWithLongNamesAndArraysByTheirBareName) {
  EXPECT_EQ(std::strlen(kLongName), 43u);
  EXPECT_GE(m_program->getUniformLocation(kLongName), 0);
  EXPECT_GE(m_program->getUniformLocation("BONES"), 0);
  // An array uniform is found only under its bare name: the indexed form gives -1, as a name the
  // program lacks does.
  EXPECT_EQ(m_program->getUniformLocation("BONES[0]"), -1);
  EXPECT_GE(m_program->getUniformLocation("PROJTM"), 0);
  EXPECT_EQ(m_program->getUniformLocation("NOT_THERE"), -1);
  EXPECT_EQ(m_program->uniformCount(), 7);
  // Setting the long-named uniform sends one glUniform1f, and getFloat returns the value the
  // wrapper kept.
  m_program->setFloat(kLongName, 0.25f);
  EXPECT_EQ(GLCalls::count("glUniform1f"), 1);
  EXPECT_EQ(m_program->getFloat(kLongName), 0.25f);
}

// Each setter compares the new value with the one it last cached and calls OpenGL only when they
// differ.
TEST_F(GL_Shader_PlatformTest, SendsAValueOnlyWhenItChanges) {
  m_program->setFloat("ALPHA_FACTOR", 0.0f);  // already 0 in a new program
  EXPECT_EQ(GLCalls::total(), 0);
  m_program->setFloat("ALPHA_FACTOR", 0.5f);
  m_program->setFloat("ALPHA_FACTOR", 0.5f);
  EXPECT_EQ(GLCalls::count("glUniform1f"), 1);
  // A NaN never compares equal, even to itself, so both NaN calls upload: one call for 0.5 plus
  // two for NaN makes 3.
  m_program->setFloat("ALPHA_FACTOR", std::nanf(""));
  m_program->setFloat("ALPHA_FACTOR", std::nanf(""));
  EXPECT_EQ(GLCalls::count("glUniform1f"), 3) << "a NaN always counts as changed";

  const math::float4 tint(0.1f, 0.2f, 0.3f, 0.4f);
  m_program->setVector("TINT", tint);
  m_program->setVector("TINT", tint);
  // Only w changes, from 0.4 to 0.5, and that alone causes the second glUniform4f.
  m_program->setVector("TINT", math::float4(0.1f, 0.2f, 0.3f, 0.5f));
  EXPECT_EQ(GLCalls::count("glUniform4f"), 2);
  EXPECT_EQ(m_program->getVector("TINT").w, 0.5f);

  math::float4x4 projection(1.0f);
  projection.m[0][3] = 2.0f;  // a translation in x: row-major, so OpenGL gets the transpose
  m_program->setMatrix("PROJTM", projection);
  m_program->setMatrix("PROJTM", projection);
  EXPECT_EQ(GLCalls::count("glUniformMatrix4fv"), 1);
  // getMatrix returns the matrix as it was set, so the x translation stays in m[0][3] and m[3][0]
  // stays 0.
  EXPECT_EQ(m_program->getMatrix("PROJTM").m[0][3], 2.0f);
  EXPECT_EQ(m_program->getMatrix("PROJTM").m[3][0], 0.0f);

  GLCalls::clear();
  // Names the program lacks are skipped without any OpenGL call.
  m_program->setFloat("NOT_THERE", 1.0f);
  m_program->setMatrix("NOT_THERE", projection);
  EXPECT_EQ(GLCalls::total(), 0);
}

// Matrix arrays bypass the cache: the same four bones sent twice give two identical calls, each
// with count 4 and a transpose flag of 0.
TEST_F(GL_Shader_PlatformTest, SendsAMatrixArrayInOneCallEveryTime) {
  math::float4x4 bones[4] = {math::float4x4(1.0f), math::float4x4(1.0f), math::float4x4(1.0f),
                             math::float4x4(2.0f)};
  m_program->setMatrixArray("BONES", bones, 4);
  m_program->setMatrixArray("BONES", bones, 4);
  EXPECT_EQ(GLCalls::log(),
            (std::vector<std::string>{
                "glUniformMatrix4fv(" + std::to_string(m_program->getUniformLocation("BONES")) +
                    ", 4, 0, ptr)",
                "glUniformMatrix4fv(" + std::to_string(m_program->getUniformLocation("BONES")) +
                    ", 4, 0, ptr)"}));
}

// Two samplers on units 0 and 1: red on one, blue on the other, summed by the shader.
TEST_F(GL_Shader_PlatformTest, TwoSamplersBindTheirTexturesToTheirUnits) {
  lang::Ptr<gr::Texture> red =
      context().createTexture(1, 1, 0, gr::SurfaceFormat::A8B8G8R8, nullptr, 0);
  lang::Ptr<gr::Texture> blue =
      context().createTexture(1, 1, 0, gr::SurfaceFormat::A8B8G8R8, nullptr, 0);
  // Four bytes for the one texel of each texture: red on one, blue on the other.
  const uint8_t redPixel[4] = {255, 0, 0, 255};
  const uint8_t bluePixel[4] = {0, 0, 255, 255};
  red->blt(0, 0, redPixel, 4, 0, 1, 1, gr::SurfaceFormat::A8B8G8R8, nullptr, gr::SurfaceFormat());
  blue->blt(0, 0, bluePixel, 4, 0, 1, 1, gr::SurfaceFormat::A8B8G8R8, nullptr, gr::SurfaceFormat());
  gr::GL_Texture* first = static_cast<gr::GL_Texture*>(red.ptr());
  gr::GL_Texture* second = static_cast<gr::GL_Texture*>(blue.ptr());
  GLCalls::clear();
  // Unit 0 is already active and sampler uniforms start at 0, so BASEMAP costs only a bind;
  // SECONDMAP needs the unit switch, the bind and a glUniform1i that sets the sampler to 1.
  m_program->setTexture("BASEMAP", first, 0);
  m_program->setTexture("SECONDMAP", second, 1);
  const std::string secondLocation = std::to_string(m_program->getUniformLocation("SECONDMAP"));
  EXPECT_EQ(GLCalls::log(), (std::vector<std::string>{
                                "glBindTexture(0xde1, " + vxtest::hex(first->textureName()) + ")",
                                "glActiveTexture(0x84c1)",
                                "glBindTexture(0xde1, " + vxtest::hex(second->textureName()) + ")",
                                "glUniform1i(" + secondLocation + ", 1)"}));
  // sm_current records the texture each unit holds, which is what lets a repeated bind be skipped.
  EXPECT_EQ(gr::GL_State::sm_current.boundTexture[0], first->textureName());
  EXPECT_EQ(gr::GL_State::sm_current.boundTexture[1], second->textureName());

  // The next pass binds the same textures: no OpenGL call at all.
  GLCalls::clear();
  m_program->setTexture("SECONDMAP", second, 1);
  // Unit 1 is still active from setTexture, so selecting it again makes no call either.
  gr::GL_State::setActiveTexture(GL_TEXTURE1);
  EXPECT_EQ(GLCalls::total(), 0);

  // ALPHA_FACTOR 1 makes the result opaque, and with TINT and the long-named factor still 0 the
  // output is just red plus blue.
  m_program->setFloat("ALPHA_FACTOR", 1.0f);
  math::float4x4 identity(1.0f);
  // Identity matrices leave the corners where they are, so the strip covers the whole 800 by 600
  // viewport.
  m_program->setMatrix("PROJTM", identity);
  math::float4x4 bones[4] = {identity, identity, identity, identity};
  m_program->setMatrixArray("BONES", bones, 4);
  context().setViewport(gr::Rect(0, 0, 800, 600));
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const float uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
  const GLint position = m_program->attributeLocation(VertexFormat::DT_POSITION);
  const GLint texture = m_program->attributeLocation(VertexFormat::DT_TEX0);
  // Each position has two components; OpenGL fills z with 0 and w with 1 for the vec4 attribute.
  glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, corners);
  glVertexAttribPointer(texture, 2, GL_FLOAT, GL_FALSE, 0, uv);
  glEnableVertexAttribArray(position);
  glEnableVertexAttribArray(texture);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableVertexAttribArray(position);
  glDisableVertexAttribArray(texture);
  // Red plus blue is magenta, checked at the centre and at a corner.
  EXPECT_TRUE(vxtest::pixelNear(vxtest::readPixel(400, 300), vxtest::Pixel{255, 0, 255, 255}));
  EXPECT_TRUE(vxtest::pixelNear(vxtest::readPixel(0, 0), vxtest::Pixel{255, 0, 255, 255}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GL_Shader_PlatformTest, IgnoresSamplersTheProgramLacksAndRefusesUnitsPastTheCache) {
  lang::Ptr<gr::Texture> texture =
      context().createTexture(1, 1, 0, gr::SurfaceFormat::A8B8G8R8, nullptr, 0);
  gr::GL_Texture* glTexture = static_cast<gr::GL_Texture*>(texture.ptr());
  GLCalls::clear();
  // An unknown sampler name returns before the texture is even bound.
  m_program->setTexture("NOT_THERE", glTexture, 0);
  EXPECT_EQ(GLCalls::total(), 0) << "not even bound";
  // Unit 7 is the last accepted; 8 throws, and the message states the range of units 0 to 7.
  m_program->setTexture("SECONDMAP", glTexture, 7);
  const vxtest::FailureCase cases[] = {
      {"unit 8", [&] { m_program->setTexture("SECONDMAP", glTexture, 8); }, "GraphicsException",
       "Texture unit 8 is out of range: a pass has units 0 to 7"},
  };
  vxtest::expectFailures(cases);
  // Unbinds the texture from the active unit and reselects unit 0, so the shared sm_current does
  // not carry this test's state into later tests.
  gr::GL_State::bindTexture(0);
  gr::GL_State::setActiveTexture(GL_TEXTURE0);
}

TEST_F(GL_Shader_PlatformTest, NamesThePassInProgress) {
  // SetUp's pass leaves the pointer null; only begin sets it and the static end clears it.
  EXPECT_EQ(GL_Shader_Platform::sm_currentPlatformShader, nullptr);
  m_program->begin();
  EXPECT_EQ(GL_Shader_Platform::sm_currentPlatformShader, m_program.ptr());
  GL_Shader_Platform::end();
  EXPECT_EQ(GL_Shader_Platform::sm_currentPlatformShader, nullptr);
}

}  // namespace
