#pragma once

// Loading textures and images from image files, and counting new resources in a context's
// statistics: the same for every back end, which supplies the resources through its own
// createTexture and createImage.

#include "gr/Context.h"
#include "lang/String.h"

namespace gr {

class Image;
class Texture;

// Loads every mip level of an image file into a new texture of context (usage static),
// named after the file; the levels below the top one add to the texture memory. A failed
// load drops the new texture and passes the failure on.
Texture* readTextureFile(Context* context, const lang::String& filename);

// The same for an image; its texture is named after the file.
Image* readImageFile(Context* context, const lang::String& filename);

// Adds a new texture's or image's top level, width x height in format, to the statistics.
void countTexture(Context::Statistics* statistics, const SurfaceFormat& format, int width,
                  int height);
void countImage(Context::Statistics* statistics, const SurfaceFormat& format, int width,
                int height);

}  // namespace gr
