#pragma once

// Tables and helpers shared by the surface-format sources; not part of the interface.

#include "gr/SurfaceFormat.h"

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

}  // namespace surface
}  // namespace gr
