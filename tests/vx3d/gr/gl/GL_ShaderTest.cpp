// Effect shaders: technique selection, parameters and the texture units they bind,
// clones and the context's shader cache, reloading, and the sorting inputs that shaders
// with a sort mode hand to the context.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gr/ContextObject.h"
#include "gr/Primitive.h"
#include "gr/ShaderPasses.h"
#include "gr/VertexFormat.h"
#include "gr/gl/GL_Pass.h"
#include "gr/gl/GL_Shader.h"
#include "gr/gl/GL_State.h"
#include "gr/gl/GL_Technique.h"
#include "gr/gl/GL_Texture.h"
#include "lang/Ptr.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

using gr::GL_Shader;
using gr::Shader;

// PROJTM reaches gl_Position, so it stays an active uniform of the linked program.
const char* const kVertex =
    "attribute vec4 DT_POSITION;\n"
    "uniform mat4 PROJTM;\n"
    "void main() { gl_Position = PROJTM * DT_POSITION; }\n";
// Both samplers, ALPHA_FACTOR and TINT all feed gl_FragColor, so each is an active uniform that
// the tests can read back.
const char* const kPixel =
    "uniform sampler2D BASEMAP;\n"
    "uniform sampler2D SECONDMAP;\n"
    "uniform float ALPHA_FACTOR;\n"
    "uniform vec4 TINT;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(BASEMAP, vec2(0.5)) + texture2D(SECONDMAP, vec2(0.5)) +\n"
    "                 TINT * ALPHA_FACTOR;\n"
    "}\n";
// The single pass spliced into most effect texts below.
const char* const kPass = "pass P0 { VertexShader = v.vsh; PixelShader = p.fsh; }";

// Element (r, c) holds base + 4r + c, so every element differs. For example, numbered(2)(0,1) is
// 3. A transposed upload would put a different value where a test looks.
math::float4x4 numbered(float base) {
  math::float4x4 m(0.0f);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      m(r, c) = base + float(r * 4 + c);
    }
  }
  return m;
}

// Compares the matrices byte for byte, so every element must be exactly equal.
bool sameMatrix(const math::float4x4& a, const math::float4x4& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class GL_ShaderTest : public vxtest::GLContextTest {
 protected:
  void SetUp() override {
    GLContextTest::SetUp();
    m_folder.write("v.vsh", kVertex);
    m_folder.write("p.fsh", kPixel);
  }

  // An effect file of the temporary folder; name without ".fx".
  std::string effect(const std::string& name, const std::string& text) {
    m_folder.write(name + ".fx", text);
    return m_folder / name;
  }

  GL_Shader* create(const std::string& name) {
    return static_cast<GL_Shader*>(context().createShader(lang::String(name.c_str()), 0));
  }

  lang::Ptr<gr::Texture> texture() {
    return context().createTexture(4, 4, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
  }

  static GLuint nameOf(gr::BaseTexture* texture) {
    return static_cast<gr::GL_Texture*>(texture)->textureName();
  }

  // Reads the sampler uniform's integer value, which is the texture unit it samples. -1 stays if
  // nothing is written.
  static GLint samplerUnit(GL_Shader* shader, const char* name) {
    const GLuint program = shader->currentPass()->program()->getProgramObject();
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name), &unit);
    return unit;
  }

  vxtest::TempFolder m_folder;
};

