#include "gr/gl/GL_Image.h"

#include "gr/Draw2D.h"
#include "gr/gl/GL_Context.h"

namespace gr {

GL_Image::GL_Image(GL_Context* context, int width, int height, int mipLevels,
                   const SurfaceFormat& format, Palette* palette)
    : TextureImage(context->createTexture(nextPowerOfTwo(width), nextPowerOfTwo(height), mipLevels,
                                          format, palette, 0),
                   width, height),
      m_context(context) {}

void GL_Image::draw(Context*, float x, float y, float width, float height, const math::float2* uv) {
  drawImage2D(m_context, m_context->getBatcher(), m_context->getSpriteShader(),
              m_context->getSpriteAlphaShader(), this, x, y, width, height, uv);
}

}  // namespace gr
