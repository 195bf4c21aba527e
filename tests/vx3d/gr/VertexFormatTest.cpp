/*
 * Tests for gr::VertexFormat, which keeps one data format per vertex data type slot and works out
 * the layout's byte size under a per-item and a whole-vertex alignment. The static helpers turn
 * names into enum values and back, give each format's size and component count, and convert stored
 * values through a float4 in both directions, with an optional scale and bias per component.
 * getBound builds a box and sphere from scaled and biased positions. Calls that should throw go
 * through vxtest::expectFailures, which checks the exception kind and message, and each such test
 * then checks that the format was left unchanged.
 */
#include "gr/VertexFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "support/Failures.h"

namespace {

using gr::VertexFormat;
using math::float4;

// Each component is compared with EXPECT_EQ, so it must match exactly; a NaN component never
// matches.
void expectFloat4(const float4& v, float x, float y, float z, float w) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
  EXPECT_EQ(v.w, w);
}

// A new format has every slot set to NONE and alignments of 1, so its size is 0 and its text is an
// empty pair of brackets.
TEST(VertexFormatTest, NewFormatIsEmpty) {
  const VertexFormat format;
  EXPECT_EQ(format.vertexSize(), 0);
  EXPECT_STREQ(format.toString().c_str(), "()");
  EXPECT_EQ(format.align(), 1);
  EXPECT_EQ(format.alignEach(), 1);
  for (int t = 0; t < VertexFormat::DT_SIZE; ++t) {
    EXPECT_EQ(format.getDataFormat(VertexFormat::DataType(t)), VertexFormat::NONE);
  }
}

// Traced: V3_32 (12 bytes) plus V2_32 (8) gives 20. With alignEach 16 each item is rounded up to
// 16, giving 32. With align 64 the whole vertex is then rounded up to 64. In odd, V3_8 (3) plus
// S_16 (2) gives 5, and alignEach 4 makes that 4 + 4 = 8.
TEST(VertexFormatTest, VertexSizeRoundsItemsAndWhole) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32).addTextureCoordinate(VertexFormat::V2_32);
  EXPECT_EQ(format.vertexSize(), 20);
  format.setAlignEach(16);
  EXPECT_EQ(format.vertexSize(), 32);
  format.setAlign(64);
  EXPECT_EQ(format.vertexSize(), 64);
  VertexFormat odd;
  odd.addPosition(VertexFormat::V3_8).addDiffuse(VertexFormat::S_16);
  EXPECT_EQ(odd.vertexSize(), 5);
  odd.setAlignEach(4);
  EXPECT_EQ(odd.vertexSize(), 8);
}

// The valid values run from 1 to 128 in powers of two. The four rejected values are checked
// through both setters, and none of them changes the alignment already set.
TEST(VertexFormatTest, AlignmentsArePowersOfTwoUpTo128) {
  VertexFormat format;
  format.setAlign(128);
  format.setAlignEach(1);
  EXPECT_EQ(format.align(), 128);
  const vxtest::FailureCase cases[] = {
      {"align 256", [&] { format.setAlign(256); }, "GraphicsException",
       "Invalid vertex alignment 256"},
      {"align 0", [&] { format.setAlign(0); }, "GraphicsException", "Invalid vertex alignment 0"},
      {"align 3", [&] { format.setAlignEach(3); }, "GraphicsException",
       "Invalid vertex alignment 3"},
      {"align -4", [&] { format.setAlignEach(-4); }, "GraphicsException",
       "Invalid vertex alignment -4"},
  };
  vxtest::expectFailures(cases);
  EXPECT_EQ(format.align(), 128);
}

// Only four texture slots exist, DT_TEX0 to DT_TEX3, so the fifth add changes nothing and does not
// throw. Indices outside 0..3 read as NONE, and the extra add does not spill into DT_TANGENT. The
// count runs from DT_TEX0 with no gaps: with only DT_TEX1 set it is 0. The next add fills DT_TEX0,
// and the count then becomes 2.
TEST(VertexFormatTest, TextureLayersFillFromTheFirstGap) {
  VertexFormat format;
  for (int i = 0; i < 5; ++i) {
    format.addTextureCoordinate(VertexFormat::V2_32);
  }
  EXPECT_EQ(format.textureCoordinates(), 4);
  EXPECT_EQ(format.getDataFormat(VertexFormat::DT_TEX3), VertexFormat::V2_32);
  EXPECT_EQ(format.getTextureCoordinateFormat(4), VertexFormat::NONE);
  EXPECT_EQ(format.getTextureCoordinateFormat(-1), VertexFormat::NONE);
  EXPECT_EQ(format.getDataFormat(VertexFormat::DT_TANGENT), VertexFormat::NONE);

  VertexFormat gap;
  gap.setDataFormat(VertexFormat::DT_TEX1, VertexFormat::V2_16);
  EXPECT_EQ(gap.textureCoordinates(), 0);
  gap.addTextureCoordinate(VertexFormat::S_32);
  EXPECT_EQ(gap.getTextureCoordinateFormat(0), VertexFormat::S_32);
  EXPECT_EQ(gap.textureCoordinates(), 2);
}

