#pragma once

// A palette kept as a plain table of A8R8G8B8 entries in memory, which the back ends
// share: none of their textures reads a palette, palettised pictures become direct colour
// when loaded.

#include <cstdint>

#include "gr/Palette.h"
#include "lang/Array.h"

namespace gr {

class PaletteTable : public Palette {
 public:
  // All entries start at 0. Lack of memory throws lang::OutOfMemoryException.
  explicit PaletteTable(int entries);

  // Both throw gr::GraphicsException "Palette range {0}..{1} is outside its {2} entries"
  // when first or count reach outside the table.
  void setEntries(int first, const void* colours, const SurfaceFormat& format, int count) override;
  void getEntries(int first, void* colours, const SurfaceFormat& format, int count) override;
  int entries() const override { return m_entries.size(); }

  SurfaceFormat format() const { return SurfaceFormat::A8R8G8B8; }
  const uint32_t* data() const { return m_entries.data(); }

 private:
  void checkRange(int first, int count) const;

  lang::Array<uint32_t> m_entries;
};

}  // namespace gr
