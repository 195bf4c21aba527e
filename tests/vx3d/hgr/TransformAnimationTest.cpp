// Transform animations: construction, evaluation of sequences and curves, velocity,
// cutting, rotating and scaling, and the channels that have no usable data.

#include "hgr/TransformAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hgr/KeyframeSequence.h"
#include "support/Failures.h"

namespace {

typedef gr::VertexFormat VF;
typedef hgr::TransformAnimation Anim;
using math::float3;
using math::float4;
using math::quaternion;

const float PI = 3.14159265f;

// Compares each component within 1e-5 and prints the label on failure, so a case inside a loop
// names itself.
void expectFloat3(const float3& expected, const float3& actual, const char* label = "") {
  EXPECT_NEAR(expected.x, actual.x, 1e-5f) << label;
  EXPECT_NEAR(expected.y, actual.y, 1e-5f) << label;
  EXPECT_NEAR(expected.z, actual.z, 1e-5f) << label;
}

// The sign comes from the four-component dot product. For expected (0, 0, 0.7071, 0.7071) and
// actual (0, 0, -0.7071, -0.7071) the dot is -1, so actual is negated before the components are
// compared within 1e-5.
void expectRotation(const quaternion& expected, const quaternion& actual, const char* label = "") {
  // q and -q are the same rotation.
  const float sign = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z +
                                 expected.w * actual.w <
                             0.f
                         ? -1.f
                         : 1.f;
  EXPECT_NEAR(expected.x, sign * actual.x, 1e-5f) << label;
  EXPECT_NEAR(expected.y, sign * actual.y, 1e-5f) << label;
  EXPECT_NEAR(expected.z, sign * actual.z, 1e-5f) << label;
  EXPECT_NEAR(expected.w, sign * actual.w, 1e-5f) << label;
}

// The rotation by the angle about z.
quaternion aboutZ(float angle) {
  // Half-angle form: aboutZ(PI / 2) is (0, 0, sin(PI / 4), cos(PI / 4)), about (0, 0, 0.7071,
  // 0.7071), and aboutZ(0) is the identity (0, 0, 0, 1).
  return quaternion(0.f, 0.f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
}

// The three outputs of the four-argument eval, filled together by evalAt.
struct Evaluated {
  float3 position;
  quaternion rotation;
  float3 scale;
};

Evaluated evalAt(const Anim& animation, float time) {
  Evaluated e;
  animation.eval(time, &e.position, &e.rotation, &e.scale);
  return e;
}

// Adds the keys in the order given, without sorting. As the curve tests read them, x, y and z are
// the value and w is the key's time, e.g. float4(10, -10, 1, 1) is (10, -10, 1) at time 1.
lang::Ptr<Anim::Float3Anim> curveOf(std::initializer_list<float4> keys) {
  lang::Ptr<Anim::Float3Anim> curve = new Anim::Float3Anim();
  for (const float4& key : keys) {
    curve->keys.add(key);
  }
  return curve;
}

// Makes that many rotation keys, each the identity (0, 0, 0, 1) as x, y, z, w, for animations
// whose rotation does not matter to the test.
lang::Ptr<hgr::KeyframeSequence> identityRotations(int keys) {
  lang::Ptr<hgr::KeyframeSequence> rotation = new hgr::KeyframeSequence(keys, VF::V4_32);
  for (int i = 0; i < keys; ++i) {
    rotation->setKeyframe(i, float4(0, 0, 0, 1));
  }
  return rotation;
}

// Names match whatever their case, but the whole name must match: "stops" and "LOOP" fail. The
// message repeats the name as it was passed, the empty one included.
TEST(TransformAnimation, BehaviourNamesMatchInAnyCase) {
  EXPECT_EQ(Anim::OSCILLATE, Anim::toBehaviour("oscillate"));
  EXPECT_EQ(Anim::STOP, Anim::toBehaviour("Stop"));
  EXPECT_EQ(Anim::REPEAT, Anim::toBehaviour("REPEAT"));
  EXPECT_EQ(Anim::RESET, Anim::toBehaviour("reSet"));
  vxtest::expectFailures({
      {"unknown", [] { Anim::toBehaviour("LOOP"); }, "GraphicsException",
       "Invalid animation end behavior: LOOP"},
      {"empty", [] { Anim::toBehaviour(""); }, "GraphicsException",
       "Invalid animation end behavior: "},
      {"as passed in", [] { Anim::toBehaviour("stops"); }, "GraphicsException",
       "Invalid animation end behavior: stops"},
  });
}

TEST(TransformAnimation, CountConstructorMakesRestKeys) {
  // Arguments: end behaviour, position, rotation and scale key counts, then the three key rates.
  // Every key starts as a rest value: zero position, identity rotation, and (1, 1, 1) for scale.
  Anim animation(Anim::REPEAT, 10, 4, 0, 5, 5, 5);
  // Here the end time equals the position key count over its rate, 10 / 5 = 2. For scaled below it
  // is 3 / 30 = 0.1.
  EXPECT_EQ(2.f, animation.endTime());
  EXPECT_EQ(10, animation.positionKeys());
  EXPECT_EQ(4, animation.rotationKeys());
  EXPECT_EQ(0, animation.scaleKeys());
  // With no scale keys there is no scale sequence at all, yet eval still gives the unit scale, as
  // checked at time 0.7.
  EXPECT_EQ(nullptr, animation.scaleSequence());
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(float3(0, 0, 0), animation.getPositionKey(i));
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quaternion(0, 0, 0, 1), animation.getRotationKey(i));
  }
  const Evaluated e = evalAt(animation, 0.7f);
  EXPECT_EQ(float3(1, 1, 1), e.scale);
  EXPECT_EQ(float3(0, 0, 0), e.position);
  EXPECT_EQ(quaternion(0, 0, 0, 1), e.rotation);

