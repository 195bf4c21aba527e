#pragma once

// Scratch memory of triangle sorting: t distances (floats) followed by 16-bit slots for
// t triangle numbers and the n reordered indices. Each context owns one and lends it to
// every sort, so sorting allocates nothing once the buffer has grown.

#include <cstdint>

#include "lang/Array.h"

namespace gr {

class SortBuffer {
 public:
  SortBuffer() : m_shorts(nullptr), m_floats(nullptr) {}

  // Resizes to 2 * shorts + 4 * floats + 4 bytes: the float area first, the 16-bit area
  // after it, then the end marker "ok!" and a zero byte. Negative counts throw
  // gr::GraphicsException.
  void reset(int shorts, int floats);

  uint16_t* shorts() { return m_shorts; }
  float* floats() { return m_floats; }
  int bytes() const { return m_data.size(); }
  const uint8_t* data() const { return m_data.data(); }

 private:
  lang::Array<uint8_t> m_data;
  uint16_t* m_shorts;
  float* m_floats;
};

}  // namespace gr
