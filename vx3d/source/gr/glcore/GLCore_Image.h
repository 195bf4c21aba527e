#pragma once

// The 2D image of both OpenGL back ends: a picture of any size kept in a texture whose
// sides are the next powers of two, drawn as quads through the context's 2D batcher with
// its sprite or sprite-with-alpha shader. Sprite sheets and fonts draw through it.

#include "gr/TextureImage.h"

namespace gr {

class GLCore_Context;
class Palette;

class GLCore_Image : public TextureImage {
 public:
  using TextureImage::draw;
  void draw(Context* context, float x, float y, float width, float height,
            const math::float2* uv) override;

 protected:
  // The texture comes from the context's createTexture (next powers of two of the sides,
  // usage 0), so its format choice, limits and statistics apply.
  GLCore_Image(GLCore_Context* context, int width, int height, int mipLevels,
               const SurfaceFormat& format, Palette* palette);

 private:
  GLCore_Context* m_context;
};

}  // namespace gr
