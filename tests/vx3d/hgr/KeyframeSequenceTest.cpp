// Keyframe sequences: stored keys, scale and bias, bounds, packing and redundant keys.

#include "hgr/KeyframeSequence.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/Failures.h"

namespace {

typedef gr::VertexFormat VF;
using math::float4;

// Builds a sequence of count keys stored through setKeyframe with no scale or bias set, so the
// stored values equal the keys, less w for three-component formats.
lang::Ptr<hgr::KeyframeSequence> sequenceOf(const float4* keys, int count,
                                            VF::DataFormat format = VF::V3_32) {
  lang::Ptr<hgr::KeyframeSequence> sequence = new hgr::KeyframeSequence(count, format);
  for (int i = 0; i < count; ++i) {
    sequence->setKeyframe(i, keys[i]);
  }
  return sequence;
}

TEST(KeyframeSequence, NewSequenceHoldsZeroKeysWithUnitScaleAndNoBias) {
  hgr::KeyframeSequence sequence(4, VF::V3_32);
  EXPECT_EQ(4, sequence.keys());
  EXPECT_EQ(VF::V3_32, sequence.format());
  // Four V3_32 keys take 4 × 12 = 48 bytes, three 32-bit floats each, and all of them start
  // zeroed.
  EXPECT_EQ(48, sequence.keys() * sequence.elementSize());
  EXPECT_EQ(1.f, sequence.scale());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(float4(0, 0, 0, 0), sequence.getKeyframe(i));
  }
  const uint8_t zeros[48] = {};
  EXPECT_EQ(0, std::memcmp(zeros, sequence.data(), 48));
}

TEST(KeyframeSequence, DecodesStoredValuesWithItsScaleAndBias) {
  hgr::KeyframeSequence sequence(1, VF::V3_32);
  sequence.setKeyframe(0, float4(1, 2, 3, 9));
  // V3_32 stores no w: it decodes as 0 before the bias.
  EXPECT_EQ(float4(1, 2, 3, 0), sequence.getKeyframe(0));
  // Decoding is stored × scale + bias: (1, 2, 3, 0) × 2 + (1, 1, 1, 1) = (3, 5, 7, 1).
  sequence.setScale(2);
  sequence.setBias(float4(1, 1, 1, 1));
  EXPECT_EQ(float4(3, 5, 7, 1), sequence.getKeyframe(0));
}

TEST(KeyframeSequence, IntegerFormatsDecodeTheirPlainValues) {
  hgr::KeyframeSequence sequence(1, VF::V4_16);
  sequence.setKeyframe(0, float4(-3.7f, 100, 32767, -32768));
  // Storing into 16-bit integers truncates toward zero, so −3.7 becomes −3, while the limits 32767
  // and −32768 fit unchanged.
  EXPECT_EQ(float4(-3, 100, 32767, -32768), sequence.getKeyframe(0));
  sequence.setScale(0.5f);
  // Scale 0.5 halves the stored integers, giving 16383.5 for 32767 with no rounding.
  EXPECT_EQ(float4(-1.5f, 50, 16383.5f, -16384), sequence.getKeyframe(0));
}

TEST(KeyframeSequence, RangedSetAndGetConvertWithPitchScaleAndBias) {
  // Two source keys of three floats each, 16 bytes apart.
  const float source[8] = {1, 2, 3, -1, 4, 5, 6, -1};
  hgr::KeyframeSequence sequence(3, VF::V3_32);
  // Stores two keys from index 1 with the given scale 2 and bias (10, 20, 30, 40): (1, 2, 3) × 2 +
  // (10, 20, 30) = (12, 24, 36) and (4, 5, 6) × 2 + (10, 20, 30) = (18, 30, 42). The bias's w is
  // dropped because V3_32 stores no w.
  sequence.setKeyframe(1, source, 16, VF::V3_32, 2.f, float4(10, 20, 30, 40), 2);
  // The sequence's own scale and bias are not involved when storing.
  EXPECT_EQ(float4(0, 0, 0, 0), sequence.getKeyframe(0));
  EXPECT_EQ(float4(12, 24, 36, 0), sequence.getKeyframe(1));
  EXPECT_EQ(float4(18, 30, 42, 0), sequence.getKeyframe(2));

  sequence.setScale(0.5f);
  sequence.setBias(float4(1, 0, 0, 7));
  float4 out[3];
  // Reads keys 1 and 2 into V4_32 at a 16-byte pitch through the sequence's scale 0.5 and bias (1,
  // 0, 0, 7): key 1 gives (12 × 0.5 + 1, 24 × 0.5, 36 × 0.5, 0 × 0.5 + 7) = (7, 12, 18, 7).
  sequence.getKeyframe(1, out, sizeof(float4), VF::V4_32, 2);
  EXPECT_EQ(float4(7, 12, 18, 7), out[0]);
  EXPECT_EQ(float4(10, 15, 21, 7), out[1]);
}

