#include "gr/VertexFormat.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "lang/Format.h"
#include "lang/Saturate.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"
#include "surface/SurfaceFormat_internal.h"

namespace gr {

namespace {

enum Storage { NOTHING, FLOAT32, INT16, INT8, HALF, PACKED_5551 };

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

const FormatInfo NO_FORMAT = {0, 0, NOTHING};

const FormatInfo& info(VertexFormat::DataFormat format) {
  return format >= 0 && format < VertexFormat::DF_SIZE ? FORMAT_INFO[format] : NO_FORMAT;
}

int roundUp(int value, int multiple) {
  return multiple > 1 ? (value + multiple - 1) / multiple * multiple : value;
}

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

const char* const VertexFormat::DATATYPE_NAMES[DT_SIZE] = {
    "DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES", "DT_NORMAL", "DT_DIFFUSE",
    "DT_SPECULAR", "DT_TEX0",      "DT_TEX1",        "DT_TEX2",        "DT_TEX3",   "DT_TANGENT"};

const char* const VertexFormat::DATAFORMAT_NAMES[DF_SIZE] = {
    "NONE", "S_32",  "S_16",  "S_8",  "V2_32", "V2_16",  "V2_8",   "V3_32", "V3_16",
    "V3_8", "V4_32", "V4_16", "V4_8", "V4_5",  "V2_16F", "V3_16F", "V4_16F"};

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

VertexFormat& VertexFormat::addTextureCoordinate(DataFormat format) {
  const int layer = textureCoordinates();
  if (layer < 4) {
    setDataFormat(DataType(DT_TEX0 + layer), format);
  }
  return *this;
}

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

VertexFormat::DataFormat VertexFormat::getDataFormat(DataType type) const {
  if (type < 0 || type >= DT_SIZE) {
    return NONE;
  }
  const uint8_t byte = m_formats[type / 2];
  return DataFormat((type & 1) ? byte >> 4 : byte & 0x0F);
}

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

bool VertexFormat::operator==(const VertexFormat& other) const {
  return std::memcmp(m_formats, other.m_formats, sizeof m_formats) == 0;
}

const char* VertexFormat::toString(DataType type) {
  return type >= 0 && type < DT_SIZE ? DATATYPE_NAMES[type] : "<invalid>";
}

const char* VertexFormat::toString(DataFormat format) {
  return format >= 0 && format < DF_SIZE ? DATAFORMAT_NAMES[format] : "<invalid>";
}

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

int VertexFormat::getDataSize(DataFormat format) {
  return info(format).bytes;
}

int VertexFormat::getDataSizeAligned(DataFormat format, int align) {
  return roundUp(getDataSize(format), align);
}

int VertexFormat::getDataDim(DataFormat format) {
  return info(format).components;
}

int VertexFormat::getDataSize(DataFormat format, int count) {
  return (getDataSize(format) * count + 3) & ~3;
}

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
          value = float(int8_t(bytes[i]));
          break;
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

void VertexFormat::getBound(const void* positions, DataFormat format, int count,
                            const math::float4& scaleBias, math::float4* min, math::float4* max,
                            float* radius) {
  if (count <= 0) {
    *min = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
    *max = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
    *radius = 0.0f;
    return;
  }
  if (format != V3_32 && format != V3_16 && format != V3_16F) {
    return;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(positions);
  const int size = getDataSize(format);
  // Integers compare as integers, which their float forms do exactly.
  math::float4 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max(), 0.0f);
  math::float4 high(-low.x, -low.y, -low.z, 0.0f);
  for (int i = 0; i < count; ++i) {
    math::float4 p;
    getData(format, bytes + ptrdiff_t(i) * size, &p);
    low = math::float4(std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z), 0.0f);
    high =
        math::float4(std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z), 0.0f);
  }
  const float scale = scaleBias.x;
  const math::float4 bias(scaleBias.y, scaleBias.z, scaleBias.w, 0.0f);
  *min = math::float4(low.x * scale + bias.x, low.y * scale + bias.y, low.z * scale + bias.z, 0.0f);
  *max =
      math::float4(high.x * scale + bias.x, high.y * scale + bias.y, high.z * scale + bias.z, 0.0f);
  const math::float4 centre((min->x + max->x) * 0.5f, (min->y + max->y) * 0.5f,
                            (min->z + max->z) * 0.5f, 0.0f);
  float largest = 0.0f;
  for (int i = 0; i < count; ++i) {
    math::float4 p;
    getData(format, bytes + ptrdiff_t(i) * size, &p);
    const float dx = p.x * scale + bias.x - centre.x;
    const float dy = p.y * scale + bias.y - centre.y;
    const float dz = p.z * scale + bias.z - centre.z;
    largest = std::fmax(largest, dx * dx + dy * dy + dz * dz);
  }
  *radius = std::sqrt(largest);
}

}  // namespace gr