TEST_F(GL_ShaderTest, TechniquesAreSelectedByExactName) {
  GL_Shader* shader = create(
      effect("glow", std::string("technique Default { ") + kPass + " } technique Glow { " + kPass +
                         " pass P1 { VertexShader = v.vsh; PixelShader = p.fsh; } }"));
  // The first technique, Default, is selected at creation. begin() returns the selected
  // technique's pass count: 1 here and 2 for Glow.
  EXPECT_EQ(0, shader->selectedTechnique());
  EXPECT_TRUE(shader->enabled());
  EXPECT_EQ(1, shader->begin());

  shader->setTechnique("Glow");
  EXPECT_EQ(1, shader->selectedTechnique());
  EXPECT_TRUE(shader->enabled());
  EXPECT_EQ(2, shader->begin());

  // Names match exactly. "glow" selects nothing (-1), disables the shader, and begin() then
  // returns 0 passes.
  shader->setTechnique("glow");
  EXPECT_EQ(-1, shader->selectedTechnique());
  EXPECT_FALSE(shader->enabled());
  EXPECT_EQ(0, shader->begin());

  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    // The shader is first disabled with a wrong name, so the loop shows that null and "" each
    // bring back technique 0.
    shader->setTechnique("glow");
    shader->setTechnique(name);
    EXPECT_EQ(0, shader->selectedTechnique());
    EXPECT_TRUE(shader->enabled());
  }

  EXPECT_TRUE(shader->hasTechnique("Default"));
  EXPECT_TRUE(shader->hasTechnique("Glow"));
  EXPECT_FALSE(shader->hasTechnique("glow"));
  EXPECT_FALSE(shader->hasTechnique(""));
  EXPECT_FALSE(shader->hasTechnique(nullptr));
}

TEST_F(GL_ShaderTest, WithoutADefaultTechniqueAnEmptyNameDisables) {
  GL_Shader* shader = create(effect("only", std::string("technique Only { ") + kPass + " }"));
  // With no technique called Default, an empty name leaves nothing selected. beginPass then throws
  // instead of drawing.
  shader->setTechnique(nullptr);
  EXPECT_FALSE(shader->enabled());
  EXPECT_EQ(0, shader->begin());
  EXPECT_EQ("GraphicsException", vxtest::thrownBy([&] { shader->beginPass(0); }).kind);
}

TEST_F(GL_ShaderTest, ParametersKeepOneEntryPerNameAndUnsetOnesReadAsZero) {
  GL_Shader* shader = create(effect("params", std::string("technique Default { ") + kPass + " }"));
  // Parameters never set read as zero, or as null for a texture.
  EXPECT_EQ(0.0f, shader->getFloat("ALPHA_FACTOR"));
  EXPECT_EQ(math::float4(0, 0, 0, 0), shader->getVector("TINT"));
  EXPECT_TRUE(sameMatrix(math::float4x4(0.0f), shader->getMatrix("PROJTM")));
  EXPECT_EQ(nullptr, shader->getTexture("BASEMAP"));

  shader->setFloat("ALPHA_FACTOR", 0.5f);
  shader->setFloat("ALPHA_FACTOR", 0.25f);
  EXPECT_EQ(0.25f, shader->getFloat("ALPHA_FACTOR"));
  // By type and by name are one parameter.
  shader->setMatrix(Shader::PROJTM, numbered(1));
  EXPECT_TRUE(sameMatrix(numbered(1), shader->getMatrix("PROJTM")));
  shader->setMatrix("PROJTM", numbered(2));
  EXPECT_TRUE(sameMatrix(numbered(2), shader->getMatrix(Shader::toString(Shader::PROJTM))));
  shader->setFloat(Shader::TIME, 3.0f);
  EXPECT_EQ(3.0f, shader->getFloat("TIME"));
  shader->setVector("TINT", math::float4(0.1f, 0.2f, 0.3f, 0.4f));

  // Every value reaches the program when the pass begins.
  ASSERT_EQ(1, shader->begin());
  shader->beginPass(0);
  const GLuint program = shader->currentPass()->program()->getProgramObject();
  float alpha = 0;
  glGetUniformfv(program, glGetUniformLocation(program, "ALPHA_FACTOR"), &alpha);
  EXPECT_EQ(0.25f, alpha);
  float tint[4] = {0, 0, 0, 0};
  glGetUniformfv(program, glGetUniformLocation(program, "TINT"), tint);
  EXPECT_EQ(0.3f, tint[2]);
  float projection[16];
  glGetUniformfv(program, glGetUniformLocation(program, "PROJTM"), projection);
  // Row-major in the engine, column-major in OpenGL: element (row 0, column 1) second column.
  EXPECT_EQ(numbered(2)(0, 1), projection[4]);
  shader->endPass();
  // endPass clears both the current pass and the platform's current shader.
  EXPECT_EQ(nullptr, shader->currentPass());
  EXPECT_EQ(nullptr, gr::GL_Shader_Platform::sm_currentPlatformShader);
  shader->end();
}