  Anim scaled(Anim::STOP, 3, 1, 2, 30, 30, 30);
  EXPECT_EQ(2, scaled.scaleKeys());
  EXPECT_EQ(float3(1, 1, 1), scaled.getScaleKey(1));
  EXPECT_FLOAT_EQ(0.1f, scaled.endTime());
}

TEST(TransformAnimation, RatesKeepTheirLowEightBits) {
  // Rates past 255 keep only their low eight bits: 256 is 0x100 and becomes 0, and 261 is 0x105
  // and becomes 5.
  Anim animation(Anim::REPEAT, 2, 2, 2, 255, 256, 261);
  EXPECT_EQ(255, animation.positionKeyRate());
  EXPECT_EQ(0, animation.rotationKeyRate());
  EXPECT_EQ(5, animation.scaleKeyRate());
}

TEST(TransformAnimation, EvaluatesSequencesAtKeysAndBetween) {
  // Four position keys at rate 2 and two rotation keys at rate 1. Position key i is (i, 2i, 0), so
  // time 0.5 is key 1 = (1, 2, 0) and 0.75 lies halfway between keys 1 and 2.
  Anim animation(Anim::STOP, 4, 2, 0, 2, 1, 1);
  for (int i = 0; i < 4; ++i) {
    animation.setPositionKey(i, float3(float(i), 2.f * float(i), 0));
  }
  // Rotation key 0 stays the identity, so time 0.5 is halfway to a quarter turn, aboutZ(PI / 4).
  animation.setRotationKey(1, aboutZ(PI / 2));
  const struct {
    float time;
    float3 position;
    quaternion rotation;
  } cases[] = {
      {0.f, float3(0, 0, 0), quaternion(0, 0, 0, 1)},
      {0.5f, float3(1, 2, 0), aboutZ(PI / 4)},
      // Catmull-Rom through evenly spaced keys is linear between them.
      {0.75f, float3(1.5f, 3, 0), aboutZ(PI * 3 / 8)},
      {1.f, float3(2, 4, 0), aboutZ(PI / 2)},
      // STOP stays on the last keys.
      {9.f, float3(3, 6, 0), aboutZ(PI / 2)},
  };
  for (const auto& c : cases) {
    const Evaluated e = evalAt(animation, c.time);
    expectFloat3(c.position, e.position, std::to_string(c.time).c_str());
    expectRotation(c.rotation, e.rotation, std::to_string(c.time).c_str());
  }
}

