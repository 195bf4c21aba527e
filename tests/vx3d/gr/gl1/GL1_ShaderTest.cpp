// The fixed-function shaders: the twelve templates, cloning, parameters, and what a pass
// sets in OpenGL.

#include "gr/gl1/GL1_Shader_Default.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/Texture.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_State.h"
#include "gr/gl1/GL1_Texture.h"
#include "support/Failures.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace vxtest {

namespace {

using gr::GL1_Shader_Default;
using gr::GL1_State;
using gr::Shader;

// Casts the new shader to the default fixed-function type so the tests can read its fields; the 0
// passed is the second argument of createShader.
lang::Ptr<GL1_Shader_Default> shaderNamed(gr::GL1_Context& context, const char* name) {
  return static_cast<GL1_Shader_Default*>(context.createShader(name, 0));
}

// Runs one whole pass in the order the shader API expects: begin, beginPass, endPass, end. A
// pass's state only reaches OpenGL and the state cache through this sequence.
void runPass(Shader* shader, int pass = 0) {
  shader->begin();
  shader->beginPass(pass);
  shader->endPass();
  shader->end();
}

// Reads back the colour last set through glColor, as four floats in RGBA order.
std::vector<float> currentColour() {
  std::vector<float> colour(4);
  glGetFloatv(GL_CURRENT_COLOR, colour.data());
  return colour;
}

}  // namespace

