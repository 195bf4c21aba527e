/*
 * Answers option queries by scanning the stored argument vector from index 1 on every call,
 * comparing whole strings. The two value lookups share findOptionWithValue and leave the output
 * untouched when they return false.
 */
#include "io/CommandLineParser.h"

#include <cstring>

#include "lang/Integer.h"

namespace io {

CommandLineParser::CommandLineParser(int argc, const char* const* argv)
    : argumentCount(argc), arguments(argv) {}

bool CommandLineParser::hasOption(const char* name) const {
  for (int i = 1; i < argumentCount; ++i) {
    if (std::strcmp(arguments[i], name) == 0) {
      return true;
    }
  }
  return false;
}

int CommandLineParser::findOptionWithValue(const char* name) const {
  // Stops one short of the end so i + 1 is always a valid index: for prog -w 640, only index 1 is
  // tried.
  for (int i = 1; i + 1 < argumentCount; ++i) {
    if (std::strcmp(arguments[i], name) == 0) {
      return i;
    }
  }
  return -1;
}

bool CommandLineParser::getString(const char* name, lang::String* value) const {
  const int i = findOptionWithValue(name);
  if (i < 0) {
    return false;
  }
  *value = lang::String(arguments[i + 1]);
  return true;
}

bool CommandLineParser::getInt(const char* name, int* value) const {
  const int i = findOptionWithValue(name);
  if (i < 0) {
    return false;
  }
  *value = lang::Integer::parse(arguments[i + 1], nullptr, nullptr);
  return true;
}

}  // namespace io