TEST(TransformAnimation, RotationTakesTheShorterArc) {
  // One position key and two rotation keys at rate 1: time 0.5 lies halfway between the identity
  // and key 1.
  Anim animation(Anim::STOP, 1, 2, 0, 1, 1, 1);
  // The same end rotation stored with the opposite sign.
  const quaternion q = aboutZ(PI / 2);
  animation.setRotationKey(1, quaternion(-q.x, -q.y, -q.z, -q.w));
  // The expected aboutZ(PI / 4) is the short way from the identity to a quarter turn. Blending
  // toward -q's components as stored would go round the long way instead.
  expectRotation(aboutZ(PI / 4), evalAt(animation, 0.5f).rotation);
}

TEST(TransformAnimation, MatrixFormBuildsRotationPositionAndScale) {
  Anim animation(Anim::STOP, 1, 1, 1, 1, 1, 1);
  animation.setPositionKey(0, float3(1, 2, 3));
  animation.setRotationKey(0, aboutZ(PI / 2));
  animation.setScaleKey(0, float3(2, 2, 2));
  math::float3x4 m;
  animation.eval(0.f, &m);
  expectFloat3(float3(1, 2, 3), m.translation());
  // The unit x axis is scaled to (2, 0, 0), turned by the quarter turn to (0, 2, 0), then moved by
  // (1, 2, 3) to (1, 4, 3): scale, then rotation, then translation.
  expectFloat3(float3(1, 4, 3), m.transform(float3(1, 0, 0)));

  // With a NaN in the position key, the matrix form comes out all zeros rather than NaN, as the
  // loop checks element by element.
  animation.setPositionKey(0, float3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
  animation.eval(0.f, &m);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(0.f, m.m[r][c]) << r << "," << c;
    }
  }
}

TEST(TransformAnimation, CurvesStopOrWrapPastTheirEnd) {
  // Keys at times 0, 1 and 2, linear between them. At 1.25 the value is a quarter of the way from
  // (10, -10, 1) to (20, -20, 2), i.e. (12.5, -12.5, 1.25).
  lang::Ptr<Anim::Float3Anim> curve =
      curveOf({float4(0, 0, 0, 0), float4(10, -10, 1, 1), float4(20, -20, 2, 2)});
  const struct {
    Anim::BehaviourType behaviour;
    float time;
    float3 position;
  } cases[] = {
      {Anim::STOP, 2.5f, float3(20, -20, 2)},
      {Anim::STOP, 2.f, float3(20, -20, 2)},
      {Anim::REPEAT, 2.5f, float3(5, -5, 0.5f)},
      {Anim::OSCILLATE, 2.f, float3(0, 0, 0)},
      {Anim::REPEAT, 1.25f, float3(12.5f, -12.5f, 1.25f)},
      // Two and more loops past the end wrap by the remainder, not by one loop.
      {Anim::REPEAT, 4.5f, float3(5, -5, 0.5f)},
      {Anim::REPEAT, 7.25f, float3(12.5f, -12.5f, 1.25f)},
      {Anim::OSCILLATE, 5.f, float3(10, -10, 1)},
      {Anim::RESET, 200.5f, float3(5, -5, 0.5f)},
  };
  for (const auto& c : cases) {
    // Arguments: behaviour, position curve, rotation sequence, scale curve (none, so unit scale),
    // three rates and end time 2. REPEAT at 4.5 uses 4.5 mod 2 = 0.5, giving (5, -5, 0.5), and
    // RESET at 200.5 lands on 0.5 the same way.
    Anim animation(c.behaviour, curve, identityRotations(1), nullptr, 1, 1, 1, 2.f);
    expectFloat3(c.position, evalAt(animation, c.time).position,
                 Anim::BEHAVIOUR_NAMES[c.behaviour]);
  }
}

TEST(TransformAnimation, CurveBeforeItsFirstKeyGivesTheLastKey) {
  // The first key sits at time 1. The same curve serves as both position and scale, so both
  // channels are checked against one set of keys.
  lang::Ptr<Anim::Float3Anim> curve =
      curveOf({float4(1, 1, 1, 1), float4(2, 2, 2, 2), float4(3, 3, 3, 3)});
  Anim animation(Anim::STOP, curve, identityRotations(1), curve, 1, 1, 1, 3.f);
  // Times before the first key, negative times and NaN all give the last key (3, 3, 3), not the
  // first.
  for (float time : {0.5f, -1.f, std::numeric_limits<float>::quiet_NaN()}) {
    const Evaluated e = evalAt(animation, time);
    EXPECT_EQ(float3(3, 3, 3), e.position) << time;
    EXPECT_EQ(float3(3, 3, 3), e.scale) << time;
  }
}

