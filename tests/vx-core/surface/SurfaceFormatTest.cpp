/*
 * Tests gr::SurfaceFormat: its format table (names, bit widths, masks, memory sizes), row and
 * rectangle conversion through copyPixels between packed integer, palette, half and full float and
 * block-compressed formats, and getPixel. Packed pairs are checked against referenceConvert, a
 * plain per-channel rendering of the shift rules. Palette, float and block cases use hand-traced
 * values. argbOf reads four bytes little-endian, so expectations for A8R8G8B8 output read as
 * 0xAARRGGBB, as the getPixel test bears out.
 */
#include "surface/SurfaceFormat.h"

#include "surface/GraphicsException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using gr::SurfaceFormat;
using Type = SurfaceFormat::SurfaceFormatType;

// Default format, whose name is UNKNOWN; passed with a null palette for every side that has no
// palette.
const SurfaceFormat NONE;

// First byte lands in the low eight bits, so A8R8G8B8 bytes B, G, R, A give 0xAARRGGBB.
uint32_t argbOf(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Inverse of argbOf: writes v lowest byte first.
void putArgb(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    p[i] = uint8_t(v >> (8 * i));
  }
}

// Both buffers are 16 zeroed bytes, so narrow formats read zero padding. The result is always the
// low four output bytes, whatever the destination width, which is why callers mask 16- and 8-bit
// results.
uint32_t convertOne(Type dst, Type src, uint32_t value) {
  uint8_t in[16] = {};
  uint8_t out[16] = {};
  std::memcpy(in, &value, 4);
  SurfaceFormat(dst).copyPixels(out, NONE, nullptr, SurfaceFormat(src), in, NONE, nullptr, 1);
  return argbOf(out);
}

// Flattens the exception's formatted message into a std::string so it can be compared.
std::string messageOf(const lang::Throwable& e) {
  return e.getMessage().format().c_str();
}

// ---------------------------------------------------------------------------------------
// Table and queries

TEST(SurfaceFormatTest, NamesRoundTripThroughTheNameConstructor) {
  // Starts at type 1, because the name UNKNOWN that the default format reports is refused by the
  // name constructor, as the next test shows.
  for (int t = 1; t < SurfaceFormat::SURFACEFORMAT_COUNT; ++t) {
    const SurfaceFormat format{Type(t)};
    EXPECT_EQ(SurfaceFormat(format.toString()).type(), t) << format.toString();
  }
  EXPECT_EQ(SurfaceFormat("R5G6B5").type(), SurfaceFormat::R5G6B5);
  EXPECT_STREQ(SurfaceFormat().toString(), "UNKNOWN");
}

TEST(SurfaceFormatTest, UnknownAndMisspeltNamesThrow) {
  // Matching is exact: lower case, a trailing space and the empty name all fail, and the message
  // appends the name exactly as given.
  for (const char* name : {"UNKNOWN", "r5g6b5", "R5G6B5 ", ""}) {
    try {
      SurfaceFormat format(name);
      ADD_FAILURE() << "no exception for '" << name << "'";
    } catch (const gr::GraphicsException& e) {
      EXPECT_EQ(messageOf(e), std::string("Unknown surface format: ") + name);
    }
  }
}

TEST(SurfaceFormatTest, BitsPerPixelFollowTheTable) {
  const struct {
    Type type;
    int bits;
  } cases[] = {
      {SurfaceFormat::UNKNOWN, 0},
      {SurfaceFormat::R8G8B8, 24},
      {SurfaceFormat::A8R8G8B8, 32},
      {SurfaceFormat::R6G6B6, 32},
      {SurfaceFormat::P4, 4},
      {SurfaceFormat::P8, 8},
      {SurfaceFormat::A8L8, 16},
      {SurfaceFormat::R3G2B3, 8},
      {SurfaceFormat::DXT1, 0},
      {SurfaceFormat::DXT5, 0},
      {SurfaceFormat::RGBA_PVRTC_GL_2BPP, 2},
      {SurfaceFormat::RGB_PVRTC_GL_4BPP, 4},
      {SurfaceFormat::ETC1_RGB_4BPP, 4},
      {SurfaceFormat::A16B16G16R16F, 64},
      {SurfaceFormat::A32B32G32R32F, 128},
      {SurfaceFormat::D24, 24},
      {SurfaceFormat::D24S8, 32},
  };
  // UNKNOWN and the DXT formats report 0 bits, PVRTC and ETC1 report their per-pixel rate, and
  // R6G6B6 takes 32.
  for (const auto& c : cases) {
    EXPECT_EQ(SurfaceFormat(c.type).bitsPerPixel(), c.bits) << SurfaceFormat(c.type).toString();
  }
}

// Expects that, among rows sharing bits and masks, the constructor keeps the last. With every mask
// zero, bits alone pick the row: 0 gives DXT5, 8 gives P8, 32 gives D24S8. A 32-bit red-only mask
// matches no row and gives UNKNOWN.
TEST(SurfaceFormatTest, MaskConstructorKeepsTheLastMatchingRow) {
  const struct {
    int bits;
    unsigned r, g, b, a;
    Type expected;
  } cases[] = {
      {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, SurfaceFormat::A8R8G8B8},
      {16, 0xF800, 0x7E0, 0x1F, 0, SurfaceFormat::R5G6B5},
      {8, 0xFF, 0xFF, 0xFF, 0, SurfaceFormat::L8},
      {0, 0, 0, 0, 0, SurfaceFormat::DXT5},
      {2, 0, 0, 0, 0, SurfaceFormat::RGBA_PVRTC_GL_2BPP},
      {4, 0, 0, 0, 0, SurfaceFormat::ETC1_RGB_4BPP},
      {8, 0, 0, 0, 0, SurfaceFormat::P8},
      {16, 0, 0, 0, 0, SurfaceFormat::D16},
      {24, 0, 0, 0, 0, SurfaceFormat::D24},
      {32, 0, 0, 0, 0, SurfaceFormat::D24S8},
      {64, 0, 0, 0, 0, SurfaceFormat::G32R32F},
      {128, 0, 0, 0, 0, SurfaceFormat::A32B32G32R32F},
      {32, 0xFF, 0, 0, 0, SurfaceFormat::UNKNOWN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SurfaceFormat(c.bits, c.r, c.g, c.b, c.a).type(), c.expected) << c.bits;
  }
}

