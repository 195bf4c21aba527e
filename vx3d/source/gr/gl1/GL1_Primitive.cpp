/*
 * Maps vertex data types onto OpenGL's fixed-function client arrays and draws GL1_Primitive
 * through them. The free functions turn a data type into its array, its component type and its
 * pointer call, and for texture coordinates they switch the client texture unit first. A primitive
 * either keeps one buffer object per held stream plus one for the indices, created in allocate,
 * filled in unlock and deleted in deallocate, or, in client memory, draws straight from its own
 * data. render runs in a fixed order: optional triangle sort, array setup, texture matrices, the
 * draw, then disabling the arrays, with every binding going through the GL1_State cache.
 */
#include "gr/gl1/GL1_Primitive.h"

#include <cstdint>

#include "gr/Shader.h"
#include "gr/TriangleSort.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_State.h"
#include "gr/glcore/GLCore_Formats.h"
#include "math/float3.h"

namespace gr {

namespace {

// Indexed by PrimType, so the entries must keep the order PRIM_POINT to PRIM_TRIFAN; render checks
// the range before reading.
const GLenum kModes[] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,
                         GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

// DT_TEX0 to DT_TEX3 must be consecutive values, as both this test and clientUnit rely on it.
bool isTextureCoordinates(VertexFormat::DataType type) {
  return type >= VertexFormat::DT_TEX0 && type <= VertexFormat::DT_TEX3;
}

// The texture unit of a coordinate stream: DT_TEX2 gives GL_TEXTURE0 + 2. Only called for texture
// coordinates.
GLenum clientUnit(VertexFormat::DataType type) {
  return GL_TEXTURE0 + GLenum(type - VertexFormat::DT_TEX0);
}

// True when the format holds the data type, that is when its data format is not NONE.
bool holds(const VertexFormat& format, int type) {
  return format.getDataFormat(VertexFormat::DataType(type)) != VertexFormat::NONE;
}

int clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

}  // namespace

// Data types with no fixed-function array give 0, which enableClientState and disableClientState
// treat as nothing to do.
GLenum dataTypeToClientState(VertexFormat::DataType type) {
  switch (type) {
    case VertexFormat::DT_POSITION:
      return GL_VERTEX_ARRAY;
    case VertexFormat::DT_NORMAL:
      return GL_NORMAL_ARRAY;
    case VertexFormat::DT_DIFFUSE:
      return GL_COLOR_ARRAY;
    case VertexFormat::DT_TEX0:
    case VertexFormat::DT_TEX1:
    case VertexFormat::DT_TEX2:
    case VertexFormat::DT_TEX3:
      return GL_TEXTURE_COORD_ARRAY;
    default:
      return 0;
  }
}

GLenum getEGLDataType(const VertexFormat& format, VertexFormat::DataType type) {
  return glComponentType(format, type);
}

// The client unit is set before enabling because GL_TEXTURE_COORD_ARRAY is per-unit state that
// applies to the client-active unit. Returns true even for data types without an array.
bool enableClientState(VertexFormat::DataType type) {
  const GLenum array = dataTypeToClientState(type);
  if (isTextureCoordinates(type)) {
    GL1_State::setClientActiveTexture(clientUnit(type));
  }
  if (array) {
    GL1_State::enableClientState(array);
  }
  return true;
}

// Must select the same client unit as enableClientState did, or another unit's coordinate array
// would be disabled.
void disableClientState(VertexFormat::DataType type) {
  const GLenum array = dataTypeToClientState(type);
  if (isTextureCoordinates(type)) {
    GL1_State::setClientActiveTexture(clientUnit(type));
  }
  if (array) {
    GL1_State::disableClientState(array);
  }
}

// glNormalPointer takes no component count, normals always having three. glTexCoordPointer sets
// the unit last made client-active, so enableClientState must run first for the same type.
void myglVertexAttribPointer(VertexFormat::DataType type, int components, GLenum componentType,
                             int stride, const void* pointer) {
  switch (type) {
    case VertexFormat::DT_POSITION:
      glVertexPointer(components, componentType, stride, pointer);
      break;
    case VertexFormat::DT_NORMAL:
      glNormalPointer(componentType, stride, pointer);
      break;
    case VertexFormat::DT_DIFFUSE:
      glColorPointer(components, componentType, stride, pointer);
      break;
    case VertexFormat::DT_TEX0:
    case VertexFormat::DT_TEX1:
    case VertexFormat::DT_TEX2:
    case VertexFormat::DT_TEX3:
      glTexCoordPointer(components, componentType, stride, pointer);
      break;
    default:
      break;
  }
}

// Without the buffer-object extension the usage becomes USAGE_CLIENT_MEMORY whatever the caller
// asked for.
GL1_Primitive::GL1_Primitive(GL1_Context* context, PrimType type, const VertexFormat& format,
                             int vertices, int indices, int usage)
    : m_context(context),
      m_indexBuffer(0),
      m_type(type),
      m_lockType(0),
      m_usage(GL1_Context::hasBufferObjects() ? usage : USAGE_CLIENT_MEMORY) {
  // Zeroed before setFormat so that deallocate, which deletes only nonzero names, never meets an
  // uninitialised one.
  for (GLuint& buffer : m_vertexBuffers) {
    buffer = 0;
  }
  // Each item is padded to 4-byte alignment on a copy; the caller's format is left untouched.
  VertexFormat aligned = format;
  aligned.setAlignEach(4);
  setFormat(aligned, vertices, indices);
}

// The buffers are released first, then the shader is dropped.
GL1_Primitive::~GL1_Primitive() {
  deallocate();
  m_shader = nullptr;
}

void GL1_Primitive::setShader(Shader* shader) {
  m_shader = shader;
}

void GL1_Primitive::lock(LockType type) {
  m_lockType = type;
}

// Client memory stops after the base allocation and makes no buffer object. Otherwise an index
// buffer exists only when indices > 0, plus one vertex buffer per data type the format holds,
// stored at that type's slot.
void GL1_Primitive::allocate(const VertexFormat& format, int vertices, int indices) {
  DIPrimitive::allocate(format, vertices, indices);
  if (m_usage == USAGE_CLIENT_MEMORY) {
    return;
  }
  if (indices > 0) {
    gl1GenBuffers(1, &m_indexBuffer);
  }
  for (int type = VertexFormat::DT_POSITION; type <= VertexFormat::DT_TANGENT; ++type) {
    if (holds(format, type)) {
      gl1GenBuffers(1, &m_vertexBuffers[type]);
    }
  }
}

// Base data is freed first; client memory has no buffer names to delete.
void GL1_Primitive::deallocate() {
  DIPrimitive::deallocate();
  if (m_usage == USAGE_CLIENT_MEMORY) {
    return;
  }
  // The cache must not keep naming a deleted buffer: OpenGL hands the name out again.
  if (m_indexBuffer) {
    if (GL1_State::sm_current.m_elementArrayBuffer == m_indexBuffer) {
      GL1_State::bindElementArrayBuffer(0);
    }
    gl1DeleteBuffers(1, &m_indexBuffer);
    m_indexBuffer = 0;
  }
  for (GLuint& buffer : m_vertexBuffers) {
    if (buffer) {
      if (GL1_State::sm_current.m_arrayBuffer == buffer) {
        GL1_State::bindArrayBuffer(0);
      }
      gl1DeleteBuffers(1, &buffer);
      buffer = 0;
    }
  }
}

// Uploads happen only for buffer-backed primitives locked for writing, and each stream is sent
// whole (count times pitch bytes), not only a changed range. Example: 100 vertices with a 12-byte
// position pitch send 1200 bytes.
void GL1_Primitive::unlock() {
  if (m_usage != USAGE_CLIENT_MEMORY && (m_lockType & LOCK_WRITE)) {
    if (!(m_lockType & 4) && m_indexBuffer) {
      uint16_t* data = nullptr;
      int pitch = 0;
      getIndexDataPtr(&data, &pitch);
      // The binding is reset to 0 after the upload, so later client-memory draws don't find this
      // buffer bound.
      GL1_State::bindElementArrayBuffer(m_indexBuffer);
      gl1BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices()) * pitch, data, GL_STATIC_DRAW);
      GL1_State::bindElementArrayBuffer(0);
    }
    const VertexFormat& format = vertexFormat();
    for (int type = VertexFormat::DT_POSITION; type <= VertexFormat::DT_TANGENT; ++type) {
      if (!holds(format, type)) {
        continue;
      }
      uint8_t* data = nullptr;
      int pitch = 0;
      getVertexDataPtr(VertexFormat::DataType(type), &data, &pitch);
      GL1_State::bindArrayBuffer(m_vertexBuffers[type]);
      gl1BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices()) * pitch, data, GL_STATIC_DRAW);
      GL1_State::bindArrayBuffer(0);
    }
  }
  // Cleared for every lock type, so locked() reports unlocked after a read-only lock too.
  m_lockType = 0;
}