TEST(TransformAnimation, ChannelsWithoutDataEvaluateAsTheIdentity) {
  const float3 none(0, 0, 0);
  const quaternion identity(0, 0, 0, 1);
  const float3 unit(1, 1, 1);
  lang::Ptr<hgr::KeyframeSequence> empty3 = new hgr::KeyframeSequence(0, VF::V3_32);
  lang::Ptr<hgr::KeyframeSequence> empty4 = new hgr::KeyframeSequence(0, VF::V4_32);
  lang::Ptr<Anim::Float3Anim> emptyCurve = new Anim::Float3Anim();

  // The casts say which constructor is meant, the keyframe-sequence one or the curve one, when
  // every channel is null.
  Anim noSequences(Anim::REPEAT, static_cast<hgr::KeyframeSequence*>(nullptr), nullptr, nullptr, 10,
                   10, 10);
  Anim emptySequences(Anim::REPEAT, empty3, empty4, empty3, 10, 10, 10);
  Anim emptyCurves(Anim::REPEAT, emptyCurve, empty4, emptyCurve, 10, 10, 10, 1.f);
  Anim noCurves(Anim::REPEAT, static_cast<Anim::Float3Anim*>(nullptr), nullptr, nullptr, 10, 10, 10,
                1.f);
  // The count constructor with zero keys in every channel.
  Anim countsZero(Anim::OSCILLATE, 0, 0, 0, 10, 10, 10);
  const struct {
    const char* label;
    const Anim* animation;
  } cases[] = {
      {"no sequences", &noSequences},  {"empty sequences", &emptySequences},
      {"empty curves", &emptyCurves},  {"no curves", &noCurves},
      {"counts of zero", &countsZero},
  };
  for (const auto& c : cases) {
    for (float time : {0.f, 0.35f, 100.f}) {
      const Evaluated e = evalAt(*c.animation, time);
      EXPECT_EQ(none, e.position) << c.label;
      EXPECT_EQ(identity, e.rotation) << c.label;
      EXPECT_EQ(unit, e.scale) << c.label;
      math::float3x4 m;
      c.animation->eval(time, &m);
      // A first column of (1, 0, 0) means the x axis is neither turned nor scaled.
      EXPECT_EQ(float3(1, 0, 0), m.getColumn(0)) << c.label;
      EXPECT_EQ(none, m.translation()) << c.label;
    }
    EXPECT_EQ(none, c.animation->getLinearVelocity(1.f)) << c.label;
  }
  // With no position data at all, the end time is 0.
  EXPECT_EQ(0.f, noSequences.endTime());
}

TEST(TransformAnimation, RateZeroShowsTheFirstKeyAtEveryTime) {
  // Three keys per channel at rate 0. The end time is 0, and every time maps to key 0, whose
  // values are (1, 0, 0), aboutZ(0) and (2, 1, 1).
  Anim animation(Anim::REPEAT, 3, 3, 3, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    animation.setPositionKey(i, float3(float(i) + 1, 0, 0));
    animation.setRotationKey(i, aboutZ(float(i)));
    animation.setScaleKey(i, float3(float(i) + 2, 1, 1));
  }
  EXPECT_EQ(0.f, animation.endTime());
  // Each end behaviour is set on the same animation in turn, and none changes the result, even at
  // the negative time -3.
  for (Anim::BehaviourType behaviour : {Anim::REPEAT, Anim::OSCILLATE, Anim::RESET, Anim::STOP}) {
    animation.setEndBehaviour(behaviour);
    for (float time : {0.f, 0.5f, 7.f, -3.f}) {
      const Evaluated e = evalAt(animation, time);
      EXPECT_EQ(float3(1, 0, 0), e.position) << behaviour << " " << time;
      expectRotation(aboutZ(0), e.rotation);
      EXPECT_EQ(float3(2, 1, 1), e.scale) << behaviour << " " << time;
    }
  }
  EXPECT_EQ(float3(0, 0, 0), animation.getLinearVelocity(0.5f));
  // Curves sampled with rate 0 have no key step either.
  animation.optimize(0.05f);
  // After optimize(0.05) at rate 0, one position key is left and any time still gives (1, 0, 0).
  EXPECT_EQ(1, animation.positionKeys());
  EXPECT_EQ(float3(0, 0, 0), animation.getLinearVelocity(0.5f));
  EXPECT_EQ(float3(1, 0, 0), evalAt(animation, 5.f).position);
}

