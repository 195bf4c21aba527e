/*
 * Keeps a private copy of one uploaded block along with its position, mip level, size and formats.
 * The buffer is sized by format.getMemoryUsage(width, height) and filled with that many bytes from
 * pixels, so pitch is stored but not used by the copy.
 */
#include "gr/gl/ShadowingSurfaceData.h"

#include <cstring>

namespace gr {

ShadowingSurfaceData::ShadowingSurfaceData(int x, int y, const void* pixels, int pitch,
                                           int mipLevel, int width, int height,
                                           const SurfaceFormat& format,
                                           const SurfaceFormat& paletteFormat)
    : x(x),
      y(y),
      pixels(format.getMemoryUsage(width, height)),
      pitch(pitch),
      mipLevel(mipLevel),
      width(width),
      height(height),
      format(format),
      paletteFormat(paletteFormat) {
  std::memcpy(this->pixels.data(), pixels, size_t(this->pixels.size()));
}

}  // namespace gr
