#pragma once

// The options of the leak checker in sanitizer builds: the suppressions of blocks that
// libraries outside the engine keep or lose (lsan.supp beside this file, found by the
// absolute path CMake gives as VX_LSAN_SUPPRESSIONS). Every test program reads them
// through LeakOptions.cpp; a test hands them to a program it starts as LSAN_OPTIONS.

namespace vxtest {

inline constexpr char kLeakOptions[] = "suppressions=" VX_LSAN_SUPPRESSIONS;

}  // namespace vxtest
