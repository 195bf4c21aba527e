#pragma once

// Root of the exception family, the engine's only failure channel. An exception is a
// plain value that carries a formatted message; subclasses only name the kind of failure.

#include "lang/Format.h"

namespace lang {

class Throwable {
 public:
  Throwable() {}

  // Renders the message once for the debug sink, so a malformed pattern throws
  // lang::FormatException from here.
  Throwable(const Format& message);

  const Format& getMessage() const { return message; }

  // Writes "EXCEPTION: " and the message to standard output.
  void showExceptionDialog() const;

 private:
  Format message;
};

// Throws a copy of the exception as a T, so handlers for T and for its bases receive it.
template <class T>
[[noreturn]] void throwError(T exception) {
  throw exception;
}

}  // namespace lang
