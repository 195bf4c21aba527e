#include "gr/gl/GL_Image.h"

#include "gr/Draw2D.h"
#include "gr/GraphicsException.h"
#include "gr/gl/GL_Context.h"
#include "lang/Format.h"

namespace gr {

int GL_Image::nextPowerOfTwo(int v) {
  if (v <= 0) {
    return v;
  }
  int power = 1;
  while (power < v) {
    if (power > (1 << 29)) {
      lang::throwError(GraphicsException(lang::Format("Image is too large: {0} pixels", v)));
    }
    power <<= 1;
  }
  return power;
}

GL_Image::GL_Image(GL_Context* context, int width, int height, int mipLevels,
                   const SurfaceFormat& format, Palette* palette)
    : m_context(context),
      m_texture(context->createTexture(nextPowerOfTwo(width), nextPowerOfTwo(height), mipLevels,
                                       format, palette, 0)),
      m_width(width),
      m_height(height) {}

void GL_Image::draw(Context*, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
                    float width, float height) {
  math::float2 uv[4];
  sourceRectUV(srcX, srcY, srcWidth, srcHeight, m_texture->width(), m_texture->height(), uv);
  draw(m_context, x, y, width, height, uv);
}

void GL_Image::draw(Context*, float x, float y, float width, float height, const math::float2* uv) {
  drawImage2D(m_context, m_context->getBatcher(), m_context->getSpriteShader(),
              m_context->getSpriteAlphaShader(), this, x, y, width, height, uv);
}

void GL_Image::blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
                   const SurfaceFormat& format, const void* palette,
                   const SurfaceFormat& paletteFormat) {
  m_texture->blt(x, y, pixels, pitch, mipLevel, width, height, format, palette, paletteFormat);
}

}  // namespace gr
