/*
 * Builds each new exception by rendering its message into a 256-character buffer for a debug log
 * line; showExceptionDialog prints the message to standard output.
 */
#include "lang/Throwable.h"

#include <cstdio>

#include "lang/Debug.h"

namespace lang {

Throwable::Throwable(const Format& format) : message(format) {
  char text[256];
  message.format(text, int(sizeof(text)));
  Debug::printf("Created Throwable( \"%s\" )\n", text);
}

void Throwable::showExceptionDialog() const {
  std::printf("EXCEPTION: %s\n", message.format().c_str());
}

}  // namespace lang
