#pragma once

#include "lang/String.h"

namespace io {

// Looks up options in a program's argument vector (argument 0 is the program). An
// option's value is the argument right after it, so an option in the last place has none.
class CommandLineParser {
 public:
  // Keeps both; the vector is not copied.
  CommandLineParser(int argc, const char* const* argv);

  // Whether any argument after the program equals name exactly.
  bool hasOption(const char* name) const;
  // Stores the argument after the first option equal to name; false when there is none.
  bool getString(const char* name, lang::String* value) const;
  // As getString, with the value read as a decimal integer (0 when it has no digits).
  bool getInt(const char* name, int* value) const;

  int argc() const { return argumentCount; }
  const char* getArgv(int i) const { return arguments[i]; }

 private:
  // Index of the first option equal to name that has a value after it, or -1.
  int findOptionWithValue(const char* name) const;

  int argumentCount;
  const char* const* arguments;
};

}  // namespace io
