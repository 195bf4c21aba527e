// Fixed-function primitives: buffer objects and their uploads, client arrays, texture
// matrices, draw ranges and statistics, triangle sorting, and the dynamic pool.

#include "gr/gl1/GL1_Primitive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/Shader.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_State.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace vxtest {

namespace {

using gr::ContextObject;
using gr::GL1_Primitive;
using gr::GL1_State;
using gr::Primitive;
using gr::VertexFormat;

// A format holding only a three-float position, which is 12 bytes per vertex.
VertexFormat positions() {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  return format;
}

// The tests pass 2 for primitives backed by buffer objects and 4 for ones kept in client memory,
// as their checks of glGenBuffers show.
lang::Ptr<GL1_Primitive> make(gr::GL1_Context& context, Primitive::PrimType type,
                              const VertexFormat& format, int vertices, int indices, int usage) {
  return static_cast<GL1_Primitive*>(
      context.createPrimitive(type, format, vertices, indices, gr::Context::UsageFlags(usage)));
}

// Draws with a pass of the named template begun.
void draw(gr::GL1_Context& context, Primitive* primitive, const char* shaderName = "unlit-plain") {
  // Only pass 0 is run, whatever number of passes the template has.
  lang::Ptr<gr::Shader> shader = context.createShader(shaderName, 0);
  primitive->setShader(shader);
  shader->begin();
  shader->beginPass(0);
  primitive->render();
  shader->endPass();
  shader->end();
}

// Keeps logged calls, in log order, whose name is exactly one of the given names. Matching on name
// + "(" stops glEnable from matching glEnableClientState.
std::vector<std::string> callsNamed(const std::vector<std::string>& prefixes) {
  std::vector<std::string> found;
  for (const std::string& call : GLCalls::log()) {
    for (const std::string& prefix : prefixes) {
      if (call.compare(0, prefix.size() + 1, prefix + "(") == 0) {
        found.push_back(call);
      }
    }
  }
  return found;
}

// Reads the state cache rather than OpenGL. It is true if the vertex, normal or colour array, or
// any unit's texture coordinate array, is on.
bool anyArrayEnabled() {
  const GL1_State& s = GL1_State::sm_current;
  bool any = s.m_clientStateVertexArray || s.m_clientStateNormalArray || s.m_clientStateColorArray;
  for (bool texture : s.m_clientStateTextureCoordArray) {
    any = any || texture;
  }
  return any;
}

}  // namespace

// Position, diffuse and one texture layer plus indices make four buffers. There is no normal
// stream, so its buffer name is 0.
TEST_F(GL1ContextTest, StaticPrimitivesUploadTheirStreamsWhenUnlockedAfterAWrite) {
  VertexFormat format = positions();
  format.addDiffuse(VertexFormat::V4_8).addTextureCoordinate(VertexFormat::V2_32);
  GLCalls::clear();
  lang::Ptr<GL1_Primitive> primitive = make(context(), Primitive::PRIM_TRI, format, 3, 3, 2);
  EXPECT_EQ(GLCalls::count("glGenBuffers"), 4);
  EXPECT_NE(primitive->indexBuffer(), 0u);
  EXPECT_NE(primitive->vertexBuffer(VertexFormat::DT_TEX0), 0u);
  EXPECT_EQ(primitive->vertexBuffer(VertexFormat::DT_NORMAL), 0u);
  const struct {
    const char* label;
    int lockType;
    int uploads;
  } cases[] = {
      {"write: every stream and the indices", ContextObject::LOCK_WRITE, 4},
      {"read and write", ContextObject::LOCK_READWRITE, 4},
      {"write with bit 4: the streams only", ContextObject::LOCK_WRITE | 4, 3},
      {"read: nothing", ContextObject::LOCK_READ, 0},
  };
  // locked() reports the lock type while locked and 0 after unlocking. A write lock uploads every
  // buffer, a write lock with bit 4 uploads the three streams but not the indices, and a read lock
  // uploads nothing.
  for (const auto& c : cases) {
    GLCalls::clear();
    primitive->lock(ContextObject::LockType(c.lockType));
    EXPECT_EQ(int(primitive->locked()), c.lockType);
    primitive->unlock();
    EXPECT_EQ(GLCalls::count("glBufferData"), c.uploads) << c.label;
    EXPECT_EQ(int(primitive->locked()), 0);
  }
  // The whole stream goes up: 3 positions of 12 bytes.
  GLCalls::clear();
  primitive->lock(ContextObject::LOCK_WRITE);
  primitive->unlock();
  // 0x8892 is GL_ARRAY_BUFFER, 0x8893 is GL_ELEMENT_ARRAY_BUFFER, and 0x88e4 is GL_STATIC_DRAW.
  // The index upload is 3 indices of 2 bytes each.
  EXPECT_TRUE(GLCalls::contains("glBufferData(0x8892, 36, ptr, 0x88e4)"));
  EXPECT_TRUE(GLCalls::contains("glBufferData(0x8893, 6, ptr, 0x88e4)"));
  GLCalls::clear();
  primitive = nullptr;
  // Releasing the primitive deletes all four buffers.
  EXPECT_EQ(GLCalls::count("glDeleteBuffers"), 4);
}