TEST(KeyframeSequence, BoundWidensOverDecodedKeysAndIsZeroWithoutKeys) {
  float4 low(1, 1, 1, 1);
  float4 high(1, 1, 1, 1);
  // A sequence without keys overwrites the (1, 1, 1, 1) inputs with zeros instead of leaving them
  // as they were.
  hgr::KeyframeSequence(0, VF::V3_32).getBound(&low, &high);
  EXPECT_EQ(float4(0, 0, 0, 0), low);
  EXPECT_EQ(float4(0, 0, 0, 0), high);

  const float4 keys[] = {float4(1, -2, 3, 0), float4(-4, 5, 0, 0), float4(0, 0, 6, 0)};
  lang::Ptr<hgr::KeyframeSequence> sequence = sequenceOf(keys, 3);
  sequence->setBias(float4(0, 0, 0, 2));
  // The bound is taken over decoded keys, so the bias's w of 2 shows in both corners although no
  // key stores a w.
  sequence->getBound(&low, &high);
  EXPECT_EQ(float4(-4, -2, 0, 2), low);
  EXPECT_EQ(float4(1, 5, 6, 2), high);
}

TEST(KeyframeSequence, RedundantKeysShrinkToOneOnlyWhenAllAreEqual) {
  // Only the last key varies. The first key must decode to (1, 2, 3, 0) × 3 + 1 = (4, 7, 10, 1) in
  // every case, so scale and bias survive the removal.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* label;
    float lastX;
    int keysAfter;
  };
  const Case cases[] = {
      {"five equal keys", 1.f, 1},
      {"last key differs", 1.5f, 5},
      {"last key not a number", nan, 5},
  };
  for (const Case& c : cases) {
    const float4 keys[] = {float4(1, 2, 3, 0), float4(1, 2, 3, 0), float4(1, 2, 3, 0),
                           float4(1, 2, 3, 0), float4(c.lastX, 2, 3, 0)};
    lang::Ptr<hgr::KeyframeSequence> sequence = sequenceOf(keys, 5);
    sequence->setScale(3);
    sequence->setBias(float4(1, 1, 1, 1));
    sequence->removeRedundantKeys();
    EXPECT_EQ(c.keysAfter, sequence->keys()) << c.label;
    EXPECT_EQ(3.f, sequence->scale()) << c.label;
    EXPECT_EQ(float4(4, 7, 10, 1), sequence->getKeyframe(0)) << c.label;
  }

  // Keys that are all not a number differ from each other.
  const float4 nans[] = {float4(nan, 0, 0, 0), float4(nan, 0, 0, 0)};
  // NaN compares unequal to itself, so two NaN keys count as different and both stay.
  lang::Ptr<hgr::KeyframeSequence> sequence = sequenceOf(nans, 2);
  sequence->removeRedundantKeys();
  EXPECT_EQ(2, sequence->keys());

  // One key and no keys are both left as they are.
  hgr::KeyframeSequence single(1, VF::V3_32);
  single.removeRedundantKeys();
  EXPECT_EQ(1, single.keys());
  hgr::KeyframeSequence empty(0, VF::V3_32);
  empty.removeRedundantKeys();
  EXPECT_EQ(0, empty.keys());
}

TEST(KeyframeSequence, SetKeysKeepsTheFirstKeysAndAddsZeros) {
  const float4 keys[] = {float4(1, 1, 1, 0), float4(2, 2, 2, 0), float4(3, 3, 3, 0)};
  lang::Ptr<hgr::KeyframeSequence> sequence = sequenceOf(keys, 3);
  // Shrinking to 2 keeps keys 0 and 1. Growing again to 4 keeps them and adds zero keys, and a
  // negative count leaves 0 keys, as the constructor does with −5.
  sequence->setKeys(2);
  EXPECT_EQ(2, sequence->keys());
  EXPECT_EQ(float4(2, 2, 2, 0), sequence->getKeyframe(1));
  sequence->setKeys(4);
  EXPECT_EQ(4, sequence->keys());
  EXPECT_EQ(float4(2, 2, 2, 0), sequence->getKeyframe(1));
  EXPECT_EQ(float4(0, 0, 0, 0), sequence->getKeyframe(2));
  EXPECT_EQ(float4(0, 0, 0, 0), sequence->getKeyframe(3));
  sequence->setKeys(-1);
  EXPECT_EQ(0, sequence->keys());
  EXPECT_EQ(0, hgr::KeyframeSequence(-5, VF::V3_32).keys());
}

