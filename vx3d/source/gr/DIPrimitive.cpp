/*
 * Implements a primitive whose vertex and index data live in one zeroed client-memory block.
 * setFormat checks the sizes, then allocate lays each present vertex stream out after a 64-byte
 * header, followed by 16-bit indices. m_streams holds the stream pointers, indexed by data type
 * with the index stream last; every accessor reads them, and deallocate clears them together with
 * the block. Vertex data passes through VertexFormat conversions, and index writes are
 * range-checked before anything is stored. The sort methods rank triangles by squared distance in
 * a SortBuffer and rewrite the index list; findSplit greedily picks triangles whose bones fit a
 * budget.
 */
#include "gr/DIPrimitive.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "lang/Format.h"
#include "lang/Saturate.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

// Bytes reserved before the first stream; memoryUsed counts them too.
const int HEADER_BYTES = 64;
// Bone numbers index a table of 255 flags.
const int BONE_TABLE_SIZE = 255;
// The index stream's slot in m_streams, right after the vertex data types.
const int INDEX_STREAM = VertexFormat::DT_SIZE;

// The message shows the end as a 64-bit sum, so a span reaching past the int range prints as it
// is.
[[noreturn]] void throwOutside(const char* what, int first, int count, int size) {
  lang::throwError(GraphicsException(lang::Format("{0} {1}..{2} outside the primitive's {3}", what,
                                                  first, int64_t(first) + count, size)));
}

// Sort keys where NaN (a broken position from a file) orders after every number, so the
// comparison stays a strict weak order whatever the data.
bool keyLess(float a, float b) {
  // keyLess(NaN, 1) and keyLess(NaN, NaN) are false, while keyLess(1, NaN) is true.
  if (std::isnan(a)) {
    return false;
  }
  return std::isnan(b) || a < b;
}

}  // namespace

// The scale-bias pairs start at (1, 0, 0, 0), the value setVertexTextureCoordinateScaleBias treats
// as the identity.
DIPrimitive::DIPrimitive()
    : m_positionScaleBias(1.0f, 0.0f, 0.0f, 0.0f),
      m_textureScaleBias(1.0f, 0.0f, 0.0f, 0.0f),
      m_boundMin(0.0f, 0.0f, 0.0f),
      m_boundMax(0.0f, 0.0f, 0.0f),
      m_boundRadius(0.0f),
      m_streams{},
      m_block(nullptr),
      m_usedBoneArray(nullptr),
      m_vertices(0),
      m_indices(0),
      m_vertexRangeBegin(0),
      m_vertexRangeEnd(0),
      m_indexRangeBegin(0),
      m_indexRangeEnd(0),
      m_usedBones(0),
      m_textureScaleBiasIdentity(true) {}

DIPrimitive::~DIPrimitive() {
  // The derived part is gone already: only this class's own block can be freed here.
  delete[] m_usedBoneArray;
  m_usedBoneArray = nullptr;
  // The qualified call names this class's deallocate, the one that frees m_block.
  DIPrimitive::deallocate();
}

void DIPrimitive::setFormat(const VertexFormat& format, int vertices, int indices) {
  // Sizes are checked before reset, so a rejected call leaves the old data untouched.
  if (vertices < 0 || vertices > MAX_VERTICES || indices < 0 || indices > MAX_INDICES) {
    lang::throwError(GraphicsException(lang::Format(
        "Invalid primitive size: {0} vertices (at most {1}), {2} indices (at most {3})", vertices,
        MAX_VERTICES, indices, MAX_INDICES)));
  }
  reset();
  m_format = format;
  m_vertices = vertices;
  m_indices = indices;
  // The vertex and index ranges cover the whole primitive until changed.
  m_vertexRangeBegin = 0;
  m_vertexRangeEnd = vertices;
  m_indexRangeBegin = 0;
  m_indexRangeEnd = uint16_t(indices);
  allocate(m_format, m_vertices, m_indices);
}