// With client memory there is no buffer to create or upload, and the index buffer name stays 0.
TEST_F(GL1ContextTest, ClientMemoryPrimitivesHaveNoBuffers) {
  GLCalls::clear();
  lang::Ptr<GL1_Primitive> primitive = make(context(), Primitive::PRIM_TRI, positions(), 3, 3, 4);
  primitive->lock(ContextObject::LOCK_WRITE);
  primitive->unlock();
  EXPECT_EQ(GLCalls::count("glGenBuffers") + GLCalls::count("glBufferData"), 0);
  EXPECT_EQ(primitive->indexBuffer(), 0u);
}

TEST_F(GL1ContextTest, ArraysOfTheFormatAreEnabledForTheDrawOnly) {
  VertexFormat format = positions();
  format.addDiffuse(VertexFormat::V4_8);
  format.setDataFormat(VertexFormat::DT_TEX1, VertexFormat::V2_32);
  format.addTangent(VertexFormat::V3_32);
  lang::Ptr<GL1_Primitive> primitive = make(context(), Primitive::PRIM_TRI, format, 3, 0, 4);
  GLCalls::clear();
  draw(context(), primitive);
  // 0x8074 is the vertex array, 0x8076 the colour array and 0x8078 the texture coordinate array.
  // Coordinates exist only for layer 1, so the client unit is switched to GL_TEXTURE1 (0x84c1)
  // first. The tangent gets no array, and all three arrays are turned off after the draw.
  EXPECT_EQ(
      callsNamed({"glEnableClientState", "glDisableClientState", "glClientActiveTexture"}),
      (std::vector<std::string>{"glEnableClientState(0x8074)", "glEnableClientState(0x8076)",
                                "glClientActiveTexture(0x84c1)", "glEnableClientState(0x8078)",
                                "glDisableClientState(0x8074)", "glDisableClientState(0x8076)",
                                "glDisableClientState(0x8078)"}));
  // Each stream has its own stride, equal to its element size: 3 floats take 12 bytes, 4 unsigned
  // bytes take 4, and 2 floats take 8.
  EXPECT_EQ(
      callsNamed({"glVertexPointer", "glColorPointer", "glTexCoordPointer", "glNormalPointer"}),
      (std::vector<std::string>{"glVertexPointer(3, 0x1406, 12, ptr)",
                                "glColorPointer(4, 0x1401, 4, ptr)",
                                "glTexCoordPointer(2, 0x1406, 8, ptr)"}));
  EXPECT_FALSE(anyArrayEnabled());
}

// A plain draw after a two-layer draw must leave neither unit's coordinate array on, in the cache
// or in OpenGL.
TEST_F(GL1ContextTest, NoTextureArrayStaysEnabledAfterADrawWithoutCoordinates) {
  VertexFormat twoLayers = positions();
  twoLayers.addTextureCoordinate(VertexFormat::V2_32).addTextureCoordinate(VertexFormat::V2_32);
  lang::Ptr<GL1_Primitive> textured = make(context(), Primitive::PRIM_TRI, twoLayers, 3, 0, 4);
  lang::Ptr<GL1_Primitive> plain = make(context(), Primitive::PRIM_TRI, positions(), 3, 0, 4);
  draw(context(), textured);
  draw(context(), plain);
  EXPECT_FALSE(anyArrayEnabled());
  GLint enabled = 1;
  for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
    glClientActiveTexture(unit);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY, &enabled);
    EXPECT_EQ(enabled, 0);
  }
  // This test changed the client unit directly, so it is set back to the one the cache records, to
  // keep the two in agreement.
  glClientActiveTexture(GL_TEXTURE0 + (GL1_State::sm_current.m_clientActiveTexture - GL_TEXTURE0));
}

