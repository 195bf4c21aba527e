// OpenGL primitives: the dynamic pool, how each vertex stream reaches its attribute,
// what a draw counts, triangle sorting before drawing, and data written under a lock
// drawn as it is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/gl/GL_Primitive.h"
#include "gr/gl/GL_Shader.h"
#include "lang/Ptr.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

using gr::GL_Primitive;
using gr::Primitive;
using gr::Shader;
using gr::VertexFormat;

// Each declared attribute contributes to the output, so none is unused in the program. No normal
// or weight attribute is declared, which leaves those streams without a location.
const char* const kVertex =
    "attribute vec4 DT_POSITION;\n"
    "attribute vec4 DT_DIFFUSE;\n"
    "attribute vec4 DT_BONEINDICES;\n"
    "varying vec4 colour;\n"
    "void main() { colour = DT_DIFFUSE + DT_BONEINDICES * 0.001; gl_Position = DT_POSITION; }\n";
const char* const kPixel =
    "varying vec4 colour;\n"
    "void main() { gl_FragColor = colour; }\n";

// Every attribute pointer call while a test runs, as "location size type normalised stride".
std::vector<std::string>& pointerCalls() {
  // Function-local statics let the plain GL callbacks below record without any object. SetUp
  // clears them before each test.
  static std::vector<std::string> calls;
  return calls;
}
// The net count of enable calls minus disable calls. It is zero after a draw that disabled every
// array it enabled.
int& enabledArrays() {
  static int count = 0;
  return count;
}

// The real entry points, saved in SetUp so the recorders can forward to them and TearDown can
// restore them.
PFNGLVERTEXATTRIBPOINTERPROC g_pointer = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYPROC g_enable = nullptr;
PFNGLDISABLEVERTEXATTRIBARRAYPROC g_disable = nullptr;

// Logs the call, then forwards it, so the draw still reaches OpenGL. GL_FLOAT with size 3 and
// stride 12 is logged as location, "3", the hex type, "plain" and "12".
void GLAPIENTRY recordPointer(GLuint location, GLint size, GLenum type, GLboolean normalised,
                              GLsizei stride, const void* data) {
  pointerCalls().push_back(std::to_string(location) + " " + std::to_string(size) + " " +
                           vxtest::hex(type) + " " + (normalised ? "normalised" : "plain") + " " +
                           std::to_string(stride));
  g_pointer(location, size, type, normalised, stride, data);
}
void GLAPIENTRY recordEnable(GLuint location) {
  ++enabledArrays();
  g_enable(location);
}
void GLAPIENTRY recordDisable(GLuint location) {
  --enabledArrays();
  g_disable(location);
}

class GL_PrimitiveTest : public vxtest::GLContextTest {
 protected:
  // The base SetUp runs first so the context exists. The GL entry points are then saved before
  // being replaced; swapping those two steps would save the recorders themselves.
  void SetUp() override {
    GLContextTest::SetUp();
    g_pointer = glVertexAttribPointer;
    g_enable = glEnableVertexAttribArray;
    g_disable = glDisableVertexAttribArray;
    glVertexAttribPointer = &recordPointer;
    glEnableVertexAttribArray = &recordEnable;
    glDisableVertexAttribArray = &recordDisable;
    pointerCalls().clear();
    enabledArrays() = 0;
    m_folder.write("v.vsh", kVertex);
    m_folder.write("p.fsh", kPixel);
  }

  // The real entry points are restored before the base TearDown, so the context's own cleanup does
  // not write into the recorders.
  void TearDown() override {
    glVertexAttribPointer = g_pointer;
    glEnableVertexAttribArray = g_enable;
    glDisableVertexAttribArray = g_disable;
    GLContextTest::TearDown();
  }

  // Writes prim-<sort>.fx with a "sort =" line and one pass with culling and depth testing off,
  // then creates the shader from it. For example, shader("backtofront") writes
  // prim-backtofront.fx. Each sort mode therefore has its own file and name.
  Shader* shader(const char* sort = "none") {
    const std::string name = std::string("prim-") + sort;
    m_folder.write(name + ".fx", std::string("sort = ") + sort +
                                     "; technique Default { pass P0 { EnableCulling = FALSE;"
                                     " EnableDepthTest = FALSE; VertexShader = v.vsh;"
                                     " PixelShader = p.fsh; } }");
    return context().createShader(lang::String((m_folder / name).c_str()), 0);
  }

