#include "lang/Math.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MathTest, RandomStaysInTheUnitRange) {
  std::srand(12345);
  for (int i = 0; i < 10000; ++i) {
    const float r = lang::Math::random();
    ASSERT_GE(r, 0.0f);
    ASSERT_LE(r, 1.0f);
  }
}

TEST(MathTest, RandomSharesTheCLibrarySequence) {
  std::srand(77);
  const int first = std::rand();
  const int second = std::rand();
  std::srand(77);
  EXPECT_EQ(lang::Math::random(), static_cast<float>(first / 2147483648.0));
  EXPECT_EQ(std::rand(), second);
}

}  // namespace
