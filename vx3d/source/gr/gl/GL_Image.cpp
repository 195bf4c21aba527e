/*
 * Builds the OpenGL 2.0 image entirely through the shared core image, passing every argument
 * unchanged.
 */
#include "gr/gl/GL_Image.h"

#include "gr/gl/GL_Context.h"

namespace gr {

GL_Image::GL_Image(GL_Context* context, int width, int height, int mipLevels,
                   const SurfaceFormat& format, Palette* palette)
    : GLCore_Image(context, width, height, mipLevels, format, palette) {}

}  // namespace gr
