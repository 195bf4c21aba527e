#pragma once

// A stream failure; the message names the stream (for files, the file name).

#include "lang/Exception.h"

namespace io {

class IOException : public lang::Exception {
 public:
  IOException(const lang::Format& message) : lang::Exception(message) {}
};

}  // namespace io
