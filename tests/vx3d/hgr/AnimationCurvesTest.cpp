// Optimizing dense sequences into linear curves: the kept keys of each component, the
// closing key, the refinement budget, the merged curve, and how close the curve stays.

#include "hgr/AnimationCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "hgr/KeyframeSequence.h"
#include "hgr/TransformAnimation.h"

namespace {

typedef gr::VertexFormat VF;
typedef hgr::TransformAnimation Anim;
using math::float3;
using math::float4;

const float PI = 3.14159265f;

// A sequence whose x follows the values and whose y and z are 0.
lang::Ptr<hgr::KeyframeSequence> sequenceOfX(const std::vector<float>& xs) {
  lang::Ptr<hgr::KeyframeSequence> sequence = new hgr::KeyframeSequence(int(xs.size()), VF::V3_32);
  for (size_t i = 0; i < xs.size(); ++i) {
    sequence->setKeyframe(int(i), float4(xs[i], 0, 0, 0));
  }
  return sequence;
}

std::vector<int> indicesOf(const hgr::KeptKeys& kept) {
  return std::vector<int>(kept.indices.begin(), kept.indices.end());
}

std::vector<float> valuesOf(const hgr::KeptKeys& kept) {
  return std::vector<float>(kept.values.begin(), kept.values.end());
}

// An animation of n position keys at the rate, filled by the function of the key index.
template <class F>
lang::Ptr<Anim> animationOf(int n, int rate, F position) {
  lang::Ptr<Anim> animation = new Anim(Anim::STOP, n, 1, 0, rate, rate, rate);
  for (int i = 0; i < n; ++i) {
    animation->setPositionKey(i, position(i));
  }
  return animation;
}

// The largest difference, over every key time, between the optimized position curve and
// the keys it replaced.
float largestError(const Anim& optimized, const std::vector<float3>& keys, int rate) {
  float largest = 0.f;
  for (size_t i = 0; i < keys.size(); ++i) {
    float3 position;
    math::quaternion rotation;
    float3 scale;
    optimized.eval(float(i) / float(rate), &position, &rotation, &scale);
    const float3 d = position - keys[i];
    largest =
        std::fmax(largest, std::fmax(std::fabs(d.x), std::fmax(std::fabs(d.y), std::fabs(d.z))));
  }
  return largest;
}

TEST(AnimationCurves, KeepsTheKeysWhereTheShapeChanges) {
  const struct {
    const char* label;
    std::vector<float> xs;
    std::vector<int> kept;
  } cases[] = {
      // Only the first key and the closing key.
      {"constant", {2, 2, 2, 2, 2}, {0, 5}},
      // The second difference drops to 0 after key 1; the last key's slope differs from
      // key 0's, whose differences are 0.
      {"ramp", {0, 1, 2, 3, 4, 5}, {0, 1, 5, 6}},
      // Slope changes sign at the peak; the second difference vanishes on either side.
      {"peak", {0, 1, 2, 1, 0}, {0, 1, 2, 3, 4, 5}},
      // Below 0.001 a step counts as flat.
      {"flat then step", {0, 0.0005f, 0.001f, 1, 1}, {0, 1, 2, 3, 4, 5}},
      {"two keys", {0, 1}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    hgr::KeptKeys kept[3];
    hgr::optimizeAnim(*sequenceOfX(c.xs), 10, 0.f, kept);
    EXPECT_EQ(c.kept, indicesOf(kept[0])) << c.label;
    // y and z are constant.
    EXPECT_EQ(std::vector<int>({0, int(c.xs.size())}), indicesOf(kept[1])) << c.label;
    EXPECT_EQ(std::vector<int>({0, int(c.xs.size())}), indicesOf(kept[2])) << c.label;
  }
}

TEST(AnimationCurves, ClosingKeyRepeatsTheLastKeyOnlyWhenItEndsAwayFromTheFirst) {
  const struct {
    std::vector<float> xs;
    float closing;
  } cases[] = {
      // |3 - 0| = 3 is above |3 - 2| = 1.
      {{0, 1, 2, 3}, 3},
      // |1 - 0| = 1 is not above |1 - 2| = 1: back to the first key.
      {{0, 2, 1}, 0},
      {{0, 5, 1}, 0},
      {{4, 1, 2.5f}, 4},
      {{0, 1, 2}, 2},
  };
  for (const auto& c : cases) {
    hgr::KeptKeys kept[3];
    hgr::optimizeAnim(*sequenceOfX(c.xs), 4, 0.f, kept);
    const int last = kept[0].indices.size() - 1;
    EXPECT_EQ(int(c.xs.size()), kept[0].indices[last]);
    EXPECT_EQ(c.closing, kept[0].values[last]) << c.xs[0] << " " << c.xs[1];
  }
}

TEST(AnimationCurves, RefinesAtMostKeysTimesFractionTimes) {
  // A parabola keeps only its ends before refinement, and every refinement finds an
  // error left: each step adds exactly one key.
  std::vector<float> xs;
  for (int i = 0; i < 20; ++i) {
    xs.push_back(float(i * i));
  }
  lang::Ptr<hgr::KeyframeSequence> parabola = sequenceOfX(xs);
  const struct {
    float fraction;
    int added;
  } cases[] = {
      {0.f, 0},   {0.049f, 0}, {0.05f, 1}, {0.149f, 2},
      {0.15f, 3}, {0.3f, 6},   {-1.f, 0},  {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    hgr::KeptKeys kept[3];
    hgr::optimizeAnim(*parabola, 10, c.fraction, kept);
    EXPECT_EQ(3 + c.added, kept[0].indices.size()) << c.fraction;
  }
  // The first refinement adds the key where the chord from key 0 to key 19 is furthest
  // off: keys 9 and 10 both miss by 90, and the first one wins.
  hgr::KeptKeys kept[3];
  hgr::optimizeAnim(*parabola, 10, 0.05f, kept);
  EXPECT_EQ(std::vector<int>({0, 9, 19, 20}), indicesOf(kept[0]));
  EXPECT_EQ(std::vector<float>({0, 81, 361, 361}), valuesOf(kept[0]));

  // A huge fraction stops once nothing is left to add: every key is kept.
  hgr::optimizeAnim(*parabola, 10, 1e30f, kept);
  EXPECT_EQ(21, kept[0].indices.size());
}

// The reduction as its rules read, step by step and without shortcuts: the reference
// that optimizeAnim must agree with key for key.
hgr::KeptKeys referenceReduction(const std::vector<float>& k, int rate, float fraction) {
  const int n = int(k.size());
  hgr::KeptKeys kept;
  std::vector<float> times;
  std::vector<float> values;
  auto sign = [](float v) { return v < 0.f ? -1 : 1; };
  std::vector<float> d1(n, 0.f);
  std::vector<float> d2(n, 0.f);
  for (int i = 1; i < n; ++i) {
    d1[i] = k[i] - k[i - 1];
    d2[i] = d1[i] - d1[i - 1];
  }
  std::vector<int> indices = {0};
  values.push_back(k[0]);
  for (int i = 1; i < n; ++i) {
    const int j = (i + 1) % n;
    const bool keep =
        sign(d1[i]) != sign(d1[j]) || (std::fabs(d1[i]) < 0.001f && std::fabs(d1[j]) > 0.001f) ||
        (std::fabs(d1[i]) > 0.001f && std::fabs(d1[j]) < 0.001f) || sign(d2[i]) != sign(d2[j]) ||
        (std::fabs(d2[i]) < 1e-4f && std::fabs(d2[j]) > 1e-4f) ||
        (std::fabs(d2[i]) > 1e-4f && std::fabs(d2[j]) < 1e-4f);
    if (keep) {
      indices.push_back(i);
      values.push_back(k[i]);
    }
  }
  indices.push_back(n);
  values.push_back(std::fabs(k[n - 1] - k[0]) > std::fabs(k[n - 1] - k[n - 2]) ? k[n - 1] : k[0]);
  const int budget = int(float(n) * fraction);
  for (int step = 0; step < budget; ++step) {
    times.clear();
    for (int index : indices) {
      times.push_back(float(index) / float(rate));
    }
    int worst = -1;
    float largest = 0.f;
    for (int i = 0; i < n; ++i) {
      const float t = float(i) / float(rate);
      float v = values.back();
      for (size_t p = 0; p + 1 < times.size(); ++p) {
        if (times[p] <= t && t < times[p + 1]) {
          v = values[p] +
              (values[p + 1] - values[p]) * ((t - times[p]) / (times[p + 1] - times[p]));
          break;
        }
      }
      const float error = std::fabs(v - k[i]);
      if (error > largest) {
        largest = error;
        worst = i;
      }
    }
    if (worst < 0) {
      break;
    }
    size_t at = 0;
    while (at < indices.size() && indices[at] <= worst) {
      ++at;
    }
    indices.insert(indices.begin() + at, worst);
    values.insert(values.begin() + at, k[worst]);
  }
  for (size_t i = 0; i < indices.size(); ++i) {
    kept.indices.add(indices[i]);
    kept.values.add(values[i]);
  }
  return kept;
}

TEST(AnimationCurves, ReductionAgreesWithItsRulesOnRandomCurves) {
  std::mt19937 random(4545);
  std::uniform_real_distribution<float> step(-1.f, 1.f);
  std::uniform_int_distribution<int> count(2, 120);
  std::uniform_int_distribution<int> rateOf(1, 255);
  for (int round = 0; round < 200; ++round) {
    const int n = count(random);
    const int rate = rateOf(random);
    std::vector<float> xs(n);
    float x = 0.f;
    for (int i = 0; i < n; ++i) {
      // Smooth stretches, flat stretches and jumps.
      const unsigned kind = random() % 3;
      x += kind == 0 ? 0.f : (kind == 1 ? 0.01f * step(random) : step(random));
      xs[i] = x;
    }
    lang::Ptr<hgr::KeyframeSequence> sequence = sequenceOfX(xs);
    for (float fraction : {0.f, 0.05f, 0.2f, 1.f}) {
      hgr::KeptKeys kept[3];
      hgr::optimizeAnim(*sequence, rate, fraction, kept);
      const hgr::KeptKeys expected = referenceReduction(xs, rate, fraction);
      EXPECT_EQ(indicesOf(expected), indicesOf(kept[0])) << round << " " << fraction;
      EXPECT_EQ(valuesOf(expected), valuesOf(kept[0])) << round << " " << fraction;
    }
  }
}

TEST(AnimationCurves, MergeJoinsTheKeptTimesOfXYAndZ) {
  lang::Ptr<hgr::KeyframeSequence> sequence = new hgr::KeyframeSequence(8, VF::V3_32);
  for (int i = 0; i < 8; ++i) {
    sequence->setKeyframe(i, float4(float(i), float(10 * i), float(-i), 0));
  }
  hgr::KeptKeys kept[3];
  for (int index : {0, 3, 8}) {
    kept[0].indices.add(index);
  }
  for (int index : {0, 5, 8}) {
    kept[1].indices.add(index);
  }
  for (int index : {0, 3, 8}) {
    kept[2].indices.add(index);
  }
  for (int c = 0; c < 3; ++c) {
    kept[c].values.resize(kept[c].indices.size(), 0.f);
  }
  lang::Ptr<Anim::Float3Anim> curve = hgr::merge(*sequence, 4, kept);
  const float4 expected[] = {
      float4(0, 0, 0, 0),
      float4(3, 30, -3, 0.75f),
      float4(5, 50, -5, 1.25f),
      // The closing key takes the values of the last key.
      float4(7, 70, -7, 2.f),
  };
  ASSERT_EQ(4, curve->keys.size());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i], curve->keys[i]) << i;
  }
}

