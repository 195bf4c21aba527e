#pragma once

// A 2D picture of a context that draws itself through the context's 2D batcher: sprite
// sheets, fonts and the game drawing hand their quads to it. The placement of both draw
// operations follows the context's 2D render state (see gr/Draw2D.h, placeImageQuad).

#include "gr/ContextObject.h"
#include "math/float2.h"
#include "surface/SurfaceFormat.h"

namespace gr {

class Context;
class Texture;

class Image : public ContextObject {
 public:
  // Draws the source rectangle srcX, srcY, srcWidth x srcHeight (image pixels) as a quad
  // of width x height logical pixels at x, y. Back ends draw through the context that
  // created the image; the context argument is not used.
  virtual void draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth,
                    int srcHeight, float width, float height) = 0;
  // A quad with explicit texture coordinates for its corners top-left, top-right,
  // bottom-left, bottom-right.
  virtual void draw(Context* context, float x, float y, float width, float height,
                    const math::float2* uv) = 0;
  // As Texture::blt.
  virtual void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
                   const SurfaceFormat& format, const void* palette,
                   const SurfaceFormat& paletteFormat) = 0;
  virtual void clear() = 0;
  // The size asked for at creation (the texture may be larger).
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual SurfaceFormat format() const = 0;
  virtual void getData(void** data, int* pitch) const = 0;
  // The texture holding the pixels; null unless a back end overrides it.
  virtual Texture* getTexture() const;
};

}  // namespace gr
