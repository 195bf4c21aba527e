#pragma once

// A palette of the OpenGL 2.0 back end: a plain table of A8R8G8B8 entries. No texture of
// this back end reads it; palettised pictures are expanded to direct colour when loaded.

#include "gr/PaletteTable.h"

namespace gr {

class GL_Palette : public PaletteTable {
 public:
  // All entries start at 0. Lack of memory throws lang::OutOfMemoryException.
  explicit GL_Palette(int entries) : PaletteTable(entries) {}
};

}  // namespace gr
