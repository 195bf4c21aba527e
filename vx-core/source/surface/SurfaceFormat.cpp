/*
 * Describes each surface format through two tables kept in the type's order: FORMATDESC gives bits
 * per pixel and the red, green, blue and alpha masks, and FORMAT_NAMES gives the text names.
 * describe indexes FORMATDESC by the type value and turns any value outside the table into the
 * UNKNOWN entry; most SurfaceFormat queries go through it. The constructors find a type by name or
 * by bits and masks, and getMemoryUsage sizes a surface in bytes, with block rules for the
 * compressed formats.
 */
#include "surface/SurfaceFormat.h"

#include "lang/Format.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"
#include "surface/SurfaceFormat_internal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace gr {
namespace surface {

// Indexed by type value, so each entry must sit at its own type's position. Compressed and float
// formats carry zero masks, and depth formats only a bit count.
const FormatDesc FORMATDESC[SurfaceFormat::SURFACEFORMAT_COUNT] = {
    {SurfaceFormat::UNKNOWN, 0, {0, 0, 0, 0}},
    {SurfaceFormat::R8G8B8, 24, {0xFF0000, 0xFF00, 0xFF, 0}},
    {SurfaceFormat::B8G8R8, 24, {0xFF, 0xFF00, 0xFF0000, 0}},
    {SurfaceFormat::A8R8G8B8, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {SurfaceFormat::X8R8G8B8, 32, {0xFF0000, 0xFF00, 0xFF, 0}},
    {SurfaceFormat::X8B8G8R8, 32, {0xFF, 0xFF00, 0xFF0000, 0}},
    {SurfaceFormat::A8B8G8R8, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
    {SurfaceFormat::R5G6B5, 16, {0xF800, 0x7E0, 0x1F, 0}},
    {SurfaceFormat::R5G5B5, 16, {0x7C00, 0x3E0, 0x1F, 0}},
    {SurfaceFormat::R6G6B6, 32, {0x3F000, 0xFC0, 0x3F, 0}},
    {SurfaceFormat::P4, 4, {0, 0, 0, 0}},
    {SurfaceFormat::P8, 8, {0, 0, 0, 0}},
    {SurfaceFormat::L8, 8, {0xFF, 0xFF, 0xFF, 0}},
    {SurfaceFormat::A8L8, 16, {0xFF, 0xFF, 0xFF, 0xFF00}},
    {SurfaceFormat::A1R5G5B5, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}},
    {SurfaceFormat::X4R4G4B4, 16, {0xF00, 0xF0, 0xF, 0}},
    {SurfaceFormat::A4R4G4B4, 16, {0xF00, 0xF0, 0xF, 0xF000}},
    {SurfaceFormat::A4B4G4R4, 16, {0xF, 0xF0, 0xF00, 0xF000}},
    {SurfaceFormat::R4G4B4A4, 16, {0xF000, 0xF00, 0xF0, 0xF}},
    {SurfaceFormat::A1B5G5R5, 16, {0x1F, 0x3E0, 0x7C00, 0x8000}},
    {SurfaceFormat::R5G5B5A1, 16, {0xF800, 0x7C0, 0x3E, 0x1}},
    {SurfaceFormat::R3G3B2, 8, {0xE0, 0x1C, 0x3, 0}},
    {SurfaceFormat::R3G2B3, 8, {0xE0, 0x18, 0x7, 0}},
    {SurfaceFormat::A8, 8, {0, 0, 0, 0xFF}},
    {SurfaceFormat::A8R3G3B2, 16, {0xE0, 0x1C, 0x3, 0xFF00}},
    {SurfaceFormat::A8R3G2B3, 16, {0xE0, 0x18, 0x7, 0xFF00}},
    {SurfaceFormat::DXT1, 0, {0, 0, 0, 0}},
    {SurfaceFormat::DXT3, 0, {0, 0, 0, 0}},
    {SurfaceFormat::DXT5, 0, {0, 0, 0, 0}},
    {SurfaceFormat::RGB_PVRTC_GL_2BPP, 2, {0, 0, 0, 0}},
    {SurfaceFormat::RGBA_PVRTC_GL_2BPP, 2, {0, 0, 0, 0}},
    {SurfaceFormat::RGB_PVRTC_GL_4BPP, 4, {0, 0, 0, 0}},
    {SurfaceFormat::RGBA_PVRTC_GL_4BPP, 4, {0, 0, 0, 0}},
    {SurfaceFormat::ETC1_RGB_4BPP, 4, {0, 0, 0, 0}},
    {SurfaceFormat::R16F, 16, {0, 0, 0, 0}},
    {SurfaceFormat::G16R16F, 32, {0, 0, 0, 0}},
    {SurfaceFormat::A16B16G16R16F, 64, {0, 0, 0, 0}},
    {SurfaceFormat::R32F, 32, {0, 0, 0, 0}},
    {SurfaceFormat::G32R32F, 64, {0, 0, 0, 0}},
    {SurfaceFormat::A32B32G32R32F, 128, {0, 0, 0, 0}},
    {SurfaceFormat::D32, 32, {0, 0, 0, 0}},
    {SurfaceFormat::D24, 24, {0, 0, 0, 0}},
    {SurfaceFormat::D16, 16, {0, 0, 0, 0}},
    {SurfaceFormat::D24S8, 32, {0, 0, 0, 0}},
};

// Same order as FORMATDESC; these strings are what the name constructor accepts and what toString
// returns.
const char* const FORMAT_NAMES[SurfaceFormat::SURFACEFORMAT_COUNT] = {
    "UNKNOWN",
    "R8G8B8",
    "B8G8R8",
    "A8R8G8B8",
    "X8R8G8B8",
    "X8B8G8R8",
    "A8B8G8R8",
    "R5G6B5",
    "R5G5B5",
    "R6G6B6",
    "P4",
    "P8",
    "L8",
    "A8L8",
    "A1R5G5B5",
    "X4R4G4B4",
    "A4R4G4B4",
    "A4B4G4R4",
    "R4G4B4A4",
    "A1B5G5R5",
    "R5G5B5A1",
    "R3G3B2",
    "R3G2B3",
    "A8",
    "A8R3G3B2",
    "A8R3G2B3",
    "DXT1",
    "DXT3",
    "DXT5",
    "RGB_PVRTC_GL_2BPP",
    "RGBA_PVRTC_GL_2BPP",
    "RGB_PVRTC_GL_4BPP",
    "RGBA_PVRTC_GL_4BPP",
    "ETC1_RGB_4BPP",
    "R16F",
    "G16R16F",
    "A16B16G16R16F",
    "R32F",
    "G32R32F",
    "A32B32G32R32F",
    "D32",
    "D24",
    "D16",
    "D24S8",
};

namespace {

// One entry per float format, in the order R16F through A32B32G32R32F, which hdrInfo relies on
// when it indexes with type - R16F.
const HdrInfo HDR_INFO[] = {
    {SurfaceFormat::R16F, 16, {0, -1, -1, -1}},
    {SurfaceFormat::G16R16F, 16, {0, 1, -1, -1}},
    {SurfaceFormat::A16B16G16R16F, 16, {0, 1, 2, 3}},
    {SurfaceFormat::R32F, 32, {0, -1, -1, -1}},
    {SurfaceFormat::G32R32F, 32, {0, 1, -1, -1}},
    {SurfaceFormat::A32B32G32R32F, 32, {0, 1, 2, 3}},
};

bool inTable(SurfaceFormat::SurfaceFormatType type) {
  // Casting to unsigned turns a negative type into a huge value, so one comparison rejects both
  // ends; -1, for example, becomes 4294967295.
  return static_cast<unsigned>(type) < static_cast<unsigned>(SurfaceFormat::SURFACEFORMAT_COUNT);
}

int countBits(uint32_t mask) {
  int bits = 0;
  // Each step clears the lowest set bit, so the loop runs once per set bit: 0x7E0 takes six steps.
  for (; mask != 0; mask &= mask - 1) {
    ++bits;
  }
  return bits;
}

}  // namespace

const FormatDesc& describe(SurfaceFormat::SurfaceFormatType type) {
  return FORMATDESC[inTable(type) ? type : SurfaceFormat::UNKNOWN];
}

const HdrInfo* hdrInfo(SurfaceFormat::SurfaceFormatType type) {
  // Types outside the float range give null. Inside it, G16R16F gives index 1, the second entry;
  // the subtraction needs the six float types to be consecutive values in table order.
  if (type < SurfaceFormat::R16F || type > SurfaceFormat::A32B32G32R32F) {
    return nullptr;
  }
  return &HDR_INFO[type - SurfaceFormat::R16F];
}

}  // namespace surface

using namespace surface;

SurfaceFormat::SurfaceFormat(const char* name) : m_type(UNKNOWN) {
  // A null name is matched as empty text, which no entry equals, so it throws like any unknown
  // name. The search starts past UNKNOWN, so "UNKNOWN" itself is rejected.
  const char* text = name ? name : "";
  for (int i = UNKNOWN + 1; i < SURFACEFORMAT_COUNT; ++i) {
    if (std::strcmp(FORMAT_NAMES[i], text) == 0) {
      m_type = static_cast<SurfaceFormatType>(i);
      return;
    }
  }
  lang::throwError(GraphicsException(lang::Format("Unknown surface format: {0}", text)));
}

SurfaceFormat::SurfaceFormat(int bitsPerPixel, unsigned redMask, unsigned greenMask,
                             unsigned blueMask, unsigned alphaMask)
    : m_type(UNKNOWN) {
  // Every entry is checked and a later match replaces an earlier one, so among equal descriptions
  // the last in table order is kept; no match leaves UNKNOWN.
  for (const FormatDesc& desc : FORMATDESC) {
    if (desc.bitsPerPixel == bitsPerPixel && desc.mask[0] == redMask && desc.mask[1] == greenMask &&
        desc.mask[2] == blueMask && desc.mask[3] == alphaMask) {
      m_type = static_cast<SurfaceFormatType>(desc.type);
    }
  }
}

int SurfaceFormat::bitsPerPixel() const {
  return describe(m_type).bitsPerPixel;
}

bool SurfaceFormat::hasAlpha() const {
  // These compressed formats carry zero masks, so their alpha cannot be read from mask[3] and is
  // given here.
  switch (m_type) {
    case DXT1:
    case DXT3:
    case DXT5:
    case RGBA_PVRTC_GL_2BPP:
    case RGBA_PVRTC_GL_4BPP:
      return true;
    default:
      return describe(m_type).mask[3] != 0;
  }
}

unsigned SurfaceFormat::getChannelMask(int channel) const {
  // Channels 0 to 3 are red, green, blue and alpha, in FORMATDESC's mask order. Any other index
  // gives 0, which getChannelBitCount reports as 0 bits.
  if (channel < 0 || channel > 3) {
    return 0;
  }
  return describe(m_type).mask[channel];
}

int SurfaceFormat::getChannelBitCount(int channel) const {
  return countBits(getChannelMask(channel));
}

int SurfaceFormat::paletteEntries() const {
  switch (m_type) {
    case P8:
      return 256;
    case P4:
      return 16;
    default:
      return 0;
  }
}

const char* SurfaceFormat::toString() const {
  // describe maps an out-of-range type to the UNKNOWN entry, whose type field then picks the name,
  // so the index always stays inside FORMAT_NAMES.
  return FORMAT_NAMES[describe(m_type).type];
}

int SurfaceFormat::getMemoryUsage(int width, int height) const {
  // Negative or oversized sizes throw before any arithmetic.
  if (width < 0 || height < 0 || width > MAX_SURFACE_SIZE || height > MAX_SURFACE_SIZE) {
    lang::throwError(GraphicsException(
        lang::Format("Surface size {0}x{1} out of range for {2}", width, height, toString())));
  }
  // 64-bit arithmetic keeps every product in range until the INT_MAX check at the end.
  const int64_t w = width;
  const int64_t h = height;
  // 4x4 blocks, rounded up: a width of 5 needs 2 blocks.
  const int64_t blocksWide = (w + 3) / 4;
  const int64_t blocksHigh = (h + 3) / 4;
  int64_t bytes = 0;
  switch (m_type) {
    case DXT1:
    case ETC1_RGB_4BPP:
      // 8 bytes per block: a 5x5 DXT1 surface takes 2*2*8 = 32 bytes.
      bytes = blocksWide * blocksHigh * 8;
      break;
    case DXT3:
    case DXT5:
      bytes = blocksWide * blocksHigh * 16;
      break;
    case RGB_PVRTC_GL_2BPP:
    case RGBA_PVRTC_GL_2BPP:
      // Sizes are raised to at least 16x8 before counting 2 bits per pixel: a 4x4 surface counts
      // as 16*8*2 = 256 bits, which is 32 bytes.
      bytes = (std::max<int64_t>(w, 16) * std::max<int64_t>(h, 8) * 2 + 7) / 8;
      break;
    case RGB_PVRTC_GL_4BPP:
    case RGBA_PVRTC_GL_4BPP:
      // Here the least size is 8x8 at 4 bits per pixel: 8*8*4 = 256 bits, which is 32 bytes.
      bytes = (std::max<int64_t>(w, 8) * std::max<int64_t>(h, 8) * 4 + 7) / 8;
      break;
    // For example, P4 at width 3 is 12 bits, which round up to 2 bytes per row.
    default:
      // Whole bytes per row, so that height rows of getMemoryUsage(width, 1) always fit.
      bytes = (bitsPerPixel() * w + 7) / 8 * h;
      break;
  }
  // A result that does not fit the int return throws instead of wrapping.
  if (bytes > INT_MAX) {
    lang::throwError(GraphicsException(
        lang::Format("Surface size {0}x{1} out of range for {2}", width, height, toString())));
  }
  return static_cast<int>(bytes);
}

}  // namespace gr
