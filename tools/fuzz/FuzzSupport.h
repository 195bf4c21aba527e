#pragma once

// What every harness shares: the engine's own exceptions are the expected answer to bad
// input and are swallowed; anything else (a crash, a sanitizer report, a foreign
// exception, a hang) is left for libFuzzer to report.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lang/Throwable.h"

namespace vxfuzz {

// Runs body; a lang::Throwable is the engine saying no, which is fine. Its message is
// rendered too, since a caller would show it.
template <class Body>
void expectEngineErrorsOnly(Body body) {
  try {
    body();
  } catch (const lang::Throwable& e) {
    (void)e.getMessage().format();
  }
}

inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace vxfuzz
