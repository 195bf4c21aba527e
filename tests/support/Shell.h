#pragma once

// Text for the commands tests hand to the shell.

#include <string>

namespace vxtest {

// Single-quoted for the shell.
inline std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

}  // namespace vxtest