TEST(SurfaceFormatTest, ChannelQueries) {
  EXPECT_TRUE(SurfaceFormat(SurfaceFormat::A8R8G8B8).hasAlpha());
  EXPECT_FALSE(SurfaceFormat(SurfaceFormat::X8R8G8B8).hasAlpha());
  // The DXT and RGBA PVRTC formats report alpha, while ETC1 and RGB PVRTC do not.
  for (Type t : {SurfaceFormat::DXT1, SurfaceFormat::DXT3, SurfaceFormat::DXT5,
                 SurfaceFormat::RGBA_PVRTC_GL_2BPP, SurfaceFormat::RGBA_PVRTC_GL_4BPP}) {
    EXPECT_TRUE(SurfaceFormat(t).hasAlpha()) << SurfaceFormat(t).toString();
  }
  for (Type t : {SurfaceFormat::ETC1_RGB_4BPP, SurfaceFormat::A16B16G16R16F,
                 SurfaceFormat::RGB_PVRTC_GL_4BPP}) {
    EXPECT_FALSE(SurfaceFormat(t).hasAlpha()) << SurfaceFormat(t).toString();
  }
  const SurfaceFormat rgb565(SurfaceFormat::R5G6B5);
  // Channel index 1 of R5G6B5 is green, bits 5..10.
  EXPECT_EQ(rgb565.getChannelMask(1), 0x7E0u);
  EXPECT_EQ(rgb565.getChannelBitCount(0), 5);
  EXPECT_EQ(rgb565.getChannelBitCount(1), 6);
  // Channel 3 has no mask, so its count is 0; a compressed format has no masks at all.
  EXPECT_EQ(rgb565.getChannelBitCount(3), 0);
  EXPECT_EQ(SurfaceFormat(SurfaceFormat::DXT1).getChannelBitCount(0), 0);
  EXPECT_EQ(SurfaceFormat(SurfaceFormat::P8).paletteEntries(), 256);
  EXPECT_EQ(SurfaceFormat(SurfaceFormat::P4).paletteEntries(), 16);
  EXPECT_EQ(SurfaceFormat(SurfaceFormat::L8).paletteEntries(), 0);
}

// A type past the table reads as UNKNOWN everywhere: no bits, no masks, no memory. Conversion to
// or from it writes nothing, so the 0x09 fill survives both calls.
TEST(SurfaceFormatTest, TypesOutsideTheTableBehaveAsUnknown) {
  const SurfaceFormat odd{Type(200)};
  EXPECT_EQ(odd.type(), 200);
  EXPECT_EQ(odd.bitsPerPixel(), 0);
  EXPECT_STREQ(odd.toString(), "UNKNOWN");
  EXPECT_EQ(odd.getChannelMask(0), 0u);
  EXPECT_EQ(odd.getMemoryUsage(4, 4), 0);
  uint8_t src[4] = {1, 2, 3, 4};
  uint8_t dst[4] = {9, 9, 9, 9};
  SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(dst, NONE, nullptr, odd, src, NONE, nullptr, 1);
  odd.copyPixels(dst, NONE, nullptr, SurfaceFormat(SurfaceFormat::A8R8G8B8), src, NONE, nullptr, 1);
  EXPECT_EQ(argbOf(dst), 0x09090909u);
}

// Block formats round each side up to whole 4x4 blocks: DXT5 5x5 is 2x2 blocks of 16 bytes, 64,
// and ETC1 6x6 is four blocks of 8, 32. RGBA PVRTC 4BPP at 4x4 gives 32, what 8x8 takes at 4 bits.
// RGB 2BPP at 8x8 gives 32, what 16x8 takes at 2 bits. P4 rounds each row to whole bytes: 3x2 is 2
// bytes per row, 4 in all.
TEST(SurfaceFormatTest, MemoryUsageCountsWholeBlocksAndBytes) {
  const struct {
    Type type;
    int w, h, bytes;
  } cases[] = {
      {SurfaceFormat::DXT1, 1, 1, 8},
      {SurfaceFormat::DXT1, 8, 4, 16},
      {SurfaceFormat::DXT5, 5, 5, 64},
      {SurfaceFormat::DXT3, 4, 4, 16},
      {SurfaceFormat::ETC1_RGB_4BPP, 2, 2, 8},
      {SurfaceFormat::ETC1_RGB_4BPP, 8, 8, 32},
      {SurfaceFormat::ETC1_RGB_4BPP, 6, 6, 32},  // four whole blocks
      {SurfaceFormat::ETC1_RGB_4BPP, 8, 1, 16},  // one row of blocks
      {SurfaceFormat::RGB_PVRTC_GL_2BPP, 8, 8, 32},
      {SurfaceFormat::RGBA_PVRTC_GL_4BPP, 4, 4, 32},
      {SurfaceFormat::RGB_PVRTC_GL_4BPP, 16, 16, 128},
      {SurfaceFormat::P4, 3, 1, 2},  // the third pixel needs a byte of its own
      {SurfaceFormat::P4, 3, 2, 4},
      {SurfaceFormat::P4, 4, 1, 2},
      {SurfaceFormat::R8G8B8, 3, 2, 18},
      {SurfaceFormat::A32B32G32R32F, 2, 2, 64},
      {SurfaceFormat::A8R8G8B8, 0, 7, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SurfaceFormat(c.type).getMemoryUsage(c.w, c.h), c.bytes)
        << SurfaceFormat(c.type).toString() << " " << c.w << "x" << c.h;
  }
}