// A shader finds each parameter's uniform in a pass's program once and keeps it: a
// parameter first set after a pass has run, a value changed between passes, and a
// parameter set by number then by name all still reach every pass's own program.
TEST_F(GL_ShaderTest, ParametersFoundOnceStillReachEveryPassAsTheyChange) {
  GL_Shader* shader = create(effect(
      "kept", std::string("technique Default { ") + kPass + " } technique Glow { " + kPass + " }"));
  // Reads up to 16 floats, enough for a mat4, from the current pass's program.
  const auto uniform = [&](const char* name) {
    const GLuint program = shader->currentPass()->program()->getProgramObject();
    float values[16] = {};
    glGetUniformfv(program, glGetUniformLocation(program, name), values);
    return std::vector<float>(values, values + 16);
  };
  shader->setFloat("ALPHA_FACTOR", 0.5f);
  shader->setMatrix(Shader::PROJTM, numbered(1));
  // Default is visited twice, so the second visit uses uniform locations that were already looked
  // up.
  for (const char* technique : {"Default", "Glow", "Default"}) {
    SCOPED_TRACE(technique);
    shader->setTechnique(technique);
    ASSERT_EQ(1, shader->begin());
    shader->beginPass(0);
    EXPECT_EQ(0.5f, uniform("ALPHA_FACTOR")[0]);
    EXPECT_EQ(numbered(1)(0, 1), uniform("PROJTM")[4]);
    shader->endPass();
    shader->end();
  }
  // Added after both programs were looked up; changed by number and by name.
  shader->setVector("TINT", math::float4(0.1f, 0.2f, 0.3f, 0.4f));
  shader->setFloat("ALPHA_FACTOR", 0.75f);
  shader->setMatrix("PROJTM", numbered(2));
  // Set by number and then by name: the name's value, 2.0, is the one kept.
  shader->setFloat(Shader::TIME, 1.0f);
  shader->setFloat("TIME", 2.0f);
  EXPECT_EQ(2.0f, shader->getFloat("TIME"));
  for (const char* technique : {"Glow", "Default"}) {
    SCOPED_TRACE(technique);
    shader->setTechnique(technique);
    ASSERT_EQ(1, shader->begin());
    shader->beginPass(0);
    EXPECT_EQ(0.75f, uniform("ALPHA_FACTOR")[0]);
    EXPECT_EQ(0.3f, uniform("TINT")[2]);
    EXPECT_EQ(numbered(2)(0, 1), uniform("PROJTM")[4]);
    shader->endPass();
    shader->end();
  }
  // A clone keeps the values and finds its programs' uniforms for itself.
  lang::Ptr<Shader> clone = shader->clone();
  clone->setMatrix(Shader::PROJTM, numbered(3));
  ASSERT_EQ(1, clone->begin());
  clone->beginPass(0);
  const GLuint program =
      static_cast<GL_Shader*>(clone.ptr())->currentPass()->program()->getProgramObject();
  float values[16] = {};
  glGetUniformfv(program, glGetUniformLocation(program, "PROJTM"), values);
  EXPECT_EQ(numbered(3)(0, 1), values[4]);
  glGetUniformfv(program, glGetUniformLocation(program, "ALPHA_FACTOR"), values);
  EXPECT_EQ(0.75f, values[0]);
  clone->endPass();
  clone->end();
}

