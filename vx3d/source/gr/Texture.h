#pragma once

// A 2D texture of a context: filled block by block with blt, bound by shaders, drawn
// into when it is a render target.

#include "gr/BaseTexture.h"
#include "gr/Rect.h"
#include "lang/String.h"

namespace gr {

class Texture : public BaseTexture {
 public:
  // Copies a width x height block of pixels in the given format (rows pitch bytes
  // apart) to position x, y of the mip level.
  virtual void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
                   const SurfaceFormat& format, const void* palette,
                   const SurfaceFormat& paletteFormat) = 0;
  virtual void clear() = 0;
  // (0, 0, width(), height()).
  virtual Rect rect() const = 0;
  // Back ends that keep no copy of the pixels leave both outputs untouched.
  virtual void getData(void** data, int* pitch) const = 0;
  virtual const lang::String& getName() const = 0;
  virtual void setName(const lang::String& name) = 0;
};

}  // namespace gr
