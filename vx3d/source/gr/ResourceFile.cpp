/*
 * Loads image files into a context's textures and images, and keeps the context's resource counts
 * and memory totals. Each loader opens the file, reads its size and mip count through an image
 * reader, lets the context create the resource, then fills it inside filled, which drops the
 * resource and rethrows when any step fails. readLevels reads each level in the target's own
 * format and blits it in. The loaders add only the levels below the top one, while countTexture
 * and countImage each add a top level.
 */
#include "gr/ResourceFile.h"

#include "gr/Image.h"
#include "gr/Texture.h"
#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Array.h"
#include "lang/Debug.h"
#include "lang/Ptr.h"

namespace gr {

namespace {

// Reads every level of an image file through blt into target (a texture or an image)
// in its own format; returns the bytes of the levels below the top one.
template <class Target>
int readLevels(img::ImageReader& reader, int levels, Target* target) {
  // Levels are read in the target's format rather than the file's, so the reader converts them as
  // it reads.
  const SurfaceFormat format = target->format();
  int lowerLevelBytes = 0;
  for (int level = 0; level < levels; ++level) {
    // Width and height are asked for on every pass, so each level uses the size the reader reports
    // at that point.
    const int width = reader.surfaceWidth();
    const int height = reader.surfaceHeight();
    const int bytes = format.getMemoryUsage(width, height);
    const int pitch = format.getMemoryUsage(width, 1);
    lang::Array<unsigned char> pixels(bytes, 0);
    reader.readSurface(pixels.data(), pitch, width, height, format, nullptr, SurfaceFormat());
    target->blt(0, 0, pixels.data(), pitch, level, width, height, format, nullptr, SurfaceFormat());
    // Level 0 is left out of the total; for example, levels of 64, 16 and 4 bytes return 20.
    if (level > 0) {
      lowerLevelBytes += bytes;
    }
  }
  return lowerLevelBytes;
}

// Drops a new resource (count 0) when filling it fails, then passes the failure on.
template <class Resource, class Fill>
Resource* filled(Resource* resource, Fill fill) {
  // Naming, logging, reading or blitting may throw while the new resource still has a count of 0.
  try {
    fill(resource);
  } catch (...) {
    // Holding it in a Ptr and letting that go out of scope drops the resource before the failure
    // is rethrown.
    lang::Ptr<Resource> drop(resource);
    throw;
  }
  return resource;
}

}  // namespace

Texture* readTextureFile(Context* context, const lang::String& filename) {
  io::FileInputStream in(filename);
  img::ImageReader reader(&in, io::guessFileFormat(filename));
  const int width = reader.surfaceWidth();
  const int height = reader.surfaceHeight();
  const int levels = reader.mipLevels();
  // The mip count passed is levels below the top one, so a file with a single level gives 0.
  Texture* texture = context->createTexture(width, height, levels - 1, reader.format(), nullptr,
                                            Context::USAGE_STATIC);
  // Everything after creation runs inside filled, so a failure anywhere after it drops the
  // texture.
  return filled(texture, [&](Texture* created) {
    created->setName(filename);
    lang::Debug::printf("Loading texture %s: %dx%d %s (as %s) mips: %d\n", filename.c_str(), width,
                        height, reader.format().toString(), created->format().toString(),
                        levels - 1);
    context->statistics.textureMemory += readLevels(reader, levels, created);
  });
}

Image* readImageFile(Context* context, const lang::String& filename) {
  io::FileInputStream in(filename);
  img::ImageReader reader(&in, io::guessFileFormat(filename));
  const int width = reader.surfaceWidth();
  const int height = reader.surfaceHeight();
  const int levels = reader.mipLevels();
  Image* image = context->createImage(width, height, levels - 1, reader.format(), nullptr);
  return filled(image, [&](Image* created) {
    // An image is named through its texture, and that texture's size is logged next to the file's
    // because the two may differ.
    Texture* texture = created->getTexture();
    texture->setName(filename);
    lang::Debug::printf("Loading image %s: %dx%d %s (as %dx%d %s) mips: %d\n", filename.c_str(),
                        width, height, reader.format().toString(), texture->width(),
                        texture->height(), created->format().toString(), levels - 1);
    // Image levels are blitted through the image, not its texture, and they add to image memory
    // rather than texture memory.
    context->statistics.imageMemory += readLevels(reader, levels, created);
  });
}

void countTexture(Context::Statistics* statistics, const SurfaceFormat& format, int width,
                  int height) {
  ++statistics->textureCount;
  // Only the top level is added here; for example, 256x256 at 4 bytes per pixel adds 262144 bytes.
  statistics->textureMemory += format.getMemoryUsage(width, height);
}

void countImage(Context::Statistics* statistics, const SurfaceFormat& format, int width,
                int height) {
  ++statistics->imageCount;
  statistics->imageMemory += format.getMemoryUsage(width, height);
}

}  // namespace gr
