#include "lang/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace {

// A float constant, usable where a constant expression is needed (static matrices built
// before main), and the float nearest to pi: its neighbours are both farther away.
static_assert(std::is_same<decltype(lang::Math::PI), const float>::value, "PI is a float");
constexpr float kHalfTurn = lang::Math::PI / 2;

TEST(MathTest, PiIsTheFloatNearestToPi) {
  const double pi = 3.14159265358979323846;
  EXPECT_EQ(3.1415927f, lang::Math::PI);
  EXPECT_EQ(float(M_PI), lang::Math::PI);
  const float below = std::nextafter(lang::Math::PI, 0.0f);
  const float above = std::nextafter(lang::Math::PI, 4.0f);
  EXPECT_LT(std::fabs(double(lang::Math::PI) - pi), std::fabs(double(below) - pi));
  EXPECT_LT(std::fabs(double(lang::Math::PI) - pi), std::fabs(double(above) - pi));
  EXPECT_EQ(1.5707964f, kHalfTurn);
}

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
