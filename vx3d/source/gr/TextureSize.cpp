/*
 * Size arithmetic for mip chains, and the check that rejects texture sizes before any level is
 * laid out.
 */
#include "gr/TextureSize.h"

#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

int fullMipCount(int width, int height) {
  // Example: 256x64 halves 8 times from 256, so 8; a 1x1 or 0x0 size gives 0.
  int side = width > height ? width : height;
  int count = 0;
  while (side >= 2) {
    side >>= 1;
    ++count;
  }
  return count;
}

int mipLevelSide(int side, int level) {
  // Example: side 100 at level 3 is 12; at level 7 it shifts to 0 and is raised to 1.
  return side >> level > 1 ? side >> level : 1;
}

void checkTextureSize(int width, int height, int maxSize) {
  // The level loops of the back ends must not run on negative sizes.
  if (width < 0 || height < 0) {
    lang::throwError(
        GraphicsException(lang::Format("Invalid texture size: {0}x{1}", width, height)));
  }
  if (maxSize < width || maxSize < height) {
    lang::throwError(GraphicsException(
        lang::Format("Texture is too large: {0}x{1}, maximum supported size: {2}x{3}", width,
                     height, maxSize, maxSize)));
  }
}

}  // namespace gr