void DIPrimitive::reset() {
  setUsedBones(nullptr, 0);
  m_format = VertexFormat();
  m_vertices = 0;
  m_indices = 0;
  m_vertexRangeBegin = 0;
  m_vertexRangeEnd = 0;
  m_indexRangeBegin = 0;
  m_indexRangeEnd = 0;
  deallocate();
}

void DIPrimitive::allocate(const VertexFormat& format, int vertices, int indices) {
  deallocate();
  // Example: 10 vertices with 12-byte positions and 4-byte colours put positions at 64 and colours
  // at 184 (64 + 120); the streams end at 224.
  int offset = HEADER_BYTES;
  int streamOffsets[VertexFormat::DT_SIZE];
  for (int type = 0; type < VertexFormat::DT_SIZE; ++type) {
    const VertexFormat::DataFormat f = format.getDataFormat(VertexFormat::DataType(type));
    streamOffsets[type] = f == VertexFormat::NONE ? -1 : offset;
    if (f != VertexFormat::NONE) {
      offset += vertices * VertexFormat::getDataSizeAligned(f, format.alignEach());
    }
  }
  // Indices start on an even byte so that they can be read as 16-bit values; the
  // padding byte is not counted by memoryUsed.
  const int indexOffset = (offset + 1) & ~1;
  // Takes the larger of memoryUsed, which uses m_format, and the laid-out end. calloc zeroes the
  // block, so unset vertices and indices read as 0.
  const size_t bytes = std::max(size_t(memoryUsed()), size_t(indexOffset) + 2 * size_t(indices));
  m_block = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!m_block) {
    // Reached with m_block null and every stream pointer already cleared by deallocate.
    lang::throw_OutOfMemoryException();
  }
  for (int type = 0; type < VertexFormat::DT_SIZE; ++type) {
    m_streams[type] = streamOffsets[type] < 0 ? nullptr : m_block + streamOffsets[type];
  }
  // With no indices the index stream stays null.
  m_streams[INDEX_STREAM] = indices > 0 ? m_block + indexOffset : nullptr;
}

void DIPrimitive::deallocate() {
  std::free(m_block);
  m_block = nullptr;
  // Clears the INDEX_STREAM + 1 slots: every vertex stream and the index stream.
  std::fill(m_streams, m_streams + INDEX_STREAM + 1, nullptr);
}

const uint8_t* DIPrimitive::streamPtr(VertexFormat::DataType type, int* pitch) const {
  const VertexFormat::DataFormat f = m_format.getDataFormat(type);
  *pitch = f == VertexFormat::NONE ? 0 : VertexFormat::getDataSizeAligned(f, m_format.alignEach());
  return type >= 0 && type < VertexFormat::DT_SIZE ? m_streams[type] : nullptr;
}

void DIPrimitive::getVertexDataPtr(VertexFormat::DataType type, uint8_t** data, int* pitch) {
  *data = const_cast<uint8_t*>(streamPtr(type, pitch));
  // A format without this stream reports pitch 0 along with the null pointer.
  if (!*data) {
    *pitch = 0;
  }
}

void DIPrimitive::getIndexDataPtr(uint16_t** data, int* pitch) {
  *data = reinterpret_cast<uint16_t*>(m_streams[INDEX_STREAM]);
  *pitch = 2;
}

void DIPrimitive::checkVertexSpan(int first, int count) const {
  // The sum is taken in 64 bits, so a first + count beyond the int range fails the check instead
  // of wrapping.
  if (first < 0 || count < 0 || int64_t(first) + count > m_vertices) {
    throwOutside("Vertices", first, count, m_vertices);
  }
}

void DIPrimitive::checkIndexSpan(int first, int count) const {
  if (first < 0 || count < 0 || int64_t(first) + count > m_indices) {
    throwOutside("Indices", first, count, m_indices);
  }
}

