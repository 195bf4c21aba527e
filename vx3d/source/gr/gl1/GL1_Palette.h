#pragma once

// A palette of the fixed-function back end: a plain table of A8R8G8B8 entries in memory.
// No texture reads it; palettised pictures become direct colour when loaded.

#include "gr/PaletteTable.h"

namespace gr {

class GL1_Palette : public PaletteTable {
 public:
  // All entries start at 0.
  explicit GL1_Palette(int entries) : PaletteTable(entries) {}

  void lock(LockType) override {}
  void unlock() override {}
};

}  // namespace gr
