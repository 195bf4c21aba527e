// Pixel conversion between formats: rows through the channel masks, rectangles row by
// row, and block-compressed sources through the block decoders.

#include "gr/SurfaceFormat.h"
#include "gr/SurfaceFormat_internal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gr {

using namespace surface;

namespace {

const int CHANNELS = 4;

// Per-channel layout of one colour format, computed once per conversion.
struct Layout {
  uint32_t mask[CHANNELS];
  int shift[CHANNELS];  // lowest set bit, 32 for an empty mask
  int bits[CHANNELS];
};

Layout layoutOf(const FormatDesc& desc) {
  Layout layout;
  for (int c = 0; c < CHANNELS; ++c) {
    const uint32_t mask = desc.mask[c];
    layout.mask[c] = mask;
    layout.shift[c] = 32;
    layout.bits[c] = 0;
    for (int bit = 0; bit < 32; ++bit) {
      if (mask & (1u << bit)) {
        if (layout.shift[c] == 32) {
          layout.shift[c] = bit;
        }
        ++layout.bits[c];
      }
    }
  }
  return layout;
}

// Bytes read or written for one colour value of a packed format.
int valueBytes(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 16:
      return 2;
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 1;
  }
}

uint32_t loadLE(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | p[i];
  }
  return value;
}

