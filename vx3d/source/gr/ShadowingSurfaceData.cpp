#include "gr/ShadowingSurfaceData.h"

#include <cstring>

namespace gr {

namespace {

// Bytes of one row of the block: a row of pixels, or of 4 x 4 blocks when compressed.
int rowBytes(const SurfaceFormat& format, int width) {
  return format.getMemoryUsage(width, format.compressed() ? 4 : 1);
}

int rowCount(const SurfaceFormat& format, int height) {
  return format.compressed() ? (height + 3) / 4 : height;
}

}  // namespace

ShadowingSurfaceData::ShadowingSurfaceData(int x, int y, const void* pixels, int pitch,
                                           int mipLevel, int width, int height,
                                           const SurfaceFormat& format,
                                           const SurfaceFormat& paletteFormat)
    : x(x),
      y(y),
      pixels(rowBytes(format, width) * rowCount(format, height)),
      pitch(rowBytes(format, width)),
      mipLevel(mipLevel),
      width(width),
      height(height),
      format(format),
      paletteFormat(paletteFormat) {
  // The copy is packed tightly, so that writing it back reads only what was copied.
  const unsigned char* source = static_cast<const unsigned char*>(pixels);
  for (int row = 0; row < rowCount(format, height); ++row) {
    std::memcpy(this->pixels.data() + row * this->pitch, source + row * pitch, size_t(this->pitch));
  }
}

}  // namespace gr
