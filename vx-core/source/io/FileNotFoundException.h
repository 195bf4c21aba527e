#pragma once

// A file that could not be opened.

#include "io/IOException.h"

namespace io {

class FileNotFoundException : public IOException {
 public:
  FileNotFoundException(const lang::Format& message) : IOException(message) {}
};

}  // namespace io