// The scale and bias (2, 0.5, 0.25, 0) give every coordinate layer the same texture matrix. The
// matrices for units 0 and 1 are held in m_matrices[2] and m_matrices[3].
TEST_F(GL1ContextTest, TextureCoordinateScaleAndBiasBecomeTextureMatrices) {
  VertexFormat format = positions();
  format.addTextureCoordinate(VertexFormat::V2_32).addTextureCoordinate(VertexFormat::V2_32);
  lang::Ptr<GL1_Primitive> primitive = make(context(), Primitive::PRIM_TRI, format, 3, 0, 4);
  primitive->setVertexTextureCoordinateScaleBias(math::float4(2, 0.5f, 0.25f, 0));
  draw(context(), primitive);
  const float expected[16] = {2, 0, 0, 0.5f, 0, 2, 0, 0.25f, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int unit = 0; unit < 2; ++unit) {
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(GL1_State::sm_current.m_matrices[2 + unit][i], expected[i]) << unit << " " << i;
    }
  }
  // OpenGL maps (u, v) to (2u + 0.5, 2v + 0.25).
  glActiveTexture(GL_TEXTURE1);
  float loaded[16];
  glGetFloatv(GL_TEXTURE_MATRIX, loaded);
  // Restores the active unit the cache records, after the direct switch to unit 1.
  glActiveTexture(GL1_State::sm_current.m_activeTexture);
  // The read-back is column-major, so the translation sits at indices 12 and 13.
  EXPECT_EQ(loaded[0], 2.0f);
  EXPECT_EQ(loaded[12], 0.5f);
  EXPECT_EQ(loaded[13], 0.25f);
  // The identity scale and bias loads the identity.
  primitive->setVertexTextureCoordinateScaleBias(math::float4(1, 0, 0, 0));
  draw(context(), primitive);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(GL1_State::sm_current.m_matrices[2][i], GL1_State::IDENTITY[i]);
  }
}

// Four line-list vertices count as 4 vertices, 2 triangles and 1 draw. 0x1 is GL_LINES.
TEST_F(GL1ContextTest, DrawsCountVerticesTrianglesAndDraws) {
  lang::Ptr<GL1_Primitive> lines = make(context(), Primitive::PRIM_LINE, positions(), 4, 0, 4);
  context().statistics.reset();
  draw(context(), lines);
  EXPECT_EQ(context().statistics.vertexCount, 4);
  EXPECT_EQ(context().statistics.triangleCount, 2);
  EXPECT_EQ(context().statistics.drawCount, 1);
  EXPECT_TRUE(GLCalls::contains("glDrawArrays(0x1, 0, 4)"));

  lang::Ptr<GL1_Primitive> indexed = make(context(), Primitive::PRIM_TRI, positions(), 6, 12, 2);
  indexed->setIndexRangeBegin(3);
  indexed->setIndexRangeEnd(12);
  indexed->setVertexRangeBegin(1);
  indexed->setVertexRangeEnd(5);
  context().statistics.reset();
  GLCalls::clear();
  draw(context(), indexed);
  // The index range 3..12 holds 9 indices, which is 3 triangles, and the vertex range 1..5 counts
  // as 4 vertices. 0x1403 is GL_UNSIGNED_SHORT.
  EXPECT_EQ(context().statistics.triangleCount, 3);
  EXPECT_EQ(context().statistics.vertexCount, 4);
  EXPECT_EQ(context().statistics.drawCount, 1);
  // From the index buffer, 2 bytes per index past the range's start.
  EXPECT_TRUE(GLCalls::contains("glDrawElements(0x4, 9, 0x1403, ptr)"));
  EXPECT_TRUE(GLCalls::contains("glBindBuffer(0x8893, " + hex(indexed->indexBuffer()) + ")"));
}