// Negative sides, sides over MAX_SURFACE_SIZE, and a byte count too big for int all throw.
TEST(SurfaceFormatTest, MemoryUsageRefusesSizesOutOfRange) {
  const struct {
    Type type;
    int w, h;
  } cases[] = {
      {SurfaceFormat::A8R8G8B8, -1, 4},
      {SurfaceFormat::A8R8G8B8, 4, -1},
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::MAX_SURFACE_SIZE + 1, 1},
      {SurfaceFormat::DXT1, 1, SurfaceFormat::MAX_SURFACE_SIZE + 1},
      {SurfaceFormat::A32B32G32R32F, SurfaceFormat::MAX_SURFACE_SIZE,
       SurfaceFormat::MAX_SURFACE_SIZE},  // 4 GiB does not fit an int
  };
  for (const auto& c : cases) {
    EXPECT_THROW(SurfaceFormat(c.type).getMemoryUsage(c.w, c.h), gr::GraphicsException)
        << c.w << "x" << c.h;
  }
  // 4 bytes per pixel over the largest square gives 1 << 30, so MAX_SURFACE_SIZE is 1 << 14. At 16
  // bytes per pixel that square needs 1 << 32 bytes and throws.
  EXPECT_EQ(SurfaceFormat(SurfaceFormat::A8R8G8B8)
                .getMemoryUsage(SurfaceFormat::MAX_SURFACE_SIZE, SurfaceFormat::MAX_SURFACE_SIZE),
            1 << 30);
}

// ---------------------------------------------------------------------------------------
// Row conversion of packed formats, against a plain rendering of the rules

struct Desc {
  // Pixel width in bits, a whole number of bytes for every format in PACKED.
  int bits;
  // Channel masks in getChannelMask order 0..3: red, green, blue, alpha, as the mask constructor
  // takes them.
  uint32_t mask[4];
};

// The masks of the packed integer formats, as the format table gives them.
Desc descOf(Type t) {
  const SurfaceFormat f(t);
  return {f.bitsPerPixel(),
          {f.getChannelMask(0), f.getChannelMask(1), f.getChannelMask(2), f.getChannelMask(3)}};
}

// Index of the lowest set bit; mask must be nonzero or the loop never ends, and referenceConvert
// checks both masks first.
int lowBit(uint32_t mask) {
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// mask & (mask - 1) clears the lowest set bit each step, so n counts the set bits.
int bitCount(uint32_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) {
    ++n;
  }
  return n;
}

// Widen each channel by shifting; a missing source channel comes out as all ones;
// narrowing truncates; bits outside every mask stay set.
uint32_t referenceConvert(const Desc& dst, const Desc& src, uint32_t value) {
  // Starting from all ones keeps padding bits that no destination mask covers set.
  uint32_t out = 0xFFFFFFFFu;
  for (int c = 0; c < 4; ++c) {
    if (!dst.mask[c]) {
      continue;
    }
    // Clears the channel's field before it is rewritten; formats whose channels share one mask, as
    // L8 does, keep only the last channel written.
    out &= ~dst.mask[c];
    if (!src.mask[c]) {
      // No source channel means a full field: alpha from R5G6B5 into A8R8G8B8 comes out 0xFF.
      out |= dst.mask[c];
      continue;
    }
    // Scales the channel to eight bits by left shift, then right-shifts to the destination width:
    // 5-bit red 31 becomes 31 << 3 = 248, then 248 >> 3 = 31 into 5 bits or 248 into 8.
    const uint32_t eight = ((value & src.mask[c]) >> lowBit(src.mask[c]))
                           << (8 - bitCount(src.mask[c]));
    out |= (eight >> (8 - bitCount(dst.mask[c]))) << lowBit(dst.mask[c]);
  }
  // Drops the bits above a narrower width that the all-ones start left set; 32 is kept apart
  // because 1u << 32 is undefined.
  return dst.bits == 32 ? out : out & ((1u << dst.bits) - 1);
}

// Byte-wide packed integer formats that referenceConvert can model; palette, float and block
// formats are handled by their own tests.
const Type PACKED[] = {
    SurfaceFormat::R8G8B8,   SurfaceFormat::B8G8R8,   SurfaceFormat::A8R8G8B8,
    SurfaceFormat::X8R8G8B8, SurfaceFormat::X8B8G8R8, SurfaceFormat::A8B8G8R8,
    SurfaceFormat::R5G6B5,   SurfaceFormat::R5G5B5,   SurfaceFormat::R6G6B6,
    SurfaceFormat::L8,       SurfaceFormat::A8L8,     SurfaceFormat::A1R5G5B5,
    SurfaceFormat::X4R4G4B4, SurfaceFormat::A4R4G4B4, SurfaceFormat::A4B4G4R4,
    SurfaceFormat::R4G4B4A4, SurfaceFormat::A1B5G5R5, SurfaceFormat::R5G5B5A1,
    SurfaceFormat::R3G3B2,   SurfaceFormat::R3G2B3,   SurfaceFormat::A8,
    SurfaceFormat::A8R3G3B2, SurfaceFormat::A8R3G2B3,
};

