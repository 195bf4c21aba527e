#pragma once

// The device-independent part of a primitive: vertex streams and 16-bit indices in one
// zero-filled block (a 64-byte header, the streams in data-type order, then the
// indices), conversion between the caller's formats and the stored ones, ranges,
// bounds, scale-bias values, bone packing and triangle sorting. Back-end primitives
// derive from it: their constructors call setFormat; they may override allocate,
// deallocate, getVertexDataPtr, getIndexDataPtr, lock and unlock, and implement
// setShader, render, type and shader.
//
// Data that comes from files is checked where it enters: vertex and index writes must
// lie inside the primitive, indices must be below the vertex count, bone numbers inside
// the bone table; a violation throws gr::GraphicsException instead of touching memory
// outside the block.

#include <cstdint>

#include "gr/Primitive.h"
#include "gr/SortBuffer.h"
#include "lang/Array.h"
#include "math/std/float4x4.h"

namespace gr {

class DIPrimitive : public Primitive {
 public:
  DIPrimitive();
  ~DIPrimitive() override;

  // reset(), then stores the format and counts, sets the ranges to 0..vertices and
  // 0..indices and calls allocate. More than MAX_VERTICES vertices or MAX_INDICES
  // indices (Primitive's limits), or negative counts, throw gr::GraphicsException.
  void setFormat(const VertexFormat& format, int vertices, int indices);
  // Forgets the used bones, empties the format, zeroes counts and ranges, deallocate().
  void reset();

  void setVertexPositions(int first, const math::float4* values, int count) override;
  void setVertexPositionScaleBias(const math::float4& scaleBias) override;
  void setVertexTransformedPositions(int first, const math::float4* values, int count) override;
  void setVertexNormals(int first, const math::float4* values, int count) override;
  void setVertexDiffuseColors(int first, const math::float4* values, int count) override;
  void setVertexSpecularColors(int first, const math::float4* values, int count) override;
  void setVertexTangents(int first, const math::float4* values, int count) override;
  void setVertexBoneWeights(int first, const math::float4* values, int count) override;
  void setVertexBoneIndices(int first, const math::float4* values, int count) override;
  void setVertexTextureCoordinates(int first, int layer, const math::float4* values,
                                   int count) override;
  void setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) override;
  // Nothing when the type is absent from the format; otherwise converts count tightly
  // packed items into the stream from vertex first.
  void setVertexData(VertexFormat::DataType type, int first, const void* data,
                     VertexFormat::DataFormat format, int count) override;
  // indexSize 4 keeps the low 16 bits of each value, 2 copies, 1 widens unsigned bytes;
  // other sizes write nothing.
  void setIndexData(int first, const void* data, int indexSize, int count) override;
  // The low 16 bits of each int.
  void setIndices(int first, const int* indices, int count) override;
  // Compacts bone numbers to the ones in use (weight above 0) and rewrites every
  // vertex's bone indices through the compacted table.
  void packBones() override;
  void setUsedBones(const uint8_t* bones, int count) override;
  void getVertexDataPtr(VertexFormat::DataType type, uint8_t** data, int* pitch) override;
  void getIndexDataPtr(uint16_t** data, int* pitch) override;
  void setVertexRangeBegin(int begin) override { m_vertexRangeBegin = begin; }
  void setVertexRangeEnd(int end) override { m_vertexRangeEnd = end; }
  void setIndexRangeBegin(int begin) override { m_indexRangeBegin = uint16_t(begin); }
  void setIndexRangeEnd(int end) override { m_indexRangeEnd = uint16_t(end); }
  void setBound(const math::float3& min, const math::float3& max, float radius) override;
  int vertexRangeBegin() const override { return m_vertexRangeBegin; }
  int vertexRangeEnd() const override { return m_vertexRangeEnd; }
  int indexRangeBegin() const override { return m_indexRangeBegin; }
  int indexRangeEnd() const override { return m_indexRangeEnd; }
  const uint8_t* usedBoneArray() const override { return m_usedBoneArray; }
  int usedBones() const override { return m_usedBones; }
  int vertices() const override { return m_vertices; }
  int indices() const override { return m_indices; }
  const VertexFormat& vertexFormat() const override { return m_format; }
  void getVertexPositions(int first, math::float4* out, int count) const override;
  void getVertexNormals(int first, math::float4* out, int count) const override;
  void getVertexDiffuseColors(int first, math::float4* out, int count) const override;
  void getVertexSpecularColors(int first, math::float4* out, int count) const override;
  void getVertexTangents(int first, math::float4* out, int count) const override;
  void getVertexBoneWeights(int first, math::float4* out, int count) const override;
  void getVertexBoneIndices(int first, math::float4* out, int count) const override;
  void getVertexTextureCoordinates(int first, int layer, math::float4* out,
                                   int count) const override;
  // An absent stream gives (0, 0, 0, 0).
  void getVertexData(VertexFormat::DataType type, int first, math::float4* out,
                     int count) const override;
  // Each stored index zero-extended.
  void getIndices(int first, int* out, int count) const override;
  bool vertexTextureCoordinateScaleBiasIsIdentity() const override {
    return m_textureScaleBiasIdentity;
  }
  const math::float4& vertexTextureCoordinateScaleBias() const override {
    return m_textureScaleBias;
  }
  const math::float4& vertexPositionScaleBias() const override { return m_positionScaleBias; }
  const math::float3& boundMin() const override { return m_boundMin; }
  const math::float3& boundMax() const override { return m_boundMax; }
  float boundRadius() const override { return m_boundRadius; }

