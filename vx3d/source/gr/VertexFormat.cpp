/*
 * Packs a vertex layout as one 4-bit format slot per data type and derives vertex size, names and
 * comparison from those slots. Static helpers read, write, convert and copy single items of any
 * data format through a float4, and compute the box and radius that bound packed three-component
 * positions. Sizes and component counts come from a table indexed by format value, and
 * out-of-range formats count as empty. Builders go through setDataFormat, which checks type and
 * format before it touches a slot.
 */
#include "gr/VertexFormat.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "lang/Format.h"
#include "lang/Saturate.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"
#include "surface/SurfaceFormat_internal.h"

// Only where the compiler may emit SSE (always on x86-64; 32-bit x86 only when asked):
// elsewhere the scalar loops take every position.
#if defined(__SSE__)
#include <xmmintrin.h>
#define VX_BOUND_SSE 1
#else
#define VX_BOUND_SSE 0
#endif

namespace gr {

namespace {

// How the components of a format sit in memory; NOTHING stores nothing and marks the empty format.
enum Storage { NOTHING, FLOAT32, INT16, INT8, HALF, PACKED_5551 };

// bytes is components times the element size, except PACKED_5551, which fits four components into
// 2 bytes.
struct FormatInfo {
  int components;
  int bytes;
  Storage storage;
};

// By DataFormat value.
const FormatInfo FORMAT_INFO[VertexFormat::DF_SIZE] = {
    {0, 0, NOTHING},  {1, 4, FLOAT32}, {1, 2, INT16},    {1, 1, INT8},        {2, 8, FLOAT32},
    {2, 4, INT16},    {2, 2, INT8},    {3, 12, FLOAT32}, {3, 6, INT16},       {3, 3, INT8},
    {4, 16, FLOAT32}, {4, 8, INT16},   {4, 4, INT8},     {4, 2, PACKED_5551}, {2, 4, HALF},
    {3, 6, HALF},     {4, 8, HALF}};

// Returned for out-of-range formats, so they read as 0 components and 0 bytes, and the item
// readers and writers skip them.
const FormatInfo NO_FORMAT = {0, 0, NOTHING};

const FormatInfo& info(VertexFormat::DataFormat format) {
  return format >= 0 && format < VertexFormat::DF_SIZE ? FORMAT_INFO[format] : NO_FORMAT;
}

// Example: roundUp(6, 4) is 8 and roundUp(8, 4) stays 8; a multiple of 1 or less returns value as
// it is.
int roundUp(int value, int multiple) {
  return multiple > 1 ? (value + multiple - 1) / multiple * multiple : value;
}

// Powers of two from 1 to 128 only, so the value fits the uint8_t fields; 12 or 256 is refused.
bool isAlignment(int align) {
  return align >= 1 && align <= 128 && (align & (align - 1)) == 0;
}

float component(const math::float4& v, int i) {
  return i == 0 ? v.x : (i == 1 ? v.y : (i == 2 ? v.z : v.w));
}

void setComponent(math::float4& v, int i, float value) {
  (i == 0 ? v.x : (i == 1 ? v.y : (i == 2 ? v.z : v.w))) = value;
}

}  // namespace

// Indexed by DataType value: toString and toDataType both rely on that order.
const char* const VertexFormat::DATATYPE_NAMES[DT_SIZE] = {
    "DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES", "DT_NORMAL", "DT_DIFFUSE",
    "DT_SPECULAR", "DT_TEX0",      "DT_TEX1",        "DT_TEX2",        "DT_TEX3",   "DT_TANGENT"};

const char* const VertexFormat::DATAFORMAT_NAMES[DF_SIZE] = {
    "NONE", "S_32",  "S_16",  "S_8",  "V2_32", "V2_16",  "V2_8",   "V3_32", "V3_16",
    "V3_8", "V4_32", "V4_16", "V4_8", "V4_5",  "V2_16F", "V3_16F", "V4_16F"};

// Every slot starts as format 0, whose DATAFORMAT_NAMES entry is NONE; alignments of 1 add no
// padding.
VertexFormat::VertexFormat() : m_formats{}, m_align(1), m_alignEach(1) {}

VertexFormat& VertexFormat::addPosition(DataFormat format) {
  setDataFormat(DT_POSITION, format);
  return *this;
}

VertexFormat& VertexFormat::addTransformedPosition(DataFormat format) {
  setDataFormat(DT_POSITIONT, format);
  return *this;
}

VertexFormat& VertexFormat::addWeights(DataFormat weights, DataFormat indices) {
  setDataFormat(DT_BONEWEIGHTS, weights);
  setDataFormat(DT_BONEINDICES, indices);
  return *this;
}

VertexFormat& VertexFormat::addNormal(DataFormat format) {
  setDataFormat(DT_NORMAL, format);
  return *this;
}

VertexFormat& VertexFormat::addDiffuse(DataFormat format) {
  setDataFormat(DT_DIFFUSE, format);
  return *this;
}

VertexFormat& VertexFormat::addSpecular(DataFormat format) {
  setDataFormat(DT_SPECULAR, format);
  return *this;
}

VertexFormat& VertexFormat::addTangent(DataFormat format) {
  setDataFormat(DT_TANGENT, format);
  return *this;
}

// Fills the first empty layer that textureCoordinates finds; once four layers are set, further
// calls change nothing and throw nothing.
VertexFormat& VertexFormat::addTextureCoordinate(DataFormat format) {
  const int layer = textureCoordinates();
  if (layer < 4) {
    setDataFormat(DataType(DT_TEX0 + layer), format);
  }
  return *this;
}

// Two types share a byte: an even type uses the low nibble and an odd type the high one. Example:
// type 5 goes to the high nibble of byte 2.
void VertexFormat::setDataFormat(DataType type, DataFormat format) {
  if (type < 0 || type >= DT_SIZE) {
    lang::throwError(GraphicsException(lang::Format("Invalid vertex data type {0}", int(type))));
  }
  // A slot is 4 bits wide.
  if (format < 0 || format > 15) {
    lang::throwError(GraphicsException(
        lang::Format("Vertex data format {0} cannot be stored in a vertex format", int(format))));
  }
  uint8_t& byte = m_formats[type / 2];
  if (type & 1) {
    // The mask keeps the other type's nibble, so setting one type never changes its neighbour.
    byte = uint8_t((byte & 0x0F) | (format << 4));
  } else {
    byte = uint8_t((byte & 0xF0) | format);
  }
}

void VertexFormat::setAlign(int align) {
  if (!isAlignment(align)) {
    lang::throwError(GraphicsException(lang::Format("Invalid vertex alignment {0}", align)));
  }
  m_align = uint8_t(align);
}

void VertexFormat::setAlignEach(int align) {
  if (!isAlignment(align)) {
    lang::throwError(GraphicsException(lang::Format("Invalid vertex alignment {0}", align)));
  }
  m_alignEach = uint8_t(align);
}

// Counts layers from DT_TEX0 up to the first empty one, so a set DT_TEX2 after an empty DT_TEX1 is
// not counted.
int VertexFormat::textureCoordinates() const {
  int layers = 0;
  while (layers < 4 && getDataFormat(DataType(DT_TEX0 + layers)) != NONE) {
    ++layers;
  }
  return layers;
}

VertexFormat::DataFormat VertexFormat::getTextureCoordinateFormat(int layer) const {
  return layer >= 0 && layer < 4 ? getDataFormat(DataType(DT_TEX0 + layer)) : NONE;
}

// Each element is padded to m_alignEach, then the sum to m_align. Example: V3_32, V4_8 and V2_16F
// with alignEach 1 sum to 12 + 4 + 4 = 20, which align 16 rounds to 32.
int VertexFormat::vertexSize() const {
  int size = 0;
  for (int type = 0; type < DT_SIZE; ++type) {
    const DataFormat format = getDataFormat(DataType(type));
    if (format != NONE) {
      size += getDataSizeAligned(format, m_alignEach);
    }
  }
  return roundUp(size, m_align);
}

// Lists the set slots in DataType order. Example: "(DT_POSITION=V3_32, DT_TEX0=V2_32)".
lang::String VertexFormat::toString() const {
  lang::String text("(");
  bool first = true;
  for (int type = 0; type < DT_SIZE; ++type) {
    const DataFormat format = getDataFormat(DataType(type));
    if (format == NONE) {
      continue;
    }
    if (!first) {
      text += ", ";
    }
    first = false;
    text += DATATYPE_NAMES[type];
    text += "=";
    text += DATAFORMAT_NAMES[format];
  }
  text += ")";
  return text;
}

// Only the format slots are compared, so two formats that differ just in m_align or m_alignEach
// compare equal.
bool VertexFormat::operator==(const VertexFormat& other) const {
  return std::memcmp(m_formats, other.m_formats, sizeof m_formats) == 0;
}

const char* VertexFormat::toString(DataType type) {
  return type >= 0 && type < DT_SIZE ? DATATYPE_NAMES[type] : "<invalid>";
}

const char* VertexFormat::toString(DataFormat format) {
  return format >= 0 && format < DF_SIZE ? DATAFORMAT_NAMES[format] : "<invalid>";
}

// A null name or a name with no match returns DT_SIZE, the count of types, as the not-found value.
VertexFormat::DataType VertexFormat::toDataType(const char* name) {
  for (int i = 0; name && i < DT_SIZE; ++i) {
    if (std::strcmp(DATATYPE_NAMES[i], name) == 0) {
      return DataType(i);
    }
  }
  return DT_SIZE;
}

VertexFormat::DataFormat VertexFormat::toDataFormat(const char* name) {
  for (int i = 0; name && i < DF_SIZE; ++i) {
    if (std::strcmp(DATAFORMAT_NAMES[i], name) == 0) {
      return DataFormat(i);
    }
  }
  return DF_SIZE;
}

// 0 for the empty format and for any out-of-range value.
int VertexFormat::getDataSize(DataFormat format) {
  return info(format).bytes;
}

int VertexFormat::getDataSizeAligned(DataFormat format, int align) {
  return roundUp(getDataSize(format), align);
}

int VertexFormat::getDataDim(DataFormat format) {
  return info(format).components;
}

// Rounds the array size up to a multiple of 4 bytes. Example: 3 items of S_8 take 4 bytes and 3 of
// V3_16 take 20.
int VertexFormat::getDataSize(DataFormat format, int count) {
  return (getDataSize(format) * count + 3) & ~3;
}

// Components the format lacks read as 0. Integer values are not normalized: a stored 31 reads as
// 31.0. For the empty format *out is left untouched.
void VertexFormat::getData(DataFormat format, const void* item, math::float4* out) {
  const FormatInfo& f = info(format);
  if (f.storage == NOTHING) {
    return;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(item);
  math::float4 v(0.0f, 0.0f, 0.0f, 0.0f);
  if (f.storage == PACKED_5551) {
    uint16_t word;
    std::memcpy(&word, bytes, 2);
    // Bits 0-4 become x, 5-9 y, 10-14 z and bit 15 w.
    v = math::float4(float(word & 31), float((word >> 5) & 31), float((word >> 10) & 31),
                     float(word >> 15));
  } else {
    for (int i = 0; i < f.components; ++i) {
      float value = 0.0f;
      switch (f.storage) {
        case FLOAT32:
          std::memcpy(&value, bytes + 4 * i, 4);
          break;
        case INT16: {
          int16_t s;
          std::memcpy(&s, bytes + 2 * i, 2);
          value = float(s);
          break;
        }
        case INT8:
          // Bytes are read as signed, so 0xFF reads as -1.0.
          value = float(int8_t(bytes[i]));
          break;
        // The only storage left at this point is HALF.
        default: {
          uint16_t h;
          std::memcpy(&h, bytes + 2 * i, 2);
          value = surface::halfToFloat(h);
          break;
        }
      }
      setComponent(v, i, value);
    }
  }
  *out = v;
}

// Writes only the format's own components; the empty format writes nothing.
void VertexFormat::setData(DataFormat format, void* item, const math::float4& value) {
  const FormatInfo& f = info(format);
  uint8_t* bytes = static_cast<uint8_t*>(item);
  if (f.storage == PACKED_5551) {
    const uint16_t word =
        uint16_t((lang::saturatedInt(value.x) & 31) | ((lang::saturatedInt(value.y) & 31) << 5) |
                 ((lang::saturatedInt(value.z) & 31) << 10) |
                 (lang::saturatedInt(value.w) != 0 ? 0x8000 : 0));
    std::memcpy(bytes, &word, 2);
    return;
  }
  for (int i = 0; i < f.components; ++i) {
    const float c = component(value, i);
    switch (f.storage) {
      case FLOAT32:
        std::memcpy(bytes + 4 * i, &c, 4);
        break;
      case INT16: {
        // The low 16 bits of the (saturated) integer, as the format stores no more.
        const uint16_t s = uint16_t(uint32_t(lang::saturatedInt(c)));
        std::memcpy(bytes + 2 * i, &s, 2);
        break;
      }
      case INT8:
        // Only the low byte is kept. Example: 300.0 converts to 300 and stores as 44.
        bytes[i] = uint8_t(uint32_t(lang::saturatedInt(c)));
        break;
      case HALF: {
        const uint16_t h = surface::floatToHalf(c);
        std::memcpy(bytes + 2 * i, &h, 2);
        break;
      }
      default:
        break;
    }
  }
}

// With equal formats items are copied as raw bytes: one memmove when both arrays are packed at the
// item size, otherwise one per item. Different formats go item by item through a float4 and the
// item reader and writer. A count of 0 or less copies nothing.
void VertexFormat::copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src,
                            int srcPitch, DataFormat srcFormat, int count) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  if (dstFormat == srcFormat) {
    const int size = getDataSize(dstFormat);
    if (dstPitch == size && srcPitch == size) {
      if (count > 0 && size > 0) {
        std::memmove(d, s, size_t(size) * size_t(count));
      }
      return;
    }
    for (int i = 0; i < count; ++i) {
      std::memmove(d + ptrdiff_t(i) * dstPitch, s + ptrdiff_t(i) * srcPitch, size_t(size));
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    math::float4 v(0.0f, 0.0f, 0.0f, 0.0f);
    getData(srcFormat, s + ptrdiff_t(i) * srcPitch, &v);
    setData(dstFormat, d + ptrdiff_t(i) * dstPitch, v);
  }
}

// Always goes through a float4, even for equal formats, as each component becomes value * scale +
// bias before it is written.
void VertexFormat::copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src,
                            int srcPitch, DataFormat srcFormat, const math::float4& scale,
                            const math::float4& bias, int count) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (int i = 0; i < count; ++i) {
    math::float4 v(0.0f, 0.0f, 0.0f, 0.0f);
    getData(srcFormat, s + ptrdiff_t(i) * srcPitch, &v);
    v = math::float4(v.x * scale.x + bias.x, v.y * scale.y + bias.y, v.z * scale.z + bias.z,
                     v.w * scale.w + bias.w);
    setData(dstFormat, d + ptrdiff_t(i) * dstPitch, v);
  }
}