TEST(KeyframeSequence, KeyDataPastTheIntRangeIsRefused) {
  // 134217728 keys of 16 bytes are 2^31 bytes, one more than an int counts.
  EXPECT_EQ("OutOfMemoryException",
            vxtest::thrownBy([] { hgr::KeyframeSequence(134217728, VF::V4_32); }).kind);
  hgr::KeyframeSequence sequence(2, VF::V4_32);
  // The failed resize leaves the sequence at its two keys.
  EXPECT_EQ("OutOfMemoryException", vxtest::thrownBy([&] { sequence.setKeys(0x7FFFFFFF); }).kind);
  EXPECT_EQ(2, sequence.keys());
}

TEST(KeyframeSequence, PackingEqualKeysGivesScaleZeroAndTheKeyAsBias) {
  const float4 keys[] = {float4(5, -6, 7, 1), float4(5, -6, 7, 1), float4(5, -6, 7, 1)};
  // With all keys equal, the packed sequence has scale 0 and the key as its bias, so each key
  // decodes to the bias alone; w = 1 survives in the bias although V3_16 stores no w.
  lang::Ptr<hgr::KeyframeSequence> packed =
      sequenceOf(keys, 3, VF::V4_32)->getPacked(VF::V3_16, 32767);
  EXPECT_EQ(VF::V3_16, packed->format());
  EXPECT_EQ(3, packed->keys());
  EXPECT_EQ(0.f, packed->scale());
  EXPECT_EQ(float4(5, -6, 7, 1), packed->bias());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(float4(5, -6, 7, 1), packed->getKeyframe(i));
  }
}

TEST(KeyframeSequence, PackingScalesTheLargestHalfExtentToTheMagnitude) {
  const float4 keys[] = {float4(-10, 0, 0, 0), float4(2.5f, 0, 0, 0), float4(10, 0, 0, 0)};
  lang::Ptr<hgr::KeyframeSequence> packed = sequenceOf(keys, 3)->getPacked(VF::V3_16, 32767);
  // Half the extent plus 1 per cent: 20 x 0.505 = 10.1.
  EXPECT_FLOAT_EQ(10.1f / 32767.f, packed->scale());
  // The keys span −10 to 10 on x and are 0 elsewhere, and the expected bias is 0, so the stored
  // integers are the keys divided by the scale.
  EXPECT_EQ(float4(0, 0, 0, 0), packed->bias());
  // (10, 0, 0) is stored as 10 x 32767 / 10.1 = 32442.6, truncated to 16 bits.
  int16_t stored[3];
  std::memcpy(stored, packed->data() + 2 * packed->elementSize(), sizeof(stored));
  EXPECT_EQ(32442, stored[0]);
  EXPECT_EQ(0, stored[1]);
  std::memcpy(stored, packed->data(), sizeof(stored));
  // −10 is stored as −32442, the mirror of 10.
  EXPECT_EQ(-32442, stored[0]);
  // One step of the stored integers; each decoded key must lie within one step of its input.
  const float resolution = 10.1f / 32767.f;
  for (int i = 0; i < 3; ++i) {
    const float4 v = packed->getKeyframe(i);
    EXPECT_NEAR(keys[i].x, v.x, resolution) << i;
    EXPECT_NEAR(keys[i].y, v.y, resolution) << i;
    EXPECT_NEAR(keys[i].z, v.z, resolution) << i;
  }
}

TEST(KeyframeSequence, PackingNeedsAPositiveFiniteMagnitude) {
  const float4 keys[] = {float4(-1, 0, 0, 0), float4(1, 0, 0, 0)};
  lang::Ptr<hgr::KeyframeSequence> sequence = sequenceOf(keys, 2);
  // A tiny positive magnitude and FLT_MAX are both accepted, and the result takes the requested
  // format.
  EXPECT_EQ(VF::V3_8, sequence->getPacked(VF::V3_8, 1e-30f)->format());
  EXPECT_EQ(VF::V3_32, sequence->getPacked(VF::V3_32, FLT_MAX)->format());
  const std::string message = " for packed keyframes: it must be positive";
  vxtest::expectFailures({
      {"zero", [&] { sequence->getPacked(VF::V3_16, 0.f); }, "Exception",
       "Invalid largest stored magnitude 0" + message},
      {"negative", [&] { sequence->getPacked(VF::V3_16, -1.f); }, "Exception",
       "Invalid largest stored magnitude -1" + message},
      {"infinite", [&] { sequence->getPacked(VF::V3_16, INFINITY); }, "Exception",
       "Invalid largest stored magnitude inf" + message},
  });
  // Kind "none" means magnitude 1 throws nothing.
  EXPECT_EQ("none", vxtest::thrownBy([&] { sequence->getPacked(VF::V3_16, 1.f); }).kind);
}

}  // namespace
