#pragma once

#include <string>

namespace vxtest {

// The repository's root folder, absolute (file names from __FILE__ may be relative when a
// compiler cache rewrites them).
inline std::string repositoryRoot() {
  const std::string tests = VX_TEST_SOURCE_DIR;
  return tests.substr(0, tests.rfind("/tests"));
}

}  // namespace vxtest