namespace {

// Readers of position i of a packed V3 array, typed so that the bound loops inline them
// instead of going through the generic item reader vertex by vertex.
struct Float32Positions {
  // Positions packed 12 bytes apart, three floats each.
  const uint8_t* bytes;
  void operator()(int i, float* p) const { std::memcpy(p, bytes + ptrdiff_t(i) * 12, 12); }
};

// Positions packed 6 bytes apart, three int16_t each, read as integer values without normalizing.
struct Int16Positions {
  const uint8_t* bytes;
  void operator()(int i, float* p) const {
    int16_t s[3];
    std::memcpy(s, bytes + ptrdiff_t(i) * 6, 6);
    p[0] = float(s[0]);
    p[1] = float(s[1]);
    p[2] = float(s[2]);
  }
};

struct HalfPositions {
  const uint8_t* bytes;
  void operator()(int i, float* p) const {
    uint16_t h[3];
    std::memcpy(h, bytes + ptrdiff_t(i) * 6, 6);
    p[0] = surface::halfToFloat(h[0]);
    p[1] = surface::halfToFloat(h[1]);
    p[2] = surface::halfToFloat(h[2]);
  }
};

// Four packed V3_32 positions are twelve floats in three vector registers; lane j of
// them always holds component j % 3, so the bound loops keep per-lane results and fold
// them into components at the end. The arithmetic per component is the scalar loop's,
// so both give the same bounds to the bit.
#if VX_BOUND_SSE
void foldLanes(__m128 a, __m128 b, __m128 c, bool lowest, float* out) {
  // Folds into the values already in out, so the bounds of the scalar part and the vector part
  // combine.
  float lanes[12];
  _mm_storeu_ps(lanes, a);
  _mm_storeu_ps(lanes + 4, b);
  _mm_storeu_ps(lanes + 8, c);
  for (int j = 0; j < 12; ++j) {
    const int k = j % 3;
    out[k] =
        lowest ? (lanes[j] < out[k] ? lanes[j] : out[k]) : (lanes[j] > out[k] ? lanes[j] : out[k]);
  }
}

// The first count / 4 * 4 positions; returns how many it took.
int packedMinMax(const float* values, int count, float* low, float* high) {
  // Every lane starts from low[0] and high[0]; boundOf calls this with all three components equal
  // (plus and minus the largest float), so each lane starts right for its component.
  const int chunks = count / 4;
  __m128 low0 = _mm_set1_ps(low[0]);
  __m128 low1 = low0;
  __m128 low2 = low0;
  __m128 high0 = _mm_set1_ps(high[0]);
  __m128 high1 = high0;
  __m128 high2 = high0;
  for (int i = 0; i < chunks; ++i) {
    const float* chunk = values + ptrdiff_t(i) * 12;
    const __m128 a = _mm_loadu_ps(chunk);
    const __m128 b = _mm_loadu_ps(chunk + 4);
    const __m128 c = _mm_loadu_ps(chunk + 8);
    // minps(x, y) is x < y ? x : y, the scalar loop's choice, NaN included.
    low0 = _mm_min_ps(a, low0);
    low1 = _mm_min_ps(b, low1);
    low2 = _mm_min_ps(c, low2);
    high0 = _mm_max_ps(a, high0);
    high1 = _mm_max_ps(b, high1);
    high2 = _mm_max_ps(c, high2);
  }
  foldLanes(low0, low1, low2, true, low);
  foldLanes(high0, high1, high2, false, high);
  // Example: count 10 gives 2 chunks, so 8 positions here and 2 left to the scalar loop.
  return chunks * 4;
}

// The largest squared distance of the first count / 4 * 4 positions from centre, into
// largest; returns how many it took.
int packedLargestSquare(const float* values, int count, float scale, const float* bias,
                        const float* centre, float* largest) {
  const int chunks = count / 4;
  const __m128 scales = _mm_set1_ps(scale);
  // bias and centre are rotated to match the lanes: b starts with y1, so bias1 starts at component
  // 1.
  const __m128 bias0 = _mm_setr_ps(bias[0], bias[1], bias[2], bias[0]);
  const __m128 bias1 = _mm_setr_ps(bias[1], bias[2], bias[0], bias[1]);
  const __m128 bias2 = _mm_setr_ps(bias[2], bias[0], bias[1], bias[2]);
  const __m128 centre0 = _mm_setr_ps(centre[0], centre[1], centre[2], centre[0]);
  const __m128 centre1 = _mm_setr_ps(centre[1], centre[2], centre[0], centre[1]);
  const __m128 centre2 = _mm_setr_ps(centre[2], centre[0], centre[1], centre[2]);
  float best = *largest;
  for (int i = 0; i < chunks; ++i) {
    const float* chunk = values + ptrdiff_t(i) * 12;
    const __m128 d0 =
        _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(chunk), scales), bias0), centre0);
    const __m128 d1 =
        _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(chunk + 4), scales), bias1), centre1);
    const __m128 d2 =
        _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(chunk + 8), scales), bias2), centre2);
    float squares[12];
    _mm_storeu_ps(squares, _mm_mul_ps(d0, d0));
    _mm_storeu_ps(squares + 4, _mm_mul_ps(d1, d1));
    _mm_storeu_ps(squares + 8, _mm_mul_ps(d2, d2));
    // Each run of three squares is one position, added in x, y, z order as the scalar loop adds
    // them.
    for (int v = 0; v < 12; v += 3) {
      const float squared = squares[v] + squares[v + 1] + squares[v + 2];
      best = squared > best ? squared : best;
    }
  }
  *largest = best;
  return chunks * 4;
}
#endif

