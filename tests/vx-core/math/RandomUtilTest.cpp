/*
 * Ties RandomUtil's sampling to the C rand() stream, so results can be compared exactly. Each test
 * reseeds with srand and replays the expected draws. The tests check the unit draw's scaling, how
 * many draws each function consumes, the order in which draws feed each formula, and that points
 * stay inside their shapes, including swapped and degenerate inputs. RandomUtil and these helpers
 * share rand()'s global state, so every check reseeds just before the calls it compares.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "math/RandomUtil.h"
#include "vx-core/math/MathExpect.h"

using math::float2;
using math::float3;
using math::RandomUtil;

namespace {

const unsigned SEED = 20240607;
const float TWO_PI = 6.2831855f;

// The unit draws that the next calls of rand() will give, for a seed.
std::vector<float> unitDraws(unsigned seed, int count) {
  srand(seed);
  std::vector<float> draws;
  for (int i = 0; i < count; ++i) {
    // 0x1p-31 is 2^-31, and rand() returns an int, so the product lies in [0, 1). Converting to
    // float can round values near the top up to exactly 1, which is why the bound checked below is
    // <= 1.
    draws.push_back(static_cast<float>(rand() * 0x1p-31));
  }
  return draws;
}

TEST(RandomUtilTest, UnitDrawScalesRandByTwoToTheMinus31) {
  const std::vector<float> expected = unitDraws(SEED, 1000);
  srand(SEED);
  for (float u : expected) {
    const float drawn = RandomUtil::random();
    // ASSERT stops at the first mismatch, so one drift does not report up to 1000 failures.
    ASSERT_EQ(u, drawn);
    ASSERT_GE(drawn, 0.f);
    ASSERT_LE(drawn, 1.f);
  }
}

TEST(RandomUtilTest, EveryFunctionTakesItsDrawCount) {
  struct Case {
    const char* name;
    int draws;
    std::function<void()> call;
  };
  float x;
  float y;
  const float3 o(0, 0, 0);
  const float3 e(1, 2, 3);
  const float2 o2(0, 0);
  const float2 e2(1, 2);
  // Degenerate inputs, such as equal range ends, zero radii, a zero normal and a zero cylinder
  // axis, must still consume the full draw count.
  const Case cases[] = {
      {"random", 1, [] { RandomUtil::random(); }},
      {"range", 1, [] { RandomUtil::getRandom(2, 2); }},
      {"disk out", 2, [&] { RandomUtil::getPointOnDisk(0, 0, &x, &y); }},
      {"disk", 2, [] { RandomUtil::getPointOnDisk(1, 2); }},
      {"disk 2d", 2, [&] { RandomUtil::getPointOnDisk(o2, 1, 2); }},
      {"disk 3d", 2, [&] { RandomUtil::getPointOnDisk(o, e, 1, 2); }},
      {"disk zero normal", 2, [&] { RandomUtil::getPointOnDisk(o, o, 1, 2); }},
      {"sphere", 3, [] { RandomUtil::getPointInSphere(0, 0); }},
      {"line 2d", 1, [&] { RandomUtil::getPointOnLine(o2, e2); }},
      {"line 3d", 1, [&] { RandomUtil::getPointOnLine(o, e); }},
      {"box 2d", 2, [&] { RandomUtil::getPointInBox(o2, e2); }},
      {"box 3d", 3, [&] { RandomUtil::getPointInBox(o, e); }},
      {"cylinder", 3, [] { RandomUtil::getPointInCylinder(1, 0, 1); }},
      {"cylinder between points", 3, [&] { RandomUtil::getPointInCylinder(o, e, 0, 1); }},
      {"cylinder zero axis", 3, [&] { RandomUtil::getPointInCylinder(e, e, 0, 1); }},
      {"rectangle 2d", 2, [&] { RandomUtil::getPointOnRectangle(o2, e2, e2); }},
      {"rectangle 3d", 2, [&] { RandomUtil::getPointOnRectangle(o, e, e); }},
      {"triangle 2d", 2, [&] { RandomUtil::getPointOnTriangle(o2, e2, e2); }},
      {"triangle 3d", 2, [&] { RandomUtil::getPointOnTriangle(o, e, e); }},
  };
  // For seeds 1 to 20, skipping the stated number of rand() values must leave the same next value
  // that follows the call, so consuming one draw more or one fewer fails.
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      srand(seed);
      for (int i = 0; i < c.draws; ++i) {
        rand();
      }
      const int expectedNext = rand();
      srand(seed);
      c.call();
      ASSERT_EQ(expectedNext, rand()) << c.name;
    }
  }
}

TEST(RandomUtilTest, DrawsAreUsedInTheStatedOrder) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    // Each block reseeds, so every function starts from u[0].
    std::vector<float> u = unitDraws(seed, 3);
    srand(seed);
    // The result is u * (b - a) + a. For example u = 0.5 with a = 1 and b = 5 gives 3.
    EXPECT_EQ(u[0] * (5.f - 1.f) + 1.f, RandomUtil::getRandom(1, 5));

    srand(seed);
    const float3 box = RandomUtil::getPointInBox(float3(1, 2, 3), float3(5, -2, 4));
    // Each axis is min + u * (max - min) in x, y, z order, and the y bounds 2 to -2 give a
    // negative span.
    EXPECT_EQ(float3(1 + u[0] * 4, 2 + u[1] * -4, 3 + u[2] * 1), box);

    // Radius draw first, then angle.
    srand(seed);
    const float2 disk = RandomUtil::getPointOnDisk(float2(10, 20), 1, 3);
    // The squared draw runs the radius from 3 at u = 0 to 1 at u = 1. For example u = 0.5 gives
    // 0.25 * -2 + 3 = 2.5.
    const float radius = u[0] * u[0] * (1.f - 3.f) + 3.f;
    EXPECT_EQ(
        float2(10, 20) + float2(std::cos(u[1] * TWO_PI) * radius, std::sin(u[1] * TWO_PI) * radius),
        disk);

    // z, then angle, then radius (cubed).
    srand(seed);
    const float3 sphere = RandomUtil::getPointInSphere(1, 2);
    // z spans [-1, 1] and s is the ring radius at that height. The radius draw u = 0.5 gives 0.125
    // * -1 + 2 = 1.875.
    const float z = (u[0] - 0.5f) * 2.f;
    const float s = std::sqrt(1.f - z * z);
    const float r = u[2] * u[2] * u[2] * (1.f - 2.f) + 2.f;
    EXPECT_EQ(float3(std::cos(u[1] * TWO_PI) * s * r, s * std::sin(u[1] * TWO_PI) * r, z * r),
              sphere);

    // Height draw after the annulus.
    srand(seed);
    // The third draw times the first argument gives z.
    EXPECT_EQ(u[2] * 7.f, RandomUtil::getPointInCylinder(7, 1, 2).z);
  }
}

TEST(RandomUtilTest, EqualRadiiFixTheRadius) {
  srand(SEED);
  for (int i = 0; i < 200; ++i) {
    // With equal radii the radius term u^2 * (r - r) + r is exactly r, so points lie on the circle
    // or sphere, and zero radii return the centre itself.
    EXPECT_NEAR(2.f, length(RandomUtil::getPointOnDisk(2, 2)), 1e-6f);
    EXPECT_NEAR(3.f, length(RandomUtil::getPointInSphere(3, 3)), 1e-6f);
    EXPECT_EQ(float2(4, 5), RandomUtil::getPointOnDisk(float2(4, 5), 0, 0));
  }
}

TEST(RandomUtilTest, PointsStayInsideTheirShapes) {
  srand(SEED);
  for (int i = 0; i < 2000; ++i) {
    const float r2 = length(RandomUtil::getPointOnDisk(1, 2));
    EXPECT_GE(r2, 1.f - 1e-5f);
    EXPECT_LE(r2, 2.f + 1e-5f);
    // An inner radius above the outer one is allowed.
    const float swapped = length(RandomUtil::getPointInSphere(3, 1));
    EXPECT_GE(swapped, 1.f - 1e-5f);
    EXPECT_LE(swapped, 3.f + 1e-5f);

    // The normal (0,0,5) is not unit length, yet points stay in the plane z = 1 at distances 0.5
    // to 1 from the centre.
    const float3 disk = RandomUtil::getPointOnDisk(float3(1, 1, 1), float3(0, 0, 5), 0.5f, 1);
    EXPECT_NEAR(1.f, disk.z, 1e-6f);
    const float d = length(disk - float3(1, 1, 1));
    EXPECT_GE(d, 0.5f - 1e-5f);
    EXPECT_LE(d, 1.f + 1e-5f);

    const float3 c = RandomUtil::getPointInCylinder(float3(0, 0, 0), float3(0, 4, 0), 0, 1);
    EXPECT_GE(c.y, 0.f);
    EXPECT_LE(c.y, 4.f);
    EXPECT_LE(c.x * c.x + c.z * c.z, 1.f + 1e-5f);

    const float2 t = RandomUtil::getPointOnTriangle(float2(0, 0), float2(1, 0), float2(0, 1));
    EXPECT_GE(t.x, 0.f);
    EXPECT_GE(t.y, 0.f);
    EXPECT_LE(t.x + t.y, 1.f + 1e-6f);

    const float3 p =
        RandomUtil::getPointOnRectangle(float3(1, 0, 0), float3(2, 0, 0), float3(1, 1, 0));
    EXPECT_GE(p.y, 0.f);
    EXPECT_LE(p.y, 1.f);
    // p = (1,0,0) + a(2,0,0) + b(1,1,0), so y = b and x - y = 1 + 2a, which lies within [1, 3].
    EXPECT_GE(p.x - p.y, 1.f - 1e-6f);
    EXPECT_LE(p.x - p.y, 3.f + 1e-6f);

    // u * (1 - 5) + 5 runs from 5 down to 1, so swapped bounds stay in range.
    const float range = RandomUtil::getRandom(5, 1);
    EXPECT_GE(range, 1.f);
    EXPECT_LE(range, 5.f);
  }
}

TEST(RandomUtilTest, DegenerateRangesAndAxesStayFinite) {
  srand(SEED);
  EXPECT_EQ(3.f, RandomUtil::getRandom(3, 3));
  EXPECT_TRUE(RandomUtil::getPointOnDisk(float3(1, 2, 3), float3(0, 0, 0), 1, 2).finite());
  const float3 c = RandomUtil::getPointInCylinder(float3(1, 2, 3), float3(1, 2, 3), 0, 1);
  EXPECT_TRUE(c.finite());
  // With both ends at (1,2,3), z stays 3.
  EXPECT_EQ(3.f, c.z);
}

}  // namespace
