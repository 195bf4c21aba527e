/*
 * Tests the indexed primitive that keeps vertex streams and 16-bit indices: its memory layout, how
 * values convert into the stored vertex formats, the range checks on index and vertex writes, and
 * the sorts that reorder triangles by distance. Each test builds a primitive through the recording
 * context with a chosen vertex format and counts, writes positions or indices, and reads them back
 * through indicesOf or the typed getters. The sorts are traced on small triangles placed by hand,
 * so their distances are known. The bone tests cover blending by bone matrices, packing the used
 * bones and splitting by a bone budget. Refused input is checked through failure tables that give
 * the exact exception message.
 */
#include "gr/DIPrimitive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "gr/SortBuffer.h"
#include "support/Failures.h"
#include "support/gr/RecordingContext.h"

namespace {

using gr::Primitive;
using gr::VertexFormat;
using math::float4;

// Triangle lists of the recording context's primitive, which is DIPrimitive plus a type.
lang::Ptr<vxtest::RecordingPrimitive> makePrimitive(
    vxtest::RecordingContext& context, const VertexFormat& format, int vertices, int indices,
    Primitive::PrimType type = Primitive::PRIM_TRI) {
  return new vxtest::RecordingPrimitive(&context, type, format, vertices, indices);
}

// Holds only a 32-bit three-component position, 12 bytes a vertex, so tests that need no colour or
// bones stay small.
VertexFormat positionsOnly() {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  return format;
}

// Reads every index back through getIndices, so a test can compare the whole list at once.
std::vector<int> indicesOf(const Primitive& p) {
  std::vector<int> out(size_t(p.indices()));
  p.getIndices(0, out.data(), p.indices());
  return out;
}

// Each test gets a fresh 800 by 600 recording context that owns its primitives and lends its sort
// buffer.
class DIPrimitiveTest : public ::testing::Test {
 protected:
  vxtest::RecordingContext context{800, 600};
};

TEST_F(DIPrimitiveTest, LayoutOfStreamsAndIndices) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32).addDiffuse(VertexFormat::V4_8);
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, format, 4, 6);
  // A vertex is 12 position bytes plus 4 colour bytes, 16 in all, so 4 vertices take 4 * 16 = 64
  // bytes and 6 two-byte indices take 12; the total is pinned at 140.
  EXPECT_EQ(p->memoryUsed(), 4 * 16 + 12 + 64);
  EXPECT_EQ(p->memoryUsed(), 140);
  uint8_t* positions = nullptr;
  uint8_t* colours = nullptr;
  int pitch = 0;
  p->getVertexDataPtr(VertexFormat::DT_POSITION, &positions, &pitch);
  EXPECT_EQ(pitch, 12);
  p->getVertexDataPtr(VertexFormat::DT_DIFFUSE, &colours, &pitch);
  EXPECT_EQ(pitch, 4);
  // Streams are stored one after another, not interleaved: the colours start after 4 positions of
  // 12 bytes, 48 bytes in.
  EXPECT_EQ(colours - positions, 48);
  // Preset to a non-null value so the test shows that an absent stream clears both the pointer and
  // the pitch.
  uint8_t* normals = reinterpret_cast<uint8_t*>(1);
  p->getVertexDataPtr(VertexFormat::DT_NORMAL, &normals, &pitch);
  EXPECT_EQ(normals, nullptr);
  EXPECT_EQ(pitch, 0);
  uint16_t* indices = nullptr;
  p->getIndexDataPtr(&indices, &pitch);
  EXPECT_NE(indices, nullptr);
  EXPECT_EQ(pitch, 2);
  EXPECT_EQ(p->vertexRangeBegin(), 0);
  EXPECT_EQ(p->vertexRangeEnd(), 4);
  EXPECT_EQ(p->indexRangeBegin(), 0);
  EXPECT_EQ(p->indexRangeEnd(), 6);
  EXPECT_EQ(p->vertexSize(), 16);
  EXPECT_EQ(p->vertexDataSize(), 64);
  EXPECT_EQ(p->indexSize(), 2);
  // Indices that were never written read as zero.
  EXPECT_EQ(indicesOf(*p), std::vector<int>(6, 0));
}

