#include "io/InputStream.h"

namespace io {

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

}  // namespace io
