#include "lang/Integer.h"

#include <climits>
#include <cstdlib>

namespace lang {

int Integer::parse(const char* text, const char** end, int*) {
  char* stop = nullptr;
  const long value = std::strtol(text, &stop, 10);
  if (end) {
    *end = stop;
  }
  // long is 64 bits here: clamp explicitly instead of letting the value wrap.
  if (value > INT_MAX) {
    return INT_MAX;
  }
  if (value < INT_MIN) {
    return INT_MIN;
  }
  return int(value);
}

}  // namespace lang