TEST_F(DIPrimitiveTest, PrimitiveWithoutIndicesHasNoIndexStream) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 3, 0);
  // Non-null preset again, to show that a primitive built with no indices returns a null index
  // pointer.
  uint16_t* indices = reinterpret_cast<uint16_t*>(2);
  int pitch = 0;
  p->getIndexDataPtr(&indices, &pitch);
  EXPECT_EQ(indices, nullptr);
}

TEST_F(DIPrimitiveTest, VertexValuesConvertToTheStoredFormats) {
  VertexFormat format;
  format.addPosition(VertexFormat::V3_16).addDiffuse(VertexFormat::V4_8);
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, format, 2, 0);
  // V3_16 keeps whole numbers in 16 bits: 1.7 reads back as 1 and -2.2 as -2, w is not stored and
  // reads as 0, and 40000 wraps to the signed 16-bit value with the same low bits.
  const float4 positions[2] = {float4(1.7f, -2.2f, 3, 9), float4(-300, 40000, 0, 0)};
  p->setVertexPositions(0, positions, 2);
  const float4 colours[1] = {float4(255, 128, 0, 64)};
  // Only vertex 1 gets a colour, so vertex 0 keeps its zeros.
  p->setVertexDiffuseColors(1, colours, 1);
  float4 back[2];
  p->getVertexPositions(0, back, 2);
  EXPECT_EQ(back[0].x, 1.0f);
  EXPECT_EQ(back[0].y, -2.0f);
  EXPECT_EQ(back[0].w, 0.0f);
  EXPECT_EQ(back[1].x, -300.0f);
  EXPECT_EQ(back[1].y, float(int16_t(40000 & 0xFFFF)));
  p->getVertexDiffuseColors(0, back, 2);
  EXPECT_EQ(back[0].x, 0.0f);
  // V4_8 is signed: 255 reads back as -1, 128 as -128.
  EXPECT_EQ(back[1].x, -1.0f);
  EXPECT_EQ(back[1].y, -128.0f);
  EXPECT_EQ(back[1].w, 64.0f);
}

TEST_F(DIPrimitiveTest, AbsentStreamsReadAsZeroAndIgnoreWrites) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 3, 0);
  float4 normals[3] = {float4(1, 1, 1, 1), float4(1, 1, 1, 1), float4(1, 1, 1, 1)};
  // The format has no normals, so this write is dropped and the read replaces the ones with zeros.
  p->setVertexNormals(0, normals, 3);
  p->getVertexNormals(0, normals, 3);
  for (const float4& n : normals) {
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.w, 0.0f);
  }
}

TEST_F(DIPrimitiveTest, IndexDataKeepsLow16BitsAndIgnoresOddSizes) {
  VertexFormat format = positionsOnly();
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, format, 4, 3);
  const uint32_t wide[1] = {0x00010002u};
  // With an index size of 4 only the low 16 bits of 0x00010002 are kept, giving 2.
  p->setIndexData(0, wide, 4, 1);
  EXPECT_EQ(indicesOf(*p)[0], 2);
  const uint8_t bytes[3] = {3, 1, 0};
  // An index size of 3 matches no stored width, so the call leaves the list as it was.
  p->setIndexData(0, bytes, 3, 3);
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{2, 0, 0}));
  // With size 1 the same three bytes are written as three separate indices.
  p->setIndexData(0, bytes, 1, 3);
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{3, 1, 0}));
  const uint16_t shorts[2] = {1, 2};
  // Two 16-bit indices written from position 1 replace the last two entries.
  p->setIndexData(1, shorts, 2, 2);
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{3, 1, 2}));
  const int ints[1] = {0x30001};
  // setIndices also keeps only the low 16 bits: 0x30001 becomes 1.
  p->setIndices(2, ints, 1);
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{3, 1, 1}));
}

