// Pixel conversion between formats: rows through the channel masks, rectangles row by
// row, and block-compressed sources through the block decoders. The pairs that images
// and textures use most take shortcuts that give the same bytes at close to the speed
// of a plain copy.

#include "surface/SurfaceFormat.h"
#include "surface/SurfaceFormat_internal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VX_X86_VECTORS 1
#endif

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
// depends only on the two formats and palettes is worked out once, at construction,
// including the path: the general per-pixel loop, or a shortcut that gives the same
// bytes faster for the pairs that images and textures use most.
class RowConverter {
 public:
  RowConverter(SurfaceFormat::SurfaceFormatType dstType, const SurfaceFormat& dstPaletteFormat,
               const void* dstPalette, SurfaceFormat::SurfaceFormatType srcType,
               const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
               bool shortcuts = true);

  ConversionPath path() const { return m_path; }
  void convert(uint8_t* dst, const uint8_t* src, int count);

 private:
  // Bytes of a source position holding the colour: the position itself or its palette entry.
  const uint8_t* colourAt(const uint8_t* src, int bit) const;
  void read(const uint8_t* colour, Colour& out) const;
  void write(const Colour& colour, uint8_t* dst, int bit) const;
  void writeValue(uint32_t value, uint8_t* dst, int bit) const;
  int nearestEntry(const int value[CHANNELS]) const;

  void choosePath();
  bool prepareByteMap();
  void prepareByteTables();
  uint32_t convertValue(uint32_t value) const;
  void convertGeneric(uint8_t* dst, const uint8_t* src, int count) const;
  template <int SrcBytes, int DstBytes>
  void convertThroughTables(uint8_t* dst, const uint8_t* src, int count) const;
  template <int SrcBytes>
  void convertThroughTablesTo(uint8_t* dst, const uint8_t* src, int count) const;
  template <int EntryBytes>
  void convertThroughPalette(uint8_t* dst, const uint8_t* src, int count);
  void prepareEntry(int index);
  bool prepareByteSources();
  void convert16To32(uint8_t* dst, const uint8_t* src, int count) const;

  ConversionPath m_path = PATH_GENERAL;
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

  // Whole-byte channels: the source byte of each destination byte, -1 for 0xFF.
  int m_map[4] = {-1, -1, -1, -1};
  // Bits set in every pixel of a 32-bit shortcut (a fourth byte the source lacks).
  uint32_t m_fill = 0;

  // Whole-byte integer formats: the destination value is the OR of one table entry per
  // source byte, because every destination bit is either fixed or a copy of one source bit.
  uint32_t m_tables[4][256];

  // 16-bit sources into 32-bit formats of byte channels: what fills each destination
  // byte, a source channel widened by shifts or (mask 0) nothing, ORed with fill.
  struct ByteSource {
    uint16_t mask;
    int shift;
    int widen;
    uint16_t fill;
  };
  ByteSource m_byteSources[4];

  // Palette sources: each entry converted once, on first use.
  bool m_ready[256] = {};
  int m_readyBelow = 0;  // entries 0 up to this one are all ready
  uint8_t m_entries[256 * 16];
};