void storeLE(uint8_t* p, int bytes, uint32_t value) {
  for (int i = 0; i < bytes; ++i) {
    p[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

float loadFloat(const uint8_t* p) {
  float value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void storeFloat(uint8_t* p, float value) {
  std::memcpy(p, &value, sizeof value);
}

// A float channel in 8 bits: below 0 gives 0, above 1 gives 255, NaN gives 0.
int floatToByte(float value) {
  if (!(value >= 0.0f)) {
    return 0;
  }
  if (value > 1.0f) {
    return 255;
  }
  return static_cast<int>(value * 255.0f);
}

bool wholeBytes(int bitsPerPixel) {
  return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

// The byte that holds an 8-bit channel mask, or -1 when the mask is not a whole byte.
int maskByte(uint32_t mask) {
  for (int byte = 0; byte < 4; ++byte) {
    if (mask == (0xFFu << (8 * byte))) {
      return byte;
    }
  }
  return -1;
}

// One pixel between the reading and the writing half of a conversion.
struct Colour {
  int value[CHANNELS];   // 8-bit channels of an integer source
  float real[CHANNELS];  // channels of a float source
};

// Converts rows from one source format into one destination format. Everything that
// depends only on the two formats and palettes is worked out once, at construction.
class RowConverter {
 public:
  RowConverter(SurfaceFormat::SurfaceFormatType dstType, const SurfaceFormat& dstPaletteFormat,
               const void* dstPalette, SurfaceFormat::SurfaceFormatType srcType,
               const SurfaceFormat& srcPaletteFormat, const void* srcPalette);

  void convert(uint8_t* dst, const uint8_t* src, int count);

 private:
  // Bytes of a source position holding the colour: the position itself or its palette entry.
  const uint8_t* colourAt(const uint8_t* src, int bit) const;
  void read(const uint8_t* colour, Colour& out) const;
  void write(const Colour& colour, uint8_t* dst, int bit) const;
  void writeValue(uint32_t value, uint8_t* dst, int bit) const;
  int nearestEntry(const int value[CHANNELS]) const;

  void prepareByteMap();
  void convertMapped(uint8_t* dst, const uint8_t* src, int count) const;
  void convertThroughPaletteCache(uint8_t* dst, const uint8_t* src, int count);
  void convertGeneric(uint8_t* dst, const uint8_t* src, int count) const;

  bool m_sameType = false;
  bool m_skip = false;
  int m_srcBits = 0;
  int m_dstBits = 0;

  const uint8_t* m_srcPalette = nullptr;  // non-null when the source reads through it
  int m_srcEntryBytes = 0;
  const uint8_t* m_dstPalette = nullptr;  // non-null when the destination indexes it
  int m_dstEntryBytes = 0;
  int m_dstEntries = 0;

  const HdrInfo* m_srcFloat = nullptr;
  const HdrInfo* m_dstFloat = nullptr;
  int m_srcValueBytes = 1;
  int m_dstValueBytes = 1;
  int m_dstEntryValueBytes = 1;
  Layout m_src;  // the source colour format
  Layout m_dst;  // the destination colour format (the palette's when indexing one)

  // Whole-byte formats convert by moving bytes: source byte per destination byte, -1 = 0xFF.
  bool m_mapped = false;
  int m_map[4] = {-1, -1, -1, -1};

  // Palette sources: each entry converted once, on first use.
  bool m_cachePalette = false;
  uint8_t m_cached[256 / 8] = {};
  uint8_t m_cache[256 * 16] = {};
};

RowConverter::RowConverter(SurfaceFormat::SurfaceFormatType dstType,
                           const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                           SurfaceFormat::SurfaceFormatType srcType,
                           const SurfaceFormat& srcPaletteFormat, const void* srcPalette) {
  const SurfaceFormat dstFormat(dstType);
  const SurfaceFormat srcFormat(srcType);
  m_srcBits = describe(srcType).bitsPerPixel;
  m_dstBits = describe(dstType).bitsPerPixel;
  if (srcType == dstType) {
    m_sameType = true;
    return;
  }
  // Formats without a layout (UNKNOWN, numbers outside the table) have nothing to
  // convert, and reading one byte per pixel from them could run past their buffer.
  if (dstFormat.compressed() || srcFormat.compressed() || m_srcBits == 0 || m_dstBits == 0) {
    m_skip = true;
    return;
  }

  SurfaceFormat::SurfaceFormatType srcColour = srcType;
  if (isPalette(srcType) && srcPalette) {
    srcColour = srcPaletteFormat.type();
    m_srcPalette = static_cast<const uint8_t*>(srcPalette);
    m_srcEntryBytes = describe(srcColour).bitsPerPixel / 8;
  }
  SurfaceFormat::SurfaceFormatType dstColour = dstType;
  if (isPalette(dstType) && dstPalette) {
    dstColour = dstPaletteFormat.type();
    m_dstPalette = static_cast<const uint8_t*>(dstPalette);
    m_dstEntryBytes = describe(dstColour).bitsPerPixel / 8;
    m_dstEntries = dstFormat.paletteEntries();
    m_dstEntryValueBytes = valueBytes(describe(dstColour).bitsPerPixel);
  }
  m_src = layoutOf(describe(srcColour));
  m_dst = layoutOf(describe(dstColour));
  m_srcFloat = hdrInfo(srcColour);
  m_dstFloat = m_dstPalette ? nullptr : hdrInfo(dstColour);
  m_srcValueBytes = valueBytes(describe(srcColour).bitsPerPixel);
  m_dstValueBytes = valueBytes(m_dstBits);

  prepareByteMap();
  m_cachePalette = m_srcPalette && m_dstBits % 8 == 0;
}

void RowConverter::prepareByteMap() {
  if (!wholeBytes(m_srcBits) || !wholeBytes(m_dstBits) || m_srcPalette || m_dstPalette ||
      m_srcFloat || m_dstFloat) {
    return;
  }
  for (int c = 0; c < CHANNELS; ++c) {
    if ((m_src.mask[c] != 0 && maskByte(m_src.mask[c]) < 0) ||
        (m_dst.mask[c] != 0 && maskByte(m_dst.mask[c]) < 0)) {
      return;
    }
  }
  // Same order as the general writer, so that overlapping masks (L8, A8L8) end alike.
  for (int c = 0; c < CHANNELS; ++c) {
    if (m_dst.mask[c] != 0) {
      m_map[maskByte(m_dst.mask[c])] = m_src.mask[c] != 0 ? maskByte(m_src.mask[c]) : -1;
    }
  }
  m_mapped = true;
}

const uint8_t* RowConverter::colourAt(const uint8_t* src, int bit) const {
  if (!m_srcPalette) {
    return src;
  }
  int index = *src;
  if (m_srcBits == 4) {
    index = bit == 0 ? index >> 4 : index & 0x0F;
  }
  return m_srcPalette + index * m_srcEntryBytes;
}

void RowConverter::read(const uint8_t* colour, Colour& out) const {
  if (m_srcFloat) {
    const float missing[CHANNELS] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int c = 0; c < CHANNELS; ++c) {
      const int component = m_srcFloat->component[c];
      if (component < 0) {
        out.real[c] = missing[c];
      } else if (m_srcFloat->bitsPerComponent == 16) {
        out.real[c] = halfToFloat(static_cast<uint16_t>(loadLE(colour + component * 2, 2)));
      } else {
        out.real[c] = loadFloat(colour + component * 4);
      }
    }
    return;
  }
  const uint32_t value = loadLE(colour, m_srcValueBytes);
  for (int c = 0; c < CHANNELS; ++c) {
    out.value[c] = m_src.mask[c] == 0 ? 0
                                      : static_cast<int>(((value & m_src.mask[c]) >> m_src.shift[c])
                                                         << (8 - m_src.bits[c]));
  }
}

int RowConverter::nearestEntry(const int value[CHANNELS]) const {
  int best = 1 << 30;
  int bestIndex = -1;
  for (int i = 0; i < m_dstEntries; ++i) {
    const uint32_t entry = loadLE(m_dstPalette + i * m_dstEntryBytes, m_dstEntryValueBytes);
    int sum = 0;
    for (int c = 0; c < CHANNELS; ++c) {
      const int channel = m_dst.mask[c] == 0
                              ? 0
                              : static_cast<int>(((entry & m_dst.mask[c]) >> m_dst.shift[c])
                                                 << (8 - m_dst.bits[c]));
      const int difference = channel - value[c];
      sum += difference * difference;
    }
    if (sum < best) {
      best = sum;
      bestIndex = i;
      if (sum == 0) {
        break;
      }
    }
  }
  return bestIndex;
}

void RowConverter::writeValue(uint32_t value, uint8_t* dst, int bit) const {
  if (m_dstBits == 4) {
    const uint8_t nibble = value & 0x0F;
    *dst = bit == 0 ? static_cast<uint8_t>((*dst & 0x0F) | (nibble << 4))
                    : static_cast<uint8_t>((*dst & 0xF0) | nibble);
  } else if (wholeBytes(m_dstBits)) {
    storeLE(dst, m_dstBits / 8, value);
  }
}

void RowConverter::write(const Colour& colour, uint8_t* dst, int bit) const {
  if (m_dstFloat) {
    for (int c = 0; c < CHANNELS; ++c) {
      const int component = m_dstFloat->component[c];
      if (component < 0) {
        continue;
      }
      const float real = m_srcFloat ? colour.real[c] : colour.value[c] * (1.0f / 255.0f);
      if (m_dstFloat->bitsPerComponent == 16) {
        storeLE(dst + component * 2, 2, floatToHalf(real));
      } else {
        storeFloat(dst + component * 4, real);
      }
    }
    return;
  }
  int value[CHANNELS];
  for (int c = 0; c < CHANNELS; ++c) {
    value[c] = m_srcFloat ? floatToByte(colour.real[c]) : colour.value[c];
  }
  if (m_dstPalette) {
    writeValue(static_cast<uint32_t>(nearestEntry(value)), dst, bit);
    return;
  }
  uint32_t packed = 0xFFFFFFFFu;
  for (int c = 0; c < CHANNELS; ++c) {
    const uint32_t mask = m_dst.mask[c];
    if (mask == 0) {
      continue;
    }
    packed &= ~mask;
    if (!m_srcFloat && m_src.mask[c] == 0) {
      // A channel the source lacks comes out full: opaque alpha, white from alpha only.
      packed |= mask;
    } else {
      packed |= (static_cast<uint32_t>(value[c]) >> (8 - m_dst.bits[c])) << m_dst.shift[c];
    }
  }
  writeValue(packed, dst, bit);
}

void RowConverter::convertGeneric(uint8_t* dst, const uint8_t* src, int count) const {
  int srcBit = 0;
  int dstBit = 0;
  Colour colour = {};
  for (int i = 0; i < count; ++i) {
    read(colourAt(src, srcBit), colour);
    write(colour, dst, dstBit);
    srcBit += m_srcBits;
    src += srcBit >> 3;
    srcBit &= 7;
    dstBit += m_dstBits;
    dst += dstBit >> 3;
    dstBit &= 7;
  }
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "pixels are moved through registers in little-endian order");

// Moves whole bytes within a pixel held in a register: each destination byte is a
// source byte or 0xFF.
template <int SrcBytes, int DstBytes>
void moveBytes(uint8_t* dst, const uint8_t* src, int count, const int* map) {
  uint32_t filled = 0;
  uint32_t mask[DstBytes];
  int shift[DstBytes];
  for (int k = 0; k < DstBytes; ++k) {
    if (map[k] < 0) {
      filled |= 0xFFu << (8 * k);
      mask[k] = 0;
      shift[k] = 0;
    } else {
      mask[k] = 0xFFu << (8 * k);
      shift[k] = 8 * (map[k] - k);
    }
  }
  for (int i = 0; i < count; ++i) {
    uint32_t value = 0;
    std::memcpy(&value, src, SrcBytes);
    uint32_t out = filled;
    for (int k = 0; k < DstBytes; ++k) {
      out |= (shift[k] >= 0 ? value >> shift[k] : value << -shift[k]) & mask[k];
    }
    std::memcpy(dst, &out, DstBytes);
    src += SrcBytes;
    dst += DstBytes;
  }
}

template <int SrcBytes>
void moveBytesTo(int dstBytes, uint8_t* dst, const uint8_t* src, int count, const int* map) {
  switch (dstBytes) {
    case 1:
      moveBytes<SrcBytes, 1>(dst, src, count, map);
      break;
    case 2:
      moveBytes<SrcBytes, 2>(dst, src, count, map);
      break;
    case 3:
      moveBytes<SrcBytes, 3>(dst, src, count, map);
      break;
    default:
      moveBytes<SrcBytes, 4>(dst, src, count, map);
      break;
  }
}

// The commonest widening, three colour bytes kept in place and a fourth byte of 0xFF
// (R8G8B8 or X8R8G8B8 to A8R8G8B8), in a loop the compiler can unroll.
template <int SrcBytes>
void addOpaqueByte(uint8_t* dst, const uint8_t* src, int count) {
  for (int i = 0; i < count; ++i) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = 0xFF;
    src += SrcBytes;
    dst += 4;
  }
}

void RowConverter::convertMapped(uint8_t* dst, const uint8_t* src, int count) const {
  const int dstBytes = m_dstBits / 8;
  if (dstBytes == 4 && m_map[0] == 0 && m_map[1] == 1 && m_map[2] == 2 && m_map[3] < 0) {
    if (m_srcBits == 24) {
      addOpaqueByte<3>(dst, src, count);
      return;
    }
    if (m_srcBits == 32) {
      addOpaqueByte<4>(dst, src, count);
      return;
    }
  }
  switch (m_srcBits / 8) {
    case 1:
      moveBytesTo<1>(dstBytes, dst, src, count, m_map);
      break;
    case 2:
      moveBytesTo<2>(dstBytes, dst, src, count, m_map);
      break;
    case 3:
      moveBytesTo<3>(dstBytes, dst, src, count, m_map);
      break;
    default:
      moveBytesTo<4>(dstBytes, dst, src, count, m_map);
      break;
  }
}

void RowConverter::convertThroughPaletteCache(uint8_t* dst, const uint8_t* src, int count) {
  const int dstBytes = m_dstBits / 8;
  int srcBit = 0;
  Colour colour = {};
  for (int i = 0; i < count; ++i) {
    int index = *src;
    if (m_srcBits == 4) {
      index = srcBit == 0 ? index >> 4 : index & 0x0F;
    }
    uint8_t* entry = m_cache + index * dstBytes;
    if (!(m_cached[index >> 3] & (1 << (index & 7)))) {
      read(m_srcPalette + index * m_srcEntryBytes, colour);
      write(colour, entry, 0);
      m_cached[index >> 3] = static_cast<uint8_t>(m_cached[index >> 3] | (1 << (index & 7)));
    }
    std::memcpy(dst, entry, dstBytes);
    dst += dstBytes;
    srcBit += m_srcBits;
    src += srcBit >> 3;
    srcBit &= 7;
  }
}

void RowConverter::convert(uint8_t* dst, const uint8_t* src, int count) {
  if (count <= 0 || m_skip) {
    return;
  }
  if (m_sameType) {
    // Whole bytes, so that the last pixel of an odd P4 row is not lost.
    std::memcpy(dst, src, (static_cast<size_t>(count) * m_srcBits + 7) / 8);
  } else if (m_mapped) {
    convertMapped(dst, src, count);
  } else if (m_cachePalette) {
    convertThroughPaletteCache(dst, src, count);
  } else {
    convertGeneric(dst, src, count);
  }
}

// Pixels of a compressed row decoded per piece before conversion.
const int DECODE_PIECE = 256;

}  // namespace

void SurfaceFormat::copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat,
                               const void* dstPalette, const SurfaceFormat& srcFormat,
                               const void* src, const SurfaceFormat& srcPaletteFormat,
                               const void* srcPalette, int count) const {
  RowConverter converter(m_type, dstPaletteFormat, dstPalette, srcFormat.type(), srcPaletteFormat,
                         srcPalette);
  converter.convert(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), count);
}

