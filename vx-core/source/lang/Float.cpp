/*
 * Parses through Double::parse and narrows the result to float, with the same error handling.
 */
#include "lang/Float.h"

#include "lang/Double.h"

namespace lang {

float Float::parse(const char* text, const char** end, int* error) {
  return float(Double::parse(text, end, error));
}

}  // namespace lang