RowConverter::RowConverter(SurfaceFormat::SurfaceFormatType dstType,
                           const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                           SurfaceFormat::SurfaceFormatType srcType,
                           const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
                           bool shortcuts) {
  const SurfaceFormat dstFormat(dstType);
  const SurfaceFormat srcFormat(srcType);
  m_srcBits = describe(srcType).bitsPerPixel;
  m_dstBits = describe(dstType).bitsPerPixel;
  if (srcType == dstType) {
    m_path = PATH_COPY;
    return;
  }
  // Formats without a layout (UNKNOWN, numbers outside the table) have nothing to
  // convert, and reading one byte per pixel from them could run past their buffer.
  if (dstFormat.compressed() || srcFormat.compressed() || m_srcBits == 0 || m_dstBits == 0) {
    m_path = PATH_NONE;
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
  if (shortcuts) {
    choosePath();
  }
}

void RowConverter::choosePath() {
  if (m_srcPalette) {
    // Entries are kept whole, so the destination must take whole bytes per pixel.
    if (m_dstBits % 8 == 0 && m_dstBits / 8 <= 16) {
      m_path = PATH_PALETTE;
    }
    return;
  }
  if (!wholeBytes(m_srcBits) || !wholeBytes(m_dstBits) || m_dstPalette || m_srcFloat ||
      m_dstFloat) {
    return;
  }
  if (prepareByteMap() && m_dstBits == 32) {
    const int* map = m_map;
    const bool sameOrder = map[0] == 0 && map[1] == 1 && map[2] == 2;
    const bool swapped = map[0] == 2 && map[1] == 1 && map[2] == 0;
    if (m_srcBits == 24 && map[3] < 0 && (sameOrder || swapped)) {
      m_path = sameOrder ? PATH_24_TO_32 : PATH_24_TO_32_SWAPPED;
      return;
    }
    if (m_srcBits == 32 && (map[3] < 0 || map[3] == 3) && (sameOrder || swapped)) {
      m_fill = map[3] < 0 ? 0xFF000000u : 0;
      m_path = sameOrder ? PATH_32_TO_32 : PATH_32_TO_32_SWAPPED;
      return;
    }
  }
  prepareByteTables();
  m_path =
      m_srcBits == 16 && m_dstBits == 32 && prepareByteSources() ? PATH_16_TO_32 : PATH_BYTE_TABLES;
}

bool RowConverter::prepareByteSources() {
  for (ByteSource& source : m_byteSources) {
    // Bytes outside every destination mask stay set.
    source = {0, 0, 0, 0xFF};
  }
  // Same order as the general writer, so that the last channel written to a byte wins.
  for (int c = 0; c < CHANNELS; ++c) {
    if (m_dst.mask[c] == 0) {
      continue;
    }
    const int byte = maskByte(m_dst.mask[c]);
    if (byte < 0) {
      return false;
    }
    if (m_src.mask[c] == 0) {
      m_byteSources[byte] = {0, 0, 0, 0xFF};
    } else {
      m_byteSources[byte] = {static_cast<uint16_t>(m_src.mask[c]), m_src.shift[c],
                             8 - m_src.bits[c], 0};
    }
  }
  return true;
}

bool RowConverter::prepareByteMap() {
  for (int c = 0; c < CHANNELS; ++c) {
    if ((m_src.mask[c] != 0 && maskByte(m_src.mask[c]) < 0) ||
        (m_dst.mask[c] != 0 && maskByte(m_dst.mask[c]) < 0)) {
      return false;
    }
  }
  // Same order as the general writer, so that overlapping masks (L8, A8L8) end alike.
  for (int c = 0; c < CHANNELS; ++c) {
    if (m_dst.mask[c] != 0) {
      m_map[maskByte(m_dst.mask[c])] = m_src.mask[c] != 0 ? maskByte(m_src.mask[c]) : -1;
    }
  }
  return true;
}

// One source value through the general reader and writer.
uint32_t RowConverter::convertValue(uint32_t value) const {
  uint8_t in[4];
  std::memcpy(in, &value, sizeof in);
  Colour colour = {};
  read(in, colour);
  uint8_t out[4] = {};
  write(colour, out, 0);
  uint32_t result;
  std::memcpy(&result, out, sizeof result);
  return result;
}

void RowConverter::prepareByteTables() {
  // Widening and narrowing shift channel bits and fill missing ones, so the value of a
  // source word is the value of zero ORed with what each of its set bits gives alone.
  const uint32_t zero = convertValue(0);
  for (int byte = 0; byte < m_srcBits / 8; ++byte) {
    uint32_t* table = m_tables[byte];
    uint32_t bitAlone[8];
    for (int bit = 0; bit < 8; ++bit) {
      bitAlone[bit] = convertValue(1u << (8 * byte + bit));
    }
    table[0] = zero;
    for (int value = 1; value < 256; ++value) {
      table[value] = table[value & (value - 1)] | bitAlone[__builtin_ctz(value)];
    }
  }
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

uint32_t load32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

void store32(uint8_t* p, uint32_t value) {
  std::memcpy(p, &value, sizeof value);
}

// Red and blue exchanged in the low three bytes, the fourth byte kept.
inline uint32_t swapRedBlue(uint32_t value) {
  return (value & 0xFF00FF00u) | ((value >> 16) & 0xFFu) | ((value & 0xFFu) << 16);
}

// 24-bit colour to 32 bits with a fourth byte of 0xFF. Each pixel but the last is
// loaded as a word that takes one byte of the next pixel along, then dropped.
template <bool Swap>
void rgb24To32Words(uint8_t* dst, const uint8_t* src, int count) {
  const int wordLoads = count - 1;
  for (int i = 0; i < wordLoads; ++i) {
    const uint32_t value = load32(src + 3 * i);
    store32(dst + 4 * i, (Swap ? swapRedBlue(value) : value) | 0xFF000000u);
  }
  const uint8_t* last = src + 3 * wordLoads;
  const uint32_t value =
      last[0] | static_cast<uint32_t>(last[1]) << 8 | static_cast<uint32_t>(last[2]) << 16;
  store32(dst + 4 * wordLoads, (Swap ? swapRedBlue(value) : value) | 0xFF000000u);
}

#ifdef VX_X86_VECTORS
// Four pixels per byte shuffle. A 16-byte load takes 12 bytes of pixels, so the loop
// stops while two more pixels remain and the words finish the row.
template <bool Swap>
__attribute__((target("ssse3"))) void rgb24To32Shuffled(uint8_t* dst, const uint8_t* src,
                                                        int count) {
  const __m128i order = Swap ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                             : _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 6 <= count; i += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i),
                     _mm_or_si128(_mm_shuffle_epi8(pixels, order), opaque));
  }
  rgb24To32Words<Swap>(dst + 4 * i, src + 3 * i, count - i);
}
#endif

