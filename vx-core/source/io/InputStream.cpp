/*
 * Holds the default skip and the seek arithmetic that concrete streams share to clamp their
 * targets.
 */
#include "io/InputStream.h"

#include <cstdint>

namespace io {

// Reads in pieces through a 256-byte stack buffer until count bytes are done or the data ends;
// skip(600) reads 256, 256 and then 88.
int InputStream::skip(int count) {
  char discarded[256];
  int total = 0;
  while (total < count) {
    const int piece =
        count - total < int(sizeof(discarded)) ? count - total : int(sizeof(discarded));
    const int n = read(discarded, piece);
    if (n <= 0) {
      break;
    }
    total += n;
  }
  return total;
}

bool InputStream::seekTarget(int position, int size, int offset, SeekMode mode, int* target) {
  // Worked in 64 bits so that position plus offset cannot overflow. For example, size 100 with
  // SEEK_FROM_END and offset -150 gives -50, so the target is 0 and the result is false.
  int64_t wanted;
  switch (mode) {
    case SEEK_FROM_START:
      wanted = offset;
      break;
    case SEEK_FROM_CURRENT:
      wanted = int64_t(position) + offset;
      break;
    case SEEK_FROM_END:
      wanted = int64_t(size) + offset;
      break;
    default:
      *target = position;
      return false;
  }
  if (wanted < 0) {
    *target = 0;
    return false;
  }
  if (wanted > size) {
    *target = size;
    return false;
  }
  *target = int(wanted);
  return true;
}

}  // namespace io
