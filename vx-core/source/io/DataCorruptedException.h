#pragma once

// Data whose content breaks its format's rules.

#include "io/IOException.h"

namespace io {

class DataCorruptedException : public IOException {
 public:
  DataCorruptedException(const lang::Format& message) : IOException(message) {}
};

}  // namespace io
