#pragma once

// A table of colour entries of a context, converted to and from any pixel format.

#include "gr/ContextObject.h"
#include "surface/SurfaceFormat.h"

namespace gr {

class Palette : public ContextObject {
 public:
  // Converts count colours from format into entries first onward.
  virtual void setEntries(int first, const void* colours, const SurfaceFormat& format,
                          int count) = 0;
  // Converts entries first onward into format, written to the start of colours.
  virtual void getEntries(int first, void* colours, const SurfaceFormat& format, int count) = 0;
  virtual int entries() const = 0;
};

}  // namespace gr