void DIPrimitive::setVertexData(VertexFormat::DataType type, int first, const void* data,
                                VertexFormat::DataFormat format, int count) {
  // A stream the format lacks is ignored silently, before the span is even checked.
  if (m_format.getDataFormat(type) == VertexFormat::NONE) {
    return;
  }
  checkVertexSpan(first, count);
  uint8_t* stream = nullptr;
  int pitch = 0;
  getVertexDataPtr(type, &stream, &pitch);
  if (!stream || count == 0) {
    return;
  }
  // copyData converts from the caller's packed format, stepping getDataSize(format) bytes, into
  // the stream's own format at its aligned pitch.
  VertexFormat::copyData(stream + ptrdiff_t(first) * pitch, pitch, m_format.getDataFormat(type),
                         data, VertexFormat::getDataSize(format), format, count);
}

void DIPrimitive::setVertexData(VertexFormat::DataType type, int first, const math::float4* values,
                                int count) {
  setVertexData(type, first, values, VertexFormat::V4_32, count);
}

void DIPrimitive::getVertexData(VertexFormat::DataType type, int first, math::float4* out,
                                int count) const {
  checkVertexSpan(first, count);
  int pitch = 0;
  const uint8_t* stream = streamPtr(type, &pitch);
  if (!stream) {
    // A missing stream reads as zeros; the span check above still applies.
    std::fill(out, out + count, math::float4(0.0f, 0.0f, 0.0f, 0.0f));
    return;
  }
  const VertexFormat::DataFormat f = m_format.getDataFormat(type);
  for (int i = 0; i < count; ++i) {
    // Cleared first, so components that getData does not write come back as 0.
    out[i] = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
    VertexFormat::getData(f, stream + ptrdiff_t(first + i) * pitch, &out[i]);
  }
}

void DIPrimitive::setVertexPositions(int first, const math::float4* values, int count) {
  setVertexData(VertexFormat::DT_POSITION, first, values, VertexFormat::V4_32, count);
}

void DIPrimitive::setVertexTransformedPositions(int first, const math::float4* values, int count) {
  setVertexData(VertexFormat::DT_POSITIONT, first, values, VertexFormat::V4_32, count);
}

void DIPrimitive::setVertexNormals(int first, const math::float4* values, int count) {
  setVertexData(VertexFormat::DT_NORMAL, first, values, VertexFormat::V4_32, count);
}

void DIPrimitive::setVertexDiffuseColors(int first, const math::float4* values, int count) {
  setVertexData(VertexFormat::DT_DIFFUSE, first, values, VertexFormat::V4_32, count);
}

void DIPrimitive::setVertexSpecularColors(int first, const math::float4* values, int count) {
  setVertexData(VertexFormat::DT_SPECULAR, first, values, VertexFormat::V4_32, count);
}

void DIPrimitive::setVertexTangents(int first, const math::float4* values, int count) {
  setVertexData(VertexFormat::DT_TANGENT, first, values, VertexFormat::V4_32, count);
}

void DIPrimitive::setVertexBoneWeights(int first, const math::float4* values, int count) {
  setVertexData(VertexFormat::DT_BONEWEIGHTS, first, values, VertexFormat::V4_32, count);
}

void DIPrimitive::setVertexBoneIndices(int first, const math::float4* values, int count) {
  setVertexData(VertexFormat::DT_BONEINDICES, first, values, VertexFormat::V4_32, count);
}

void DIPrimitive::setVertexTextureCoordinates(int first, int layer, const math::float4* values,
                                              int count) {
  // Four texture layers: DT_TEX0 to DT_TEX0 + 3.
  if (layer < 0 || layer > 3) {
    lang::throwError(GraphicsException(lang::Format("Invalid texture layer {0}", layer)));
  }
  setVertexData(VertexFormat::DataType(VertexFormat::DT_TEX0 + layer), first, values,
                VertexFormat::V4_32, count);
}

void DIPrimitive::getVertexPositions(int first, math::float4* out, int count) const {
  getVertexData(VertexFormat::DT_POSITION, first, out, count);
}

