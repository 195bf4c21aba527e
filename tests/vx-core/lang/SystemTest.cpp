/*
 * Checks lang::System's two clocks: a microsecond reading taken between two millisecond readings
 * must fall between them once divided by 1000, and both values must exceed a fixed recent instant,
 * which no 32-bit count could hold.
 */
#include "lang/System.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemTest, MillisAndMicrosReadTheSameClock) {
  const int64_t before = lang::System::currentTimeMillis();
  const int64_t micros = lang::System::currentTimeMicros();
  const int64_t after = lang::System::currentTimeMillis();
  EXPECT_LE(before, micros / 1000);
  EXPECT_LE(micros / 1000, after);
}

TEST(SystemTest, TimeSinceTheEpochNeedsMoreThan32Bits) {
  // 2020-01-01 in milliseconds; a 32-bit result would have wrapped long before.
  EXPECT_GT(lang::System::currentTimeMillis(), INT64_C(1577836800000));
  EXPECT_GT(lang::System::currentTimeMicros(), INT64_C(1577836800000000));
}

}  // namespace