// Indices and vertex writes from files are checked where they enter: the last valid
// value is taken, the first invalid one refused with nothing written.
TEST_F(DIPrimitiveTest, IndicesAndSpansOutsideThePrimitiveAreRefused) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 4, 3);
  // With 4 vertices, 3 is the largest index allowed; this list must survive every refused call
  // below.
  const uint16_t lastValid[3] = {3, 3, 3};
  p->setIndexData(0, lastValid, 2, 3);
  const uint16_t pastEnd[3] = {0, 4, 1};
  const uint32_t farPast[1] = {65535};
  const int negative[1] = {-1};
  const float4 values[2] = {};
  float4 out[2];
  int indices[4];
  // An int index of -1 is reported as 65535, its low 16 bits; spans are reported as
  // first..first+count against the list or vertex count, so writing 2 indices from position 2 into
  // a list of 3 is 2..4.
  const vxtest::FailureCase cases[] = {
      {"index equal to the vertex count", [&] { p->setIndexData(0, pastEnd, 2, 3); },
       "GraphicsException", "Index 4 at 1 is past the primitive's 4 vertices"},
      {"index far past", [&] { p->setIndexData(2, farPast, 4, 1); }, "GraphicsException",
       "Index 65535 at 2 is past the primitive's 4 vertices"},
      {"negative int index", [&] { p->setIndices(0, negative, 1); }, "GraphicsException",
       "Index 65535 at 0 is past the primitive's 4 vertices"},
      {"indices past the list", [&] { p->setIndexData(2, lastValid, 2, 2); }, "GraphicsException",
       "Indices 2..4 outside the primitive's 3"},
      {"negative first index", [&] { p->setIndices(-1, negative, 1); }, "GraphicsException",
       "Indices -1..0 outside the primitive's 3"},
      {"read past the list", [&] { p->getIndices(0, indices, 4); }, "GraphicsException",
       "Indices 0..4 outside the primitive's 3"},
      {"vertices past the end", [&] { p->setVertexPositions(3, values, 2); }, "GraphicsException",
       "Vertices 3..5 outside the primitive's 4"},
      {"negative count", [&] { p->setVertexPositions(0, values, -1); }, "GraphicsException",
       "Vertices 0..-1 outside the primitive's 4"},
      {"read past the end", [&] { p->getVertexPositions(3, out, 2); }, "GraphicsException",
       "Vertices 3..5 outside the primitive's 4"},
      {"texture layer 4", [&] { p->setVertexTextureCoordinates(0, 4, values, 1); },
       "GraphicsException", "Invalid texture layer 4"},
  };
  vxtest::expectFailures(cases);
  // None of the refused calls wrote anything: the list is still the one set first.
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{3, 3, 3}));
  // Vertices 2..4 end exactly at the vertex count and are accepted.
  p->setVertexPositions(2, values, 2);
}

TEST_F(DIPrimitiveTest, IndicesWrittenThroughThePointerAreValidatedOnRequest) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 3, 3);
  uint16_t* indices = nullptr;
  int pitch = 0;
  // Writes through the raw pointer skip the setters' checks, so these indices are checked only
  // when validateIndices runs or when a sort checks them before reading.
  p->getIndexDataPtr(&indices, &pitch);
  // Index 2 is valid for 3 vertices, so the first validation passes; index 3 at position 1 is not
  // valid.
  indices[2] = 2;
  p->validateIndices();
  indices[1] = 3;
  const vxtest::FailureCase cases[] = {
      {"validate", [&] { p->validateIndices(); }, "GraphicsException",
       "Index 3 at 1 is past the primitive's 3 vertices"},
      {"sort", [&] { p->sortInsideOut(context.sortBuffer()); }, "GraphicsException",
       "Index 3 at 1 is past the primitive's 3 vertices"},
  };
  vxtest::expectFailures(cases);
}