void SurfaceFormat::copyPixels(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat,
                               const void* dstPalette, const SurfaceFormat& srcFormat,
                               const void* src, int srcPitch, const SurfaceFormat& srcPaletteFormat,
                               const void* srcPalette, int width, int height) const {
  if (height < 1 || width < 1) {
    return;
  }
  uint8_t* dstRow = static_cast<uint8_t*>(dst);
  const uint8_t* srcBytes = static_cast<const uint8_t*>(src);
  const SurfaceFormatType srcType = srcFormat.type();
  switch (srcType) {
    case DXT1:
    case DXT3:
    case DXT5:
    case ETC1_RGB_4BPP:
      break;
    case RGB_PVRTC_GL_2BPP:
    case RGBA_PVRTC_GL_2BPP:
    case RGB_PVRTC_GL_4BPP:
    case RGBA_PVRTC_GL_4BPP:
      return;
    default: {
      RowConverter converter(m_type, dstPaletteFormat, dstPalette, srcType, srcPaletteFormat,
                             srcPalette);
      for (int y = 0; y < height; ++y) {
        converter.convert(dstRow + static_cast<ptrdiff_t>(y) * dstPitch,
                          srcBytes + static_cast<ptrdiff_t>(y) * srcPitch, width);
      }
      return;
    }
  }

  // Block-compressed source: decode pieces of a row to A8R8G8B8, then convert them.
  RowConverter converter(m_type, dstPaletteFormat, dstPalette, A8R8G8B8, SurfaceFormat(), nullptr);
  // ETC1 blocks are addressed from the surface start, whole blocks per row.
  const int blockRowPitch = srcType == ETC1_RGB_4BPP ? (width + 3) / 4 * 8 : srcPitch;
  const int dstBits = bitsPerPixel();
  uint8_t decoded[DECODE_PIECE * 4];
  for (int y = 0; y < height; ++y) {
    uint8_t* out = dstRow + static_cast<ptrdiff_t>(y) * dstPitch;
    for (int x0 = 0; x0 < width; x0 += DECODE_PIECE) {
      const int pieceWidth = width - x0 < DECODE_PIECE ? width - x0 : DECODE_PIECE;
      for (int i = 0; i < pieceWidth; ++i) {
        const uint32_t argb = decodeCompressedPixel(srcType, srcBytes, blockRowPitch, x0 + i, y);
        decoded[i * 4 + 0] = static_cast<uint8_t>(argb);
        decoded[i * 4 + 1] = static_cast<uint8_t>(argb >> 8);
        decoded[i * 4 + 2] = static_cast<uint8_t>(argb >> 16);
        decoded[i * 4 + 3] = static_cast<uint8_t>(argb >> 24);
      }
      converter.convert(out, decoded, pieceWidth);
      out += static_cast<ptrdiff_t>(pieceWidth) * dstBits / 8;
    }
  }
}

}  // namespace gr
