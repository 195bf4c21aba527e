#pragma once

// Which items a vertex carries and how each is stored, with conversion of items between
// storage formats through math::float4. Primitives lay out their vertex memory from it;
// the 2D batchers build small formats with the add operations; shader programs bind
// their vertex attributes by the data-type names. A plain copyable value.

#include <cstdint>

#include "lang/String.h"
#include "math/float4.h"

namespace gr {

class VertexFormat {
 public:
  enum DataType : int {
    DT_POSITION = 0,
    DT_POSITIONT,
    DT_BONEWEIGHTS,
    DT_BONEINDICES,
    DT_NORMAL,
    DT_DIFFUSE,
    DT_SPECULAR,
    DT_TEX0,
    DT_TEX1,
    DT_TEX2,
    DT_TEX3,
    DT_TANGENT,
    DT_SIZE
  };

  // Storage of one item, little-endian: _32 floats, _16 and _8 signed integers taken as
  // plain numbers, 16F binary16 halves; V4_5 is one 16-bit word of three unsigned 5-bit
  // fields and a 1-bit w.
  enum DataFormat : int {
    NONE = 0,
    S_32,
    S_16,
    S_8,
    V2_32,
    V2_16,
    V2_8,
    V3_32,
    V3_16,
    V3_8,
    V4_32,
    V4_16,
    V4_8,
    V4_5,
    V2_16F,
    V3_16F,
    // Conversions and sizes only: a 4-bit format slot cannot hold it.
    V4_16F,
    DF_SIZE
  };

  static const char* const DATATYPE_NAMES[DT_SIZE];
  static const char* const DATAFORMAT_NAMES[DF_SIZE];

  // Every data type NONE, both alignments 1.
  VertexFormat();

  VertexFormat& addPosition(DataFormat format);
  VertexFormat& addTransformedPosition(DataFormat format);
  VertexFormat& addWeights(DataFormat weights, DataFormat indices);
  VertexFormat& addNormal(DataFormat format);
  VertexFormat& addDiffuse(DataFormat format);
  VertexFormat& addSpecular(DataFormat format);
  VertexFormat& addTangent(DataFormat format);
  // Sets layer textureCoordinates(); nothing when four layers are set already.
  VertexFormat& addTextureCoordinate(DataFormat format);
  // A format above 15 (V4_16F, or outside the table) does not fit a slot and throws
  // gr::GraphicsException; so does a data type outside the table.
  void setDataFormat(DataType type, DataFormat format);
  // Powers of two from 1 to 128; anything else throws gr::GraphicsException.
  void setAlign(int align);
  void setAlignEach(int align);

  // NONE for a data type outside the table. Inline: drawing asks it for every data type
  // of every primitive it draws.
  DataFormat getDataFormat(DataType type) const {
    if (type < 0 || type >= DT_SIZE) {
      return NONE;
    }
    const uint8_t byte = m_formats[type / 2];
    return DataFormat((type & 1) ? byte >> 4 : byte & 0x0F);
  }
  // Layers counted from DT_TEX0 up to the first gap.
  int textureCoordinates() const;
  // NONE for layers outside 0..3.
  DataFormat getTextureCoordinateFormat(int layer) const;
  int align() const { return m_align; }
  int alignEach() const { return m_alignEach; }
  // The items' sizes, each rounded up to alignEach, summed and rounded up to align.
  int vertexSize() const;
  // "(DT_POSITION=V3_32, DT_DIFFUSE=V4_8)"; "()" when empty.
  lang::String toString() const;
  // The twelve data formats only; alignments are not compared.
  bool operator==(const VertexFormat& other) const;
  bool operator!=(const VertexFormat& other) const { return !(*this == other); }

  // Names for values outside the tables: "<invalid>".
  static const char* toString(DataType type);
  static const char* toString(DataFormat format);
  // The first exact match; DT_SIZE (12) and DF_SIZE (17) when none matches.
  static DataType toDataType(const char* name);
  static DataFormat toDataFormat(const char* name);

  // Bytes of one item; 0 for NONE and values outside the table.
  static int getDataSize(DataFormat format);
  static int getDataSizeAligned(DataFormat format, int align);
  // Components of one item; 0 for NONE and values outside the table.
  static int getDataDim(DataFormat format);
  // count items, rounded up to a multiple of 4 bytes.
  static int getDataSize(DataFormat format, int count);

  // Reads one item; components past the format's are 0 (V4 formats set all four).
  // NONE and values outside the table write nothing.
  static void getData(DataFormat format, const void* item, math::float4* out);
  // Writes one item. Integer components are the value truncated toward zero and
  // saturated to the int range (NaN gives 0), then stored in their low 16 or 8 bits.
  static void setData(DataFormat format, void* item, const math::float4& value);

  // Converts count items; pitches are the byte distances between consecutive items.
  static void copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src, int srcPitch,
                       DataFormat srcFormat, int count);
  // The same with value * scale + bias per component in between.
  static void copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src, int srcPitch,
                       DataFormat srcFormat, const math::float4& scale, const math::float4& bias,
                       int count);

  // Bounds of count V3_32, V3_16 or V3_16F positions packed one after another:
  // position = stored * scaleBias.x + (scaleBias.y, z, w). count 0 gives zero bounds;
  // other formats leave the outputs untouched.
  static void getBound(const void* positions, DataFormat format, int count,
                       const math::float4& scaleBias, math::float4* min, math::float4* max,
                       float* radius);

 private:
  // Twelve 4-bit formats, data type t in byte t / 2 (even types in the low nibble).
  uint8_t m_formats[DT_SIZE / 2];
  uint8_t m_align;
  uint8_t m_alignEach;
};

}  // namespace gr