// Two passes of one technique whose programs declare different uniforms, so that TINT has
// another location in each: every pass finds each parameter's uniform in its own program.
// The left pass draws TINT over the left half, the right one TINT * SHADE + OFFSET over
// the right half.
TEST_F(GL_ShaderTest, PassesWhoseProgramsDeclareOtherUniformsEachGetTheirOwnLocations) {
  m_folder.write("left.vsh",
                 "attribute vec4 DT_POSITION;\n"
                 "void main() { gl_Position = vec4(DT_POSITION.x * 0.5 - 0.5, DT_POSITION.y, 0.0, "
                 "1.0); }\n");
  m_folder.write("left.fsh",
                 "uniform vec4 TINT;\n"
                 "void main() { gl_FragColor = TINT; }\n");
  m_folder.write("right.vsh",
                 "attribute vec4 DT_POSITION;\n"
                 "void main() { gl_Position = vec4(DT_POSITION.x * 0.5 + 0.5, DT_POSITION.y, 0.0, "
                 "1.0); }\n");
  m_folder.write("right.fsh",
                 "uniform float SHADE;\n"
                 "uniform vec4 OFFSET;\n"
                 "uniform vec4 TINT;\n"
                 "void main() { gl_FragColor = TINT * SHADE + OFFSET; }\n");
  // With culling, depth test, depth writes and blending off, each pass writes its colour as
  // computed, and the right pass cannot be rejected by the left one's depth.
  const std::string state =
      "EnableCulling = FALSE; EnableDepthTest = FALSE; EnableDepthMask = FALSE; "
      "EnableBlending = FALSE;";
  GL_Shader* shader = create(
      effect("halves", "technique Default { pass Left { " + state +
                           " VertexShader = left.vsh; PixelShader = left.fsh; } "
                           "pass Right { " +
                           state + " VertexShader = right.vsh; PixelShader = right.fsh; } }"));
  // Expected colours: left TINT gives 0.8, 0.4, 0.2 → 204, 102, 51. Right gives TINT*0.5+OFFSET =
  // 0.4, 0.6, 0.8 → 102, 153, 204.
  shader->setVector("TINT", math::float4(0.8f, 0.4f, 0.2f, 1.f));
  shader->setFloat("SHADE", 0.5f);
  shader->setVector("OFFSET", math::float4(0.f, 0.4f, 0.7f, 0.f));

  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  lang::Ptr<gr::Primitive> square =
      context().createPrimitive(gr::Primitive::PRIM_TRI, format, 6, 0, gr::Context::USAGE_STATIC);
  {
    gr::ContextObject::Lock lock(square, gr::ContextObject::LOCK_WRITE);
    const math::float4 corners[6] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1},
                                     {-1, -1, 0, 1}, {1, 1, 0, 1},  {-1, 1, 0, 1}};
    square->setVertexPositions(0, corners, 6);
  }
  square->setShader(shader);
  glDisable(GL_SCISSOR_TEST);
  // Clearing to black makes an undrawn half show up as a mismatch.
  context().clear(0xFF000000u, true, true, false);
  std::vector<GLint> tints;
  // drawPasses calls the callback once per pass while that pass is current, so each TINT location
  // is read from that pass's own program.
  gr::drawPasses(shader, [&] {
    const GLuint program = shader->currentPass()->program()->getProgramObject();
    tints.push_back(glGetUniformLocation(program, "TINT"));
    square->render();
  });
  ASSERT_EQ(2u, tints.size());
  const vxtest::Rgb left = {204, 102, 51};
  const vxtest::Rgb right = {102, 153, 204};
  // Every window pixel is checked within a tolerance of 2.
  EXPECT_TRUE(vxtest::pixelsMatch(
      "pass-uniforms", 0, 0, vxtest::GL_WINDOW_WIDTH, vxtest::GL_WINDOW_HEIGHT,
      [&](int x, int) { return x < vxtest::GL_WINDOW_WIDTH / 2 ? left : right; }, 2));
  // The driver chooses the locations: where it gives TINT the same one in both programs,
  // the draw above cannot tell a location shared between passes from the right ones.
  if (tints[0] == tints[1]) {
    GTEST_SKIP() << "the driver gave TINT one location in both programs";
  }
}

