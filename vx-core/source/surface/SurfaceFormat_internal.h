#pragma once

// Tables and helpers shared by the surface-format sources; not part of the interface.

#include "surface/SurfaceFormat.h"

#include <cstdint>

namespace gr {
namespace surface {

// One row of the format description table.
struct FormatDesc {
  int type;
  int bitsPerPixel;
  uint32_t mask[4];  // red, green, blue, alpha
};

// One row of the float-format table: bits per component and the component index of
// red, green, blue and alpha (-1 where the format has no such channel).
struct HdrInfo {
  int type;
  int bitsPerComponent;
  int component[4];
};

extern const FormatDesc FORMATDESC[SurfaceFormat::SURFACEFORMAT_COUNT];
extern const char* const FORMAT_NAMES[SurfaceFormat::SURFACEFORMAT_COUNT];

// The description of a type; types outside the table describe as UNKNOWN.
const FormatDesc& describe(SurfaceFormat::SurfaceFormatType type);

// The float-format row of a type, or null for the other types.
const HdrInfo* hdrInfo(SurfaceFormat::SurfaceFormatType type);

inline bool isPalette(SurfaceFormat::SurfaceFormatType type) {
  return type == SurfaceFormat::P4 || type == SurfaceFormat::P8;
}

uint16_t floatToHalf(float value);
float halfToFloat(uint16_t half);

// Decodes pixel x, y of a DXT1, DXT3, DXT5 or ETC1 surface to an A8R8G8B8 value.
// blockRowPitch is the byte distance between rows of 4x4 blocks.
uint32_t decodeCompressedPixel(SurfaceFormat::SurfaceFormatType type, const uint8_t* data,
                               int blockRowPitch, int x, int y);

// How a row conversion runs. The general path follows the conversion rules pixel by
// pixel; the others are shortcuts for the pairs that images and textures use most, and
// each must give exactly the bytes the general path gives.
enum ConversionPath {
  PATH_NONE,              // nothing is written: a compressed side or a format without layout
  PATH_COPY,              // the same format: bytes copied
  PATH_24_TO_32,          // 24-bit colour to 32 bits in the same order, fourth byte 0xFF
  PATH_24_TO_32_SWAPPED,  // the same with red and blue exchanged
  PATH_32_TO_32,          // 32-bit colour to 32 bits in the same order, fourth byte 0xFF
  PATH_32_TO_32_SWAPPED,  // red and blue exchanged, fourth byte kept or 0xFF
  PATH_16_TO_32,          // 16-bit colour to 32 bits of byte channels, eight pixels at once
  PATH_BYTE_TABLES,       // any other pair of whole-byte integer formats: a table per byte
  PATH_PALETTE,           // palette indices to whole-byte pixels: each entry converted once
  PATH_GENERAL
};

// The path that copyPixels takes for a pair of formats and palettes.
ConversionPath conversionPath(const SurfaceFormat& dstFormat, const SurfaceFormat& dstPaletteFormat,
                              const void* dstPalette, const SurfaceFormat& srcFormat,
                              const SurfaceFormat& srcPaletteFormat, const void* srcPalette);

// The row conversion of copyPixels through the general path only, whatever the formats;
// the reference that every shortcut is held to.
void copyPixelsGeneral(const SurfaceFormat& dstFormat, void* dst,
                       const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                       const SurfaceFormat& srcFormat, const void* src,
                       const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int count);

}  // namespace surface
}  // namespace gr