TEST(AnimationCurves, LinearRampKeepsItsFirstTwoKeysItsLastAndTheClosingKey) {
  const int n = 10;
  const int rate = 10;
  lang::Ptr<Anim> ramp =
      animationOf(n, rate, [](int i) { return float3(float(i), 2.f * float(i), -3.f * float(i)); });
  ramp->optimize(0.05f);
  EXPECT_EQ(nullptr, ramp->positionSequence());
  const Anim::Float3Anim* curve = ramp->positionCurve();
  ASSERT_NE(nullptr, curve);
  const float4 expected[] = {float4(0, 0, 0, 0), float4(1, 2, -3, 0.1f), float4(9, 18, -27, 0.9f),
                             float4(9, 18, -27, 1.f)};
  ASSERT_EQ(4, curve->keys.size());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i], curve->keys[i]) << i;
  }
  std::vector<float3> keys;
  for (int i = 0; i < n; ++i) {
    keys.push_back(float3(float(i), 2.f * float(i), -3.f * float(i)));
  }
  EXPECT_LE(largestError(*ramp, keys, rate), 1e-5f);
}

TEST(AnimationCurves, SampledSineStaysWithinTheTolerance) {
  // Two periods of 100 keys each, amplitude 1, in three phases.
  const int n = 200;
  const int rate = 30;
  std::vector<float3> keys;
  for (int i = 0; i < n; ++i) {
    const float a = 2.f * PI * float(i) / 100.f;
    keys.push_back(float3(std::sin(a), std::cos(a), std::sin(a + 1.f)));
  }
  lang::Ptr<Anim> animation = animationOf(n, rate, [&](int i) { return keys[i]; });
  animation->optimize(0.05f);
  const int curveKeys = animation->positionKeys();
  EXPECT_LT(curveKeys, n / 3);
  // A twentieth of the amplitude.
  EXPECT_LE(largestError(*animation, keys, rate), 0.05f) << curveKeys;
}