TEST_F(GL_ShaderTest, TexturesBindToUnitsInTheOrderTheirNamesWereFirstSet) {
  GL_Shader* shader = create(effect("units", std::string("technique Default { ") + kPass + " }"));
  lang::Ptr<gr::Texture> first = texture();
  lang::Ptr<gr::Texture> second = texture();
  // SECONDMAP is named first and BASEMAP second. The later swaps change the textures but not that
  // order, so SECONDMAP takes unit 0 and BASEMAP unit 1.
  shader->setTexture("SECONDMAP", first);
  shader->setTexture("BASEMAP", second);
  shader->setTexture("SECONDMAP", second);
  shader->setTexture("BASEMAP", first);
  ASSERT_EQ(2, shader->textureCount());
  EXPECT_STREQ("SECONDMAP", shader->textureName(0).c_str());
  EXPECT_STREQ("BASEMAP", shader->textureName(1).c_str());

  shader->begin();
  shader->beginPass(0);
  EXPECT_EQ(0, samplerUnit(shader, "SECONDMAP"));
  EXPECT_EQ(1, samplerUnit(shader, "BASEMAP"));
  // Unit 0 holds SECONDMAP's final texture, second, and unit 1 holds BASEMAP's, first.
  EXPECT_EQ(nameOf(second), gr::GL_State::sm_current.boundTexture[0]);
  EXPECT_EQ(nameOf(first), gr::GL_State::sm_current.boundTexture[1]);
  GLint bound = 0;
  // Checks the real GL binding, not just the state cache. The active unit is then set back to the
  // cache's value so the two agree again.
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLint(nameOf(second)), bound);
  glActiveTexture(gr::GL_State::sm_current.activeTexture);
  shader->endPass();
}

// A pass must never bind the OpenGL name of a texture its owner has released: OpenGL
// may have handed that name to another texture since.
TEST_F(GL_ShaderTest, TextureParametersKeepTheirTexturesAlive) {
  GL_Shader* shader = create(effect("alive", std::string("technique Default { ") + kPass + " }"));
  // Live textures are counted relative to before, so textures the context already holds do not
  // matter.
  const int before = context().liveTextureCount();
  lang::Ptr<gr::Texture> owned = texture();
  gr::Texture* kept = owned;
  const GLuint name = nameOf(kept);
  shader->setTexture("BASEMAP", kept);
  lang::Ptr<Shader> clone = shader->clone();
  // Only the local reference is dropped. The shader and its clone still hold the texture, so its
  // GL name stays valid.
  owned = nullptr;
  EXPECT_EQ(before + 1, context().liveTextureCount());
  EXPECT_TRUE(glIsTexture(name));

  shader->begin();
  shader->beginPass(0);
  EXPECT_EQ(name, gr::GL_State::sm_current.boundTexture[0]);
  shader->endPass();

  // The clone still holds it after the shader lets go; the clone's replacement frees it.
  lang::Ptr<gr::Texture> other = texture();
  shader->setTexture("BASEMAP", other);
  // before + 2: kept, still held by the clone, and other, held by the shader.
  EXPECT_EQ(before + 2, context().liveTextureCount());
  clone->setTexture("BASEMAP", nullptr);
  // The clone held the last reference, so kept is freed and its GL name is no longer a texture.
  EXPECT_EQ(before + 1, context().liveTextureCount());
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(GL_ShaderTest, ANinthTextureNameIsRefused) {
  GL_Shader* shader = create(effect("eight", std::string("technique Default { ") + kPass + " }"));
  lang::Ptr<gr::Texture> t = texture();
  for (int i = 0; i < 8; ++i) {
    shader->setTexture(("MAP" + std::to_string(i)).c_str(), t);
  }
  // Setting an existing name to null is allowed and does not free its slot, since the count stays
  // 8.
  EXPECT_NO_THROW(shader->setTexture("MAP7", nullptr));
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { shader->setTexture("MAP8", t); });
  EXPECT_EQ("GraphicsException", thrown.kind);
  EXPECT_EQ("Shader eight cannot bind texture MAP8: a shader binds at most 8 textures",
            thrown.message);
  EXPECT_EQ(8, shader->textureCount());
}

