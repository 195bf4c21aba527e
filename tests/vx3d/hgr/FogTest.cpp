// The fog values the default pipe hands to shaders.

#include "hgr/Fog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares each component separately with EXPECT_FLOAT_EQ, so a failure names the component that
// differs and a few ulps of rounding still pass.
void expectVector(const math::float4& expected, const math::float4& actual) {
  EXPECT_FLOAT_EQ(expected.x, actual.x);
  EXPECT_FLOAT_EQ(expected.y, actual.y);
  EXPECT_FLOAT_EQ(expected.z, actual.z);
  EXPECT_FLOAT_EQ(expected.w, actual.w);
}

// A default fog of type FOG_NONE still reports start 0 and end 1000, yet both shader vectors are
// all zero, just as for the off types below.
TEST(FogTest, ANewFogIsOffAndGivesZeros) {
  const hgr::Fog fog;
  EXPECT_EQ(hgr::Fog::FOG_NONE, fog.type());
  EXPECT_EQ(0.0f, fog.start());
  EXPECT_EQ(1000.0f, fog.end());
  expectVector(math::float4(0, 0, 0, 0), fog.shaderRange());
  expectVector(math::float4(0, 0, 0, 0), fog.shaderColor());
}

TEST(FogTest, ShaderValuesByTypeAndDistances) {
  struct Case {
    const char* label;
    int type;
    float start;
    float end;
    math::float4 range;
    math::float4 colour;
  };
  const math::float3 red(1.0f, 0.25f, 0.0f);
  // For the linear type the range's z is 1/(end − start): 1/(30 − 10) = 0.05, and 1/(10 − 30) =
  // −0.05 when the ends are reversed. A gap of 1e-10 gives exactly 1e10, and equal or nearer ends
  // give the same 1e10 instead of a larger quotient. The colour's w is 1 whenever the fog is on.
  const Case cases[] = {
      {"linear", 1, 10.0f, 30.0f, {10.0f, 30.0f, 0.05f, 0.0f}, {1.0f, 0.25f, 0.0f, 1.0f}},
      {"type 0 is off", 0, 10.0f, 30.0f, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"type 2 is off", 2, 10.0f, 30.0f, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"equal ends make a step",
       1,
       50.0f,
       50.0f,
       {50.0f, 50.0f, 1e10f, 0.0f},
       {1.0f, 0.25f, 0.0f, 1.0f}},
      {"ends 1e-10 apart still divide",
       1,
       0.0f,
       1e-10f,
       {0.0f, 1e-10f, 1e10f, 0.0f},
       {1.0f, 0.25f, 0.0f, 1.0f}},
      {"ends closer than 1e-10 make a step",
       1,
       0.0f,
       1e-30f,
       {0.0f, 1e-30f, 1e10f, 0.0f},
       {1.0f, 0.25f, 0.0f, 1.0f}},
      {"reversed ends fade the other way",
       1,
       30.0f,
       10.0f,
       {30.0f, 10.0f, -0.05f, 0.0f},
       {1.0f, 0.25f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const hgr::Fog fog(c.type, c.start, c.end, red);
    const math::float4 range = fog.shaderRange();
    expectVector(c.range, range);
    // Separately checks that no case, the step cases included, yields an infinite or NaN slope.
    EXPECT_TRUE(std::isfinite(range.z));
    expectVector(c.colour, fog.shaderColor());
  }
}

}  // namespace