void GL1_Primitive::render() {
  const bool bufferObjects = GL1_Context::hasBufferObjects();
  const bool clientMemory = m_usage == USAGE_CLIENT_MEMORY;

  // 1. Triangle sorting by the shader's wish.
  const Shader::SortType sort = m_shader ? m_shader->sort() : Shader::SORT_NONE;
  // Sorting needs a triangle list with at least one triangle: 3 indices, or 3 vertices when there
  // are none. The camera, world matrix and bones come from the context, where the shader's
  // parameters put them.
  if (sort != Shader::SORT_NONE && m_type == PRIM_TRI &&
      (indices() ? indices() : vertices()) >= 3) {
    Lock lock(this, LOCK_READWRITE);
    const math::float4& camera = m_context->cameraPosition();
    const math::float3 cameraPosition(camera.x, camera.y, camera.z);
    lang::Array<math::float4x4>& bones = m_context->boneMatrices();
    applyShaderSort(this, sort, cameraPosition, m_context->worldMatrix(), bones.data(),
                    bones.size(), m_context->sortBuffer());
  }

  // 2, 3. The arrays, from client memory or from the buffer objects.
  if (bufferObjects && clientMemory) {
    // While an array buffer is bound, the pointers below would be offsets into it; unbinding makes
    // them client addresses.
    GL1_State::bindArrayBuffer(0);
  }
  const VertexFormat& format = vertexFormat();
  for (int t = VertexFormat::DT_POSITION; t <= VertexFormat::DT_TANGENT; ++t) {
    if (!holds(format, t)) {
      continue;
    }
    const VertexFormat::DataType type = VertexFormat::DataType(t);
    enableClientState(type);
    uint8_t* data = nullptr;
    int pitch = 0;
    getVertexDataPtr(type, &data, &pitch);
    const void* pointer = data;
    // Each buffer-backed stream sits alone at the start of its own buffer, so the pointer is
    // offset 0 once that buffer is bound.
    if (!clientMemory) {
      GL1_State::bindArrayBuffer(m_vertexBuffers[t]);
      pointer = nullptr;
    }
    // The pitch is passed as the stride, so padded or interleaved data is stepped correctly.
    myglVertexAttribPointer(type, VertexFormat::getDataDim(format.getDataFormat(type)),
                            getEGLDataType(format, type), pitch, pointer);
  }

  // 4. Texture matrices: u' = s u + bu, v' = s v + bv on every unit with coordinates.
  for (int unit = 0; unit < 4; ++unit) {
    if (!holds(format, VertexFormat::DT_TEX0 + unit)) {
      continue;
    }
    float matrix[16];
    for (int i = 0; i < 16; ++i) {
      matrix[i] = GL1_State::IDENTITY[i];
    }
    if (!vertexTextureCoordinateScaleBiasIsIdentity()) {
      const math::float4& scaleBias = vertexTextureCoordinateScaleBias();
      matrix[0] = scaleBias.x;
      matrix[3] = scaleBias.y;
      matrix[5] = scaleBias.x;
      matrix[7] = scaleBias.z;
    }
    // The texture matrix is per unit, so the unit is made active before the matrix mode is chosen
    // and the matrix loaded.
    GL1_State::setActiveTexture(GL_TEXTURE0 + GLenum(unit));
    GL1_State::proposeMatrixMode(GL_TEXTURE);
    GL1_State::loadMatrixf(matrix);
  }

  // 5. The draw. Ranges are cut at the primitive's end, so OpenGL never reads past it.
  const bool validMode = m_type >= PRIM_POINT && m_type <= PRIM_TRIFAN;
  // An out-of-range type draws nothing, but the statistics below are still counted.
  const GLenum mode = validMode ? kModes[m_type] : 0;
  if (indices()) {
    if (bufferObjects) {
      // Client-memory indices need the element binding at 0 so that the offset below is read as an
      // address.
      GL1_State::bindElementArrayBuffer(clientMemory ? 0 : m_indexBuffer);
    }
    // Example: an index range of -3 to 100 on 60 indices becomes 0 to 60; end is clamped to at
    // least begin, so the count is never negative.
    const int begin = clamp(indexRangeBegin(), 0, indices());
    const int end = clamp(indexRangeEnd(), begin, indices());
    // An address in client memory, or an offset into the index buffer.
    uintptr_t base = 0;
    if (clientMemory) {
      uint16_t* data = nullptr;
      int pitch = 0;
      getIndexDataPtr(&data, &pitch);
      base = reinterpret_cast<uintptr_t>(data);
    }
    // The offset is 2 bytes per index for GL_UNSIGNED_SHORT: a begin of 6 starts 12 bytes in.
    if (validMode) {
      glDrawElements(mode, end - begin, GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(base + 2 * uintptr_t(begin)));
    }
    m_context->statistics.vertexCount += vertexRangeEnd() - vertexRangeBegin();
    // Counted as a triangle list: 60 indices give 20 triangles.
    m_context->statistics.triangleCount += (end - begin) / 3;
  } else {
    if (bufferObjects && GL1_State::sm_current.m_elementArrayBuffer != 0) {
      GL1_State::bindElementArrayBuffer(0);
    }
    // Clamped like the index range above: the start lies in 0..vertices() and the end lies between
    // the start and vertices().
    const int begin = clamp(vertexRangeBegin(), 0, vertices());
    const int end = clamp(vertexRangeEnd(), begin, vertices());
    if (validMode) {
      glDrawArrays(mode, begin, end - begin);
    }
    m_context->statistics.vertexCount += end - begin;
    m_context->statistics.triangleCount += end - begin - 2;
  }
  ++m_context->statistics.drawCount;

  // 6. Every array enabled for the draw is disabled again.
  for (int t = VertexFormat::DT_POSITION; t <= VertexFormat::DT_TANGENT; ++t) {
    if (holds(format, t)) {
      disableClientState(VertexFormat::DataType(t));
    }
  }
}

}  // namespace gr