TEST_F(GL_ShaderTest, TheCacheHandsOutTheFirstShaderThenClonesSharingItsPrograms) {
  vxtest::makeDirectory(m_folder / "other");
  const std::string path = effect("cached", std::string("technique Default { ") + kPass + " }");
  GL_Shader* first = create(path);
  EXPECT_STREQ("cached", first->name().c_str());
  EXPECT_EQ(m_folder / "cached.fx", first->filePath().c_str());
  // Another folder and an extension: the base name alone decides.
  GL_Shader* second = create(m_folder / "other/cached.fx");
  ASSERT_NE(first, second);
  EXPECT_EQ(2, context().createdShaderCount());
  EXPECT_STREQ("cached", second->name().c_str());
  // The clone shares the first shader's program but has passes of its own. Parameters set on one
  // do not reach the other.
  EXPECT_EQ(first->technique(0)->passes()[0]->program(),
            second->technique(0)->passes()[0]->program());
  EXPECT_NE(static_cast<gr::GL_Pass*>(first->technique(0)->passes()[0]),
            static_cast<gr::GL_Pass*>(second->technique(0)->passes()[0]));

  first->setFloat("ALPHA_FACTOR", 0.5f);
  second->setFloat("ALPHA_FACTOR", 0.75f);
  EXPECT_EQ(0.5f, first->getFloat("ALPHA_FACTOR"));
  // A clone takes the values set before it was made.
  lang::Ptr<Shader> third = first->clone();
  EXPECT_EQ(0.5f, third->getFloat("ALPHA_FACTOR"));
}

TEST_F(GL_ShaderTest, AFailedCreationCachesNothing) {
  const std::string path = effect("broken", "technique Default {");
  // The unclosed technique makes creation throw, and nothing is left in the cache.
  EXPECT_EQ("GraphicsException", vxtest::thrownBy([&] { create(path); }).kind);
  EXPECT_EQ(0, context().createdShaderCount());
  effect("broken", std::string("technique Default { ") + kPass + " }");
  GL_Shader* fixed = create(path);
  EXPECT_TRUE(fixed->enabled());
  EXPECT_EQ(1, context().createdShaderCount());
  // After a successful creation, the same path answers with a clone, a different object.
  EXPECT_NE(fixed, create(path));
}

TEST_F(GL_ShaderTest, ReloadingKeepsParametersAndReadsTheFileAgain) {
  const std::string path = effect("reloaded", std::string("technique Default { ") + kPass + " }");
  GL_Shader* shader = create(path);
  // The second create returns a clone of the first, and the reload below must update both.
  GL_Shader* clone = create(path);
  shader->setFloat("ALPHA_FACTOR", 0.125f);
  // The new text adds a priority and a second technique, so the reload is seen to have read the
  // file again.
  effect("reloaded", std::string("priority = 5; technique Default { ") + kPass +
                         " } technique Glow { " + kPass + " }");
  context().reloadShaders();
  for (GL_Shader* s : {shader, clone}) {
    EXPECT_EQ(2, s->techniqueCount());
    EXPECT_EQ(5, s->priority());
    EXPECT_TRUE(s->enabled());
  }
  // The reloaded shaders no longer share programs.
  EXPECT_NE(shader->technique(0)->passes()[0]->program(),
            clone->technique(0)->passes()[0]->program());
  shader->begin();
  shader->beginPass(0);
  const GLuint program = shader->currentPass()->program()->getProgramObject();
  float alpha = 0;
  glGetUniformfv(program, glGetUniformLocation(program, "ALPHA_FACTOR"), &alpha);
  // The ALPHA_FACTOR set before the reload still reaches the new program.
  EXPECT_EQ(0.125f, alpha);
  shader->endPass();
  // After a reload the cache again answers with clones.
  EXPECT_NE(shader, create(path));
}