// For every template, checks the flags and the blend pair it is built with. Each one also reports
// priority 0, no sorting, enabled, a technique for any name, and one pass from begin, which must
// be matched by end.
TEST_F(GL1ContextTest, TwelveTemplatesWithTheirFlagsAndBlending) {
  const struct {
    const char* name;
    int flags;
    GLenum source;
    GLenum destination;
  } cases[] = {
      {"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
      {"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
      {"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"diff-plain", 0x3000, GL_ONE, GL_ZERO},
      {"diff-tex", 0x6000, GL_ONE, GL_ZERO},
      {"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"sprite", 0x1C000, GL_ONE, GL_ZERO},
      {"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      {"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
      {"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"lines-debug", 0x9000, GL_ONE, GL_ZERO},
  };
  // Twelve templates are present before any of them is cloned, one for each row of the table.
  EXPECT_EQ(context().shaderTemplateCount(), 12);
  for (const auto& c : cases) {
    lang::Ptr<GL1_Shader_Default> shader = shaderNamed(context(), c.name);
    EXPECT_EQ(shader->name(), lang::String(c.name));
    EXPECT_EQ(shader->flags(), c.flags) << c.name;
    EXPECT_EQ(shader->blendSource(), c.source) << c.name;
    EXPECT_EQ(shader->blendDestination(), c.destination) << c.name;
    EXPECT_EQ(shader->priority(), 0);
    EXPECT_EQ(shader->sort(), Shader::SORT_NONE);
    EXPECT_TRUE(shader->enabled());
    EXPECT_TRUE(shader->hasTechnique("anything"));
    EXPECT_EQ(shader->begin(), 1) << c.name;
    shader->end();
  }
}

TEST_F(GL1ContextTest, CreateShaderClonesTheTemplateOfTheBaseName) {
  // A path and an extension are reduced to the base name, so a path and the bare name reach the
  // same template. Each call returns a separate clone, and the second argument does not change the
  // name.
  lang::Ptr<Shader> first = context().createShader("data/shaders/sprite-alpha.fx", 0);
  lang::Ptr<Shader> second = context().createShader("sprite-alpha", 7);
  ASSERT_NE(first.ptr(), second.ptr());
  EXPECT_EQ(first->name(), lang::String("sprite-alpha"));
  // Flags, blending and sort mode are common to a template and all its clones.
  first->setSort(Shader::SORT_BACKTOFRONT);
  // The template holds the sort mode, so setting it through one clone shows in a clone made before
  // and in one made after.
  EXPECT_EQ(second->sort(), Shader::SORT_BACKTOFRONT);
  lang::Ptr<Shader> third = context().createShader("sprite-alpha", 0);
  EXPECT_EQ(third->sort(), Shader::SORT_BACKTOFRONT);
  first->setSort(Shader::SORT_NONE);
  // A clone copies the parameters of the shader it is cloned from.
  first->setFloat("ALPHA_FACTOR", 0.25f);
  // Parameters belong to each shader: the clone takes the 0.25 alpha factor from first, while
  // second, cloned from the template, keeps the default 1.0.
  lang::Ptr<Shader> clone = first->clone();
  EXPECT_EQ(static_cast<GL1_Shader_Default*>(clone.ptr())->alphaFactor(), 0.25f);
  EXPECT_EQ(static_cast<GL1_Shader_Default*>(second.ptr())->alphaFactor(), 1.0f);
}

// Templates can be removed and added back. Shaders that already exist are not affected by the
// removal, and a clone can serve as a new template.
TEST_F(GL1ContextTest, RemovingTheTemplatesLeavesNoneToClone) {
  lang::Ptr<Shader> kept = context().createShader("sprite-alpha", 0);
  lang::Ptr<Shader> copy = kept->clone();
  context().removeShaderTemplates();
  EXPECT_EQ(context().shaderTemplateCount(), 0);
  // Once the table is empty, a lookup by name fails with a GraphicsException that names the
  // missing template.
  const Thrown thrown = thrownBy([this] { context().createShader("sprite-alpha", 0); });
  EXPECT_EQ(thrown.kind, "GraphicsException");
  EXPECT_EQ(thrown.message, "Shader template sprite-alpha not found");
  // Clones made before live on, and a template added again is found again.
  EXPECT_EQ(kept->name(), lang::String("sprite-alpha"));
  // The clone is added under its own name, so the next createShader("sprite-alpha") finds it.
  context().addShaderTemplate(copy);
  EXPECT_EQ(context().shaderTemplateCount(), 1);
  lang::Ptr<Shader> again = context().createShader("sprite-alpha", 0);
  EXPECT_EQ(again->name(), lang::String("sprite-alpha"));
}

// The getters return zeros or null whatever was set. The values are still stored, as
// diffuseColor().y reading 2 shows.
TEST_F(GL1ContextTest, GettersGiveNothingBack) {
  lang::Ptr<Shader> shader = context().createShader("unlit-plain", 0);
  shader->setVector("DIFFUSEC", math::float4(1, 2, 3, 4));
  shader->setFloat("ALPHA_FACTOR", 0.5f);
  const math::float4 vector = shader->getVector("DIFFUSEC");
  EXPECT_EQ(vector.x, 0.0f);
  EXPECT_EQ(vector.w, 0.0f);
  EXPECT_EQ(shader->getFloat("ALPHA_FACTOR"), 0.0f);
  EXPECT_EQ(shader->getTexture("BASEMAP"), nullptr);
  EXPECT_EQ(shader->getMatrix("WORLDTM")(0, 0), 0.0f);
  EXPECT_EQ(static_cast<GL1_Shader_Default*>(shader.ptr())->diffuseColor().y, 2.0f);
}

// Worked numbers for the colour a pass sets. With sprite-alpha and a factor of 0.5, white becomes
// 0.5 in all channels. With straightalpha only alpha becomes 0.5. Plain sprite stays white
// whatever the diffuse colour is. sprite-plain gives the diffuse RGB with alpha 0.8 × 0.5 = 0.4.
TEST_F(GL1ContextTest, PassSetsTheCurrentColour) {
  const struct {
    const char* name;
    float alphaFactor;
    math::float4 diffuse;
    std::vector<float> colour;
  } cases[] = {
      {"sprite-alpha", 0.5f, math::float4(1, 1, 1, 1), {0.5f, 0.5f, 0.5f, 0.5f}},
      {"sprite-straightalpha", 0.5f, math::float4(1, 1, 1, 1), {1, 1, 1, 0.5f}},
      {"sprite", 1.0f, math::float4(0.2f, 0.3f, 0.4f, 1), {1, 1, 1, 1}},
      {"sprite-plain", 0.5f, math::float4(0.2f, 0.4f, 0.6f, 0.8f), {0.2f, 0.4f, 0.6f, 0.4f}},
      {"sprite-alphaplain", 0.5f, math::float4(0.2f, 0.4f, 0.6f, 1), {0.2f, 0.4f, 0.6f, 0.5f}},
  };
  for (const auto& c : cases) {
    lang::Ptr<Shader> shader = context().createShader(c.name, 0);
    shader->setVector("DIFFUSEC", c.diffuse);
    // A float set under Shader::NONE must leave the colour unchanged.
    shader->setFloat(Shader::NONE, 3.0f);
    shader->setFloat("ALPHA_FACTOR", c.alphaFactor);
    runPass(shader);
    const std::vector<float> colour = currentColour();
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(colour[i], c.colour[i], 1e-6f) << c.name << " channel " << i;
    }
  }
}

// The cache is reset before each logged run so that both runs start from the same record. Their
// logs are then equal only if the pass number plays no part.
TEST_F(GL1ContextTest, PassNumberIsNotUsed) {
  lang::Ptr<Shader> shader = context().createShader("diff-tex", 0);
  runPass(shader, 0);
  resetGL1State();
  GLCalls::clear();
  runPass(shader, 0);
  const std::vector<std::string> first = GLCalls::log();
  resetGL1State();
  GLCalls::clear();
  runPass(shader, 5);
  EXPECT_EQ(GLCalls::log(), first);
}

TEST_F(GL1ContextTest, SecondPassMakesOnlyTheDirectCalls) {
  lang::Ptr<gr::Texture> mask =
      context().createTexture(4, 4, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
  lang::Ptr<gr::Texture> base =
      context().createTexture(4, 4, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
  lang::Ptr<Shader> masked = context().createShader("sprite-straightalpha", 0);
  masked->setTexture("BASEMAP", base);
  masked->setTexture("BASEMAP1", mask);
  // The first pass fills the state cache. After the log is cleared, the second pass shows only the
  // calls it makes each time, without checking the cache.
  runPass(masked);
  GLCalls::clear();
  runPass(masked);
  EXPECT_EQ(GLCalls::log(),
            (std::vector<std::string>{
                "glColor4f(1, 1, 1, 1)", "glActiveTexture(0x84c0)", "glActiveTexture(0x84c1)",
                "glTexEnvi(0x2300, 0x2200, " + std::to_string(GL_COMBINE) + ")",
                "glTexEnvi(0x2300, 0x8571, " + std::to_string(GL_REPLACE) + ")",
                "glTexEnvi(0x2300, 0x8580, " + std::to_string(GL_PREVIOUS) + ")",
                "glTexEnvi(0x2300, 0x8590, " + std::to_string(GL_SRC_COLOR) + ")"}));

  // A lit template loads the view matrix again before the model-view matrix.
  math::float4x4 world(1.0f);
  // Neither matrix is the identity, so the matrix loads are visible as real calls.
  world(0, 3) = 1;
  math::float4x4 view(1.0f);
  view(2, 3) = -5;
  lang::Ptr<Shader> lit = context().createShader("diff-plain", 0);
  lit->setMatrix(Shader::WORLDTM, world);
  lit->setMatrix(Shader::VIEWTM, view);
  runPass(lit);
  GLCalls::clear();
  // The second lit pass makes no cached state calls at all. It still makes two matrix loads, four
  // light calls, one material call and one colour call on every pass.
  runPass(lit);
  EXPECT_EQ(GLCalls::count("glEnable") + GLCalls::count("glDisable"), 0);
  EXPECT_EQ(GLCalls::count("glBindTexture") + GLCalls::count("glBlendFunc"), 0);
  EXPECT_EQ(GLCalls::count("glDepthFunc") + GLCalls::count("glDepthMask"), 0);
  EXPECT_EQ(GLCalls::count("glLineWidth"), 0);
  EXPECT_EQ(GLCalls::count("glLoadMatrixf"), 2);
  EXPECT_EQ(GLCalls::count("glLightfv"), 4);
  EXPECT_EQ(GLCalls::count("glMaterialfv"), 1);
  EXPECT_EQ(GLCalls::count("glColor4f"), 1);
}

// Each template sets its own texturing, lighting, depth, culling and blending. Every template
// applies the line width and keeps normalizing on and dithering off, whatever it draws.
TEST_F(GL1ContextTest, PassSetsTheTemplatesPipeline) {
  lang::Ptr<gr::Texture> texture =
      context().createTexture(4, 4, 0, gr::SurfaceFormat::A8R8G8B8, nullptr, 0);
  const GLuint name = static_cast<gr::GL1_Texture*>(texture.ptr())->textureName();
  const struct {
    const char* name;
    bool textured;
    bool lit;
    bool depth;
    bool culled;
    bool blended;
  } cases[] = {
      {"unlit-plain", false, false, true, true, false},
      {"unlit-tex", true, false, true, true, false},
      {"unlit-tex-alpha", true, false, false, true, true},
      {"diff-plain", false, true, true, true, false},
      {"diff-tex", true, true, true, true, false},
      // Its flags lack texturing: the texture it is given is not drawn.
      {"diff-tex-alpha", false, true, false, true, true},
      {"sprite", true, false, false, false, false},
      {"sprite-alpha", true, false, false, false, true},
      {"sprite-plain", false, false, false, false, false},
      {"lines-debug", false, false, false, true, false},
  };
  for (const auto& c : cases) {
    lang::Ptr<Shader> shader = context().createShader(c.name, 0);
    shader->setTexture("BASEMAP", texture);
    shader->setFloat("LINE_WIDTH", 3);
    runPass(shader);
    const GL1_State& s = GL1_State::sm_current;
    EXPECT_EQ(s.m_caps[GL_TEXTURE_2D], c.textured) << c.name;
    // An untextured template leaves unit 0 bound to nothing rather than to the texture it was
    // given.
    EXPECT_EQ(s.m_bindedTexture[0], c.textured ? name : 0u) << c.name;
    EXPECT_EQ(s.m_caps[GL_LIGHTING], c.lit) << c.name;
    EXPECT_EQ(s.m_caps[GL_DEPTH_TEST], c.depth) << c.name;
    EXPECT_EQ(s.m_depthMask, c.depth) << c.name;
    EXPECT_EQ(s.m_caps[GL_CULL_FACE], c.culled) << c.name;
    EXPECT_EQ(s.m_caps[GL_BLEND], c.blended) << c.name;
    EXPECT_EQ(s.m_lineWidth, 3.0f) << c.name;
    EXPECT_TRUE(s.m_caps[GL_NORMALIZE]);
    EXPECT_FALSE(s.m_caps[GL_DITHER]);
    // What OpenGL holds agrees with the record.
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blended) << c.name;
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.culled) << c.name;
  }
}

TEST_F(GL1ContextTest, VectorParameters) {
  lang::Ptr<Shader> shader = context().createShader("diff-plain", 0);
  auto* fixed = static_cast<GL1_Shader_Default*>(shader.ptr());
  // LIGHTP3 is set first and LIGHTP0 second, and the position then reads LIGHTP0's x of 4. LIGHTP7
  // set afterwards replaces it with 7.
  shader->setVector(Shader::LIGHTP3, math::float4(1, 2, 3, 1));
  shader->setVector(Shader::LIGHTP0, math::float4(4, 5, 6, 1));
  EXPECT_EQ(fixed->lightPosition().x, 4.0f);
  shader->setVector(Shader::LIGHTP7, math::float4(7, 8, 9, 1));
  EXPECT_EQ(fixed->lightPosition().x, 7.0f);

  // The camera position reaches the context only while the template sorts.
  lang::Ptr<Shader> other = context().createShader("diff-plain", 0);
  shader->setVector(Shader::CAMERAP, math::float4(1, 1, 1, 1));
  EXPECT_EQ(context().cameraPosition().x, 0.0f);
  // Sorting is set through a different clone of the same template. That is enough for `shader` to
  // pass its camera position on, because the sort mode is shared.
  other->setSort(Shader::SORT_BACKTOFRONT);
  shader->setVector(Shader::CAMERAP, math::float4(3, 2, 1, 1));
  EXPECT_EQ(context().cameraPosition().x, 3.0f);
  other->setSort(Shader::SORT_NONE);
}

TEST_F(GL1ContextTest, MatrixParametersGoToTheContext) {
  lang::Ptr<Shader> shader = context().createShader("unlit-plain", 0);
  math::float4x4 m(1.0f);
  m(0, 3) = 4;
  shader->setMatrix(Shader::WORLDTM, m);
  EXPECT_EQ(context().worldMatrix()(0, 3), 4.0f);
  m(0, 3) = 5;
  shader->setMatrix(Shader::VIEWTM, m);
  EXPECT_EQ(context().viewMatrix()(0, 3), 5.0f);
  m(0, 3) = 6;
  shader->setMatrix(Shader::PROJTM, m);
  EXPECT_EQ(context().projectionTransform()(0, 3), 6.0f);
  // A zero total matrix does not overwrite the world matrix set earlier, which still reads 4.
  shader->setMatrix(Shader::TOTALTM, math::float4x4(0.0f));
  EXPECT_EQ(context().worldMatrix()(0, 3), 4.0f);
}

TEST_F(GL1ContextTest, BeginFlushesThe2DBatch) {
  // One filled rectangle queues six vertices in the 2D batcher. Beginning a shader draws them with
  // a single glDrawArrays and empties the batch.
  context().fillRect2D(0xffffffff, 0, 0, 10, 10);
  EXPECT_EQ(context().getBatcher()->vertexCount(), 6);
  lang::Ptr<Shader> shader = context().createShader("unlit-plain", 0);
  EXPECT_EQ(shader->begin(), 1);
  shader->end();
  EXPECT_EQ(context().getBatcher()->vertexCount(), 0);
  EXPECT_EQ(GLCalls::count("glDrawArrays"), 1);
}

}  // namespace vxtest
