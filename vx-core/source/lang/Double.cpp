/*
 * Parses doubles through String::scanDouble and throws lang::FormatException only when the caller
 * gave no error pointer and the scan failed.
 */
#include "lang/Double.h"

#include "lang/FormatException.h"
#include "lang/String.h"

namespace lang {

double Double::parse(const char* text, const char** end, int* error) {
  int localError = 0;
  const double value = String::scanDouble(text, end, error ? error : &localError);
  if (!error && localError != 0) {
    throwError(FormatException(Format("Double::parse({0}) failed", text)));
  }
  return value;
}

}  // namespace lang
