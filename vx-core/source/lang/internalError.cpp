/*
 * Writes the file, line and message to the debug log, then throws them as one lang::Exception.
 */
#include "lang/internalError.h"

#include "lang/Debug.h"
#include "lang/Exception.h"

namespace lang {

void internalError(const char* file, int line, const char* message) {
  Debug::printf("INTERNAL ERROR: %s(%d): %s\n", file, line, message);
  throwError(Exception(Format("Internal error at {0}({1}): {2}", file, line, message)));
}

}  // namespace lang
