/*
 * Checks math::InterpolationUtil's key-frame lookup and Catmull-Rom blend. getFrame scales a time
 * by a rate into key units. It returns four key indices: the key before, the current key, and the
 * two after. It also gives the fraction within the current key, and the behaviour decides what
 * happens past the last key. interpolateVectorCatmullRom blends four float vectors of equal
 * length, component by component, at a position between the second and the third.
 */
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <limits>

#include "math/InterpolationUtil.h"

using math::InterpolationUtil;
using Behaviour = math::InterpolationUtil::BehaviourType;

namespace {

struct FrameCase {
  Behaviour behaviour;
  float time;
  std::array<int, 4> indices;
  float fraction;
};

std::array<int, 4> frame(float time, Behaviour behaviour, int keys, float rate, float* fraction) {
  // Filled with -7 so a case can show that getFrame left the indices alone.
  std::array<int, 4> indices = {-7, -7, -7, -7};
  InterpolationUtil::getFrame(time, behaviour, keys, rate, indices.data(), fraction);
  return indices;
}

TEST(InterpolationUtilTest, FramesOfAFourKeyTrackForEveryBehaviour) {
  // With four keys at rate 1, REPEAT wraps with period 4, so 5.25 is key 1 with fraction 0.25.
  // OSCILLATE runs forward then back with period 8 and repeats the end key at each turn: {2,3,3,2}
  // at 3.5, {1,0,0,1} at 7.5. From time 4 on, RESET makes key 0 current with fraction 0. STOP
  // holds the last key with fraction 1.
  const FrameCase cases[] = {
      {InterpolationUtil::REPEAT, 0.f, {3, 0, 1, 2}, 0.f},
      {InterpolationUtil::REPEAT, 3.5f, {2, 3, 0, 1}, 0.5f},
      {InterpolationUtil::REPEAT, 5.25f, {0, 1, 2, 3}, 0.25f},
      {InterpolationUtil::OSCILLATE, 0.5f, {0, 0, 1, 2}, 0.5f},
      {InterpolationUtil::OSCILLATE, 3.5f, {2, 3, 3, 2}, 0.5f},
      {InterpolationUtil::OSCILLATE, 4.5f, {3, 3, 2, 1}, 0.5f},
      {InterpolationUtil::OSCILLATE, 7.5f, {1, 0, 0, 1}, 0.5f},
      {InterpolationUtil::OSCILLATE, 8.25f, {0, 0, 1, 2}, 0.25f},
      {InterpolationUtil::RESET, 1.5f, {0, 1, 2, 3}, 0.5f},
      {InterpolationUtil::RESET, 3.5f, {2, 3, 0, 0}, 0.5f},
      {InterpolationUtil::RESET, 4.5f, {3, 0, 0, 0}, 0.f},
      {InterpolationUtil::RESET, 9.f, {0, 0, 0, 0}, 0.f},
      {InterpolationUtil::STOP, 0.25f, {0, 0, 1, 2}, 0.25f},
      {InterpolationUtil::STOP, 3.5f, {2, 3, 3, 3}, 0.5f},
      {InterpolationUtil::STOP, 9.f, {3, 3, 3, 3}, 1.f},
  };
  for (const FrameCase& c : cases) {
    float fraction = -7;
    EXPECT_EQ(c.indices, frame(c.time, c.behaviour, 4, 1, &fraction))
        << InterpolationUtil::toString(c.behaviour) << " at " << c.time;
    EXPECT_EQ(c.fraction, fraction) << InterpolationUtil::toString(c.behaviour) << " at " << c.time;
  }
}

TEST(InterpolationUtilTest, RateScalesTimeToKeys) {
  float fraction;
  // Time 0.875 at rate 4 is 3.5 keys, the same frame REPEAT gives at 3.5 with rate 1.
  EXPECT_EQ((std::array<int, 4>{2, 3, 0, 1}),
            frame(0.875f, InterpolationUtil::REPEAT, 4, 4, &fraction));
  EXPECT_EQ(0.5f, fraction);
}

TEST(InterpolationUtilTest, TracksOfFewerThanTwoKeysStayOnKeyZero) {
  // With fewer than two keys every behaviour gives all zeros and fraction 0, the unknown value 4
  // included, so the key count is checked before the behaviour.
  for (int keys : {0, 1, -3}) {
    for (int b = 0; b < 5; ++b) {
      float fraction = -7;
      EXPECT_EQ((std::array<int, 4>{0, 0, 0, 0}),
                frame(2.5f, static_cast<Behaviour>(b), keys, 1, &fraction));
      EXPECT_EQ(0.f, fraction);
    }
  }
}

TEST(InterpolationUtilTest, UnknownBehaviourLeavesTheIndices) {
  // An unknown behaviour writes -1 to the fraction and no index.
  for (int b : {4, -1, 1000}) {
    float fraction = 0;
    EXPECT_EQ((std::array<int, 4>{-7, -7, -7, -7}),
              frame(1.5f, static_cast<Behaviour>(b), 4, 1, &fraction));
    EXPECT_EQ(-1.f, fraction);
    EXPECT_STREQ("INVALID", InterpolationUtil::toString(static_cast<Behaviour>(b)));
  }
  EXPECT_STREQ("REPEAT", InterpolationUtil::toString(InterpolationUtil::REPEAT));
  EXPECT_STREQ("OSCILLATE", InterpolationUtil::toString(InterpolationUtil::OSCILLATE));
  EXPECT_STREQ("RESET", InterpolationUtil::toString(InterpolationUtil::RESET));
  EXPECT_STREQ("STOP", InterpolationUtil::toString(InterpolationUtil::STOP));
}

TEST(InterpolationUtilTest, NullFractionIsAllowed) {
  // A null fraction pointer is skipped, for a known behaviour and for an unknown one.
  EXPECT_EQ((std::array<int, 4>{2, 3, 3, 3}), frame(3.5f, InterpolationUtil::STOP, 4, 1, nullptr));
  int indices[4] = {1, 1, 1, 1};
  InterpolationUtil::getFrame(1, static_cast<Behaviour>(9), 4, 1, indices, nullptr);
  EXPECT_EQ(1, indices[0]);
}

TEST(InterpolationUtilTest, IndicesStayInRangeForAnyTime) {
  // Indices must stay within [0, keys) and the fraction within [0, 1] for any time: negative,
  // huge, NaN or infinite values, values past the int range, and 16777217, which rounds to
  // 16777216 as a float.
  const float times[] = {-0.5f,
                         -1e30f,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         3e9f,
                         FLT_MAX,
                         16777217.f};
  for (int b = 0; b < 4; ++b) {
    for (float time : times) {
      for (int keys : {2, 5, 1000}) {
        float fraction;
        const std::array<int, 4> indices =
            frame(time, static_cast<Behaviour>(b), keys, 1, &fraction);
        for (int index : indices) {
          EXPECT_GE(index, 0) << b << " " << time;
          EXPECT_LT(index, keys) << b << " " << time;
        }
        EXPECT_GE(fraction, 0.f);
        EXPECT_LE(fraction, 1.f);
      }
    }
  }
  float fraction;
  // Far past the end of five keys, STOP sits on the last key and RESET on key 0.
  EXPECT_EQ((std::array<int, 4>{4, 4, 4, 4}),
            frame(3e9f, InterpolationUtil::STOP, 5, 1, &fraction));
  EXPECT_EQ(1.f, fraction);
  EXPECT_EQ((std::array<int, 4>{0, 0, 0, 0}),
            frame(3e9f, InterpolationUtil::RESET, 5, 1, &fraction));
}

TEST(InterpolationUtilTest, CatmullRomPassesThroughTheMiddleKeys) {
  const float p0[3] = {0.1f, -4, 7};
  const float p1[3] = {1.3f, 2, -5};
  const float p2[3] = {2.7f, 0.5f, 3};
  const float p3[3] = {-1, 8, 0.25f};
  float out[3];
  // x = 0 and x = 1 must return p1 and p2 exactly, not just nearly.
  InterpolationUtil::interpolateVectorCatmullRom(3, 0, p0, p1, p2, p3, out);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(p1[c], out[c]);
  }
  InterpolationUtil::interpolateVectorCatmullRom(3, 1, p0, p1, p2, p3, out);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(p2[c], out[c]);
  }
  // The curve through evenly spaced collinear keys is the line itself.
  const float a[1] = {0};
  const float b[1] = {1};
  const float c[1] = {2};
  const float d[1] = {3};
  // Keys 0, 1, 2, 3 lie on a line with step 1, so a quarter of the way from 1 to 2 is 1.25.
  InterpolationUtil::interpolateVectorCatmullRom(1, 0.25f, a, b, c, d, out);
  EXPECT_FLOAT_EQ(1.25f, out[0]);
}

