/*
 * Stores palette entries as A8R8G8B8 words. Every set and get checks the range first, then
 * converts through SurfaceFormat::copyPixels.
 */
#include "gr/PaletteTable.h"

#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

// A negative size gives an empty table.
PaletteTable::PaletteTable(int entries) : m_entries(entries > 0 ? entries : 0, 0u) {}

void PaletteTable::checkRange(int first, int count) const {
  // The test is written as first > size - count so it cannot overflow once count is known to be
  // non-negative. Example: 16 entries, first 10 and count 8 throw with range 10..17. The message
  // adds in double for the same reason.
  if (first < 0 || count < 0 || first > m_entries.size() - count) {
    lang::throwError(
        GraphicsException(lang::Format("Palette range {0}..{1} is outside its {2} entries", first,
                                       double(first) + count - 1, m_entries.size())));
  }
}

void PaletteTable::setEntries(int first, const void* colours, const SurfaceFormat& format,
                              int count) {
  checkRange(first, count);
  SurfaceFormat(SurfaceFormat::A8R8G8B8)
      .copyPixels(m_entries.data() + first, SurfaceFormat(), nullptr, format, colours,
                  SurfaceFormat(), nullptr, count);
}

void PaletteTable::getEntries(int first, void* colours, const SurfaceFormat& format, int count) {
  checkRange(first, count);
  format.copyPixels(colours, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8,
                    m_entries.data() + first, SurfaceFormat(), nullptr, count);
}

}  // namespace gr