TEST_F(GL_ShaderTest, ShadersThatSortFeedTheContextsSortInputs) {
  const struct {
    const char* sort;
    bool world;
    bool bones;
  } cases[] = {
      {"none", false, false},     {"backtofront", true, true}, {"fronttoback", true, true},
      {"insideout", true, false}, {"outsidein", true, true},
  };
  for (const auto& c : cases) {
    // The context's sort inputs are reset each round, so a value found afterwards came from this
    // round's shader.
    context().sortWorldTransform() = math::float4x4(1.0f);
    context().sortCameraPosition() = math::float4(0, 0, 0, 0);
    context().sortBoneMatrices().clear();
    GL_Shader* shader =
        create(effect(std::string("sort-") + c.sort,
                      std::string("sort = ") + c.sort + "; technique Default { " + kPass + " }"));
    shader->setMatrix(Shader::WORLDTM, numbered(10));
    shader->setVector(Shader::CAMERAP, math::float4(1, 2, 3, 4));
    math::float4x4 bone0 = numbered(20);
    math::float4x4 bone1 = numbered(30);
    // setMatrixArray takes pointers to the matrices, here two bones.
    math::float4x4* bones[2] = {&bone0, &bone1};
    shader->setMatrixArray(Shader::BONEWORLDTM, bones, 2);
    // By name they only store.
    shader->setMatrix("WORLDTM", numbered(40));
    EXPECT_EQ(c.world, sameMatrix(numbered(10), context().sortWorldTransform())) << c.sort;
    EXPECT_EQ(c.world, context().sortCameraPosition() == math::float4(1, 2, 3, 4)) << c.sort;
    ASSERT_EQ(c.bones ? 2 : 0, context().sortBoneMatrices().size()) << c.sort;
    if (c.bones) {
      EXPECT_TRUE(sameMatrix(bone1, context().sortBoneMatrices()[1]));
    }
    EXPECT_TRUE(sameMatrix(numbered(40), shader->getMatrix("WORLDTM")));
  }
}

TEST_F(GL_ShaderTest, BeginDrawsThePendingBatchFirst) {
  GL_Shader* shader = create(effect("flush", std::string("technique Default { ") + kPass + " }"));
  context().setShaderPath(lang::String(vxtest::demoShaderFolder().c_str()));
  // fillRect2D leaves vertices waiting in the batcher instead of drawing them at once.
  context().fillRect2D(0xFFFF0000, 0, 0, 10, 10);
  EXPECT_GT(context().getBatcher()->vertexCount(), 0);
  const int draws = context().statistics.drawCount;
  shader->begin();
  EXPECT_EQ(0, context().getBatcher()->vertexCount());
  // begin() drew the pending batch in exactly one draw call.
  EXPECT_EQ(draws + 1, context().statistics.drawCount);
  // Disabled shaders do not flush.
  context().fillRect2D(0xFFFF0000, 0, 0, 10, 10);
  // "none" names no technique, so the shader is disabled, begin() returns 0, and the queued
  // vertices stay queued.
  shader->setTechnique("none");
  EXPECT_EQ(0, shader->begin());
  EXPECT_GT(context().getBatcher()->vertexCount(), 0);
}

}  // namespace
