// Linked into every test program as an object of its own, so that the linker keeps it
// although nothing calls it: the leak checker asks for its options here.

#include "support/leaks/LeakOptions.h"

// Runs before the sanitizer has set up its shadow memory, so it must not be instrumented.
extern "C" __attribute__((no_sanitize("address", "undefined"))) const char*
__lsan_default_options() {
  return vxtest::kLeakOptions;
}