// addWeights fills two slots, the weights and the bone indices, and every adder returns the format
// so the calls chain.
TEST(VertexFormatTest, AddersSetTheirSlots) {
  VertexFormat format;
  format.addTransformedPosition(VertexFormat::V4_32)
      .addWeights(VertexFormat::V4_8, VertexFormat::V4_16)
      .addNormal(VertexFormat::V3_16F)
      .addSpecular(VertexFormat::V4_5)
      .addTangent(VertexFormat::V3_8);
  EXPECT_STREQ(format.toString().c_str(),
               "(DT_POSITIONT=V4_32, DT_BONEWEIGHTS=V4_8, DT_BONEINDICES=V4_16, "
               "DT_NORMAL=V3_16F, DT_SPECULAR=V4_5, DT_TANGENT=V3_8)");
}

// The text follows the order of the DataType values, not the order in which the items were added.
TEST(VertexFormatTest, ToStringListsItemsInTypeOrder) {
  VertexFormat format;
  format.addTextureCoordinate(VertexFormat::V2_32);
  format.addDiffuse(VertexFormat::V4_8);
  format.addPosition(VertexFormat::V3_32);
  EXPECT_STREQ(format.toString().c_str(), "(DT_POSITION=V3_32, DT_DIFFUSE=V4_8, DT_TEX0=V2_32)");
}

// Only the slots are compared, so formats that differ just in align or alignEach are equal.
TEST(VertexFormatTest, EqualityIgnoresAlignment) {
  VertexFormat a;
  VertexFormat b;
  a.addPosition(VertexFormat::V3_32);
  b.addPosition(VertexFormat::V3_32);
  b.setAlign(16);
  b.setAlignEach(4);
  EXPECT_TRUE(a == b);
  b.addNormal(VertexFormat::V3_8);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
}

// A slot holds formats 0 to 15. V4_16F (16) and -1 are rejected, and so is the type DT_SIZE (12),
// which is one past the last slot. After these failures DT_POSITION is still NONE, and reading
// DT_SIZE gives NONE rather than throwing.
TEST(VertexFormatTest, SlotsHoldFormatsUpTo15) {
  VertexFormat format;
  format.setDataFormat(VertexFormat::DT_TANGENT, VertexFormat::V3_16F);
  EXPECT_EQ(format.getDataFormat(VertexFormat::DT_TANGENT), VertexFormat::V3_16F);
  const vxtest::FailureCase cases[] = {
      {"V4_16F", [&] { format.setDataFormat(VertexFormat::DT_POSITION, VertexFormat::V4_16F); },
       "GraphicsException", "Vertex data format 16 cannot be stored in a vertex format"},
      {"negative",
       [&] { format.setDataFormat(VertexFormat::DT_POSITION, VertexFormat::DataFormat(-1)); },
       "GraphicsException", "Vertex data format -1 cannot be stored in a vertex format"},
      {"type 12", [&] { format.setDataFormat(VertexFormat::DT_SIZE, VertexFormat::S_32); },
       "GraphicsException", "Invalid vertex data type 12"},
  };
  vxtest::expectFailures(cases);
  EXPECT_EQ(format.getDataFormat(VertexFormat::DT_POSITION), VertexFormat::NONE);
  EXPECT_EQ(format.getDataFormat(VertexFormat::DT_SIZE), VertexFormat::NONE);
}