  // Draws the primitive with its shader's one pass.
  static void draw(Primitive* primitive) {
    Shader* s = primitive->shader();
    // ASSERT inside a void helper returns only from draw, so the calling test goes on after a
    // failure here.
    ASSERT_EQ(1, s->begin());
    s->beginPass(0);
    primitive->render();
    s->endPass();
    s->end();
  }

  // sm_currentPlatformShader is read while the pass is open; endPass resets it to null, as
  // GL_ShaderTest checks.
  int location(gr::VertexFormat::DataType type) {
    Shader* s = shader();
    s->begin();
    s->beginPass(0);
    const int result = gr::GL_Shader_Platform::sm_currentPlatformShader->attributeLocation(type);
    s->endPass();
    return result;
  }

  vxtest::TempFolder m_folder;
};

TEST_F(GL_PrimitiveTest, ThePoolRoundsRoomUpToThirtyTwoAndReusesWhatFits) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  Primitive* first = context().getDynamicPrimitive(Primitive::PRIM_TRI, format, 10, 0);
  // A request for 10 vertices is rounded up to the next multiple of 32, and 33 becomes 64.
  EXPECT_EQ(32, first->vertices());
  EXPECT_EQ(0, first->indices());
  EXPECT_EQ(first, context().getDynamicPrimitive(Primitive::PRIM_TRI, format, 32, 0));
  Primitive* larger = context().getDynamicPrimitive(Primitive::PRIM_TRI, format, 33, 0);
  EXPECT_NE(first, larger);
  EXPECT_EQ(64, larger->vertices());
  // The first that fits is lent, even when a later one fits better.
  EXPECT_EQ(first, context().getDynamicPrimitive(Primitive::PRIM_TRI, format, 1, 0));
  EXPECT_NE(first, context().getDynamicPrimitive(Primitive::PRIM_LINE, format, 1, 0));
  EXPECT_NE(first, context().getDynamicPrimitive(Primitive::PRIM_TRI, format, 1, 1));
  VertexFormat coloured(format);
  coloured.addDiffuse(VertexFormat::V4_8);
  EXPECT_NE(first, context().getDynamicPrimitive(Primitive::PRIM_TRI, coloured, 1, 0));
  // Five entries: the 32 and 64 triangle lists, the line list, the indexed triangle list, and the
  // coloured format. Type, index room and format each force a new entry.
  EXPECT_EQ(5, context().dynamicPrimitiveCount());
}

TEST_F(GL_PrimitiveTest, ThePoolsRoundingStopsAtThePrimitivesLimits) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  // 65,530 indices would round up to 65,536, one more than a primitive holds.
  Primitive* full = context().getDynamicPrimitive(Primitive::PRIM_TRI, format, 65530, 65530);
  EXPECT_EQ(65536, full->vertices());
  EXPECT_EQ(65535, full->indices());
  EXPECT_EQ(full, context().getDynamicPrimitive(Primitive::PRIM_TRI, format, 65536, 65535));
  // 65536 indices exceed what a primitive holds, so the request is refused instead of capped.
  EXPECT_EQ("GraphicsException", vxtest::thrownBy([&] {
                                   context().getDynamicPrimitive(Primitive::PRIM_TRI, format, 3,
                                                                 65536);
                                 }).kind);
}