TEST(AnimationCurves, OptimizeReplacesPositionAndScaleButKeepsRotation) {
  Anim animation(Anim::STOP, 5, 3, 4, 10, 10, 10);
  animation.setScaleKey(2, float3(2, 2, 2));
  animation.setRotationKey(1, math::quaternion(0, 0, 1, 0));
  animation.optimize(0.05f);
  EXPECT_EQ(nullptr, animation.positionSequence());
  EXPECT_EQ(nullptr, animation.scaleSequence());
  // Equal positions reduce to one key first.
  EXPECT_EQ(1, animation.positionKeys());
  EXPECT_EQ(float4(0, 0, 0, 0), animation.positionCurve()->keys[0]);
  EXPECT_EQ(3, animation.rotationKeys());
  ASSERT_NE(nullptr, animation.scaleCurve());
  float3 position;
  math::quaternion rotation;
  float3 scale;
  animation.eval(0.2f, &position, &rotation, &scale);
  EXPECT_EQ(float3(2, 2, 2), scale);
  animation.eval(0.1f, &position, &rotation, &scale);
  EXPECT_EQ(float3(1, 1, 1), scale);

  // An empty sequence becomes an empty curve, which evaluates as the identity.
  Anim empty(Anim::STOP, 0, 1, 0, 10, 10, 10);
  empty.optimize(0.05f);
  EXPECT_EQ(0, empty.positionKeys());
  empty.eval(1.f, &position, &rotation, &scale);
  EXPECT_EQ(float3(0, 0, 0), position);
}