// Matching is exact and case-sensitive. A lower-case name, a null pointer or a type name without
// its DT_ prefix gives the end value (17 for formats, 12 for types), which toString reports as
// "<invalid>". Every valid value survives the trip through toString and back.
TEST(VertexFormatTest, NamesParseExactly) {
  EXPECT_EQ(VertexFormat::toDataFormat("V4_16F"), 16);
  EXPECT_EQ(VertexFormat::toDataFormat("v3_32"), 17);
  EXPECT_EQ(VertexFormat::toDataFormat("NONE"), 0);
  EXPECT_EQ(VertexFormat::toDataFormat(nullptr), 17);
  EXPECT_EQ(VertexFormat::toDataType("DT_TANGENT"), 11);
  EXPECT_EQ(VertexFormat::toDataType("POSITION"), 12);
  EXPECT_EQ(VertexFormat::toDataType("DT_POSITION"), 0);
  for (int f = 0; f < VertexFormat::DF_SIZE; ++f) {
    EXPECT_EQ(VertexFormat::toDataFormat(VertexFormat::toString(VertexFormat::DataFormat(f))), f);
  }
  for (int t = 0; t < VertexFormat::DT_SIZE; ++t) {
    EXPECT_EQ(VertexFormat::toDataType(VertexFormat::toString(VertexFormat::DataType(t))), t);
  }
  EXPECT_STREQ(VertexFormat::toString(VertexFormat::DataFormat(17)), "<invalid>");
  EXPECT_STREQ(VertexFormat::toString(VertexFormat::DataType(12)), "<invalid>");
}

// Out-of-range formats on both sides report 0 for size and dimension. V4_5 packs four components
// into 2 bytes. The two-argument getDataSize gives count items of the format rounded up to a
// multiple of four bytes: S_16 three times is 6, giving 8, and V3_8 once is 3, giving 4.
// getDataSizeAligned rounds one item up to the given alignment.
TEST(VertexFormatTest, SizesAndDimensions) {
  const struct {
    VertexFormat::DataFormat format;
    int size;
    int dim;
  } table[] = {{VertexFormat::NONE, 0, 0},          {VertexFormat::S_32, 4, 1},
               {VertexFormat::S_16, 2, 1},          {VertexFormat::S_8, 1, 1},
               {VertexFormat::V2_32, 8, 2},         {VertexFormat::V2_16, 4, 2},
               {VertexFormat::V2_8, 2, 2},          {VertexFormat::V3_32, 12, 3},
               {VertexFormat::V3_16, 6, 3},         {VertexFormat::V3_8, 3, 3},
               {VertexFormat::V4_32, 16, 4},        {VertexFormat::V4_16, 8, 4},
               {VertexFormat::V4_8, 4, 4},          {VertexFormat::V4_5, 2, 4},
               {VertexFormat::V2_16F, 4, 2},        {VertexFormat::V3_16F, 6, 3},
               {VertexFormat::V4_16F, 8, 4},        {VertexFormat::DataFormat(17), 0, 0},
               {VertexFormat::DataFormat(-1), 0, 0}};
  for (const auto& row : table) {
    EXPECT_EQ(VertexFormat::getDataSize(row.format), row.size) << row.format;
    EXPECT_EQ(VertexFormat::getDataDim(row.format), row.dim) << row.format;
  }
  EXPECT_EQ(VertexFormat::getDataSize(VertexFormat::S_16, 3), 8);
  EXPECT_EQ(VertexFormat::getDataSize(VertexFormat::V3_8, 1), 4);
  EXPECT_EQ(VertexFormat::getDataSize(VertexFormat::V3_32, 2), 24);
  EXPECT_EQ(VertexFormat::getDataSize(VertexFormat::NONE, 5), 0);
  EXPECT_EQ(VertexFormat::getDataSizeAligned(VertexFormat::V3_8, 4), 4);
  EXPECT_EQ(VertexFormat::getDataSizeAligned(VertexFormat::V3_32, 16), 16);
}

// A component the source lacks is written as 0, so S_16 -2 becomes (-2, 0). 300.7 is truncated to
// 300, and the S_8 destination keeps its low byte: 300 - 256 = 44. Bytes are read as signed
// integers without normalising, and a missing w reads as 0.
TEST(VertexFormatTest, CopyDataConvertsThroughFloat4) {
  const int16_t minusTwo = -2;
  float out[2] = {99.0f, 99.0f};
  VertexFormat::copyData(out, 8, VertexFormat::V2_32, &minusTwo, 2, VertexFormat::S_16, 1);
  EXPECT_EQ(out[0], -2.0f);
  EXPECT_EQ(out[1], 0.0f);

  const float big = 300.7f;
  int8_t stored = 0;
  VertexFormat::copyData(&stored, 1, VertexFormat::S_8, &big, 4, VertexFormat::S_32, 1);
  EXPECT_EQ(uint8_t(stored), 44);

  const int8_t bytes[3] = {-128, 127, 5};
  float4 v;
  VertexFormat::getData(VertexFormat::V3_8, bytes, &v);
  expectFloat4(v, -128.0f, 127.0f, 5.0f, 0.0f);
}