TEST_F(DIPrimitiveTest, SizesAreLimitedTo16BitIndexing) {
  // 65536 vertices is the largest count whose indices 0..65535 fit in 16 bits, and 65535 is the
  // largest index count accepted.
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 65536, 65535);
  EXPECT_EQ(p->vertices(), 65536);
  EXPECT_EQ(p->indices(), 65535);
  const vxtest::FailureCase cases[] = {
      {"65537 vertices", [&] { p->setFormat(positionsOnly(), 65537, 0); }, "GraphicsException",
       "Invalid primitive size: 65537 vertices (at most 65536), 0 indices (at most 65535)"},
      {"negative indices", [&] { p->setFormat(positionsOnly(), 3, -3); }, "GraphicsException",
       "Invalid primitive size: 3 vertices (at most 65536), -3 indices (at most 65535)"},
      // A count the 16-bit field cannot hold is refused, not wrapped to a few indices.
      {"65536 indices", [&] { p->setFormat(positionsOnly(), 3, 65536); }, "GraphicsException",
       "Invalid primitive size: 3 vertices (at most 65536), 65536 indices (at most 65535)"},
      {"65542 indices", [&] { p->setFormat(positionsOnly(), 3, 65536 + 6); }, "GraphicsException",
       "Invalid primitive size: 3 vertices (at most 65536), 65542 indices (at most 65535)"},
  };
  vxtest::expectFailures(cases);
}

TEST_F(DIPrimitiveTest, RangesAndScaleBiasesAreStored) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 4, 6);
  p->setVertexRangeBegin(1);
  p->setVertexRangeEnd(3);
  // Index range ends are kept in 16 bits: -1 reads back as 65535 and 65539 as 65539 - 65536 = 3.
  p->setIndexRangeBegin(-1);
  p->setIndexRangeEnd(65539);
  EXPECT_EQ(p->vertexRangeBegin(), 1);
  EXPECT_EQ(p->vertexRangeEnd(), 3);
  EXPECT_EQ(p->indexRangeBegin(), 65535);
  EXPECT_EQ(p->indexRangeEnd(), 3);
  EXPECT_TRUE(p->vertexTextureCoordinateScaleBiasIsIdentity());
  // Scale and bias (1, 0, 0, 0) is the identity, and a negative-zero bias still counts as
  // identity, while any other scale or a nonzero bias does not.
  const struct {
    float4 value;
    bool identity;
  } cases[] = {{float4(1, 0, 0, 0), true},
               {float4(1, 0, 0, -0.0f), true},
               {float4(2, 0, 0, 0), false},
               {float4(1, 0, 0.5f, 0), false}};
  for (const auto& c : cases) {
    p->setVertexTextureCoordinateScaleBias(c.value);
    EXPECT_EQ(p->vertexTextureCoordinateScaleBiasIsIdentity(), c.identity);
    EXPECT_EQ(p->vertexTextureCoordinateScaleBias().x, c.value.x);
  }
  p->setVertexPositionScaleBias(float4(0.5f, 1, 2, 3));
  EXPECT_EQ(p->vertexPositionScaleBias().w, 3.0f);
  // The bound is stored as given; its minimum, maximum and radius read back unchanged.
  p->setBound(math::float3(-1, -2, -3), math::float3(1, 2, 3), 4.0f);
  EXPECT_EQ(p->boundMin().z, -3.0f);
  EXPECT_EQ(p->boundMax().y, 2.0f);
  EXPECT_EQ(p->boundRadius(), 4.0f);
}

TEST_F(DIPrimitiveTest, SortBufferLayout) {
  gr::SortBuffer buffer;
  EXPECT_EQ(buffer.bytes(), 0);
  // 6 + 2 indices and 2 distances: 2 floats take bytes 0..7, 8 shorts take bytes 8..23, and the
  // four bytes of "ok!" with its terminating zero end the buffer at 28.
  buffer.reset(6 + 2, 2);
  EXPECT_EQ(buffer.bytes(), 28);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(buffer.floats()), buffer.data());
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(buffer.shorts()), buffer.data() + 8);
  EXPECT_EQ(std::memcmp(buffer.data() + 24, "ok!", 4), 0);
  const vxtest::FailureCase cases[] = {
      {"negative", [&] { buffer.reset(-1, 0); }, "GraphicsException",
       "Invalid sort buffer size: -1 indices, 0 distances"},
  };
  vxtest::expectFailures(cases);
}

