#pragma once

// What every texture kind has: a size and a pixel format.

#include "gr/ContextObject.h"
#include "surface/SurfaceFormat.h"

namespace gr {

class BaseTexture : public ContextObject {
 public:
  BaseTexture() = default;
  // The kind comes from the texture class that derives from this one.
  explicit BaseTexture(ClassId classId) : ContextObject(classId) {}

  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual SurfaceFormat format() const = 0;
};

}  // namespace gr
