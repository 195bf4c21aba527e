// Decoding of DXT and ETC1 blocks, half-precision floats, and single pixels.

#include "surface/SurfaceFormat.h"
#include "surface/SurfaceFormat_internal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gr {
namespace surface {

namespace {

// Packs four channel values into one A8R8G8B8 word with alpha in the top byte. Each value must lie
// in 0..255, or it spills into the next channel.
uint32_t argb(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// A shift of 16, 8 or 0 selects red, green or blue from an A8R8G8B8 word.
int channelOf(uint32_t colour, int shift) {
  return static_cast<int>((colour >> shift) & 0xFF);
}

// Reads a little-endian 16-bit value: p[0] is the low byte.
uint16_t load16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The four colours of a DXTColBlock. The three-colour mode with transparent black
// exists only in DXT1 blocks.
void getBlockColorsA8R8G8B8(const uint8_t* block, bool dxt1, uint32_t colours[4]) {
  const uint16_t c0 = load16(block);
  const uint16_t c1 = load16(block + 2);
  const uint16_t packed[2] = {c0, c1};
  for (int i = 0; i < 2; ++i) {
    // Widens each 565 channel to 8 bits by scaling, so the top code maps to 255. For example,
    // green 32 gives 32*255/63 = 129.
    const int r = ((packed[i] >> 11) & 31) * 255 / 31;
    const int g = ((packed[i] >> 5) & 63) * 255 / 63;
    const int b = (packed[i] & 31) * 255 / 31;
    colours[i] = argb(255, r, g, b);
  }
  int mixed[2][3];
  for (int s = 0; s < 3; ++s) {
    const int shift = 16 - 8 * s;
    const int a = channelOf(colours[0], shift);
    const int b = channelOf(colours[1], shift);
    // DXT3 and DXT5 colour blocks always use four colours. DXT1 uses four only when c0 > c1 as
    // 16-bit numbers. The thirds round: a=255, b=0 gives (510+1)/3 = 170.
    if (!dxt1 || c0 > c1) {
      mixed[0][s] = (2 * a + b + 1) / 3;
      mixed[1][s] = (a + 2 * b + 1) / 3;
    } else {
      // The three-colour mode uses the midpoint, truncated: 255 and 0 give 127. mixed[1] is left
      // unset here and is not read.
      mixed[0][s] = (a + b) / 2;
    }
  }
  colours[2] = argb(255, mixed[0][0], mixed[0][1], mixed[0][2]);
  // In the three-colour DXT1 mode, index 3 is 0: transparent black.
  colours[3] = (!dxt1 || c0 > c1) ? argb(255, mixed[1][0], mixed[1][1], mixed[1][2]) : 0;
}

uint32_t getPixelDXTColour(const uint8_t* colourBlock, bool dxt1, int x, int y) {
  uint32_t colours[4];
  getBlockColorsA8R8G8B8(colourBlock, dxt1, colours);
  // Bytes 4..7 hold one row each, 2 bits per pixel with x = 0 in the lowest bits. A row byte of
  // 0xE4 gives indices 0, 1, 2, 3 for x = 0..3.
  return colours[(colourBlock[4 + y] >> (2 * x)) & 3];
}

uint32_t getPixelDXT3(const uint8_t* block, int x, int y) {
  // The first 8 bytes hold alpha, two bytes per row and 4 bits per pixel. Multiplying by 17 maps
  // 15 to 255.
  const int alpha = (load16(block + 2 * y) >> (4 * x)) & 15;
  return (getPixelDXTColour(block + 8, false, x, y) & 0x00FFFFFF) | argb(alpha * 17, 0, 0, 0);
}

uint32_t getPixelDXT5(const uint8_t* block, int x, int y) {
  const int a0 = block[0];
  const int a1 = block[1];
  // Entries 6 and 7 stay 0 and 255 only in the a0 <= a1 mode; the a0 > a1 loop overwrites them.
  int table[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
  if (a0 > a1) {
    for (int i = 1; i <= 6; ++i) {
      // Six interpolated steps between the endpoints. For example, a0=255, a1=0, i=1 gives
      // (1530+3)/7 = 219.
      table[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    }
  } else {
    for (int i = 1; i <= 4; ++i) {
      // Four steps between the endpoints. For example, a0=0, a1=255, i=2 gives (510+2)/5 = 102.
      table[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    }
  }
  uint64_t indices = 0;
  for (int i = 5; i >= 0; --i) {
    // Assembles the six index bytes little-endian into 48 bits: 3 bits per pixel, row by row.
    indices = (indices << 8) | block[2 + i];
  }
  // For example, x=1, y=2 reads bits 27..29.
  const int index = static_cast<int>((indices >> (3 * (4 * y + x))) & 7);
  return (getPixelDXTColour(block + 8, false, x, y) & 0x00FFFFFF) | argb(table[index], 0, 0, 0);
}

// Maps the low three bits of a byte to a signed delta: 0..3 stay as they are, 4..7 become -4..-1.
const int kLookup[8] = {0, 1, 2, 3, -4, -3, -2, -1};

// The row comes from a half's codeword; the column comes from the pixel's two index bits, as lsb +
// 2*msb.
const int kModifierTable[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

int clampByte(int value) {
  return value < 0 ? 0 : (value > 255 ? 255 : value);
}

uint32_t getPixelETC1(const uint8_t* block, int x, int y) {
  // Byte 3 bit 1 selects the differential mode. Bit 0 splits the block into top and bottom halves
  // instead of left and right.
  const bool differential = (block[3] & 2) != 0;
  const bool flip = (block[3] & 1) != 0;
  const bool second = flip ? y >= 2 : x >= 2;
  int base[3];
  for (int s = 0; s < 3; ++s) {
    const int byte = block[s];
    if (differential) {
      int value = byte >> 3;
      if (second) {
        // The second half adds the signed delta to the 5-bit base, wrapping within 5 bits. The
        // 5-bit value is then widened by repeating its top bits: 31 gives 255, 16 gives 132.
        value = (value + kLookup[byte & 7]) & 31;
      }
      base[s] = (value << 3) | (value >> 2);
    } else {
      // In the individual mode each half has its own 4-bit value, widened by multiplying by 17.
      base[s] = (second ? byte & 15 : byte >> 4) * 17;
    }
  }
  // Byte 3 bits 7..5 hold the first half's codeword, bits 4..2 the second half's.
  const int codeword = second ? (block[3] >> 2) & 7 : block[3] >> 5;
  const uint32_t bits = (static_cast<uint32_t>(block[4]) << 24) |
                        (static_cast<uint32_t>(block[5]) << 16) |
                        (static_cast<uint32_t>(block[6]) << 8) | block[7];
  // Index bits are stored column by column, at position 4*x + y. The low bits of each pixel's
  // index sit in bits 0..15 and the high bits in 16..31.
  const int position = 4 * x + y;
  const int lsb = (bits >> position) & 1;
  const int msb = (bits >> (position + 16)) & 1;
  const int modifier = kModifierTable[codeword][lsb + 2 * msb];
  return argb(255, clampByte(base[0] + modifier), clampByte(base[1] + modifier),
              clampByte(base[2] + modifier));
}

}  // namespace

// Blocks are 16 bytes for DXT3 and DXT5, 8 for the others. Coordinates are then cut to the pixel
// within the block. For example, DXT1 with x=9, y=5 uses the block at blockRowPitch + 16 and pixel
// (1,1).
uint32_t decodeCompressedPixel(SurfaceFormat::SurfaceFormatType type, const uint8_t* data,
                               int blockRowPitch, int x, int y) {
  const int blockBytes = (type == SurfaceFormat::DXT3 || type == SurfaceFormat::DXT5) ? 16 : 8;
  const uint8_t* block = data + static_cast<ptrdiff_t>(y / 4) * blockRowPitch +
                         static_cast<ptrdiff_t>(x / 4) * blockBytes;
  x &= 3;
  y &= 3;
  switch (type) {
    case SurfaceFormat::DXT1:
      return getPixelDXTColour(block, true, x, y);
    case SurfaceFormat::DXT3:
      return getPixelDXT3(block, x, y);
    case SurfaceFormat::DXT5:
      return getPixelDXT5(block, x, y);
    case SurfaceFormat::ETC1_RGB_4BPP:
      return getPixelETC1(block, x, y);
    default:
      // Other types decode to 0.
      return 0;
  }
}

// The half exponent bias is 15 and the float bias 127, hence +112. Exponent 31 stays infinity or
// NaN, with the mantissa moved to the top bits.
float halfToFloat(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
  uint32_t exponent = (half >> 10) & 31;
  uint32_t mantissa = half & 0x3FF;
  uint32_t bits;
  if (exponent == 31) {
    bits = sign | 0x7F800000u | (mantissa << 13);
  } else if (exponent != 0) {
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  } else if (mantissa == 0) {
    bits = sign;
  } else {
    // Subnormal: normalise the mantissa; every such value is exact in binary32.
    exponent = 113;
    // For example, mantissa 1 shifts ten times, leaving exponent 103, which is 2^-24.
    while (!(mantissa & 0x400)) {
      mantissa <<= 1;
      --exponent;
    }
    bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
  }
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Rounds by adding the first dropped bit, so ties round away from zero. A NaN keeps its top
// mantissa bits, forced non-zero so it stays a NaN.
uint16_t floatToHalf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint32_t sign = (bits >> 16) & 0x8000;
  const int exponent = static_cast<int>((bits >> 23) & 0xFF);
  const uint32_t mantissa = bits & 0x7FFFFF;
  if (exponent == 255) {
    if (mantissa == 0) {
      return static_cast<uint16_t>(sign | 0x7C00);
    }
    uint32_t top = mantissa >> 13;
    return static_cast<uint16_t>(sign | 0x7C00 | (top == 0 ? 1 : top));
  }
  // Magnitudes below 2^-25 give 0.
  if (exponent < 102) {
    return 0;
  }
  // Float exponents 102..112 become half subnormals with a shift of 14..24. For example, 2^-15
  // (exponent 112) shifts 0x800000 right by 14 to 0x200.
  if (exponent <= 112) {
    const uint32_t full = mantissa | 0x800000;
    const int shift = 126 - exponent;
    const uint32_t result = (full >> shift) + ((full >> (shift - 1)) & 1);
    return static_cast<uint16_t>(sign | result);
  }
  // Magnitudes of 2^16 and above give infinity.
  if (exponent > 142) {
    return static_cast<uint16_t>(sign | 0x7C00);
  }
  // Rounding may carry into the exponent, up to infinity; that is the intended result.
  uint32_t result = (static_cast<uint32_t>(exponent - 112) << 10) | (mantissa >> 13);
  // Re-biases the exponent: 1.0f, with exponent 127, becomes 15 << 10 = 0x3C00.
  result += (mantissa >> 12) & 1;
  return static_cast<uint16_t>(sign | result);
}

}  // namespace surface

// Writes red, green, blue and alpha scaled to 0..1. PVRTC types leave the colour 0, so all four
// are 0.
void SurfaceFormat::getPixel(int x, int y, const void* data, int pitch,
                             const SurfaceFormat& paletteFormat, const void* palette,
                             float* rgba) const {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t colour = 0;
  switch (m_type) {
    case DXT1:
    case DXT3:
    case DXT5:
    case ETC1_RGB_4BPP:
      colour = surface::decodeCompressedPixel(m_type, bytes, pitch, x, y);
      break;
    case RGB_PVRTC_GL_2BPP:
    case RGBA_PVRTC_GL_2BPP:
    case RGB_PVRTC_GL_4BPP:
    case RGBA_PVRTC_GL_4BPP:
      break;
    default: {
      // Convert from the byte holding the pixel; a 4-bit pixel may be its second nibble.
      const int64_t bit = static_cast<int64_t>(x) * bitsPerPixel();
      // Converts every pixel from the start of the byte up to x, then keeps the last one. For
      // example, 4 bits per pixel with x=3 starts at bit 12: 4/4 + 1 = 2 pixels, the second being
      // x. Formats of 8 or more bits give count 1.
      const int count = static_cast<int>(bit % 8) / (bitsPerPixel() > 0 ? bitsPerPixel() : 1) + 1;
      uint8_t converted[8] = {};
      SurfaceFormat(A8R8G8B8).copyPixels(converted, SurfaceFormat(), nullptr, *this,
                                         bytes + static_cast<ptrdiff_t>(y) * pitch + bit / 8,
                                         paletteFormat, palette, count);
      const uint8_t* last = converted + (count - 1) * 4;
      // The converted A8R8G8B8 bytes are read as a little-endian word.
      colour = static_cast<uint32_t>(last[0]) | (static_cast<uint32_t>(last[1]) << 8) |
               (static_cast<uint32_t>(last[2]) << 16) | (static_cast<uint32_t>(last[3]) << 24);
      break;
    }
  }
  const float scale = 1.0f / 255.0f;
  rgba[0] = static_cast<float>((colour >> 16) & 0xFF) * scale;
  rgba[1] = static_cast<float>((colour >> 8) & 0xFF) * scale;
  rgba[2] = static_cast<float>(colour & 0xFF) * scale;
  rgba[3] = static_cast<float>(colour >> 24) * scale;
}

}  // namespace gr