// With equal formats the bytes are copied as they are, stepping each side by its own pitch. In the
// second call, source vertex 1 at offset 4 (bytes 5 and 6) lands at destination offset 3. The gap
// bytes and everything past two vertices stay zero.
TEST(VertexFormatTest, SameFormatsCopyBytesWithBothPitches) {
  const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t dst[12] = {};
  VertexFormat::copyData(dst, 2, VertexFormat::V2_8, src, 2, VertexFormat::V2_8, 4);
  EXPECT_EQ(std::memcmp(dst, src, 8), 0);
  uint8_t spread[12] = {};
  VertexFormat::copyData(spread, 3, VertexFormat::V2_8, src, 4, VertexFormat::V2_8, 2);
  const uint8_t expected[12] = {1, 2, 0, 5, 6, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(spread, expected, 12), 0);
}

// Each component is read, multiplied by its own scale, then added to its own bias: 1*2+1 = 3,
// 2*3+1 = 7 and 3*4+1 = 13.
TEST(VertexFormatTest, ScaleAndBiasApplyPerComponent) {
  const int16_t src[3] = {1, 2, 3};
  float out[4] = {};
  VertexFormat::copyData(out, 16, VertexFormat::V4_32, src, 6, VertexFormat::V3_16,
                         float4(2, 3, 4, 5), float4(1, 1, 1, 1), 1);
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], 7.0f);
  EXPECT_EQ(out[2], 13.0f);
  // w read as 0, then scaled and biased.
  EXPECT_EQ(out[3], 1.0f);
}

// x, y and z take five bits each at shifts 0, 5 and 10, and w takes bit 15. 32 keeps only its low
// five bits, which are 0. A w of 0.5 stores 0 and 1.0 stores 1, and the bit reads back as 1.0.
TEST(VertexFormatTest, FiveBitFormatPacksAndUnpacks) {
  uint16_t word = 0;
  VertexFormat::setData(VertexFormat::V4_5, &word, float4(31.0f, 1.0f, 32.0f, 0.5f));
  EXPECT_EQ(word & 31, 31);
  EXPECT_EQ((word >> 5) & 31, 1);
  EXPECT_EQ((word >> 10) & 31, 0);
  EXPECT_EQ(word >> 15, 0);
  VertexFormat::setData(VertexFormat::V4_5, &word, float4(0.0f, 0.0f, 7.0f, 1.0f));
  float4 v;
  VertexFormat::getData(VertexFormat::V4_5, &word, &v);
  expectFloat4(v, 0.0f, 0.0f, 7.0f, 1.0f);
}

// These are IEEE binary16 encodings: 1.5 is 0x3E00 and -2 is 0xC000. 65536 is above the largest
// finite half, so it is stored as infinity, 0x7C00. The fourth value is not stored, and w reads
// back as 0.
TEST(VertexFormatTest, HalvesRoundTripAndUseBinary16Rules) {
  uint16_t halves[3] = {};
  VertexFormat::setData(VertexFormat::V3_16F, halves, float4(1.5f, -2.0f, 65536.0f, 9.0f));
  EXPECT_EQ(halves[0], 0x3E00);
  EXPECT_EQ(halves[1], 0xC000);
  EXPECT_EQ(halves[2], 0x7C00);
  float4 v;
  VertexFormat::getData(VertexFormat::V3_16F, halves, &v);
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_TRUE(std::isinf(v.z));
  EXPECT_EQ(v.w, 0.0f);
}