// Three triangles whose centres lie at squared distances 1, 9 and 4 from the origin.
lang::Ptr<vxtest::RecordingPrimitive> threeTriangles(vxtest::RecordingContext& context,
                                                     int extraIndices = 0) {
  lang::Ptr<vxtest::RecordingPrimitive> p =
      makePrimitive(context, positionsOnly(), 9, 9 + extraIndices);
  // Each triangle has corners (x, 1), (x, -1) and (x, 0), so its centre is (x, 0, 0); x = 1, 3 and
  // 2 give squared distances 1, 9 and 4.
  const float xs[3] = {1, 3, 2};
  std::vector<float4> positions;
  for (float x : xs) {
    positions.push_back(float4(x, 1, 0, 0));
    positions.push_back(float4(x, -1, 0, 0));
    positions.push_back(float4(x, 0, 0, 0));
  }
  p->setVertexPositions(0, positions.data(), 9);
  std::vector<int> indices;
  for (int i = 0; i < 9 + extraIndices; ++i) {
    // Indices past the ninth count down from 8 (8, 7, ...), reusing vertices that already exist.
    indices.push_back(i < 9 ? i : 8 - i % 9);
  }
  p->setIndices(0, indices.data(), int(indices.size()));
  return p;
}

TEST_F(DIPrimitiveTest, BackToFrontAndFrontToBackOrders) {
  const math::float3 camera(0, 0, 0);
  const math::float4x4 identity(1.0f);
  lang::Ptr<vxtest::RecordingPrimitive> p = threeTriangles(context);
  // Back to front orders the triangles by distance 9, 4, 1, so triangles 1, 2, 0; front to back
  // gives the reverse, 0, 2, 1.
  p->sortBackToFront(camera, identity, nullptr, 0, context.sortBuffer());
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{3, 4, 5, 6, 7, 8, 0, 1, 2}));
  p->sortFrontToBack(camera, identity, nullptr, 0, context.sortBuffer());
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{0, 1, 2, 6, 7, 8, 3, 4, 5}));
}

TEST_F(DIPrimitiveTest, WorldTransformMovesTrianglesBeforeMeasuring) {
  lang::Ptr<vxtest::RecordingPrimitive> p = threeTriangles(context);
  // Shifted by -3 along x: distances become 4, 0 and 1.
  math::float4x4 shift(1.0f);
  shift.setTranslation(math::float3(-3, 0, 0));
  p->sortFrontToBack(math::float3(0, 0, 0), shift, nullptr, 0, context.sortBuffer());
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{3, 4, 5, 6, 7, 8, 0, 1, 2}));
}

TEST_F(DIPrimitiveTest, TrailingIndicesKeepTheirPlace) {
  // 7 indices: two triangles and one left over.
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 6, 7);
  const float4 positions[6] = {float4(1, 0, 0, 0), float4(1, 0, 0, 0), float4(1, 0, 0, 0),
                               float4(5, 0, 0, 0), float4(5, 0, 0, 0), float4(5, 0, 0, 0)};
  p->setVertexPositions(0, positions, 6);
  const int indices[7] = {0, 1, 2, 3, 4, 5, 2};
  p->setIndices(0, indices, 7);
  // The triangle at x = 5 is farther, so it moves ahead of the one at x = 1; the leftover index 2
  // belongs to no triangle and stays last.
  p->sortBackToFront(math::float3(0, 0, 0), math::float4x4(1.0f), nullptr, 0, context.sortBuffer());
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{3, 4, 5, 0, 1, 2, 2}));
  // The buffer holds 7 + 2 shorts, 2 float distances and the 4 end bytes: 18 + 8 + 4 = 30.
  EXPECT_EQ(context.sortBuffer().bytes(), 2 * (7 + 2) + 4 * 2 + 4);
}