template <bool Swap>
void rgb24To32(uint8_t* dst, const uint8_t* src, int count) {
#ifdef VX_X86_VECTORS
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) {
    rgb24To32Shuffled<Swap>(dst, src, count);
    return;
  }
#endif
  rgb24To32Words<Swap>(dst, src, count);
}

// 32-bit colour to 32 bits, the fourth byte kept or filled.
template <bool Swap>
void rgb32To32(uint8_t* dst, const uint8_t* src, int count, uint32_t fill) {
  for (int i = 0; i < count; ++i) {
    const uint32_t value = load32(src + 4 * i);
    store32(dst + 4 * i, (Swap ? swapRedBlue(value) : value) | fill);
  }
}

template <int SrcBytes, int DstBytes>
void RowConverter::convertThroughTables(uint8_t* dst, const uint8_t* src, int count) const {
  for (int i = 0; i < count; ++i) {
    uint32_t value = m_tables[0][src[0]];
    for (int byte = 1; byte < SrcBytes; ++byte) {
      value |= m_tables[byte][src[byte]];
    }
    std::memcpy(dst, &value, DstBytes);
    src += SrcBytes;
    dst += DstBytes;
  }
}

// Eight pixels at a time in 16-bit lanes: each destination byte from its source
// channel, then the four bytes interleaved into 32-bit pixels. The tables finish the row.
void RowConverter::convert16To32(uint8_t* dst, const uint8_t* src, int count) const {
  int i = 0;
#ifdef VX_X86_VECTORS
  __m128i mask[4];
  __m128i shift[4];
  __m128i widen[4];
  __m128i fill[4];
  for (int byte = 0; byte < 4; ++byte) {
    const ByteSource& source = m_byteSources[byte];
    mask[byte] = _mm_set1_epi16(static_cast<short>(source.mask));
    shift[byte] = _mm_cvtsi32_si128(source.shift);
    widen[byte] = _mm_cvtsi32_si128(source.widen);
    fill[byte] = _mm_set1_epi16(static_cast<short>(source.fill));
  }
  for (; i + 8 <= count; i += 8) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
    __m128i value[4];
    for (int byte = 0; byte < 4; ++byte) {
      const __m128i channel = _mm_srl_epi16(_mm_and_si128(pixels, mask[byte]), shift[byte]);
      value[byte] = _mm_or_si128(_mm_sll_epi16(channel, widen[byte]), fill[byte]);
    }
    const __m128i low = _mm_or_si128(value[0], _mm_slli_epi16(value[1], 8));
    const __m128i high = _mm_or_si128(value[2], _mm_slli_epi16(value[3], 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i + 16), _mm_unpackhi_epi16(low, high));
  }