TEST_F(GL_PrimitiveTest, StreamsReachTheAttributesOfTheirDataTypes) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  format.addNormal(VertexFormat::V3_32);
  format.addDiffuse(VertexFormat::V4_8);
  // Weights are V2_16 and bone indices V4_8. The expected calls below show that bone indices go to
  // GL_BYTE, while getGLDataType reports GL_SHORT for weights.
  format.addWeights(VertexFormat::V2_16, VertexFormat::V4_8);
  lang::Ptr<Primitive> primitive =
      context().createPrimitive(Primitive::PRIM_TRI, format, 3, 0, gr::Context::USAGE_STATIC);
  primitive->setShader(shader());
  // Each location is read from the linked program through a separate begin and pass. Normals are
  // not declared in kVertex, so their location is -1.
  const int position = location(VertexFormat::DT_POSITION);
  const int diffuse = location(VertexFormat::DT_DIFFUSE);
  const int bones = location(VertexFormat::DT_BONEINDICES);
  ASSERT_NE(-1, position);
  ASSERT_NE(-1, diffuse);
  ASSERT_NE(-1, bones);
  EXPECT_EQ(-1, location(VertexFormat::DT_NORMAL));
  draw(primitive);
  // The bone weights and normals have no attribute in the program: neither enabled nor fed.
  const std::vector<std::string> expected = {
      std::to_string(position) + " 3 " + vxtest::hex(GL_FLOAT) + " plain 12",
      std::to_string(bones) + " 4 " + vxtest::hex(GL_BYTE) + " normalised 4",
      std::to_string(diffuse) + " 4 " + vxtest::hex(GL_UNSIGNED_BYTE) + " normalised 4",
  };
  EXPECT_EQ(expected, pointerCalls());
  // Every array enabled for the draw was disabled again.
  EXPECT_EQ(0, enabledArrays());

  // getGLDataType reports the GL type of each stream in the format and 0 for a type the format
  // lacks, such as DT_TEX0.
  const GL_Primitive* gl = static_cast<GL_Primitive*>(primitive.ptr());
  EXPECT_EQ(GLenum(GL_SHORT), gl->getGLDataType(VertexFormat::DT_BONEWEIGHTS));
  EXPECT_EQ(GLenum(GL_FLOAT), gl->getGLDataType(VertexFormat::DT_NORMAL));
  EXPECT_EQ(GLenum(0), gl->getGLDataType(VertexFormat::DT_TEX0));
}

TEST_F(GL_PrimitiveTest, DrawsCountVerticesTrianglesAndCalls) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  Shader* s = shader();
  const struct {
    Primitive::PrimType type;
    int indices;
    int indexBegin;
    int indexEnd;
    int vertices;
    int triangles;
  } cases[] = {
      {Primitive::PRIM_LINE, 0, 0, 0, 4, 2},
      {Primitive::PRIM_TRI, 0, 0, 0, 6, 4},
      {Primitive::PRIM_TRI, 12, 3, 12, 6, 3},
      {Primitive::PRIM_TRISTRIP, 12, 0, 4, 6, 1},
  };
  // In the indexed triangle case, the range 3..12 covers 9 indices, which counts as 3 triangles.
  // vertexCount stays the primitive's 6, not the range.
  for (const auto& c : cases) {
    lang::Ptr<Primitive> primitive =
        context().createPrimitive(c.type, format, c.vertices, c.indices, gr::Context::USAGE_STATIC);
    primitive->setShader(s);
    if (c.indices) {
      primitive->setIndexRangeBegin(c.indexBegin);
      primitive->setIndexRangeEnd(c.indexEnd);
    }
    // The reset makes the counts belong to this draw alone, which must be a single draw call.
    context().statistics.reset();
    draw(primitive);
    EXPECT_EQ(c.vertices, context().statistics.vertexCount);
    EXPECT_EQ(c.triangles, context().statistics.triangleCount);
    EXPECT_EQ(1, context().statistics.drawCount);
  }
}

TEST_F(GL_PrimitiveTest, RangesOutsideTheDataAndDrawsOutsideAPassAreRefused) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  lang::Ptr<Primitive> primitive =
      context().createPrimitive(Primitive::PRIM_TRI, format, 6, 6, gr::Context::USAGE_STATIC);
  // render() checks for an open shader pass before anything else is checked.
  EXPECT_EQ("A primitive was drawn outside a shader pass",
            vxtest::thrownBy([&] { primitive->render(); }).message);
  primitive->setShader(shader());
  // A range end of 7 lies one past the primitive's 6 vertices. The index check below works the
  // same way.
  primitive->setVertexRangeEnd(7);
  EXPECT_EQ("Vertex range 0..7 lies outside the primitive's 6 vertices",
            vxtest::thrownBy([&] { draw(primitive); }).message);
  primitive->setVertexRangeEnd(6);
  primitive->setIndexRangeEnd(7);
  EXPECT_EQ("Index range 0..7 lies outside the primitive's 6 indices",
            vxtest::thrownBy([&] { draw(primitive); }).message);
  // The failed draws threw out of render() inside draw(), skipping endPass and end. This closes
  // the shader that was left open before the last draw.
  gr::GL_Shader_Platform::end();
  primitive->setIndexRangeEnd(6);
  EXPECT_NO_THROW(draw(primitive));
}

