#pragma once

// A palette of the fixed-function back end: a plain table of A8R8G8B8 entries in memory.
// No texture reads it; palettised pictures become direct colour when loaded.

#include <cstdint>

#include "gr/Palette.h"
#include "lang/Array.h"

namespace gr {

class GL1_Palette : public Palette {
 public:
  // All entries start at 0.
  explicit GL1_Palette(int entries);

  // Both throw gr::GraphicsException "Palette range {0}..{1} is outside its {2} entries"
  // when first or count reach outside the table.
  void setEntries(int first, const void* colours, const SurfaceFormat& format, int count) override;
  void getEntries(int first, void* colours, const SurfaceFormat& format, int count) override;
  int entries() const override { return m_entries.size(); }
  void lock(LockType) override {}
  void unlock() override {}

  SurfaceFormat format() const { return SurfaceFormat::A8R8G8B8; }
  const uint32_t* data() const { return m_entries.data(); }

 private:
  void checkRange(int first, int count) const;

  lang::Array<uint32_t> m_entries;
};

}  // namespace gr