// A NaN component is passed over, as std::fmin and std::fmax pass it over.
template <class Read>
void boundOf(const Read& read, int count, const math::float4& scaleBias, math::float4* min,
             math::float4* max, float* radius) {
  // Bounds start at plus and minus the largest float, so any finite position replaces them.
  const float far = std::numeric_limits<float>::max();
  float low[3] = {far, far, far};
  float high[3] = {-far, -far, -far};
  // Where the scalar loop resumes after the vector part.
  int first = 0;
#if VX_BOUND_SSE
  // Only float positions can be read straight as a float array.
  if constexpr (std::is_same<Read, Float32Positions>::value) {
    first = packedMinMax(reinterpret_cast<const float*>(read.bytes), count, low, high);
  }
#endif
  for (int i = first; i < count; ++i) {
    float p[3];
    read(i, p);
    for (int k = 0; k < 3; ++k) {
      low[k] = p[k] < low[k] ? p[k] : low[k];
      high[k] = p[k] > high[k] ? p[k] : high[k];
    }
  }
  // x of scaleBias is one scale for all axes; y, z and w are the biases of x, y and z. They apply
  // to the raw bounds after the scan.
  const float scale = scaleBias.x;
  const float bias[3] = {scaleBias.y, scaleBias.z, scaleBias.w};
  *min = math::float4(low[0] * scale + bias[0], low[1] * scale + bias[1], low[2] * scale + bias[2],
                      0.0f);
  *max = math::float4(high[0] * scale + bias[0], high[1] * scale + bias[1],
                      high[2] * scale + bias[2], 0.0f);
  // The radius is measured from the centre of the box, not from any smallest enclosing sphere.
  const float centre[3] = {(min->x + max->x) * 0.5f, (min->y + max->y) * 0.5f,
                           (min->z + max->z) * 0.5f};
  float largest = 0.0f;
  first = 0;
#if VX_BOUND_SSE
  if constexpr (std::is_same<Read, Float32Positions>::value) {
    first = packedLargestSquare(reinterpret_cast<const float*>(read.bytes), count, scale, bias,
                                centre, &largest);
  }
#endif
  for (int i = first; i < count; ++i) {
    float p[3];
    read(i, p);
    const float dx = p[0] * scale + bias[0] - centre[0];
    const float dy = p[1] * scale + bias[1] - centre[1];
    const float dz = p[2] * scale + bias[2] - centre[2];
    const float squared = dx * dx + dy * dy + dz * dz;
    largest = squared > largest ? squared : largest;
  }
  *radius = std::sqrt(largest);
}

}  // namespace

void VertexFormat::getBound(const void* positions, DataFormat format, int count,
                            const math::float4& scaleBias, math::float4* min, math::float4* max,
                            float* radius) {
  // An empty set bounds to zeros; formats other than V3_32, V3_16 and V3_16F leave the outputs
  // untouched.
  if (count <= 0) {
    *min = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
    *max = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
    *radius = 0.0f;
    return;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(positions);
  switch (format) {
    case V3_32:
      boundOf(Float32Positions{bytes}, count, scaleBias, min, max, radius);
      break;
    case V3_16:
      boundOf(Int16Positions{bytes}, count, scaleBias, min, max, radius);
      break;
    case V3_16F:
      boundOf(HalfPositions{bytes}, count, scaleBias, min, max, radius);
      break;
    default:
      break;
  }
}

}  // namespace gr
