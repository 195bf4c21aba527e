// The guard of the leak checker's workarounds says what the build is: it is on exactly when
// the sanitizer's runtime is in the program, whichever compiler built it (clang does not
// define gcc's __SANITIZE_ADDRESS__).

#include "lang/AddressSanitizer.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(AddressSanitizer, TheGuardIsOnExactlyWhenTheRuntimeIsLinked) {
  const bool runtime = dlsym(RTLD_DEFAULT, "__lsan_enable") != nullptr;
  EXPECT_EQ(runtime, VX_ADDRESS_SANITIZER == 1);
}