// Range ends past the data are cut to the primitive's size: 1000 becomes 4 vertices and 3000
// becomes 3 indices. 0x5 is GL_TRIANGLE_STRIP.
TEST_F(GL1ContextTest, RangesPastThePrimitiveAreCutAtItsEnd) {
  lang::Ptr<GL1_Primitive> strip = make(context(), Primitive::PRIM_TRISTRIP, positions(), 4, 0, 4);
  strip->setVertexRangeEnd(1000);
  draw(context(), strip);
  EXPECT_TRUE(GLCalls::contains("glDrawArrays(0x5, 0, 4)"));
  lang::Ptr<GL1_Primitive> indexed = make(context(), Primitive::PRIM_TRI, positions(), 3, 3, 4);
  indexed->setIndexRangeEnd(3000);
  GLCalls::clear();
  draw(context(), indexed);
  EXPECT_TRUE(GLCalls::contains("glDrawElements(0x4, 3, 0x1403, ptr)"));
  // A type outside the drawing modes draws nothing.
  lang::Ptr<GL1_Primitive> odd = make(context(), Primitive::PrimType(9), positions(), 3, 0, 4);
  GLCalls::clear();
  draw(context(), odd);
  EXPECT_EQ(GLCalls::count("glDrawArrays"), 0);
}

// With the camera at the origin and back-to-front sorting, the triangle at z=10 is drawn first, so
// index 3 moves to the front.
TEST_F(GL1ContextTest, ShadersThatSortReorderTrianglesBeforeDrawing) {
  // Two triangles: the first near the camera, the second far from it.
  const math::float4 points[6] = {
      math::float4(0, 0, 1, 1),  math::float4(1, 0, 1, 1),  math::float4(0, 1, 1, 1),
      math::float4(0, 0, 10, 1), math::float4(1, 0, 10, 1), math::float4(0, 1, 10, 1),
  };
  const int order[6] = {0, 1, 2, 3, 4, 5};
  const struct {
    const char* label;
    Primitive::PrimType type;
    int indices;
    bool reordered;
  } cases[] = {
      {"triangles", Primitive::PRIM_TRI, 6, true},
      {"two indices", Primitive::PRIM_TRI, 2, false},
      {"a strip", Primitive::PRIM_TRISTRIP, 6, false},
  };
  lang::Ptr<gr::Shader> shader = context().createShader("unlit-tex-alpha", 0);
  shader->setSort(gr::Shader::SORT_BACKTOFRONT);
  shader->setVector(gr::Shader::CAMERAP, math::float4(0, 0, 0, 1));
  for (const auto& c : cases) {
    lang::Ptr<GL1_Primitive> primitive = make(context(), c.type, positions(), 6, c.indices, 2);
    primitive->setVertexPositions(0, points, 6);
    primitive->setIndices(0, order, c.indices);
    primitive->setShader(shader);
    shader->begin();
    shader->beginPass(0);
    primitive->render();
    shader->endPass();
    shader->end();
    int first = -1;
    // The first index is read back after rendering, because sorting rewrites the primitive's own
    // indices.
    primitive->getIndices(0, &first, 1);
    EXPECT_EQ(first, c.reordered ? 3 : 0) << c.label;
  }
  // Turns sorting off again on the shared shader object.
  shader->setSort(gr::Shader::SORT_NONE);
}

// The room is rounded up to a multiple of 32: 33 becomes 64. A request for 64 reuses that
// primitive, while 65, another type or another format each get a different one. Pooled primitives
// live in client memory.
TEST_F(GL1ContextTest, DynamicPrimitivesArePooledWithRoomInMultiplesOf32) {
  Primitive* first = context().getDynamicPrimitive(Primitive::PRIM_TRI, positions(), 33, 0);
  EXPECT_EQ(first->vertices(), 64);
  EXPECT_EQ(static_cast<GL1_Primitive*>(first)->usage(), GL1_Primitive::USAGE_CLIENT_MEMORY);
  EXPECT_EQ(context().getDynamicPrimitive(Primitive::PRIM_TRI, positions(), 64, 0), first);
  EXPECT_NE(context().getDynamicPrimitive(Primitive::PRIM_TRI, positions(), 65, 0), first);
  EXPECT_NE(context().getDynamicPrimitive(Primitive::PRIM_LINE, positions(), 2, 0), first);
  VertexFormat coloured = positions();
  coloured.addDiffuse(VertexFormat::V4_8);
  EXPECT_NE(context().getDynamicPrimitive(Primitive::PRIM_TRI, coloured, 2, 0), first);
  // Every stream item starts on a 4-byte boundary.
  EXPECT_EQ(first->vertexFormat().alignEach(), 4);
}

}  // namespace vxtest