// Outside values never reach an int conversion undefined: they saturate (NaN gives 0)
// before the low bits are kept.
TEST(VertexFormatTest, IntegerWritesSaturateOutsideValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    int16_t s16;
    int8_t s8;
  } table[] = {
      {nan, 0, 0},
      {inf, int16_t(-1), int8_t(-1)},  // INT_MAX: low bits all set
      {-inf, 0, 0},                    // INT_MIN: low bits clear
      {1e20f, int16_t(-1), int8_t(-1)},
      {-1e20f, 0, 0},
      {2147483520.0f, int16_t(-128), int8_t(-128)},  // 0x7FFFFF80
      {-2.9f, -2, -2},
      {65537.0f, 1, 1},
  };
  // Each destination starts with a value it should not keep, so any row the conversion skipped
  // would show.
  for (const auto& row : table) {
    int16_t s16 = 123;
    int8_t s8 = 12;
    VertexFormat::setData(VertexFormat::S_16, &s16, float4(row.value, 0, 0, 0));
    VertexFormat::setData(VertexFormat::S_8, &s8, float4(row.value, 0, 0, 0));
    EXPECT_EQ(s16, row.s16) << row.value;
    EXPECT_EQ(s8, row.s8) << row.value;
  }
  // Traced: x NaN gives 0, y infinity keeps all five bits (31), z minus infinity keeps none and w
  // NaN gives 0. Only 31 << 5 is left.
  uint16_t word = 0xFFFF;
  VertexFormat::setData(VertexFormat::V4_5, &word, float4(nan, inf, -inf, nan));
  EXPECT_EQ(word, uint16_t(31 << 5));
}

// Reads in NONE or an unknown format leave the float4 as it was, and writes in NONE leave the
// bytes untouched.
TEST(VertexFormatTest, NoneAndUnknownFormatsWriteNothing) {
  float4 v(1, 2, 3, 4);
  const uint8_t bytes[16] = {};
  VertexFormat::getData(VertexFormat::NONE, bytes, &v);
  VertexFormat::getData(VertexFormat::DataFormat(40), bytes, &v);
  expectFloat4(v, 1, 2, 3, 4);
  uint8_t out[4] = {9, 9, 9, 9};
  VertexFormat::setData(VertexFormat::NONE, out, float4(1, 1, 1, 1));
  EXPECT_EQ(out[0], 9);
}

// The float4 holds the scale in x and the biases for x, y and z in y, z and w. Traced: (0,0,0) and
// (2,4,4) become (1,1,1) and (2,3,3). The radius runs from the box centre (1.5, 2, 2) to the
// farthest vertex: sqrt(0.25 + 1 + 1) = 1.5. The w components of the box are 0.
TEST(VertexFormatTest, BoundOfScaledAndBiasedPositions) {
  const int16_t positions[6] = {0, 0, 0, 2, 4, 4};
  float4 min;
  float4 max;
  float radius = -1.0f;
  VertexFormat::getBound(positions, VertexFormat::V3_16, 2, float4(0.5f, 1, 1, 1), &min, &max,
                         &radius);
  expectFloat4(min, 1, 1, 1, 0);
  expectFloat4(max, 2, 3, 3, 0);
  EXPECT_FLOAT_EQ(radius, 1.5f);

  const float floats[6] = {-1, 0, 0, 1, 0, 0};
  VertexFormat::getBound(floats, VertexFormat::V3_32, 2, float4(1, 0, 0, 0), &min, &max, &radius);
  expectFloat4(min, -1, 0, 0, 0);
  EXPECT_FLOAT_EQ(radius, 1.0f);

  const uint16_t halves[3] = {0x3C00, 0x4000, 0xC000};  // 1, 2, -2
  VertexFormat::getBound(halves, VertexFormat::V3_16F, 1, float4(1, 0, 0, 0), &min, &max, &radius);
  expectFloat4(max, 1, 2, -2, 0);
  EXPECT_EQ(radius, 0.0f);
}

// The typed loops read every position, the last included, take the integer formats'
// extremes exactly and pass NaN components over.
TEST(VertexFormatTest, BoundReadsEveryPositionAndPassesNaNOver) {
  // The x of vertex 0, the z of vertex 500 and the y of the last vertex (1000) carry the extremes.
  // The box centre is then (-16384, 16383.5, -3.5), and vertex 0 is the farthest point from it.
  std::vector<int16_t> shorts(3 * 1001, 0);
  shorts[0] = -32768;
  shorts[3 * 1000 + 1] = 32767;
  shorts[3 * 500 + 2] = -7;
  float4 min;
  float4 max;
  float radius = -1.0f;
  VertexFormat::getBound(shorts.data(), VertexFormat::V3_16, 1001, float4(1, 0, 0, 0), &min, &max,
                         &radius);
  expectFloat4(min, -32768, 0, -7, 0);
  expectFloat4(max, 0, 32767, 0, 0);
  EXPECT_FLOAT_EQ(radius, std::sqrt(16384.0f * 16384.0f + 16383.5f * 16383.5f + 3.5f * 3.5f));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each vertex has one NaN in a different component. The bound comes from the other two values in
  // each axis: x from 3 and -1, y from 1 and 0, z from 2 and -2.
  const float floats[9] = {nan, 1, 2, 3, nan, -2, -1, 0, nan};
  VertexFormat::getBound(floats, VertexFormat::V3_32, 3, float4(1, 0, 0, 0), &min, &max, &radius);
  expectFloat4(min, -1, 0, -2, 0);
  expectFloat4(max, 3, 1, 2, 0);
  EXPECT_TRUE(std::isfinite(radius));
}