TEST_F(DIPrimitiveTest, InsideOutAndOutsideInMeasureFromTheCentre) {
  lang::Ptr<vxtest::RecordingPrimitive> p = threeTriangles(context);
  // The centre is the mean of all nine positions: x = (1 + 3 + 2) / 3 = 2 and y = 0.
  const math::float3 centre = p->center();
  EXPECT_EQ(centre.x, 2.0f);
  EXPECT_EQ(centre.y, 0.0f);
  // Measured from (2, 0, 0), the triangles at x = 1 and x = 3 lie at squared distance 1 and the
  // one at x = 2 at 0, so inside-out puts triangle 2 (index 6) first and outside-in puts it last,
  // at positions 6..8.
  p->sortInsideOut(context.sortBuffer());
  EXPECT_EQ(indicesOf(*p)[0], 6);
  p->sortOutsideIn(context.sortBuffer());
  EXPECT_EQ(indicesOf(*p)[6], 6);
}

TEST_F(DIPrimitiveTest, CenterOfNoVerticesIsTheOrigin) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 0, 0);
  // With no vertices the centre is the origin.
  EXPECT_EQ(p->center().x, 0.0f);
  EXPECT_EQ(p->center().z, 0.0f);
}

TEST_F(DIPrimitiveTest, SortingLeavesOtherTypesAndIndexlessPrimitivesAlone) {
  lang::Ptr<vxtest::RecordingPrimitive> strip =
      makePrimitive(context, positionsOnly(), 3, 3, Primitive::PRIM_TRISTRIP);
  const int indices[3] = {2, 1, 0};
  strip->setIndices(0, indices, 3);
  // Only triangle lists are sorted: the strip keeps its order, and a primitive without indices
  // sorts without throwing.
  strip->sortInsideOut(context.sortBuffer());
  EXPECT_EQ(indicesOf(*strip), (std::vector<int>{2, 1, 0}));
  lang::Ptr<vxtest::RecordingPrimitive> none = makePrimitive(context, positionsOnly(), 3, 0);
  none->sortOutsideIn(context.sortBuffer());
}

// NaN positions (a broken file) must not break the sort's ordering rule.
TEST_F(DIPrimitiveTest, NotANumberDistancesSortWithoutHarm) {
  const int triangles = 200;
  lang::Ptr<vxtest::RecordingPrimitive> p =
      makePrimitive(context, positionsOnly(), 3 * triangles, 3 * triangles);
  std::vector<float4> positions;
  std::vector<int> indices;
  for (int i = 0; i < 3 * triangles; ++i) {
    // Every third triangle (those with i / 3 % 3 == 0) gets NaN positions, and so NaN distances.
    const float x = (i / 3) % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(i);
    positions.push_back(float4(x, 0, 0, 0));
    indices.push_back(i);
  }
  p->setVertexPositions(0, positions.data(), int(positions.size()));
  p->setIndices(0, indices.data(), int(indices.size()));
  p->sortBackToFront(math::float3(0, 0, 0), math::float4x4(1.0f), nullptr, 0, context.sortBuffer());
  std::vector<int> sorted = indicesOf(*p);
  // Each of the 600 indices must appear exactly once after the sort, so none is lost or
  // duplicated.
  std::vector<int> seen(sorted.size(), 0);
  for (int index : sorted) {
    ++seen[size_t(index)];
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 3 * triangles);
}

VertexFormat skinned() {
  VertexFormat format;
  // Each vertex has a position, four 32-bit weights and four 8-bit bone indices.
  format.addPosition(VertexFormat::V3_32).addWeights(VertexFormat::V4_32, VertexFormat::V4_8);
  return format;
}