// Position and scale curves are timed each by its own channel's key rate: every key
// (full refinement) lies at its index over that rate.
TEST(AnimationCurves, OptimizeTimesEachChannelByItsOwnRate) {
  const struct {
    int positionRate;
    int scaleRate;
  } cases[] = {{10, 5}, {4, 25}, {30, 30}};
  const int n = 6;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.positionRate) + " " + std::to_string(c.scaleRate));
    Anim animation(Anim::REPEAT, n, 1, n, c.positionRate, 7, c.scaleRate);
    for (int i = 0; i < n; ++i) {
      animation.setPositionKey(i, float3(float(i * i), 0, 0));
      animation.setScaleKey(i, float3(float(1 + 2 * i * i), 1, 1));
    }
    animation.optimize(1.f);
    ASSERT_NE(nullptr, animation.positionCurve());
    ASSERT_NE(nullptr, animation.scaleCurve());
    const Anim::Float3Anim& position = *animation.positionCurve();
    const Anim::Float3Anim& scale = *animation.scaleCurve();
    EXPECT_EQ(float(n) / float(c.positionRate), position.keys[position.keys.size() - 1].w);
    EXPECT_EQ(float(n) / float(c.scaleRate), scale.keys[scale.keys.size() - 1].w);
    for (int i = 0; i < n; ++i) {
      EXPECT_FLOAT_EQ(float(i * i), hgr::sampleLinear(position, float(i) / float(c.positionRate),
                                                      Anim::STOP, float3(0, 0, 0))
                                        .x)
          << i;
      EXPECT_FLOAT_EQ(
          float(1 + 2 * i * i),
          hgr::sampleLinear(scale, float(i) / float(c.scaleRate), Anim::STOP, float3(0, 0, 0)).x)
          << i;
    }
    EXPECT_EQ(1, animation.rotationKeys());
    EXPECT_EQ(7, animation.rotationKeyRate());
  }
}