void DIPrimitive::getVertexNormals(int first, math::float4* out, int count) const {
  getVertexData(VertexFormat::DT_NORMAL, first, out, count);
}

void DIPrimitive::getVertexDiffuseColors(int first, math::float4* out, int count) const {
  getVertexData(VertexFormat::DT_DIFFUSE, first, out, count);
}

void DIPrimitive::getVertexSpecularColors(int first, math::float4* out, int count) const {
  getVertexData(VertexFormat::DT_SPECULAR, first, out, count);
}

void DIPrimitive::getVertexTangents(int first, math::float4* out, int count) const {
  getVertexData(VertexFormat::DT_TANGENT, first, out, count);
}

void DIPrimitive::getVertexBoneWeights(int first, math::float4* out, int count) const {
  getVertexData(VertexFormat::DT_BONEWEIGHTS, first, out, count);
}

void DIPrimitive::getVertexBoneIndices(int first, math::float4* out, int count) const {
  getVertexData(VertexFormat::DT_BONEINDICES, first, out, count);
}

void DIPrimitive::getVertexTextureCoordinates(int first, int layer, math::float4* out,
                                              int count) const {
  if (layer < 0 || layer > 3) {
    lang::throwError(GraphicsException(lang::Format("Invalid texture layer {0}", layer)));
  }
  getVertexData(VertexFormat::DataType(VertexFormat::DT_TEX0 + layer), first, out, count);
}

void DIPrimitive::setVertexPositionScaleBias(const math::float4& scaleBias) {
  m_positionScaleBias = scaleBias;
}

void DIPrimitive::setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) {
  m_textureScaleBias = scaleBias;
  // Exact comparisons: only precisely (1, 0, 0, 0) counts as the identity.
  m_textureScaleBiasIdentity =
      scaleBias.x == 1.0f && scaleBias.y == 0.0f && scaleBias.z == 0.0f && scaleBias.w == 0.0f;
}

void DIPrimitive::setIndexData(int first, const void* data, int indexSize, int count) {
  // Index sizes other than 1, 2 and 4 bytes are ignored without error.
  if (indexSize != 1 && indexSize != 2 && indexSize != 4) {
    return;
  }
  checkIndexSpan(first, count);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // Reads through memcpy, so the caller's data need not be aligned. 4-byte indices keep only their
  // low 16 bits, so 65537 becomes 1 before the range check.
  auto read = [bytes, indexSize](int i) -> uint16_t {
    if (indexSize == 1) {
      return bytes[i];
    }
    if (indexSize == 2) {
      uint16_t v;
      std::memcpy(&v, bytes + 2 * i, 2);
      return v;
    }
    uint32_t v;
    std::memcpy(&v, bytes + 4 * i, 4);
    return uint16_t(v);
  };
  // Checked before anything is written, so a bad list leaves the primitive as it was.
  for (int i = 0; i < count; ++i) {
    if (read(i) >= m_vertices) {
      lang::throwError(
          GraphicsException(lang::Format("Index {0} at {1} is past the primitive's {2} vertices",
                                         read(i), first + i, m_vertices)));
    }
  }
  // Reached only after every index has passed the check.
  uint16_t* indices = reinterpret_cast<uint16_t*>(m_streams[INDEX_STREAM]);
  for (int i = 0; i < count; ++i) {
    indices[first + i] = read(i);
  }
}

void DIPrimitive::setIndices(int first, const int* indices, int count) {
  checkIndexSpan(first, count);
  for (int i = 0; i < count; ++i) {
    // The same truncation as setIndexData: -1 becomes 65535, which fails for any primitive of up
    // to 65535 vertices.
    if (uint16_t(indices[i]) >= m_vertices) {
      lang::throwError(
          GraphicsException(lang::Format("Index {0} at {1} is past the primitive's {2} vertices",
                                         int(uint16_t(indices[i])), first + i, m_vertices)));
    }
  }
  uint16_t* stored = reinterpret_cast<uint16_t*>(m_streams[INDEX_STREAM]);
  for (int i = 0; i < count; ++i) {
    stored[first + i] = uint16_t(indices[i]);
  }
}