TEST_F(DIPrimitiveTest, BonesBlendPositionsForSorting) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, skinned(), 6, 6);
  std::vector<float4> positions(6, float4(0, 0, 0, 0));
  std::vector<float4> weights(6, float4(1, 0, 0, 0));
  // All positions are at the origin and every vertex is fully weighted on its first bone, so a
  // triangle's place comes only from its bone matrix: bone 0 moves triangle 0 to x = 5 and bone 1
  // moves triangle 1 to x = 1.
  std::vector<float4> bones = {float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(0, 0, 0, 0),
                               float4(1, 0, 0, 0), float4(1, 0, 0, 0), float4(1, 0, 0, 0)};
  p->setVertexPositions(0, positions.data(), 6);
  p->setVertexBoneWeights(0, weights.data(), 6);
  p->setVertexBoneIndices(0, bones.data(), 6);
  const int indices[6] = {0, 1, 2, 3, 4, 5};
  p->setIndices(0, indices, 6);
  math::float4x4 matrices[2] = {math::float4x4(1.0f), math::float4x4(1.0f)};
  matrices[0].setTranslation(math::float3(5, 0, 0));
  matrices[1].setTranslation(math::float3(1, 0, 0));
  p->sortFrontToBack(math::float3(0, 0, 0), math::float4x4(1.0f), matrices, 2,
                     context.sortBuffer());
  // Triangle 1, at distance 1, comes before triangle 0, at distance 5.
  EXPECT_EQ(indicesOf(*p), (std::vector<int>{3, 4, 5, 0, 1, 2}));
  // A bone past the matrices given is refused, not read.
  const vxtest::FailureCase cases[] = {
      {"bone 1 of 1",
       [&] {
         // With a single matrix, bone 1 is out of range; vertex 3 is the first vertex to use it.
         p->sortFrontToBack(math::float3(0, 0, 0), math::float4x4(1.0f), matrices, 1,
                            context.sortBuffer());
       },
       "GraphicsException", "Bone 1 of vertex 3 is outside the 1 bone matrices"},
  };
  vxtest::expectFailures(cases);
}

TEST_F(DIPrimitiveTest, PackBonesCompactsUsedBones) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, skinned(), 1, 0);
  const float4 weights(0.5f, 0.5f, 0, 0);
  // Only the first two bones carry weight, so 7 and 3 count as used and the unweighted 9s do not.
  const float4 bones(7, 3, 9, 9);
  p->setVertexBoneWeights(0, &weights, 1);
  p->setVertexBoneIndices(0, &bones, 1);
  p->packBones();
  ASSERT_EQ(p->usedBones(), 2);
  // Used bones are listed in ascending order, 3 then 7, and each vertex bone is rewritten to its
  // slot in that list: 7 becomes 1, 3 becomes 0, and unweighted ones become 0.
  EXPECT_EQ(p->usedBoneArray()[0], 3);
  EXPECT_EQ(p->usedBoneArray()[1], 7);
  float4 rewritten;
  p->getVertexBoneIndices(0, &rewritten, 1);
  EXPECT_EQ(rewritten.x, 1.0f);
  EXPECT_EQ(rewritten.y, 0.0f);
  EXPECT_EQ(rewritten.z, 0.0f);
  EXPECT_EQ(rewritten.w, 0.0f);
}

TEST_F(DIPrimitiveTest, PackBonesWithoutBoneIndicesDoesNothing) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 1, 0);
  // Without a bone-index stream nothing is packed and the used-bone list stays empty.
  p->packBones();
  EXPECT_EQ(p->usedBones(), 0);
  EXPECT_EQ(p->usedBoneArray(), nullptr);
}

// Bone numbers come from files: 254 is the last one the table holds, 255 the first
// refused, and nothing changes when one is refused.
TEST_F(DIPrimitiveTest, PackBonesRefusesBonesPastTheTable) {
  VertexFormat format;
  // 16-bit bone indices, so values above 254 and negative ones can be stored and reach the check.
  format.addPosition(VertexFormat::V3_32).addWeights(VertexFormat::V4_32, VertexFormat::V4_16);
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, format, 1, 0);
  const float4 weights(1, 0, 0, 0);
  p->setVertexBoneWeights(0, &weights, 1);
  const float4 last(254, 300, -5, 0);
  p->setVertexBoneIndices(0, &last, 1);
  // Only 254 carries weight; 300 and -5 are unweighted and the pack accepts them.
  p->packBones();
  EXPECT_EQ(p->usedBones(), 1);
  EXPECT_EQ(p->usedBoneArray()[0], 254);
  float4 rewritten;
  p->getVertexBoneIndices(0, &rewritten, 1);
  // Unweighted numbers outside the table map to 0 like unused ones.
  EXPECT_EQ(rewritten.x, 0.0f);
  EXPECT_EQ(rewritten.y, 0.0f);
  EXPECT_EQ(rewritten.z, 0.0f);

  const float4 past(255, 0, 0, 0);
  const float4 negative(-1, 0, 0, 0);
  const vxtest::FailureCase cases[] = {
      {"bone 255",
       [&] {
         p->setVertexBoneIndices(0, &past, 1);
         p->packBones();
       },
       "GraphicsException", "Bone 255 of vertex 0 is outside the bone table of 255"},
      {"bone -1",
       [&] {
         p->setVertexBoneIndices(0, &negative, 1);
         p->packBones();
       },
       "GraphicsException", "Bone -1 of vertex 0 is outside the bone table of 255"},
  };
  vxtest::expectFailures(cases);
  // Both refused packs left the earlier result in place: one used bone, 254.
  EXPECT_EQ(p->usedBones(), 1);
  EXPECT_EQ(p->usedBoneArray()[0], 254);
}

