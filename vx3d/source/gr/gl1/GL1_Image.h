#pragma once

// A 2D image of the fixed-function back end: a picture of any size kept in a texture
// whose sides are the next powers of two, drawn as quads through the context's 2D
// batcher with its "sprite" or "sprite-alpha" shader.

#include "gr/TextureImage.h"

namespace gr {

class GL1_Context;
class Palette;

class GL1_Image : public TextureImage {
 public:
  // The texture comes from the context's createTexture (next powers of two of the sides,
  // usage 0), so its format rule, limits and statistics apply.
  GL1_Image(GL1_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
            Palette* palette);

  using TextureImage::draw;
  void draw(Context* context, float x, float y, float width, float height,
            const math::float2* uv) override;

 private:
  GL1_Context* m_context;
};

}  // namespace gr
