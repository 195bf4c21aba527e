#pragma once

// A 2D image of the OpenGL 2.0 back end: a picture of any size kept in a texture whose
// sides are the next powers of two, drawn as quads through the context's 2D batcher.
// Sprite sheets and fonts draw through it.

#include "gr/glcore/GLCore_Image.h"

namespace gr {

class GL_Context;

class GL_Image : public GLCore_Image {
 public:
  // The texture comes from the context's createTexture (next powers of two of the sides,
  // usage 0), so its format mapping, limits and statistics apply.
  GL_Image(GL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
           Palette* palette);
};

}  // namespace gr
