/*
 * Builds a fixed-function image by passing every argument unchanged to the shared GLCore_Image
 * constructor.
 */
#include "gr/gl1/GL1_Image.h"

#include "gr/gl1/GL1_Context.h"

namespace gr {

GL1_Image::GL1_Image(GL1_Context* context, int width, int height, int mipLevels,
                     const SurfaceFormat& format, Palette* palette)
    : GLCore_Image(context, width, height, mipLevels, format, palette) {}

}  // namespace gr
