#pragma once

// A 2D image of the fixed-function back end: a picture of any size kept in a texture
// whose sides are the next powers of two, drawn as quads through the context's 2D
// batcher with its "sprite" or "sprite-alpha" shader.

#include "gr/glcore/GLCore_Image.h"

namespace gr {

class GL1_Context;

class GL1_Image : public GLCore_Image {
 public:
  // The texture comes from the context's createTexture (next powers of two of the sides,
  // usage 0), so its format rule, limits and statistics apply.
  GL1_Image(GL1_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
            Palette* palette);
};

}  // namespace gr