#endif
  convertThroughTables<2, 4>(dst + 4 * i, src + 2 * i, count - i);
}

template <int SrcBytes>
void RowConverter::convertThroughTablesTo(uint8_t* dst, const uint8_t* src, int count) const {
  switch (m_dstBits / 8) {
    case 1:
      convertThroughTables<SrcBytes, 1>(dst, src, count);
      break;
    case 2:
      convertThroughTables<SrcBytes, 2>(dst, src, count);
      break;
    case 3:
      convertThroughTables<SrcBytes, 3>(dst, src, count);
      break;
    default:
      convertThroughTables<SrcBytes, 4>(dst, src, count);
      break;
  }
}

void RowConverter::prepareEntry(int index) {
  Colour colour = {};
  read(m_srcPalette + index * m_srcEntryBytes, colour);
  write(colour, m_entries + index * (m_dstBits / 8), 0);
  m_ready[index] = true;
}

// The highest palette index that count pixels use.
int highestIndex(const uint8_t* src, int count, bool nibbles) {
  uint8_t highest = 0;
  if (!nibbles) {
    for (int i = 0; i < count; ++i) {
      highest = src[i] > highest ? src[i] : highest;
    }
    return highest;
  }
  for (int i = 0; i < count / 2; ++i) {
    const uint8_t pair =
        static_cast<uint8_t>((src[i] >> 4) > (src[i] & 0x0F) ? src[i] >> 4 : src[i] & 0x0F);
    highest = pair > highest ? pair : highest;
  }
  if (count % 2 != 0) {
    const uint8_t last = static_cast<uint8_t>(src[count / 2] >> 4);
    highest = last > highest ? last : highest;
  }
  return highest;
}

