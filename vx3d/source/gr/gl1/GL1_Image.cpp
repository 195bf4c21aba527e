#include "gr/gl1/GL1_Image.h"

#include <string>

#include "gr/Draw2D.h"
#include "gr/GraphicsException.h"
#include "gr/gl1/GL1_Context.h"
#include "lang/Format.h"

namespace gr {

int GL1_Image::nextPowerOfTwo(int v) {
  if (v <= 0) {
    return v;
  }
  int power = 1;
  while (power < v) {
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

GL1_Image::GL1_Image(GL1_Context* context, int width, int height, int mipLevels,
                     const SurfaceFormat& format, Palette* palette)
    : m_context(context),
      m_texture(context->createTexture(nextPowerOfTwo(width), nextPowerOfTwo(height), mipLevels,
                                       format, palette, 0)),
      m_width(width),
      m_height(height) {}

GL1_Image::~GL1_Image() {
  if (m_context->getBatcher()->getImage() == this) {
    m_context->getBatcher()->flush();
  }
}

void GL1_Image::draw(Context*, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
                     float width, float height) {
  math::float2 uv[4];
  sourceRectUV(srcX, srcY, srcWidth, srcHeight, m_texture->width(), m_texture->height(), uv);
  draw(m_context, x, y, width, height, uv);
}

void GL1_Image::draw(Context*, float x, float y, float width, float height,
                     const math::float2* uv) {
  drawImage2D(m_context, m_context->getBatcher(), m_context->getSpriteShader(),
              m_context->getSpriteAlphaShader(), this, x, y, width, height, uv);
}

void GL1_Image::blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                    int height, const SurfaceFormat& format, const void* palette,
                    const SurfaceFormat& paletteFormat) {
  m_texture->blt(x, y, pixels, pitch, mipLevel, width, height, format, palette, paletteFormat);
}

}  // namespace gr