// Property over random curves: the curve starts at time 0, ascends, closes one key step
// past the last key with that key's values, and goes through the sequence at each of its
// keys; with a fraction of 1 it reproduces every key.
TEST(AnimationCurves, RandomCurvesKeepTheirKeysAndWithFullRefinementEveryKey) {
  std::mt19937 random(45);
  std::uniform_real_distribution<float> value(-5.f, 5.f);
  std::uniform_int_distribution<int> count(2, 60);
  std::uniform_int_distribution<int> rateOf(1, 60);
  for (int round = 0; round < 100; ++round) {
    const int n = count(random);
    const int rate = rateOf(random);
    std::vector<float3> keys;
    float3 p(0, 0, 0);
    for (int i = 0; i < n; ++i) {
      // Random walks, with flat stretches now and then.
      if (random() % 4 != 0) {
        p += float3(value(random), value(random), value(random)) * 0.2f;
      }
      keys.push_back(p);
    }
    for (float fraction : {0.05f, 0.3f, 1.f}) {
      lang::Ptr<Anim> animation = animationOf(n, rate, [&](int i) { return keys[i]; });
      animation->optimize(fraction);
      const Anim::Float3Anim& curve = *animation->positionCurve();
      const int size = curve.keys.size();
      ASSERT_GE(size, 1);
      EXPECT_EQ(0.f, curve.keys[0].w);
      for (int k = 1; k < size; ++k) {
        EXPECT_LT(curve.keys[k - 1].w, curve.keys[k].w);
      }
      if (size > 1) {
        EXPECT_EQ(float(n) / float(rate), curve.keys[size - 1].w);
        EXPECT_EQ(keys[n - 1], curve.keys[size - 1].xyz());
      }
      for (int k = 0; k + 1 < size; ++k) {
        const int index = int(std::lround(curve.keys[k].w * float(rate)));
        EXPECT_EQ(keys[index], curve.keys[k].xyz()) << round << " " << k;
      }
      if (fraction == 1.f) {
        EXPECT_LE(largestError(*animation, keys, rate), 1e-4f) << round;
      }
    }
  }
}

TEST(AnimationCurves, SampleLinearBetweenKeysAndAtTheEdges) {
  Anim::Float3Anim curve;
  const float3 none(7, 7, 7);
  EXPECT_EQ(none, hgr::sampleLinear(curve, 1.f, Anim::STOP, none));
  curve.keys.add(float4(1, 2, 3, 0.5f));
  EXPECT_EQ(float3(1, 2, 3), hgr::sampleLinear(curve, 9.f, Anim::REPEAT, none));
  curve.keys.add(float4(3, 2, 1, 1.5f));
  curve.keys.add(float4(5, 0, 1, 2.5f));
  const struct {
    Anim::BehaviourType behaviour;
    float time;
    float3 value;
  } cases[] = {
      {Anim::STOP, 0.5f, float3(1, 2, 3)},
      {Anim::STOP, 1.f, float3(2, 2, 2)},
      {Anim::STOP, 1.5f, float3(3, 2, 1)},
      {Anim::STOP, 2.f, float3(4, 1, 1)},
      {Anim::STOP, 2.5f, float3(5, 0, 1)},
      {Anim::STOP, 100.f, float3(5, 0, 1)},
      // Wrapped by the end time: 3 becomes 0.5.
      {Anim::REPEAT, 3.f, float3(1, 2, 3)},
      {Anim::RESET, 3.5f, float3(2, 2, 2)},
      // Before the first key.
      {Anim::STOP, 0.25f, float3(5, 0, 1)},
      {Anim::REPEAT, 2.75f, float3(5, 0, 1)},
      {Anim::STOP, -1.f, float3(5, 0, 1)},
      // Two and more loops past the end wrap by the remainder: 5.5 becomes 0.5, 101 becomes 1.
      {Anim::REPEAT, 5.5f, float3(1, 2, 3)},
      {Anim::OSCILLATE, 101.f, float3(2, 2, 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value, hgr::sampleLinear(curve, c.time, c.behaviour, none))
        << Anim::BEHAVIOUR_NAMES[c.behaviour] << " " << c.time;
  }
}

}  // namespace
