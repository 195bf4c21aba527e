/*
 * Draws DIPrimitive data kept in client memory through OpenGL 2.0 vertex attribute arrays. render
 * checks the vertex and index ranges against the data and lets sortTriangles reorder triangle
 * lists when the shader asks for it. It then binds each stream the current program has an
 * attribute for, draws, and adds the draw to the context's statistics. A pass program must already
 * be current.
 */
#include "gr/gl/GL_Primitive.h"

#include "gr/TriangleSort.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_Shader_Platform.h"
#include "gr/glcore/GLCore_Formats.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

VertexFormat alignedEach(const VertexFormat& format) {
  VertexFormat aligned(format);
  aligned.setAlignEach(4);
  return aligned;
}

[[noreturn]] void fail(const lang::Format& message) {
  lang::throwError(GraphicsException(message));
}

}  // namespace

GL_Primitive::GL_Primitive(GL_Context* context, PrimType type, const VertexFormat& format,
                           int vertices, int indices, int)
    : m_context(context), m_type(type), m_lockType(0) {
  setFormat(alignedEach(format), vertices, indices);
}

GL_Primitive::~GL_Primitive() {
  // DIPrimitive's destructor frees the block; the shader reference goes with the member.
  deallocate();
}

void GL_Primitive::setShader(Shader* shader) {
  m_shader = shader;
}

GLenum GL_Primitive::getGLDataType(VertexFormat::DataType type) const {
  return glComponentType(vertexFormat(), type);
}

GLenum GL_Primitive::drawingMode(PrimType type) {
  switch (type) {
    case PRIM_POINT:
      return GL_POINTS;
    case PRIM_LINE:
      return GL_LINES;
    case PRIM_LINESTRIP:
      return GL_LINE_STRIP;
    case PRIM_TRI:
      return GL_TRIANGLES;
    case PRIM_TRISTRIP:
      return GL_TRIANGLE_STRIP;
    case PRIM_TRIFAN:
      return GL_TRIANGLE_FAN;
  }
  // Reached only for a value outside the six handled types.
  return GL_POINTS;
}

void GL_Primitive::sortTriangles() {
  const Shader::SortType sort = m_shader ? m_shader->sort() : Shader::SORT_NONE;
  // Triangles are counted from the indices when there are any, otherwise from the vertices; fewer
  // than 3 leaves nothing to sort.
  const int count = indices() ? indices() : vertices();
  if (sort == Shader::SORT_NONE || m_type != PRIM_TRI || count < 3) {
    return;
  }
  // Locked as ContextObject::Lock would, without its counted reference: a primitive
  // its owner holds by plain pointer must not be deleted when the lock ends.
  struct SortLock {
    explicit SortLock(GL_Primitive* primitive) : primitive(primitive) {
      primitive->lock(LOCK_READWRITE);
    }
    ~SortLock() { primitive->unlock(); }
    GL_Primitive* primitive;
  } lock(this);
  const math::float4& camera = m_context->sortCameraPosition();
  const lang::Array<math::float4x4>& bones = m_context->sortBoneMatrices();
  // An empty bone list is passed as null with a count of 0.
  const math::float4x4* boneMatrices = bones.size() ? bones.data() : nullptr;
  applyShaderSort(this, sort, camera.xyz(), m_context->sortWorldTransform(), boneMatrices,
                  bones.size(), m_context->sortBuffer());
}

void GL_Primitive::render() {
  // Null means no program of a pass is current.
  GL_Shader_Platform* program = GL_Shader_Platform::sm_currentPlatformShader;
  if (!program) {
    fail(lang::Format("A primitive was drawn outside a shader pass"));
  }
  // OpenGL reads the client memory of the ranges directly: a range outside the data
  // would read outside the block.
  const int vertexBegin = vertexRangeBegin();
  const int vertexEnd = vertexRangeEnd();
  if (vertexBegin < 0 || vertexEnd < vertexBegin || vertexEnd > vertices()) {
    fail(lang::Format("Vertex range {0}..{1} lies outside the primitive's {2} vertices",
                      double(vertexBegin), double(vertexEnd), double(vertices())));
  }
  const int indexBegin = indexRangeBegin();
  const int indexEnd = indexRangeEnd();
  // The index range is checked only for indexed primitives; the vertex range is always checked.
  if (indices() && (indexEnd < indexBegin || indexEnd > indices())) {
    fail(lang::Format("Index range {0}..{1} lies outside the primitive's {2} indices",
                      double(indexBegin), double(indexEnd), double(indices())));
  }

  // Sorting rewrites the data under its own lock before the attribute pointers are taken.
  sortTriangles();

  // With no buffer bound, the attribute pointers below are read as client memory addresses.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  const VertexFormat& format = vertexFormat();
  // The attribute arrays enabled for this draw, disabled again after it.
  GLuint enabled[VertexFormat::DT_SIZE];
  int enabledCount = 0;
  for (int type = VertexFormat::DT_POSITION; type <= VertexFormat::DT_TANGENT; ++type) {
    const VertexFormat::DataType dataType = VertexFormat::DataType(type);
    const VertexFormat::DataFormat dataFormat = format.getDataFormat(dataType);
    if (dataFormat == VertexFormat::NONE) {
      continue;
    }
    const int location = program->attributeLocation(type);
    // Streams whose attribute the program does not have are skipped.
    if (location == -1) {
      continue;
    }
    uint8_t* data = nullptr;
    int pitch = 0;
    getVertexDataPtr(dataType, &data, &pitch);
    const GLenum glType = getGLDataType(dataType);
    // Byte components are fed normalised, so 255 in an unsigned byte reads as 1.0.
    const GLboolean normalised = glType == GL_BYTE || glType == GL_UNSIGNED_BYTE;
    glEnableVertexAttribArray(GLuint(location));
    glVertexAttribPointer(GLuint(location), VertexFormat::getDataDim(dataFormat), glType,
                          normalised, pitch, data);
    enabled[enabledCount++] = GLuint(location);
  }

  const GLenum mode = drawingMode(m_type);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  if (indices()) {
    uint16_t* indexData = nullptr;
    int indexPitch = 0;
    getIndexDataPtr(&indexData, &indexPitch);
    // indexData points to 16-bit values, so adding indexBegin skips that many indices, not bytes.
    glDrawElements(mode, indexEnd - indexBegin, GL_UNSIGNED_SHORT, indexData + indexBegin);
    m_context->statistics.vertexCount += vertexEnd - vertexBegin;
    // Triangles are counted as a third of the indices, whatever the drawing mode; for example, 36
    // indices count 12.
    m_context->statistics.triangleCount += (indexEnd - indexBegin) / 3;
  } else {
    const int count = vertexEnd - vertexBegin;
    glDrawArrays(mode, vertexBegin, count);
    m_context->statistics.vertexCount += count;
    // Non-indexed draws count vertices minus 2, whatever the mode; for example, 6 vertices count
    // 4.
    m_context->statistics.triangleCount += count - 2;
  }
  ++m_context->statistics.drawCount;

  // The arrays are disabled so the next draw starts with none of this draw's arrays enabled.
  for (int i = 0; i < enabledCount; ++i) {
    glDisableVertexAttribArray(enabled[i]);
  }
}

}  // namespace gr
