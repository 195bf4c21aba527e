/*
 * Builds a 2D image over a power-of-two texture made by its context and draws it through that
 * context's 2D batcher and sprite shaders.
 */
#include "gr/glcore/GLCore_Image.h"

#include "gr/Draw2D.h"
#include "gr/glcore/GLCore_Context.h"

namespace gr {

GLCore_Image::GLCore_Image(GLCore_Context* context, int width, int height, int mipLevels,
                           const SurfaceFormat& format, Palette* palette)
    : TextureImage(context->createTexture(nextPowerOfTwo(width), nextPowerOfTwo(height), mipLevels,
                                          format, palette, 0),
                   width, height),
      m_context(context) {}

void GLCore_Image::draw(Context*, float x, float y, float width, float height,
                        const math::float2* uv) {
  // The Context argument is ignored; m_context supplies batcher and shaders.
  drawImage2D(m_context, m_context->batcher2D(), m_context->getSpriteShader(),
              m_context->getSpriteAlphaShader(), this, x, y, width, height, uv);
}

}  // namespace gr