TEST(InterpolationUtilTest, CatmullRomOfEqualKeysIsThatKey) {
  const float key[3] = {1.5f, -2, 1e3f};
  float out[3];
  for (float x : {0.f, 0.1f, 0.5f, 0.9f, 1.f}) {
    InterpolationUtil::interpolateVectorCatmullRom(3, x, key, key, key, key, out);
    for (int c = 0; c < 3; ++c) {
      EXPECT_FLOAT_EQ(key[c], out[c]);
    }
  }
}

TEST(InterpolationUtilTest, CatmullRomWritesNothingForNoComponents) {
  const float key[1] = {1};
  float out[1] = {42};
  // Zero and negative component counts write nothing.
  InterpolationUtil::interpolateVectorCatmullRom(0, 0.5f, key, key, key, key, out);
  InterpolationUtil::interpolateVectorCatmullRom(-2, 0.5f, key, key, key, key, out);
  EXPECT_EQ(42.f, out[0]);
}

TEST(InterpolationUtilTest, CatmullRomMayWriteOverAKeyAndTakeManyComponents) {
  const int N = 40;
  float p0[N], p1[N], p2[N], p3[N], expected[N];
  for (int i = 0; i < N; ++i) {
    p0[i] = float(i);
    p1[i] = float(i) * 0.5f + 1;
    p2[i] = float(-i);
    p3[i] = float(i * i) * 0.01f;
  }
  InterpolationUtil::interpolateVectorCatmullRom(N, 0.3f, p0, p1, p2, p3, expected);
  // Writing into p1 while reading it must give the same result as a separate output, so each
  // component's inputs have to be read before that component is stored.
  InterpolationUtil::interpolateVectorCatmullRom(N, 0.3f, p0, p1, p2, p3, p1);
  for (int i = 0; i < N; ++i) {
    EXPECT_EQ(expected[i], p1[i]) << i;
  }
}

}  // namespace
