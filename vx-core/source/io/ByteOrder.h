#pragma once

// Conversion between the host's byte order and the big-endian order of the engine's
// binary files. The same swap serves both directions.

#include <cstring>

namespace io {

inline bool hostIsLittleEndian() {
  const unsigned short probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Reverses size bytes in place when the host is little-endian.
inline void swapBigEndian(unsigned char* bytes, int size) {
  if (!hostIsLittleEndian()) {
    return;
  }
  for (int i = 0, j = size - 1; i < j; ++i, --j) {
    const unsigned char swap = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = swap;
  }
}

}  // namespace io