  // Allocates the zero-filled block and points the streams into it.
  virtual void allocate(const VertexFormat& format, int vertices, int indices);
  virtual void deallocate();

  // The V4_32 form of setVertexData.
  void setVertexData(VertexFormat::DataType type, int first, const math::float4* values, int count);

  // The plain sum of the item sizes, without alignment.
  int vertexSize() const;
  // vertexFormat().vertexSize() * vertices().
  int vertexDataSize() const;
  int indexSize() const { return 2; }
  // Block size: vertex data, 2 bytes per index and the 64-byte header.
  int memoryUsed() const;

  // Triangle sorting of a PRIM_TRI primitive with indices; the caller holds a
  // LOCK_READWRITE lock. Bone matrices (when the format has bone weights and matrices
  // are given) blend each vertex from its first two bones; a bone index outside
  // 0..boneCount-1 throws gr::GraphicsException.
  void sortBackToFront(const math::float3& cameraPosition, const math::float4x4& worldTransform,
                       const math::float4x4* boneMatrices, int boneCount, SortBuffer& buffer);
  void sortFrontToBack(const math::float3& cameraPosition, const math::float4x4& worldTransform,
                       const math::float4x4* boneMatrices, int boneCount, SortBuffer& buffer);
  // Nearest to center() first, and farthest first.
  void sortInsideOut(SortBuffer& buffer);
  void sortOutsideIn(SortBuffer& buffer);

  // Midpoint of the stored positions' bounds (without the scale-bias); (0, 0, 0) for a
  // primitive without vertices.
  math::float3 center() const;
  // One squared distance per triangle into the buffer's float area, triangle numbers
  // 0..t-1 into its 16-bit area (after reset(n + t, t)).
  void getTriangleDistances(const math::float4& reference, const math::float4x4& transform,
                            const math::float4x4* boneMatrices, int boneCount,
                            SortBuffer& buffer) const;
  // Rewrites the index list in the order of the buffer's triangle numbers.
  void reorderTriangles(SortBuffer& buffer);

  // Splits the triangles for a bone palette of maxBones matrices (no caller in the
  // engine; kept with its bone packing).
  void findSplit(int maxBones, lang::Array<int>& selected, lang::Array<int>& remaining) const;

  // Checks that every stored index is below the vertex count; throws
  // gr::GraphicsException naming the first that is not. Loaders that write indices
  // through getIndexDataPtr call it.
  void validateIndices() const;

 private:
  enum SortOrder { ASCENDING, DESCENDING };

  const uint8_t* streamPtr(VertexFormat::DataType type, int* pitch) const;
  void checkVertexSpan(int first, int count) const;
  void checkIndexSpan(int first, int count) const;
  void sortTriangles(const math::float4& reference, const math::float4x4& transform,
                     const math::float4x4* boneMatrices, int boneCount, SortOrder order,
                     SortBuffer& buffer);
  math::float4 blendedPosition(int vertex, const math::float4x4* boneMatrices, int boneCount) const;

  math::float4 m_positionScaleBias;
  math::float4 m_textureScaleBias;
  math::float3 m_boundMin;
  math::float3 m_boundMax;
  float m_boundRadius;
  // Streams of the 12 data types, then the index list; null when absent.
  uint8_t* m_streams[VertexFormat::DT_SIZE + 1];
  uint8_t* m_block;
  uint8_t* m_usedBoneArray;
  int m_vertices;
  int m_indices;
  int m_vertexRangeBegin;
  int m_vertexRangeEnd;
  uint16_t m_indexRangeBegin;
  uint16_t m_indexRangeEnd;
  VertexFormat m_format;
  uint8_t m_usedBones;
  bool m_textureScaleBiasIdentity;
};

}  // namespace gr
