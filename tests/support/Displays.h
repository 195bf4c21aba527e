#pragma once

// Displays for tests of the start-up's display rule.

#include <string>

#include "support/TempFolder.h"

namespace vxtest {

// An X display no server of this machine holds (":4242" when free): neither the socket
// nor the lock file of an X server on it exists.
inline std::string unreachableDisplay() {
  for (int number = 4242;; ++number) {
    const std::string name = std::to_string(number);
    if (!exists("/tmp/.X11-unix/X" + name) && !exists("/tmp/.X" + name + "-lock")) {
      return ":" + name;
    }
  }
}

}  // namespace vxtest
