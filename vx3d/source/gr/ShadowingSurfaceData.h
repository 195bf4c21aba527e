#pragma once

// One block written into a texture while texture shadowing is on: the arguments of the
// blt call and a copy of its pixels, so that the texture can be rebuilt after the device
// released it. The palette of the call is not kept. Both OpenGL back ends record them.

#include "lang/Array.h"
#include "lang/Object.h"
#include "surface/SurfaceFormat.h"

namespace gr {

class ShadowingSurfaceData : public lang::Object {
 public:
  // Copies the block row by row (pitch bytes apart) into a tightly packed copy.
  ShadowingSurfaceData(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                       int height, const SurfaceFormat& format, const SurfaceFormat& paletteFormat);

  int x;
  int y;
  lang::Array<unsigned char> pixels;
  int pitch;
  int mipLevel;
  int width;
  int height;
  SurfaceFormat format;
  SurfaceFormat paletteFormat;
};

}  // namespace gr