void DIPrimitive::getIndices(int first, int* out, int count) const {
  checkIndexSpan(first, count);
  // Copies the stored values as they are, without checking them against the vertex count.
  const uint16_t* stored = reinterpret_cast<const uint16_t*>(m_streams[INDEX_STREAM]);
  for (int i = 0; i < count; ++i) {
    out[i] = stored[first + i];
  }
}

void DIPrimitive::validateIndices() const {
  // Checks every stored index, not just a range, including any written straight through
  // getIndexDataPtr.
  const uint16_t* stored = reinterpret_cast<const uint16_t*>(m_streams[INDEX_STREAM]);
  for (int i = 0; i < m_indices; ++i) {
    if (stored[i] >= m_vertices) {
      lang::throwError(GraphicsException(lang::Format(
          "Index {0} at {1} is past the primitive's {2} vertices", int(stored[i]), i, m_vertices)));
    }
  }
}

void DIPrimitive::setBound(const math::float3& min, const math::float3& max, float radius) {
  m_boundMin = min;
  m_boundMax = max;
  m_boundRadius = radius;
}

void DIPrimitive::setUsedBones(const uint8_t* bones, int count) {
  // The count must fit the uint8_t field and the table, and a positive count needs a table.
  if (count < 0 || count > BONE_TABLE_SIZE || (count > 0 && !bones)) {
    lang::throwError(GraphicsException(
        lang::Format("Invalid used-bone count {0} (at most {1})", count, BONE_TABLE_SIZE)));
  }
  // The old table is freed before the new allocation, so a failed allocation leaves zero used
  // bones rather than the old ones.
  delete[] m_usedBoneArray;
  m_usedBoneArray = nullptr;
  m_usedBones = uint8_t(count);
  if (count > 0) {
    // nothrow, so a failure can reset the count before raising the library's out-of-memory
    // exception.
    m_usedBoneArray = new (std::nothrow) uint8_t[count];
    if (!m_usedBoneArray) {
      m_usedBones = 0;
      lang::throw_OutOfMemoryException();
    }
    std::memcpy(m_usedBoneArray, bones, size_t(count));
  }
}

void DIPrimitive::packBones() {
  if (m_format.getDataFormat(VertexFormat::DT_BONEINDICES) == VertexFormat::NONE) {
    return;
  }
  // Example: weighted bones 7 and 3 give the table {3, 7} and the map 3 to 0, 7 to 1, so a slot
  // holding 7 is rewritten as 1.
  bool used[BONE_TABLE_SIZE] = {};
  lang::Array<math::float4> weights(m_vertices);
  lang::Array<math::float4> bones(m_vertices);
  // Without a weight stream every weight reads as 0. No bone then counts as used, and every slot
  // becomes 0.
  getVertexBoneWeights(0, weights.data(), m_vertices);
  getVertexBoneIndices(0, bones.data(), m_vertices);
  // Every weighted bone is checked before anything changes.
  for (int v = 0; v < m_vertices; ++v) {
    for (int c = 0; c < 4; ++c) {
      const float weight = (&weights[v].x)[c];
      if (weight > 0.0f) {
        const float boneValue = (&bones[v].x)[c];
        const int bone = lang::saturatedInt(boneValue);
        // NaN is rejected explicitly, as well as numbers outside 0..254.
        if (bone < 0 || bone >= BONE_TABLE_SIZE || std::isnan(boneValue)) {
          lang::throwError(GraphicsException(
              lang::Format("Bone {0} of vertex {1} is outside the bone table of {2}",
                           double(boneValue), v, BONE_TABLE_SIZE)));
        }
        used[bone] = true;
      }
    }
  }
  uint8_t table[BONE_TABLE_SIZE];
  uint8_t map[BONE_TABLE_SIZE] = {};
  int count = 0;
  for (int bone = 0; bone < BONE_TABLE_SIZE; ++bone) {
    if (used[bone]) {
      map[bone] = uint8_t(count);
      table[count++] = uint8_t(bone);
    }
  }
  // The table is sorted by bone number, because bones are visited in rising order.
  setUsedBones(table, count);
  // Unweighted slots may hold anything; numbers outside the table map to 0 like unused ones.
  for (int v = 0; v < m_vertices; ++v) {
    for (int c = 0; c < 4; ++c) {
      float& slot = (&bones[v].x)[c];
      const int bone = lang::saturatedInt(slot);
      slot = bone >= 0 && bone < BONE_TABLE_SIZE ? float(map[bone]) : 0.0f;
    }
  }
  // Written back in full, unweighted slots included, so every slot now lies in 0..count-1 or is 0.
  setVertexBoneIndices(0, bones.data(), m_vertices);
}

