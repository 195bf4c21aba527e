/*
 * Checks the text math::toString produces: vectors as parenthesised lists of %g-formatted
 * components, and matrices as rows of right-aligned, comma-separated fields framed by slashes and
 * bars. Each result is copied into a std::string before it is compared.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>

#include "math/float3x3.h"
#include "math/std/float3x4.h"
#include "math/std/float4x4.h"
#include "math/toString.h"

using math::float2;
using math::float3;
using math::float3x3;
using math::float3x4;
using math::float4;
using math::float4x4;

namespace {

// Builds the copy from the pointer and the length, so the copy ends where the lang::String ends
// rather than at the first null byte.
std::string text(const lang::String& s) {
  return std::string(s.c_str(), s.length());
}

TEST(ToStringTest, VectorsPrintWithPercentG) {
  EXPECT_EQ("(1, 2.5)", text(math::toString(float2(1, 2.5f))));
  EXPECT_EQ("(0.1, -3, 1e+20)", text(math::toString(float3(0.1f, -3, 1e20f))));
  EXPECT_EQ("(1, -0, 1.23457e+06, 1e-07)", text(math::toString(float4(1, -0.f, 1234567, 1e-7f))));
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ("(inf, -inf)", text(math::toString(float2(inf, -inf))));
}

// The first row opens with '/' and closes with '\', middle rows use '|' on both sides, and the
// last row opens with '\' and closes with '/'. Each number is right-aligned in a field 10
// characters wide.
TEST(ToStringTest, MatricesAreFramedRowsWithoutAFinalNewline) {
  EXPECT_EQ(
      "/         1,          0,          0\\\n"
      "|         0,          1,          0|\n"
      "\\         0,          0,          1/",
      text(math::toString(float3x3(1))));
  EXPECT_EQ(
      "/         1,          0,          0,          7\\\n"
      "|         0,          1,          0,          8|\n"
      "\\         0,          0,          1,         -9/",
      text(math::toString(float3x4(float3x3(1), float3(7, 8, -9)))));
  EXPECT_EQ(
      "/         2,          0,          0,          0\\\n"
      "|         0,          2,          0,          0|\n"
      "|         0,          0,          2,          0|\n"
      "\\         0,          0,          0,          2/",
      text(math::toString(float4x4(2))));
}

TEST(ToStringTest, WidestNumbersStillFit) {
  float4x4 m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // 1.5 times FLT_MIN prints as "-1.76324e-38", which is 12 characters. That is the longest %g
      // form, and it is wider than the 10-character field.
      m.m[r][c] = -FLT_MIN * 1.5f;
    }
  }
  const std::string s = text(math::toString(m));
  // The expected length is 16 fields of 12 characters (192), plus 12 ", " separators, 3 per row
  // (24), plus 2 frame characters per row (8), plus 3 newlines: 227. A wide number widens its
  // field and is never cut.
  EXPECT_EQ(16u * 12 + 12 * 2 + 8 + 3, s.size());
  EXPECT_EQ("/-1.76324e-38, ", s.substr(0, 15));
  EXPECT_EQ("-1.76324e-38/", s.substr(s.size() - 13));
}

}  // namespace