// EntryBytes 0 stands for any size, copied by a call rather than a move.
template <int EntryBytes>
void RowConverter::convertThroughPalette(uint8_t* dst, const uint8_t* src, int count) {
  const int entryBytes = EntryBytes != 0 ? EntryBytes : m_dstBits / 8;
  const bool nibbles = m_srcBits == 4;
  // A row long enough to pay for it first readies every entry up to its highest index
  // (the palette holds those, since the row uses the highest one), and then copies
  // without looking whether each entry is ready.
  const int highest = highestIndex(src, count, nibbles);
  if (highest >= m_readyBelow && count >= 2 * (highest + 1 - m_readyBelow)) {
    for (int index = m_readyBelow; index <= highest; ++index) {
      if (!m_ready[index]) {
        prepareEntry(index);
      }
    }
    m_readyBelow = highest + 1;
  }
  const int copyBytes = EntryBytes != 0 ? EntryBytes : entryBytes;
  if (highest < m_readyBelow && !nibbles) {
    for (int i = 0; i < count; ++i) {
      std::memcpy(dst + i * entryBytes, m_entries + src[i] * entryBytes, copyBytes);
    }
    return;
  }
  if (highest < m_readyBelow) {
    for (int i = 0; i < count / 2; ++i) {
      std::memcpy(dst + 2 * i * entryBytes, m_entries + (src[i] >> 4) * entryBytes, copyBytes);
      std::memcpy(dst + (2 * i + 1) * entryBytes, m_entries + (src[i] & 0x0F) * entryBytes,
                  copyBytes);
    }
    if (count % 2 != 0) {
      std::memcpy(dst + (count - 1) * entryBytes, m_entries + (src[count / 2] >> 4) * entryBytes,
                  copyBytes);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    const int index = !nibbles ? src[i] : (i & 1) == 0 ? src[i >> 1] >> 4 : src[i >> 1] & 0x0F;
    if (!m_ready[index]) {
      prepareEntry(index);
    }
    std::memcpy(dst, m_entries + index * entryBytes, copyBytes);
    dst += entryBytes;
  }
}

void RowConverter::convert(uint8_t* dst, const uint8_t* src, int count) {
  if (count <= 0) {
    return;
  }
  switch (m_path) {
    case PATH_NONE:
      break;
    case PATH_COPY:
      // Whole bytes, so that the last pixel of an odd P4 row is not lost.
      std::memcpy(dst, src, (static_cast<size_t>(count) * m_srcBits + 7) / 8);
      break;
    case PATH_24_TO_32:
      rgb24To32<false>(dst, src, count);
      break;
    case PATH_24_TO_32_SWAPPED:
      rgb24To32<true>(dst, src, count);
      break;
    case PATH_32_TO_32:
      rgb32To32<false>(dst, src, count, m_fill);
      break;
    case PATH_32_TO_32_SWAPPED:
      rgb32To32<true>(dst, src, count, m_fill);
      break;
    case PATH_16_TO_32:
      convert16To32(dst, src, count);
      break;
    case PATH_BYTE_TABLES:
      switch (m_srcBits / 8) {
        case 1:
          convertThroughTablesTo<1>(dst, src, count);
          break;
        case 2:
          convertThroughTablesTo<2>(dst, src, count);
          break;
        case 3:
          convertThroughTablesTo<3>(dst, src, count);
          break;
        default:
          convertThroughTablesTo<4>(dst, src, count);
          break;
      }
      break;
    case PATH_PALETTE:
      switch (m_dstBits / 8) {
        case 1:
          convertThroughPalette<1>(dst, src, count);
          break;
        case 2:
          convertThroughPalette<2>(dst, src, count);
          break;
        case 3:
          convertThroughPalette<3>(dst, src, count);
          break;
        case 4:
          convertThroughPalette<4>(dst, src, count);
          break;
        default:
          convertThroughPalette<0>(dst, src, count);
          break;
      }
      break;
    case PATH_GENERAL:
      convertGeneric(dst, src, count);
      break;
  }
}

// Pixels of a compressed row decoded per piece before conversion.
const int DECODE_PIECE = 256;

}  // namespace

ConversionPath surface::conversionPath(const SurfaceFormat& dstFormat,
                                       const SurfaceFormat& dstPaletteFormat,
                                       const void* dstPalette, const SurfaceFormat& srcFormat,
                                       const SurfaceFormat& srcPaletteFormat,
                                       const void* srcPalette) {
  return RowConverter(dstFormat.type(), dstPaletteFormat, dstPalette, srcFormat.type(),
                      srcPaletteFormat, srcPalette)
      .path();
}

void surface::copyPixelsGeneral(const SurfaceFormat& dstFormat, void* dst,
                                const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                                const SurfaceFormat& srcFormat, const void* src,
                                const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
                                int count) {
  RowConverter converter(dstFormat.type(), dstPaletteFormat, dstPalette, srcFormat.type(),
                         srcPaletteFormat, srcPalette, false);
  converter.convert(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), count);
}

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