TEST(TransformAnimation, UnknownEndBehaviourShowsTheFirstKey) {
  // BehaviourType(4) lies beyond the four named behaviours. At 0.15 and rate 10 the time falls
  // between keys 1 and 2, yet the result is key 0's (5, 0, 0).
  Anim animation(Anim::BehaviourType(4), 3, 3, 0, 10, 10, 10);
  animation.setPositionKey(0, float3(5, 0, 0));
  animation.setPositionKey(1, float3(6, 0, 0));
  EXPECT_EQ(float3(5, 0, 0), evalAt(animation, 0.15f).position);
}

TEST(TransformAnimation, LinearVelocityIsTheKeyDifferenceTimesTheRate) {
  // A single key has no pair to take a difference from, so the velocity is zero.
  Anim single(Anim::REPEAT, 1, 1, 0, 10, 10, 10);
  EXPECT_EQ(float3(0, 0, 0), single.getLinearVelocity(0.f));

  Anim animation(Anim::REPEAT, 4, 1, 0, 10, 10, 10);
  // At 0.15, int(10 × 0.15) = 1 picks keys 1 and 2, giving (3 − 1) × 10 = 20. At 0.35, key 3 is
  // the last, so keys 2 and 3 give (6 − 3) × 10 = 30.
  const float xs[] = {0, 1, 3, 6};
  for (int i = 0; i < 4; ++i) {
    animation.setPositionKey(i, float3(xs[i], 0, 0));
  }
  const struct {
    float time;
    float velocity;
  } cases[] = {
      {0.f, 10.f},
      {0.15f, 20.f},
      // The last key has no successor: the last pair counts.
      {0.35f, 30.f},
      // int(10 x 0.45) = 4 wraps to key 0.
      {0.45f, 10.f},
      // Negative, huge and NaN times stay on the keys.
      {-1.f, 10.f},
      {3e9f, 10.f},
      {std::numeric_limits<float>::infinity(), 10.f},
      {std::numeric_limits<float>::quiet_NaN(), 10.f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(float3(c.velocity, 0, 0), animation.getLinearVelocity(c.time)) << c.time;
  }

  // A curve from (0, 0, 0) at time 0 to (4, 0, 0) at 1 and (4, 2, 0) at 2, read with position rate
  // 2 and end time 2.
  lang::Ptr<Anim::Float3Anim> curve =
      curveOf({float4(0, 0, 0, 0), float4(4, 0, 0, 1), float4(4, 2, 0, 2)});
  Anim sampled(Anim::STOP, curve, identityRotations(1), nullptr, 2, 1, 1, 2.f);
  expectFloat3(float3(4, 0, 0), sampled.getLinearVelocity(0.f));
  // All three expectations equal (value at t + 1 / rate − value at t) × rate. At 0.75: (4, 0.5, 0)
  // − (3, 0, 0) = (1, 0.5, 0), times 2 gives (2, 1, 0).
  expectFloat3(float3(2, 1, 0), sampled.getLinearVelocity(0.75f));
  // At the end time STOP holds (4, 2, 0) half a step later too, so the difference is zero.
  expectFloat3(float3(0, 0, 0), sampled.getLinearVelocity(2.f));
}

TEST(TransformAnimation, SetEndTimeCutsSequencesButNeverLengthens) {
  const struct {
    float endTime;
    int keys;
  } cases[] = {
      {1.f, 11},
      {10.f, 30},
      // int(10 x 2.9 + 0.5) + 1 = 30: the last cut that changes nothing.
      {2.9f, 30},
      {2.8f, 29},
      {0.f, 1},
      // A negative end time keeps one key.
      {-5.f, 1},
      {std::numeric_limits<float>::infinity(), 30},
      // Rounded to the nearest key: 27.5 + 0.5 keeps 29 keys, 27.4 + 0.5 keeps 28.
      {2.75f, 29},
      {2.74f, 28},
  };
  // The kept count is int(rate × end time + 0.5) + 1, at most the 30 present and at least 1. So
  // 1.0 gives int(10.5) + 1 = 11, 2.8 gives int(28.5) + 1 = 29, and 10 would give 101 but stays
  // 30.
  for (const auto& c : cases) {
    Anim animation(Anim::REPEAT, 30, 30, 30, 10, 10, 10);
    animation.setEndTime(c.endTime);
    // endTime returns the value passed in, even when it lies past the last key, as for 10 and
    // infinity.
    EXPECT_EQ(c.endTime, animation.endTime());
    EXPECT_EQ(c.keys, animation.positionKeys()) << c.endTime;
    EXPECT_EQ(c.keys, animation.rotationKeys()) << c.endTime;
    EXPECT_EQ(c.keys, animation.scaleKeys()) << c.endTime;
  }
  // Each sequence by its own rate (position 10, rotation 5, scale 20), keeping its first
  // keys as they were.
  const struct {
    float endTime;
    int position;
    int rotation;
    int scale;
  } mixedCases[] = {
      {1.f, 11, 6, 21},
      // 3.5, 2 and 6.5 keys' time, each rounded on its own.
      {0.3f, 4, 3, 7},
  };
  for (const auto& c : mixedCases) {
    // Position rate 10, rotation 5, scale 20. At end time 1 they keep int(10.5) + 1 = 11, int(5.5)
    // + 1 = 6 and int(20.5) + 1 = 21 keys.
    Anim mixed(Anim::REPEAT, 30, 30, 30, 10, 5, 20);
    for (int i = 0; i < 30; ++i) {
      mixed.setPositionKey(i, float3(float(i), 0, 0));
      mixed.setScaleKey(i, float3(float(i), 1, 1));
    }
    mixed.setEndTime(c.endTime);
    EXPECT_EQ(c.position, mixed.positionKeys()) << c.endTime;
    EXPECT_EQ(c.rotation, mixed.rotationKeys()) << c.endTime;
    EXPECT_EQ(c.scale, mixed.scaleKeys()) << c.endTime;
    // Key i was set to x = i, so the last kept key still holding its own index shows the cut drops
    // only the tail.
    EXPECT_EQ(float(c.position - 1), mixed.getPositionKey(c.position - 1).x) << c.endTime;
    EXPECT_EQ(float(c.scale - 1), mixed.getScaleKey(c.scale - 1).x) << c.endTime;
  }
}

TEST(TransformAnimation, RotateTurnsRotationAndPositionKeys) {
  Anim animation(Anim::STOP, 2, 2, 1, 1, 1, 1);
  animation.setPositionKey(1, float3(1, 0, 0));
  animation.setRotationKey(1, aboutZ(PI / 2));
  animation.setScaleKey(0, float3(1, 2, 3));
  const math::float3x3 turn(float3(0, 0, 1), PI / 2);
  // A quarter turn about z applied to the stored keys. Position key 1, (1, 0, 0), becomes (0, 1,
  // 0); the identity rotation key becomes a quarter turn and the quarter turn a half turn; scale
  // keys are untouched.
  animation.rotate(turn);
  expectFloat3(float3(0, 1, 0), animation.getPositionKey(1));
  expectRotation(aboutZ(PI / 2), animation.getRotationKey(0));
  expectRotation(aboutZ(PI), animation.getRotationKey(1));
  EXPECT_EQ(float3(1, 2, 3), animation.getScaleKey(0));

  // A sampled position turns with the rotation.
  lang::Ptr<Anim::Float3Anim> curve = curveOf({float4(1, 0, 0, 0), float4(0, 0, 2, 1)});
  Anim sampled(Anim::STOP, curve, identityRotations(1), nullptr, 1, 1, 1, 1.f);
  sampled.rotate(turn);
  // The test reads its own curve after rotating the animation, so the animation changed that
  // curve's keys in place: x, y and z turn while w, the time, stays.
  expectFloat3(float3(0, 1, 0), curve->keys[0].xyz());
  EXPECT_EQ(0.f, curve->keys[0].w);
  // (0, 0, 2) lies on the z axis, so the turn leaves it as it is.
  expectFloat3(float3(0, 0, 2), curve->keys[1].xyz());
  EXPECT_EQ(1.f, curve->keys[1].w);
}

TEST(TransformAnimation, RotatingPackedSequencesKeepsTheExactValues) {
  // Equal keys pack with scale 0: no value but the bias fits them any more.
  lang::Ptr<hgr::KeyframeSequence> position = new hgr::KeyframeSequence(3, VF::V3_32);
  for (int i = 0; i < 3; ++i) {
    position->setKeyframe(i, float4(5, 0, 0, 0));
  }
  // Quaternion components in 8 bits cannot hold the turned rotation's.
  lang::Ptr<hgr::KeyframeSequence> rotation = new hgr::KeyframeSequence(2, VF::V4_32);
  rotation->setKeyframe(0, float4(0, 0, 0, 1));
  rotation->setKeyframe(1, float4(0, 0, 0, 1));
  // Both sequences are handed over packed, 16-bit positions and 8-bit rotations. The equal
  // position keys give the packed sequence scale 0, as the next line checks.
  Anim animation(Anim::STOP, position->getPacked(VF::V3_16, 32767),
                 rotation->getPacked(VF::V4_8, 127), nullptr, 10, 10, 10);
  EXPECT_EQ(0.f, animation.positionSequence()->scale());

  const math::float3x3 turn(float3(0, 0, 1), PI / 2);
  animation.rotate(turn);
  for (int i = 0; i < 3; ++i) {
    // The expected value comes from the same float3x3::rotate, so EXPECT_EQ can demand exact
    // equality.
    const float3 expected = turn.rotate(float3(5, 0, 0));
    EXPECT_EQ(expected, animation.getPositionKey(i)) << i;
  }
  // Each rotation key is the identity, so turning it gives exactly the quaternion of the turn
  // itself.
  const quaternion expected(turn);
  EXPECT_EQ(expected, animation.getRotationKey(0));
  EXPECT_EQ(expected, animation.getRotationKey(1));
  // Held as plain floats: what a writer stores is what evaluation decodes.
  EXPECT_EQ(VF::V3_32, animation.positionSequence()->format());
  EXPECT_EQ(1.f, animation.positionSequence()->scale());
  EXPECT_EQ(float4(0, 0, 0, 0), animation.positionSequence()->bias());
  EXPECT_EQ(VF::V4_32, animation.rotationSequence()->format());
}

TEST(TransformAnimation, SettingKeysStoresExactlyWhateverTheSequenceHeld) {
  // A 16-bit sequence decoded with scale 0.5 and bias 1: the stored (100, 200, 300) reads as 100 ×
  // 0.5 + 1 = 51, then 101 and 151.
  lang::Ptr<hgr::KeyframeSequence> position = new hgr::KeyframeSequence(2, VF::V3_16);
  position->setKeyframe(0, float4(100, 200, 300, 0));
  position->setScale(0.5f);
  position->setBias(float4(1, 1, 1, 0));
  Anim animation(Anim::STOP, position, new hgr::KeyframeSequence(1, VF::V4_32), nullptr, 1, 1, 1);
  // Far outside the 16-bit range at scale 0.5.
  animation.setPositionKey(1, float3(1e6f, -0.25f, 3));
  EXPECT_EQ(float3(51, 101, 151), animation.getPositionKey(0));
  // The set key reads back exactly although 1e6 lies far outside what 16 bits hold at this scale,
  // while key 0 still reads (51, 101, 151).
  EXPECT_EQ(float3(1e6f, -0.25f, 3), animation.getPositionKey(1));
}

TEST(TransformAnimation, ScaleMultipliesSequenceScaleAndBiasAndCurveValues) {
  Anim animation(Anim::STOP, 2, 1, 2, 1, 1, 1);
  animation.setPositionKey(1, float3(1, 2, 3));
  animation.setScaleKey(1, float3(2, 2, 2));
  animation.positionSequence()->setBias(float4(1, 1, 1, 1));
  // Before scaling, key 1 decodes as its stored (1, 2, 3) plus bias 1, i.e. (2, 3, 4). Scaling by
  // 3 multiplies both the sequence scale and its bias, so the key reads (6, 9, 12).
  animation.scale(3);
  EXPECT_EQ(3.f, animation.positionSequence()->scale());
  EXPECT_EQ(float4(3, 3, 3, 3), animation.positionSequence()->bias());
  EXPECT_EQ(float3(6, 9, 12), animation.getPositionKey(1));
  // Scale keys are multiplied too: key 1, (2, 2, 2), becomes (6, 6, 6), and the rest key 0, (1, 1,
  // 1), becomes (3, 3, 3).
  EXPECT_EQ(float3(6, 6, 6), animation.getScaleKey(1));
  EXPECT_EQ(float3(3, 3, 3), animation.getScaleKey(0));

  // Scale 0 leaves every key at 0; a key set afterwards is stored without dividing by it.
  animation.scale(0);
  EXPECT_EQ(float3(0, 0, 0), animation.getPositionKey(1));
  animation.setPositionKey(0, float3(7, 8, 9));
  EXPECT_EQ(float3(7, 8, 9), animation.getPositionKey(0));
  EXPECT_EQ(float3(0, 0, 0), animation.getPositionKey(1));

  lang::Ptr<Anim::Float3Anim> curve = curveOf({float4(1, 2, 3, 0), float4(-1, 0, 0.5f, 2)});
  // The curve's keys are multiplied in place on x, y and z only; w, the time, keeps 0 and 2.
  Anim sampled(Anim::STOP, curve, identityRotations(1), nullptr, 1, 1, 1, 2.f);
  sampled.scale(2);
  EXPECT_EQ(float4(2, 4, 6, 0), curve->keys[0]);
  EXPECT_EQ(float4(-2, 0, 1, 2), curve->keys[1]);
}

TEST(TransformAnimation, RemoveRedundantKeysShrinksEverySequence) {
  // All position and scale keys are equal rest values and collapse to one key each. Rotation key 3
  // differs, so all four rotation keys stay.
  Anim animation(Anim::STOP, 5, 4, 3, 10, 10, 10);
  animation.setRotationKey(3, aboutZ(1));
  animation.removeRedundantKeys();
  EXPECT_EQ(1, animation.positionKeys());
  EXPECT_EQ(4, animation.rotationKeys());
  EXPECT_EQ(1, animation.scaleKeys());
}

TEST(TransformAnimation, CurveIsFiniteWhenEveryKeyIs) {
  // An empty curve counts as finite, and so does a very large finite value such as -1e30.
  EXPECT_TRUE(Anim::isFinite(*curveOf({})));
  EXPECT_TRUE(Anim::isFinite(*curveOf({float4(1, 2, 3, 0), float4(-1e30f, 0, 0, 1)})));
  // Infinity in a value component, or NaN in w, the time, makes the curve not finite, so every
  // component of each key is checked.
  EXPECT_FALSE(Anim::isFinite(
      *curveOf({float4(1, 2, 3, 0), float4(0, std::numeric_limits<float>::infinity(), 0, 1)})));
  EXPECT_FALSE(
      Anim::isFinite(*curveOf({float4(0, 0, 0, std::numeric_limits<float>::quiet_NaN())})));
}

TEST(TransformAnimation, BezierInPowerForm) {
  // Four control values evaluated at t. The evenly spaced line gives 3t, so 1.5 at 0.5. The bump
  // gives 3 × 0.25 × 0.5 × 4 + 3 × 0.5 × 0.25 × 4 = 3 at 0.5 and 0 at both ends.
  const float line[4] = {0, 1, 2, 3};
  const float bump[4] = {0, 4, 4, 0};
  const struct {
    const float* p;
    float t;
    float value;
  } cases[] = {
      {line, 0.f, 0.f}, {line, 0.5f, 1.5f}, {line, 1.f, 3.f},
      {bump, 0.f, 0.f}, {bump, 0.5f, 3.f},  {bump, 1.f, 0.f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(c.value, hgr::evalBezier4(c.t, c.p)) << c.t;
  }
}

}  // namespace