int DIPrimitive::vertexSize() const {
  int size = 0;
  for (int type = 0; type < VertexFormat::DT_SIZE; ++type) {
    // Adds the unaligned size of each data type's format, not the aligned pitch allocate uses.
    size += VertexFormat::getDataSize(m_format.getDataFormat(VertexFormat::DataType(type)));
  }
  return size;
}

int DIPrimitive::vertexDataSize() const {
  return m_format.vertexSize() * m_vertices;
}

int DIPrimitive::memoryUsed() const {
  return m_format.vertexSize() * m_vertices + 2 * m_indices + HEADER_BYTES;
}

// The midpoint of the positions' axis-aligned box, not their average: x values 0, 1 and 10 give 5.
math::float3 DIPrimitive::center() const {
  const float big = std::numeric_limits<float>::max();
  math::float3 low(big, big, big);
  math::float3 high(-big, -big, -big);
  int pitch = 0;
  const uint8_t* stream = streamPtr(VertexFormat::DT_POSITION, &pitch);
  const VertexFormat::DataFormat f = m_format.getDataFormat(VertexFormat::DT_POSITION);
  for (int i = 0; stream && i < m_vertices; ++i) {
    math::float4 p(0.0f, 0.0f, 0.0f, 0.0f);
    VertexFormat::getData(f, stream + ptrdiff_t(i) * pitch, &p);
    low = math::float3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = math::float3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  // Checked after the loop, which does not run in these cases, so an empty or position-less
  // primitive gives the origin.
  if (!stream || m_vertices == 0) {
    return math::float3(0.0f, 0.0f, 0.0f);
  }
  return math::float3((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
}

math::float4 DIPrimitive::blendedPosition(int vertex, const math::float4x4* boneMatrices,
                                          int boneCount) const {
  math::float4 p;
  math::float4 weights;
  math::float4 bones;
  getVertexData(VertexFormat::DT_POSITION, vertex, &p, 1);
  // w is set to 1 so the bone matrices' translation applies.
  p.w = 1.0f;
  getVertexData(VertexFormat::DT_BONEWEIGHTS, vertex, &weights, 1);
  getVertexData(VertexFormat::DT_BONEINDICES, vertex, &bones, 1);
  // Only the first two bone slots are used: weights.x of bone0's transform plus 1 - weights.x of
  // bone1's. A weight of 0.25 gives 0.25 A p + 0.75 B p.
  const int bone0 = lang::saturatedInt(bones.x);
  const int bone1 = lang::saturatedInt(bones.y);
  if (bone0 < 0 || bone0 >= boneCount || bone1 < 0 || bone1 >= boneCount) {
    lang::throwError(GraphicsException(lang::Format(
        "Bone {0} of vertex {1} is outside the {2} bone matrices",
        double(bone0 < 0 || bone0 >= boneCount ? bones.x : bones.y), vertex, boneCount)));
  }
  return boneMatrices[bone0].transform(p) * weights.x +
         boneMatrices[bone1].transform(p) * (1.0f - weights.x);
}

void DIPrimitive::getTriangleDistances(const math::float4& reference,
                                       const math::float4x4& transform,
                                       const math::float4x4* boneMatrices, int boneCount,
                                       SortBuffer& buffer) const {
  // Trailing indices that do not complete a triangle are ignored: 10 indices give 3 triangles.
  const int triangles = m_indices / 3;
  const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_streams[INDEX_STREAM]);
  // Skinning needs both bone matrices and a weight stream. Skinned centroids are used as blended;
  // all others go through transform.
  const bool skinned =
      boneMatrices && m_format.getDataFormat(VertexFormat::DT_BONEWEIGHTS) != VertexFormat::NONE;
  const float third = 1.0f / 3.0f;
  float* distances = buffer.floats();
  uint16_t* order = buffer.shorts();
  for (int t = 0; t < triangles; ++t) {
    math::float4 sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k) {
      const int vertex = indices[3 * t + k];
      if (vertex >= m_vertices) {
        lang::throwError(
            GraphicsException(lang::Format("Index {0} at {1} is past the primitive's {2} vertices",
                                           vertex, 3 * t + k, m_vertices)));
      }
      math::float4 p;
      if (skinned) {
        p = blendedPosition(vertex, boneMatrices, boneCount);
      } else {
        getVertexData(VertexFormat::DT_POSITION, vertex, &p, 1);
      }
      sum = sum + p;
    }
    math::float4 point(sum.x * third, sum.y * third, sum.z * third, 1.0f);
    if (!skinned) {
      point = transform.transform(point);
    }
    const math::float4 d = point - reference;
    // A squared distance, which is enough for ordering. w takes part too, and it is 0 when both
    // points have w of 1.
    distances[t] = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
    // order starts as the identity permutation, which the sort then rearranges.
    order[t] = uint16_t(t);
  }
}

void DIPrimitive::reorderTriangles(SortBuffer& buffer) {
  const int n = m_indices;
  if (n <= 0) {
    return;
  }
  const int triangles = n / 3;
  uint16_t* indices = nullptr;
  int pitch = 0;
  getIndexDataPtr(&indices, &pitch);
  const uint16_t* order = buffer.shorts();
  // The shorts hold the triangle order first, then room for the rewritten index list;
  // sortTriangles sized them as n + triangles.
  uint16_t* area = buffer.shorts() + triangles;
  for (int k = 0; k < triangles; ++k) {
    std::memcpy(area + 3 * k, indices + 3 * order[k], 3 * sizeof(uint16_t));
  }
  // Only 3 * triangles indices are copied back, so trailing ones keep their place.
  std::memcpy(indices, area, size_t(3 * triangles) * sizeof(uint16_t));
}

void DIPrimitive::sortTriangles(const math::float4& reference, const math::float4x4& transform,
                                const math::float4x4* boneMatrices, int boneCount,
                                SortOrder sortOrder, SortBuffer& buffer) {
  // Only triangle lists are sorted; an empty list returns before the buffer is touched.
  if (type() != PRIM_TRI || m_indices == 0) {
    return;
  }
  const int n = m_indices;
  const int triangles = n / 3;
  buffer.reset(n + triangles, triangles);
  getTriangleDistances(reference, transform, boneMatrices, boneCount, buffer);
  if (triangles > 0) {
    const float* distances = buffer.floats();
    uint16_t* order = buffer.shorts();
    if (sortOrder == ASCENDING) {
      // keyLess puts NaN distances last in ascending order and first in descending order.
      std::sort(order, order + triangles, [distances](uint16_t a, uint16_t b) {
        return keyLess(distances[a], distances[b]);
      });
    } else {
      std::sort(order, order + triangles, [distances](uint16_t a, uint16_t b) {
        return keyLess(distances[b], distances[a]);
      });
    }
  }
  reorderTriangles(buffer);
}

void DIPrimitive::sortBackToFront(const math::float3& cameraPosition,
                                  const math::float4x4& worldTransform,
                                  const math::float4x4* boneMatrices, int boneCount,
                                  SortBuffer& buffer) {
  // Descending, so the farthest triangle comes first in the index list.
  sortTriangles(math::float4(cameraPosition, 1.0f), worldTransform, boneMatrices, boneCount,
                DESCENDING, buffer);
}

void DIPrimitive::sortFrontToBack(const math::float3& cameraPosition,
                                  const math::float4x4& worldTransform,
                                  const math::float4x4* boneMatrices, int boneCount,
                                  SortBuffer& buffer) {
  sortTriangles(math::float4(cameraPosition, 1.0f), worldTransform, boneMatrices, boneCount,
                ASCENDING, buffer);
}

void DIPrimitive::sortInsideOut(SortBuffer& buffer) {
  // Distances from the primitive's own box centre in model space, with no transform and no
  // skinning.
  sortTriangles(math::float4(center(), 1.0f), math::float4x4(1.0f), nullptr, 0, ASCENDING, buffer);
}

void DIPrimitive::sortOutsideIn(SortBuffer& buffer) {
  sortTriangles(math::float4(center(), 1.0f), math::float4x4(1.0f), nullptr, 0, DESCENDING, buffer);
}

void DIPrimitive::findSplit(int maxBones, lang::Array<int>& selected,
                            lang::Array<int>& remaining) const {
  // Greedy: each round takes the remaining triangle that needs the fewest bones not yet marked. It
  // stops when no triangle qualifies or when adding that triangle's bones would pass maxBones.
  const int triangles = m_indices / 3;
  remaining.clear();
  selected.clear();
  for (int t = 0; t < triangles; ++t) {
    remaining.add(t);
  }
  const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_streams[INDEX_STREAM]);
  bool marked[BONE_TABLE_SIZE] = {};
  int markedCount = 0;
  // The bones a triangle needs that are not marked yet, each counted once.
  auto newBones = [&](int t, bool* need) {
    int count = 0;
    for (int k = 0; k < 3; ++k) {
      const int vertex = indices[3 * t + k];
      // Out-of-range indices are skipped here rather than reported.
      if (vertex >= m_vertices) {
        continue;
      }
      math::float4 weights;
      math::float4 bones;
      getVertexData(VertexFormat::DT_BONEWEIGHTS, vertex, &weights, 1);
      getVertexData(VertexFormat::DT_BONEINDICES, vertex, &bones, 1);
      for (int c = 0; c < 4; ++c) {
        const int bone = lang::saturatedInt((&bones.x)[c]);
        if ((&weights.x)[c] > 0.0f && bone >= 0 && bone < BONE_TABLE_SIZE && !marked[bone] &&
            !need[bone]) {
          need[bone] = true;
          ++count;
        }
      }
    }
    return count;
  };
  for (;;) {
    int best = -1;
    // Only a count below usedBones() can win; among equal counts the earliest remaining triangle
    // is kept.
    int bestCount = usedBones();
    for (int i = 0; i < remaining.size(); ++i) {
      bool need[BONE_TABLE_SIZE] = {};
      const int count = newBones(remaining[i], need);
      if (count < bestCount) {
        best = i;
        bestCount = count;
      }
    }
    // Example: with maxBones 4 and 3 bones marked, the walk stops when the best triangle needs 2
    // new ones.
    if (best < 0 || markedCount + bestCount > maxBones) {
      return;
    }
    bool need[BONE_TABLE_SIZE] = {};
    // The winner's needs are computed again, because each candidate's set was local to its own
    // loop pass.
    newBones(remaining[best], need);
    for (int bone = 0; bone < BONE_TABLE_SIZE; ++bone) {
      if (need[bone]) {
        marked[bone] = true;
        ++markedCount;
      }
    }
    selected.add(remaining[best]);
    remaining.remove(best);
  }
}

}  // namespace gr