TEST_F(GL_PrimitiveTest, TriangleListsAreSortedWhenTheShaderAsksForIt) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  // Triangle 0 near the camera at the origin, triangle 1 far from it.
  const math::float4 positions[6] = {{0, 0, 1, 1},  {1, 0, 1, 1},  {0, 1, 1, 1},
                                     {0, 0, 50, 1}, {1, 0, 50, 1}, {0, 1, 50, 1}};
  const int order[6] = {0, 1, 2, 3, 4, 5};
  const struct {
    const char* label;
    Primitive::PrimType type;
    const char* sort;
    int indices;
    bool sorted;
  } cases[] = {
      {"back to front", Primitive::PRIM_TRI, "backtofront", 6, true},
      {"front to back", Primitive::PRIM_TRI, "fronttoback", 6, false},
      {"no sort", Primitive::PRIM_TRI, "none", 6, false},
      {"two indices", Primitive::PRIM_TRI, "backtofront", 2, false},
      {"strip", Primitive::PRIM_TRISTRIP, "backtofront", 6, false},
  };
  // The sort inputs are set straight on the context: camera at the origin and an identity world
  // transform.
  context().sortCameraPosition() = math::float4(0, 0, 0, 0);
  context().sortWorldTransform() = math::float4x4(1.0f);
  for (const auto& c : cases) {
    lang::Ptr<Primitive> primitive =
        context().createPrimitive(c.type, format, 6, c.indices, gr::Context::USAGE_STATIC);
    primitive->setVertexPositions(0, positions, 6);
    primitive->setIndices(0, order, c.indices);
    primitive->setShader(shader(c.sort));
    draw(primitive);
    // got starts at zero, so for the two-index case the unread slots stay 0. Only got[0] is
    // checked.
    int got[6] = {0, 0, 0, 0, 0, 0};
    primitive->getIndices(0, got, c.indices);
    EXPECT_EQ(c.sorted ? 3 : 0, got[0]) << c.label;
    // Sorting the indices leaves the primitive unlocked after the draw.
    EXPECT_EQ(0, static_cast<GL_Primitive*>(primitive.ptr())->lockType()) << c.label;
  }
}

TEST_F(GL_PrimitiveTest, DataWrittenUnderALockIsDrawnAsWritten) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  format.addDiffuse(VertexFormat::V4_8);
  lang::Ptr<Primitive> primitive =
      context().createPrimitive(Primitive::PRIM_TRI, format, 3, 0, gr::Context::USAGE_DYNAMIC);
  primitive->setShader(shader());
  GL_Primitive* gl = static_cast<GL_Primitive*>(primitive.ptr());
  // Two colours, so the second round shows that rewriting under a new lock replaces what is drawn.
  for (unsigned colour : {0x3366ccu, 0xcc9933u}) {
    {
      // The lock lives only inside this block. Leaving the block releases it, and lockType goes
      // back to 0 before drawing.
      gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
      EXPECT_EQ(gr::ContextObject::LOCK_WRITE, gl->lockType());
      // The triangle (-1,-1), (3,-1), (-1,3) covers the whole [-1,1] clip square, so every tested
      // pixel lies inside it.
      const math::float4 corners[3] = {{-1, -1, 0, 1}, {3, -1, 0, 1}, {-1, 3, 0, 1}};
      const vxtest::Rgb c = vxtest::rgb(colour);
      // Colour channels are given as 0..255 values with full alpha, taken from the packed colour.
      const math::float4 colours[3] = {{float(c.r), float(c.g), float(c.b), 255},
                                       {float(c.r), float(c.g), float(c.b), 255},
                                       {float(c.r), float(c.g), float(c.b), 255}};
      primitive->setVertexPositions(0, corners, 3);
      primitive->setVertexDiffuseColors(0, colours, 3);
    }
    EXPECT_EQ(0, gl->lockType());
    // With the scissor test off, no scissor box can clip the draw.
    glDisable(GL_SCISSOR_TEST);
    draw(primitive);
    // Every pixel of the 16×16 corner must match the written colour within a tolerance of 1.
    EXPECT_TRUE(vxtest::pixelsMatch(
        "locked-" + vxtest::hex(colour), 0, 0, 16, 16,
        [&](int, int) { return vxtest::rgb(colour); }, 1));
  }
}

}  // namespace
