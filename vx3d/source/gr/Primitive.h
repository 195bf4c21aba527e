#pragma once

// Geometry of a context: vertex streams described by a VertexFormat, an optional list
// of 16-bit indices, the ranges drawn, bounds and scale-bias values, and the shader it
// is drawn with. Vertex values travel as math::float4. gr::DIPrimitive implements
// everything that does not depend on the device.

#include <cstdint>

#include "gr/ContextObject.h"
#include "gr/VertexFormat.h"
#include "math/float3.h"
#include "math/float4.h"

namespace gr {

class Shader;

class Primitive : public ContextObject {
 public:
  enum PrimType : int {
    PRIM_POINT = 0,
    PRIM_LINE = 1,
    PRIM_LINESTRIP = 2,
    // The only type that triangle sorting applies to.
    PRIM_TRI = 3,
    PRIM_TRISTRIP = 4,
    PRIM_TRIFAN = 5,
  };

  // Indices are 16-bit, so a primitive addresses at most 65536 vertices (0 to 65535). Its
  // index count is kept in 16 bits as well: a count the field cannot hold is refused rather
  // than wrapped to a few indices. gr::DIPrimitive refuses both; the renderer's batches,
  // the line sets and the scene files keep within them.
  static constexpr int MAX_VERTICES = 65536;
  static constexpr int MAX_INDICES = 65535;

  virtual void setShader(Shader* shader) = 0;
  // Empty here.
  virtual void setPerspectiveCorrection(int enabled);
  // Empty here.
  virtual void setOpacity(int opacity);
  virtual void setVertexPositions(int first, const math::float4* values, int count) = 0;
  virtual void setVertexPositionScaleBias(const math::float4& scaleBias) = 0;
  virtual void setVertexTransformedPositions(int first, const math::float4* values, int count) = 0;
  virtual void setVertexNormals(int first, const math::float4* values, int count) = 0;
  virtual void setVertexDiffuseColors(int first, const math::float4* values, int count) = 0;
  virtual void setVertexSpecularColors(int first, const math::float4* values, int count) = 0;
  virtual void setVertexTangents(int first, const math::float4* values, int count) = 0;
  virtual void setVertexBoneWeights(int first, const math::float4* values, int count) = 0;
  virtual void setVertexBoneIndices(int first, const math::float4* values, int count) = 0;
  virtual void setVertexTextureCoordinates(int first, int layer, const math::float4* values,
                                           int count) = 0;
  virtual void setVertexTextureCoordinateScaleBias(const math::float4& scaleBias) = 0;
  virtual void setVertexData(VertexFormat::DataType type, int first, const void* data,
                             VertexFormat::DataFormat format, int count) = 0;
  virtual void setIndexData(int first, const void* data, int indexSize, int count) = 0;
  virtual void setIndices(int first, const int* indices, int count) = 0;
  virtual void packBones() = 0;
  virtual void setUsedBones(const uint8_t* bones, int count) = 0;
  virtual void render() = 0;
  // Empty here.
  virtual void setWireframeColor(int colour);
  virtual void getVertexDataPtr(VertexFormat::DataType type, uint8_t** data, int* pitch) = 0;
  virtual void getIndexDataPtr(uint16_t** data, int* pitch) = 0;
  virtual void setVertexRangeBegin(int begin) = 0;
  virtual void setVertexRangeEnd(int end) = 0;
  virtual void setIndexRangeBegin(int begin) = 0;
  virtual void setIndexRangeEnd(int end) = 0;
  virtual void setBound(const math::float3& min, const math::float3& max, float radius) = 0;
  virtual int vertexRangeBegin() const = 0;
  virtual int vertexRangeEnd() const = 0;
  virtual int indexRangeBegin() const = 0;
  virtual int indexRangeEnd() const = 0;
  virtual const uint8_t* usedBoneArray() const = 0;
  virtual PrimType type() const = 0;
  virtual int usedBones() const = 0;
  virtual Shader* shader() const = 0;
  virtual int vertices() const = 0;
  virtual int indices() const = 0;
  virtual const VertexFormat& vertexFormat() const = 0;
  virtual void getVertexPositions(int first, math::float4* out, int count) const = 0;
  virtual void getVertexNormals(int first, math::float4* out, int count) const = 0;
  virtual void getVertexDiffuseColors(int first, math::float4* out, int count) const = 0;
  virtual void getVertexSpecularColors(int first, math::float4* out, int count) const = 0;
  virtual void getVertexTangents(int first, math::float4* out, int count) const = 0;
  virtual void getVertexBoneWeights(int first, math::float4* out, int count) const = 0;
  virtual void getVertexBoneIndices(int first, math::float4* out, int count) const = 0;
  virtual void getVertexTextureCoordinates(int first, int layer, math::float4* out,
                                           int count) const = 0;
  virtual void getVertexData(VertexFormat::DataType type, int first, math::float4* out,
                             int count) const = 0;
  virtual void getIndices(int first, int* out, int count) const = 0;
  virtual bool vertexTextureCoordinateScaleBiasIsIdentity() const = 0;
  virtual const math::float4& vertexTextureCoordinateScaleBias() const = 0;
  virtual const math::float4& vertexPositionScaleBias() const = 0;
  virtual const math::float3& boundMin() const = 0;
  virtual const math::float3& boundMax() const = 0;
  virtual float boundRadius() const = 0;
};

}  // namespace gr
