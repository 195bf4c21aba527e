#pragma once

// The options of the leak checker in sanitizer builds: the suppressions of blocks that
// libraries outside the engine keep or lose (lsan.supp beside this file, found by the
// absolute path CMake gives as VX_LSAN_SUPPRESSIONS). Every test program reads them
// through LeakOptions.cpp; a test hands them to a program it starts as LSAN_OPTIONS.

#include <string>

#include "support/Shell.h"

namespace vxtest {

inline constexpr char kLeakOptions[] = "suppressions=" VX_LSAN_SUPPRESSIONS;

// For a shell command that starts a program, in sanitizer builds of the test programs
// CMake gives VX_KEEP_LIBRARIES: the settings that keep the libraries the program unloads
// (Mesa's driver) mapped until the leak checker names them; the ASan runtime then no
// longer comes first among the libraries, which its check of the link order must accept.
// Empty elsewhere.
inline std::string keepLibrariesSettings() {
#ifdef VX_KEEP_LIBRARIES
  return " LD_PRELOAD=" + shellQuoted(VX_KEEP_LIBRARIES) +
         " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"";
#else
  return "";
#endif
}

}  // namespace vxtest