// Every ordered pair, identical formats included, over 37 random pixels; a sentinel byte after
// each row catches writes past the last pixel.
TEST(SurfaceFormatTest, EveryPairOfPackedFormatsConvertsPixelByPixel) {
  std::mt19937 random(7);
  const int count = 37;
  for (Type s : PACKED) {
    const Desc src = descOf(s);
    const int srcBytes = src.bits / 8;
    std::vector<uint8_t> in(count * srcBytes);
    for (auto& b : in) {
      b = uint8_t(random());
    }
    for (Type d : PACKED) {
      const Desc dst = descOf(d);
      const int dstBytes = dst.bits / 8;
      std::vector<uint8_t> out(count * dstBytes + 1, 0xAB);
      SurfaceFormat(d).copyPixels(out.data(), NONE, nullptr, SurfaceFormat(s), in.data(), NONE,
                                  nullptr, count);
      // ASSERT stops at the first failure, so one broken pair does not flood the log.
      ASSERT_EQ(out.back(), 0xAB) << "wrote past the row";
      for (int i = 0; i < count; ++i) {
        uint32_t value = 0;
        // Pixels load little-endian into the low bytes of a zeroed word, the layout
        // referenceConvert works on.
        std::memcpy(&value, &in[i * srcBytes], srcBytes);
        uint32_t got = 0;
        std::memcpy(&got, &out[i * dstBytes], dstBytes);
        // Same-format copies bypass the reference, since they must return the bits untouched
        // rather than setting unmasked ones.
        const uint32_t expected = s == d ? value : referenceConvert(dst, src, value);
        ASSERT_EQ(got, expected) << SurfaceFormat(s).toString() << " -> "
                                 << SurfaceFormat(d).toString() << " pixel " << i;
      }
    }
  }
}

TEST(SurfaceFormatTest, EdgeCasesOfRowConversion) {
  // Widening by shift, alpha filled because the source has none.
  EXPECT_EQ(convertOne(SurfaceFormat::A8R8G8B8, SurfaceFormat::R5G6B5, 0xFFFF), 0xFFF8FCF8u);
  // Narrowing truncates: red 255 -> 31, green 127 -> 31, blue 1 -> 0.
  EXPECT_EQ(convertOne(SurfaceFormat::R5G6B5, SurfaceFormat::A8R8G8B8, 0x80FF7F01) & 0xFFFF,
            (31u << 11) | (31u << 5));
  // R8G8B8 has no alpha, so the top byte fills with ones and the three colour bytes pass through.
  EXPECT_EQ(convertOne(SurfaceFormat::X8R8G8B8, SurfaceFormat::R8G8B8, 0x123456), 0xFF123456u);
  // L8 carries one mask for all three colour channels, as the mask constructor test shows, so
  // blue, written last, remains: 0x44.
  EXPECT_EQ(convertOne(SurfaceFormat::L8, SurfaceFormat::A8R8G8B8, 0x11223344) & 0xFF, 0x44u);
  // An alpha-only source gives white.
  EXPECT_EQ(convertOne(SurfaceFormat::A8R8G8B8, SurfaceFormat::A8, 0x7F), 0x7FFFFFFFu);
}

// A same-format copy takes (3 * 4 + 7) / 8 = 2 whole bytes and writes nothing beyond them.
TEST(SurfaceFormatTest, SameFormatCopiesWholeBytes) {
  const uint8_t src[3] = {0x12, 0x34, 0x56};
  uint8_t dst[3] = {0, 0, 0xEE};
  const SurfaceFormat p4(SurfaceFormat::P4);
  p4.copyPixels(dst, NONE, nullptr, p4, src, NONE, nullptr, 3);
  EXPECT_EQ(dst[0], 0x12);
  EXPECT_EQ(dst[1], 0x34);  // the third pixel (high nibble) arrives
  EXPECT_EQ(dst[2], 0xEE);
}

TEST(SurfaceFormatTest, PaletteSourceAndDestination) {
  // 16 entries of X8B8G8R8 (red, green, blue, unused).
  uint8_t palette[16 * 4];
  for (int i = 0; i < 16; ++i) {
    palette[i * 4 + 0] = uint8_t(i * 16);
    palette[i * 4 + 1] = uint8_t(255 - i * 16);
    palette[i * 4 + 2] = uint8_t(i);
    palette[i * 4 + 3] = 0;
  }
  const SurfaceFormat p4(SurfaceFormat::P4);
  const SurfaceFormat xbgr(SurfaceFormat::X8B8G8R8);
  const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
  // Pixel 0 is the high nibble, index 1, and pixel 1 the low nibble, index 2.
  const uint8_t indices[1] = {0x12};
  uint8_t colours[8];
  argb.copyPixels(colours, NONE, nullptr, p4, indices, xbgr, palette, 2);
  // Entry 1 is red 16, green 239, blue 1; X8B8G8R8 has no alpha, so alpha fills to 0xFF.
  EXPECT_EQ(argbOf(colours), 0xFF10EF01u);
  EXPECT_EQ(argbOf(colours + 4), 0xFF20DF02u);

  uint8_t back[1] = {0};
  // Each colour's nearest entry is the one it came from, so the indices pack back into 0x12.
  p4.copyPixels(back, xbgr, palette, argb, colours, NONE, nullptr, 2);
  EXPECT_EQ(back[0], 0x12);

  // Two identical entries nearest to the colour: the lower index wins.
  uint8_t duplicated[256 * 4] = {};
  for (int i : {5, 9}) {
    duplicated[i * 4 + 0] = 200;
    duplicated[i * 4 + 1] = 100;
    duplicated[i * 4 + 2] = 50;
  }
  uint8_t colour[4];
  putArgb(colour, 0xFFC96332);  // 201, 99, 50: next to entries 5 and 9
  uint8_t index[1] = {0};
  SurfaceFormat(SurfaceFormat::P8)
      .copyPixels(index, xbgr, duplicated, argb, colour, NONE, nullptr, 1);
  // Entries 5 and 9 are equally near the colour, and the lower index is expected.
  EXPECT_EQ(index[0], 5);
}