// Float positions are taken four at a time where the processor allows, the rest one by
// one; 16-bit positions always one by one. The same small integers in both formats give
// the same bounds to the bit, whichever group and component an extreme falls in, with
// the scale and a bias of its own per component, and a NaN in the last group (where the
// same place of an earlier group holds extremes) passed over.
TEST(VertexFormatTest, FloatBoundsTakenInGroupsMatchThoseTakenOneByOne) {
  // Vertices 0-3 and 4-7 form the two groups and 8-10 are the rest. All three components of vertex
  // 7 are NaN in the float copy only, while the shorts there stay 0.
  const int count = 11;  // two groups of four and three left
  struct Extreme {
    int vertex;
    int component;
    int16_t value;
  } extremes[] = {
      {3, 0, -9}, {10, 0, 8},  // x: in the first group, among the rest
      {6, 1, -7}, {3, 1, 5},   // y: second group, first group
      {9, 2, -4}, {5, 2, 6},   // z: among the rest, second group
  };
  std::vector<int16_t> shorts(3 * count, 0);
  std::vector<float> floats(3 * count, 0.0f);
  for (const Extreme& e : extremes) {
    shorts[size_t(3 * e.vertex + e.component)] = e.value;
    floats[size_t(3 * e.vertex + e.component)] = e.value;
  }
  for (int k = 0; k < 3; ++k) {
    floats[size_t(3 * 7 + k)] = std::numeric_limits<float>::quiet_NaN();
  }
  // The scale is 2 and the biases are (1, -2, 3). Traced, x = -9 gives -17 and 8 gives 17, y = -7
  // gives -16 and 5 gives 8, and z = -4 gives -5 and 6 gives 15.
  const float4 scaleBias(2, 1, -2, 3);
  float4 min16;
  float4 max16;
  float radius16 = -1.0f;
  VertexFormat::getBound(shorts.data(), VertexFormat::V3_16, count, scaleBias, &min16, &max16,
                         &radius16);
  float4 min32;
  float4 max32;
  float radius32 = -1.0f;
  VertexFormat::getBound(floats.data(), VertexFormat::V3_32, count, scaleBias, &min32, &max32,
                         &radius32);
  expectFloat4(min16, -17, -16, -5, 0);
  expectFloat4(max16, 17, 8, 15, 0);
  // The farthest is vertex 3: (-17, 12, -2) from the centre (0, -4, 5).
  EXPECT_FLOAT_EQ(radius16, std::sqrt(437.0f));
  EXPECT_EQ(min16.x, min32.x);
  EXPECT_EQ(min16.y, min32.y);
  EXPECT_EQ(min16.z, min32.z);
  EXPECT_EQ(max16.x, max32.x);
  EXPECT_EQ(max16.y, max32.y);
  EXPECT_EQ(max16.z, max32.z);
  EXPECT_EQ(radius16, radius32);
}

// With a count of 0 the outputs are zeroed before any data is read, so a null pointer passes. A
// V4_32 array, which is not one of the position formats handled, leaves min and radius as they
// were.
TEST(VertexFormatTest, BoundOfNothingIsZeroAndOtherFormatsAreLeftAlone) {
  float4 min(5, 5, 5, 5);
  float4 max(5, 5, 5, 5);
  float radius = 5.0f;
  VertexFormat::getBound(nullptr, VertexFormat::V4_8, 0, float4(1, 0, 0, 0), &min, &max, &radius);
  expectFloat4(min, 0, 0, 0, 0);
  EXPECT_EQ(radius, 0.0f);
  min = float4(5, 5, 5, 5);
  radius = 5.0f;
  const float data[4] = {1, 2, 3, 4};
  VertexFormat::getBound(data, VertexFormat::V4_32, 1, float4(1, 0, 0, 0), &min, &max, &radius);
  expectFloat4(min, 5, 5, 5, 5);
  EXPECT_EQ(radius, 5.0f);
}

}  // namespace
