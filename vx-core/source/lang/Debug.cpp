/*
 * Keeps debug output silent and shortens source paths by moving a pointer, without copying.
 */
#include "lang/Debug.h"

#include <cstring>

namespace lang {

void Debug::printf(const char*, ...) {}

const char* Debug::stripSourceFilename(const char* path) {
  const char* p = std::strrchr(path, '/');
  if (!p) {
    return path;
  }
  while (p > path && p[-1] != '/') {
    --p;
  }
  return p;
}

}  // namespace lang