TEST(SurfaceFormatTest, PaletteSourceMatchesEntryByEntryConversion) {
  // A palette source converts each pixel exactly as its entry would convert alone.
  uint8_t palette[256 * 4];
  std::mt19937 random(11);
  for (auto& b : palette) {
    b = uint8_t(random());
  }
  uint8_t indices[300];
  for (auto& b : indices) {
    b = uint8_t(random());
  }
  const SurfaceFormat p8(SurfaceFormat::P8);
  const SurfaceFormat entry(SurfaceFormat::A8B8G8R8);
  for (Type d : {SurfaceFormat::R5G6B5, SurfaceFormat::A8R8G8B8, SurfaceFormat::A4R4G4B4,
                 SurfaceFormat::L8, SurfaceFormat::A32B32G32R32F}) {
    const SurfaceFormat dst(d);
    const int bytes = dst.bitsPerPixel() / 8;
    std::vector<uint8_t> out(sizeof indices * bytes);
    // The whole row at once, which the shortcut tests show may take a different path from single
    // pixels.
    dst.copyPixels(out.data(), NONE, nullptr, p8, indices, entry, palette, int(sizeof indices));
    for (size_t i = 0; i < sizeof indices; ++i) {
      std::vector<uint8_t> one(bytes);
      // Entries are 4 bytes of A8B8G8R8, so entry i starts at byte i * 4 and converts on its own.
      dst.copyPixels(one.data(), NONE, nullptr, entry, palette + indices[i] * 4, NONE, nullptr, 1);
      ASSERT_EQ(std::memcmp(one.data(), &out[i * bytes], bytes), 0) << dst.toString() << " " << i;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Floats

uint16_t half(float value) {
  // All four float channels carry the value, so the first output half is the answer whatever the
  // channel order; its two bytes are read little-endian.
  uint8_t out[8] = {};
  float in[4] = {value, value, value, value};
  SurfaceFormat(SurfaceFormat::A16B16G16R16F)
      .copyPixels(out, NONE, nullptr, SurfaceFormat(SurfaceFormat::A32B32G32R32F), in, NONE,
                  nullptr, 1);
  return uint16_t(out[0] | out[1] << 8);
}

float fromHalf(uint16_t h) {
  uint8_t in[2] = {uint8_t(h), uint8_t(h >> 8)};
  float out = 0;
  // R16F to R32F converts a single channel, so out holds exactly the widened value.
  SurfaceFormat(SurfaceFormat::R32F)
      .copyPixels(&out, NONE, nullptr, SurfaceFormat(SurfaceFormat::R16F), in, NONE, nullptr, 1);
  return out;
}

TEST(SurfaceFormatTest, FloatToHalfRounding) {
  const struct {
    float value;
    uint16_t expected;
  } cases[] = {
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {1.0f + 1.0f / 2048, 0x3C01},  // highest dropped bit set: rounds up
      {65504.0f, 0x7BFF},
      {65520.0f, 0x7C00},  // rounding carries into infinity
      {1e6f, 0x7C00},
      {-1e6f, 0xFC00},
      {std::ldexp(1.0f, -24), 0x0001},   // smallest subnormal
      {std::ldexp(1.0f, -25), 0x0001},   // exponent field 102 rounds up
      {std::ldexp(1.0f, -26), 0x0000},   // below 102: zero
      {std::ldexp(1.0f, -14), 0x0400},   // smallest normal
      {-std::ldexp(1.0f, -30), 0x0000},  // tiny negative values become +0
      {-0.0f, 0x0000},
      {std::numeric_limits<float>::infinity(), 0x7C00},
  };
  // Expected values are raw half bits: exponent bias 15 puts 1.0 at 15 << 10 = 0x3C00.
  for (const auto& c : cases) {
    EXPECT_EQ(half(c.value), c.expected) << c.value;
  }
  // A NaN is checked only by shape: all exponent bits set, mantissa nonzero.
  const uint16_t nan = half(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(nan & 0x7C00, 0x7C00);
  EXPECT_NE(nan & 0x3FF, 0);
  // A NaN whose top ten mantissa bits are clear keeps its lowest bit set.
  uint32_t lowNanBits = 0x7F800001;
  float lowNan;
  std::memcpy(&lowNan, &lowNanBits, 4);
  // Dropping the 13 low float mantissa bits would leave 0x7C00, an infinity; 0x7C01 keeps it a
  // NaN.
  EXPECT_EQ(half(lowNan), 0x7C01);
}

// Every half is exact in float, so the loop expects each half to return its own bits, stepping 37
// through the finite positive halves below 0x7C00.
TEST(SurfaceFormatTest, HalfToFloatIsExact) {
  EXPECT_EQ(fromHalf(0x3C00), 1.0f);
  EXPECT_EQ(fromHalf(0x0001), std::ldexp(1.0f, -24));
  EXPECT_EQ(fromHalf(0x03FF), std::ldexp(1023.0f, -24));
  EXPECT_EQ(fromHalf(0x7BFF), 65504.0f);
  EXPECT_EQ(fromHalf(0xFC00), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(fromHalf(0x7E00)));
  for (int h = 0; h < 0x7C00; h += 37) {
    EXPECT_EQ(half(fromHalf(uint16_t(h))), h);
  }
}

TEST(SurfaceFormatTest, FloatAndIntegerFormatsMeet) {
  const uint16_t one[4] = {0x3C00, 0x3C00, 0x3C00, 0x3C00};
  uint8_t out[4];
  const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
  const SurfaceFormat half4(SurfaceFormat::A16B16G16R16F);
  argb.copyPixels(out, NONE, nullptr, half4, one, NONE, nullptr, 1);
  EXPECT_EQ(argbOf(out), 0xFFFFFFFFu);
  const uint16_t halfOne[4] = {0x3800, 0x3800, 0x3800, 0x3800};  // 0.5
  argb.copyPixels(out, NONE, nullptr, half4, halfOne, NONE, nullptr, 1);
  // 0.5 gives 0x7F: 0.5 * 255 = 127.5 comes out as 127, not 128.
  EXPECT_EQ(argbOf(out), 0x7F7F7F7Fu);

  // White without alpha: alpha reads 0 for an integer source.
  const uint8_t white[3] = {255, 255, 255};
  float rgba[4];
  SurfaceFormat(SurfaceFormat::A32B32G32R32F)
      .copyPixels(rgba, NONE, nullptr, SurfaceFormat(SurfaceFormat::R8G8B8), white, NONE, nullptr,
                  1);
  EXPECT_EQ(rgba[0], 1.0f);
  EXPECT_EQ(rgba[2], 1.0f);
  EXPECT_EQ(rgba[3], 0.0f);

  // Out-of-range floats clamp; NaN gives 0; a missing float alpha reads 1.
  const float red[1] = {std::numeric_limits<float>::quiet_NaN()};
  argb.copyPixels(out, NONE, nullptr, SurfaceFormat(SurfaceFormat::R32F), red, NONE, nullptr, 1);
  // R32F holds red only: NaN red gives 0, absent green and blue give 0, unlike the integer rule
  // that fills them with ones, and alpha reads 1, so 0xFF.
  EXPECT_EQ(argbOf(out), 0xFF000000u);
  const float clamped[4] = {-0.5f, 2.0f, 0.25f, 1.0f};
  argb.copyPixels(out, NONE, nullptr, SurfaceFormat(SurfaceFormat::A32B32G32R32F), clamped, NONE,
                  nullptr, 1);
  // Red -0.5 clamps to 0, green 2.0 clamps to 255, and blue 0.25 gives 0.25 * 255 = 63.75, kept as
  // 0x3F.
  EXPECT_EQ(argbOf(out), 0xFF00FF3Fu);
}

// ---------------------------------------------------------------------------------------
// Block-compressed sources

void putColourBlock(uint8_t* block, uint16_t c0, uint16_t c1, const uint8_t rows[4]) {
  // Two 16-bit endpoint colours little-endian, then four index bytes, one per block row, with
  // 2-bit indices starting at the low bits for pixel 0.
  block[0] = uint8_t(c0);
  block[1] = uint8_t(c0 >> 8);
  block[2] = uint8_t(c1);
  block[3] = uint8_t(c1 >> 8);
  std::memcpy(block + 4, rows, 4);
}

// Decodes into a tight A8R8G8B8 rectangle of pitch w * 4; for DXT sources, pitch is the byte step
// between rows of blocks.
std::vector<uint32_t> decode(Type type, const uint8_t* data, int pitch, int w, int h) {
  std::vector<uint8_t> out(w * h * 4);
  SurfaceFormat(SurfaceFormat::A8R8G8B8)
      .copyPixels(out.data(), w * 4, NONE, nullptr, SurfaceFormat(type), data, pitch, NONE, nullptr,
                  w, h);
  std::vector<uint32_t> pixels(w * h);
  for (int i = 0; i < w * h; ++i) {
    pixels[i] = argbOf(&out[i * 4]);
  }
  return pixels;
}

TEST(SurfaceFormatTest, DxtColourModes) {
  // Colour 0 = pure blue (0x001F) <= colour 1 = pure red (0xF800): three-colour mode.
  const uint8_t indices[4] = {0xE4, 0xE4, 0xE4, 0xE4};  // pixel x uses index x
  uint8_t dxt1[8];
  putColourBlock(dxt1, 0x001F, 0xF800, indices);
  const auto pixels = decode(SurfaceFormat::DXT1, dxt1, 8, 4, 4);
  // Index 0 is colour 0, pure blue, and index 1 colour 1, pure red.
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  EXPECT_EQ(pixels[1], 0xFFFF0000u);
  // With c0 <= c1, index 2 is the midpoint, (255 + 0) / 2 = 127 in red and blue, and index 3 is
  // transparent black.
  EXPECT_EQ(pixels[2], 0xFF7F007Fu);
  EXPECT_EQ(pixels[3], 0x00000000u);

  // The same colour block inside DXT5 always uses four colours.
  uint8_t dxt5[16] = {255, 255};
  putColourBlock(dxt5 + 8, 0x001F, 0xF800, indices);
  const auto five = decode(SurfaceFormat::DXT5, dxt5, 16, 4, 4);
  EXPECT_EQ(five[3], 0xFFAA0055u);  // (c0 + 2 c1 + 1) / 3
  // Index 2 is (2 c0 + c1 + 1) / 3: blue (2 * 255 + 1) / 3 = 170, red (255 + 1) / 3 = 85.
  EXPECT_EQ(five[2], 0xFF5500AAu);
}

TEST(SurfaceFormatTest, DxtAlphaModes) {
  const uint8_t zeroIndices[4] = {0, 0, 0, 0};
  uint8_t dxt5[16] = {255, 0};
  // Pixel 0 index 2, pixel 1 index 6, pixel 2 index 7.
  const uint64_t bits = 2 | (6 << 3) | (7 << 6);
  // The 48 bits of 3-bit alpha indices go little-endian into bytes 2..7.
  for (int i = 0; i < 6; ++i) {
    dxt5[2 + i] = uint8_t(bits >> (8 * i));
  }
  // A white colour block read at index 0, so only alpha varies between pixels.
  putColourBlock(dxt5 + 8, 0xFFFF, 0, zeroIndices);
  auto pixels = decode(SurfaceFormat::DXT5, dxt5, 16, 4, 4);
  EXPECT_EQ(pixels[0] >> 24, 219u);  // (6 * 255 + 3) / 7
  EXPECT_EQ(pixels[1] >> 24, (2u * 255 + 3) / 7);
  EXPECT_EQ(pixels[2] >> 24, (255u + 3) / 7);
  EXPECT_EQ(pixels[3] >> 24, 255u);  // index 0 is alpha 0 itself

  // alpha 0 <= alpha 1: four interpolated values, then 0 and 255.
  dxt5[0] = 10;
  dxt5[1] = 20;
  pixels = decode(SurfaceFormat::DXT5, dxt5, 16, 4, 4);
  // In this mode, index 2 is the first interpolated value, (4 a0 + a1 + 2) / 5.
  EXPECT_EQ(pixels[0] >> 24, (4u * 10 + 20 + 2) / 5);
  // Index 6 gives 0 and index 7 gives 255.
  EXPECT_EQ(pixels[1] >> 24, 0u);
  EXPECT_EQ(pixels[2] >> 24, 255u);

  uint8_t dxt3[16] = {};
  dxt3[0] = 0x3F;  // pixel 0 alpha 15, pixel 1 alpha 3
  putColourBlock(dxt3 + 8, 0xFFFF, 0, zeroIndices);
  pixels = decode(SurfaceFormat::DXT3, dxt3, 16, 4, 4);
  EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
  // DXT3 holds 4-bit alpha, pixel 0 in the low nibble, widened by repeating the nibble: 3 gives
  // 0x33, 15 gives 0xFF.
  EXPECT_EQ(pixels[1], 0x33FFFFFFu);
}

TEST(SurfaceFormatTest, DxtBlocksFollowThePitch) {
  // 8x8 DXT1: four blocks of solid colours, block rows 16 bytes apart.
  const uint8_t zero[4] = {0, 0, 0, 0};
  uint8_t data[32];
  const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  for (int b = 0; b < 4; ++b) {
    putColourBlock(data + b * 8, colours[b], 0, zero);
  }
  // Blocks run left to right, then down at the pitch: row 3, column 7 lies in block 1, green, and
  // row 4, column 3 in block 2, blue.
  const auto pixels = decode(SurfaceFormat::DXT1, data, 16, 8, 8);
  EXPECT_EQ(pixels[0 * 8 + 0], 0xFFFF0000u);
  EXPECT_EQ(pixels[3 * 8 + 7], 0xFF00FF00u);
  EXPECT_EQ(pixels[4 * 8 + 3], 0xFF0000FFu);
  EXPECT_EQ(pixels[7 * 8 + 7], 0xFFFFFFFFu);
}

// An ETC1 block from its fields; indices[y][x] is 0..3 as (msb << 1) | lsb.
void putEtc1(uint8_t* block, const uint8_t base[3], int cw1, int cw2, bool diff, bool flip,
             const int indices[4][4]) {
  // Bytes 0..2 hold the base colours as given; byte 3 packs the two 3-bit codeword tables, then
  // the diff and flip bits.
  std::memcpy(block, base, 3);
  block[3] = uint8_t(cw1 << 5 | cw2 << 2 | (diff ? 2 : 0) | (flip ? 1 : 0));
  // Indices are stored by column: bit 4x + y holds the low bit and bit 4x + y + 16 the high bit,
  // and the word goes big-endian into bytes 4..7.
  uint32_t word = 0;
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) {
      const int index = indices[y][x];
      word |= uint32_t(index & 1) << (4 * x + y);
      word |= uint32_t(index >> 1) << (4 * x + y + 16);
    }
  }
  block[4] = uint8_t(word >> 24);
  block[5] = uint8_t(word >> 16);
  block[6] = uint8_t(word >> 8);
  block[7] = uint8_t(word);
}

TEST(SurfaceFormatTest, Etc1IndividualAndDifferentialModes) {
  const int indices[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 3, 3, 3}};
  uint8_t block[8];
  // Individual: colour 1 = (0xA, 0x5, 0x0) * 17, colour 2 = (0x3, 0xF, 0x8) * 17.
  const uint8_t individual[3] = {0xA3, 0x5F, 0x08};
  putEtc1(block, individual, 0, 7, false, false, indices);
  auto pixels = decode(SurfaceFormat::ETC1_RGB_4BPP, block, 0, 4, 4);
  // Without flip, columns 0 and 1 use colour 1 and table 0 (modifiers 2 and 8), and columns 2 and
  // 3 use colour 2 and table 7 (47 and 183); indices 2 and 3 subtract.
  EXPECT_EQ(pixels[0], 0xFF000000u | (170 + 2) << 16 | (85 + 2) << 8 | 2);             // +small
  EXPECT_EQ(pixels[1], 0xFF000000u | (170 + 8) << 16 | (85 + 8) << 8 | 8);             // +large
  EXPECT_EQ(pixels[2], 0xFF000000u | (51 - 47) << 16 | (255 - 47) << 8 | (136 - 47));  // -small
  EXPECT_EQ(pixels[3], 0xFF000000u | 0 << 16 | (255 - 183) << 8 | 0);  // -large, clamped

  // Differential, flipped: top two rows colour 1, bottom two colour 1 + delta (wrapping).
  // Red 16 - 4 = 12; green 1 - 4 wraps to 29; blue 31 + 3 wraps to 2.
  const uint8_t differential[3] = {16 << 3 | 4, 1 << 3 | 4, 31 << 3 | 3};
  const int zeros[4][4] = {};
  putEtc1(block, differential, 0, 0, true, true, zeros);
  pixels = decode(SurfaceFormat::ETC1_RGB_4BPP, block, 0, 4, 4);
  // Five-bit components widen by repeating their top three bits: 16 gives 128 | 4 = 132.
  const auto widen = [](int v) { return (v << 3) | (v >> 2); };
  // Blue 31 widens to 255, and adding 2 clamps back to 255.
  EXPECT_EQ(pixels[0], 0xFF000000u | (widen(16) + 2) << 16 | (widen(1) + 2) << 8 | 255);
  // Flipped, so row 3 lies in the lower sub-block, which uses the delta colour.
  EXPECT_EQ(pixels[3 * 4 + 1],
            0xFF000000u | (widen(12) + 2) << 16 | (widen(29) + 2) << 8 | (widen(2) + 2));
}

TEST(SurfaceFormatTest, Etc1RowsOfBlocksHoldWholeBlocks) {
  // 6 pixels wide: two blocks per row of blocks; pixel 4 lies in the second block.
  const int zeros[4][4] = {};
  uint8_t data[16];
  const uint8_t first[3] = {0x00, 0x00, 0x00};
  const uint8_t second[3] = {0xFF, 0xFF, 0xFF};
  putEtc1(data, first, 0, 0, false, false, zeros);
  putEtc1(data + 8, second, 0, 0, false, false, zeros);
  // Width 6 still reads two whole blocks per row of blocks: the second starts at byte 8 and covers
  // columns 4 and 5. Pitch 0 suffices for a single row of blocks.
  const auto pixels = decode(SurfaceFormat::ETC1_RGB_4BPP, data, 0, 6, 2);
  // Individual base 0 with table 0 and index 0 adds 2 to each channel; the white block's 255 + 2
  // clamps to 255.
  EXPECT_EQ(pixels[0], 0xFF020202u);
  EXPECT_EQ(pixels[4], 0xFFFFFFFFu);
  EXPECT_EQ(pixels[6 + 5], 0xFFFFFFFFu);
}

TEST(SurfaceFormatTest, RectanglesThatConvertNothing) {
  uint8_t src[64] = {1, 2, 3};
  uint8_t dst[64];
  std::memset(dst, 0x5A, sizeof dst);
  const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
  // A PVRTC source, a height of 0, and a DXT1 destination each leave dst unwritten, so the 0x5A
  // fill must survive all three calls.
  argb.copyPixels(dst, 16, NONE, nullptr, SurfaceFormat(SurfaceFormat::RGB_PVRTC_GL_4BPP), src, 4,
                  NONE, nullptr, 4, 4);
  argb.copyPixels(dst, 16, NONE, nullptr, argb, src, 16, NONE, nullptr, 4, 0);
  SurfaceFormat(SurfaceFormat::DXT1)
      .copyPixels(dst, 8, NONE, nullptr, argb, src, 16, NONE, nullptr, 4, 4);
  for (uint8_t b : dst) {
    ASSERT_EQ(b, 0x5A);
  }
}

TEST(SurfaceFormatTest, RectangleConvertsRowsAtTheirPitches) {
  // 2x2 R8G8B8 in rows of 8 bytes into A8R8G8B8 rows of 12 bytes.
  const uint8_t src[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  uint8_t dst[24];
  std::memset(dst, 0, sizeof dst);
  SurfaceFormat(SurfaceFormat::A8R8G8B8)
      .copyPixels(dst, 12, NONE, nullptr, SurfaceFormat(SurfaceFormat::R8G8B8), src, 8, NONE,
                  nullptr, 2, 2);
  EXPECT_EQ(argbOf(dst), 0xFF030201u);
  EXPECT_EQ(argbOf(dst + 4), 0xFF060504u);
  // Bytes 8..11 are the destination row's padding and stay 0.
  EXPECT_EQ(argbOf(dst + 8), 0u);
  // The second row starts at source byte 8 and destination byte 12, each at its own pitch.
  EXPECT_EQ(argbOf(dst + 12), 0xFF090807u);
  EXPECT_EQ(argbOf(dst + 16), 0xFF0C0B0Au);
}

TEST(SurfaceFormatTest, GetPixelGivesFloatsOfEachFormat) {
  float rgba[4];
  const uint8_t argb[8] = {0, 0, 0, 0, 0x33, 0x66, 0x99, 0xFF};  // second pixel
  // Arguments are x, y, data and pitch; pixel 1 starts at byte 4, and rgba comes out red, green,
  // blue, alpha, so byte 6 (0x99) is red.
  SurfaceFormat(SurfaceFormat::A8R8G8B8).getPixel(1, 0, argb, 8, NONE, nullptr, rgba);
  EXPECT_FLOAT_EQ(rgba[0], 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(rgba[1], 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(rgba[2], 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(rgba[3], 1.0f);

  // P4: pixel 1 is the low nibble of byte 0.
  const uint8_t palette[8] = {0, 0, 0, 0, 255, 0, 0, 0};
  const uint8_t p4[1] = {0x01};
  // Index 1 selects entry 1, whose first byte, red, is 255.
  SurfaceFormat(SurfaceFormat::P4)
      .getPixel(1, 0, p4, 1, SurfaceFormat(SurfaceFormat::X8B8G8R8), palette, rgba);
  EXPECT_FLOAT_EQ(rgba[0], 1.0f);
  EXPECT_FLOAT_EQ(rgba[1], 0.0f);

  const uint8_t pvrtc[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  SurfaceFormat(SurfaceFormat::RGBA_PVRTC_GL_4BPP).getPixel(0, 0, pvrtc, 4, NONE, nullptr, rgba);
  // A PVRTC pixel is expected to read as four zero floats.
  EXPECT_EQ(rgba[0] + rgba[1] + rgba[2] + rgba[3], 0.0f);
}

}  // namespace
