#pragma once

// The failure of the rendering device layer: a lang::Exception with no data of its own.

#include "lang/Exception.h"

namespace gr {

class GraphicsException : public lang::Exception {
 public:
  explicit GraphicsException(const lang::Format& message) : lang::Exception(message) {}
};

}  // namespace gr
