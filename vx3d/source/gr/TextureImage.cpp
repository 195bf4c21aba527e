/*
 * Wraps a texture whose top-left part holds the picture. Size queries answer with the picture's
 * size, pixel writes go straight to the texture, and a draw of a source rectangle is turned into
 * four texture coordinates for the draw overload that takes them.
 */
#include "gr/TextureImage.h"

#include <string>

#include "gr/Draw2D.h"
#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

int TextureImage::nextPowerOfTwo(int v) {
  // Zero and negative sides come back unchanged.
  if (v <= 0) {
    return v;
  }
  int power = 1;
  while (power < v) {
    // One more doubling would overflow int, so only sides above 2^30 throw; exactly 2^30 ends the
    // loop first. Example: 100 doubles from 1 up to 128.
    if (power >= (1 << 30)) {
      // Written out in full: a number this large would otherwise print in exponent form.
      const std::string pixels = std::to_string(v);
      lang::throwError(
          GraphicsException(lang::Format("Image is too large: {0} pixels", pixels.c_str())));
    }
    power <<= 1;
  }
  return power;
}

TextureImage::TextureImage(Texture* texture, int width, int height)
    : m_texture(texture), m_width(width), m_height(height) {}

void TextureImage::draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth,
                        int srcHeight, float width, float height) {
  math::float2 uv[4];
  sourceRectUV(srcX, srcY, srcWidth, srcHeight, m_texture->width(), m_texture->height(), uv);
  draw(context, x, y, width, height, uv);
}

void TextureImage::blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                       int height, const SurfaceFormat& format, const void* palette,
                       const SurfaceFormat& paletteFormat) {
  m_texture->blt(x, y, pixels, pitch, mipLevel, width, height, format, palette, paletteFormat);
}

}  // namespace gr