TEST_F(DIPrimitiveTest, UsedBonesAreCopiedAndLimitedTo255) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, skinned(), 1, 0);
  std::vector<uint8_t> bones(255, 7);
  // The list is copied, so changing the caller's array afterwards leaves the stored 7.
  p->setUsedBones(bones.data(), 255);
  EXPECT_EQ(p->usedBones(), 255);
  bones[0] = 1;
  EXPECT_EQ(p->usedBoneArray()[0], 7);
  std::vector<uint8_t> tooMany(256, 1);
  const vxtest::FailureCase cases[] = {
      {"256 bones", [&] { p->setUsedBones(tooMany.data(), 256); }, "GraphicsException",
       "Invalid used-bone count 256 (at most 255)"},
      {"negative", [&] { p->setUsedBones(tooMany.data(), -1); }, "GraphicsException",
       "Invalid used-bone count -1 (at most 255)"},
  };
  vxtest::expectFailures(cases);
  // A null list with a count of 0 clears the used bones.
  p->setUsedBones(nullptr, 0);
  EXPECT_EQ(p->usedBones(), 0);
  EXPECT_EQ(p->usedBoneArray(), nullptr);
}

TEST_F(DIPrimitiveTest, FindSplitSelectsTrianglesWithinTheBoneBudget) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, skinned(), 6, 6);
  std::vector<float4> weights(6, float4(1, 0, 0, 0));
  // Triangle 0 uses bones 0 and 1, two in all, and triangle 1 uses bones 2, 3 and 4, three in all.
  std::vector<float4> bones = {float4(0, 0, 0, 0), float4(0, 0, 0, 0), float4(1, 0, 0, 0),
                               float4(2, 0, 0, 0), float4(3, 0, 0, 0), float4(4, 0, 0, 0)};
  p->setVertexBoneWeights(0, weights.data(), 6);
  p->setVertexBoneIndices(0, bones.data(), 6);
  const int indices[6] = {0, 1, 2, 3, 4, 5};
  p->setIndices(0, indices, 6);
  std::vector<uint8_t> used(5, 0);
  p->setUsedBones(used.data(), 5);
  lang::Array<int> selected;
  lang::Array<int> remaining;
  // With a budget of 2 bones, triangle 0 fits and is selected while triangle 1 goes to remaining;
  // both lists hold triangle numbers.
  p->findSplit(2, selected, remaining);
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0], 0);
  ASSERT_EQ(remaining.size(), 1);
  EXPECT_EQ(remaining[0], 1);
}

TEST_F(DIPrimitiveTest, BaseOperationsOfThePrimitiveInterfaceDoNothing) {
  lang::Ptr<vxtest::RecordingPrimitive> p = makePrimitive(context, positionsOnly(), 1, 0);
  // These setters leave the primitive as it was; the vertex count is the only state checked
  // afterwards.
  p->setPerspectiveCorrection(1);
  p->setOpacity(2);
  p->setWireframeColor(3);
  EXPECT_EQ(p->vertices(), 1);
}

}  // namespace
