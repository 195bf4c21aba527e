// The scene file streams record by record: the header of every version, quantised
// arrays, keyframe sequences and transform animations of each layout, node records,
// and the writer's refusals (nothing written) and round trips through the reader.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "SceneFiles.h"
#include "gr/ContextObject.h"
#include "hgr/Camera.h"
#include "hgr/Light.h"
#include "hgr/Lines.h"
#include "hgr/Mesh.h"
#include "hgr/Node.h"
#include "hgr/SceneInputStream.h"
#include "hgr/SceneOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/gr/RecordingContext.h"

namespace {

vxtest::ByteBuilder header(int version) {
  vxtest::ByteBuilder b;
  b.text("hgrf").u16be(unsigned(version));
  if (version >= 191) {
    b.u32be(77);
  }
  b.u16be(0x8001);
  if (version >= 180) {
    b.u16be(7);
  }
  return b;
}

vxtest::ByteBuilder& f32(vxtest::ByteBuilder& b, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return b.u32be(bits);
}

// A reader over the bytes, which it keeps.
struct Reader {
  explicit Reader(const vxtest::ByteBuilder& b)
      : memory(b.bytes.data(), int(b.bytes.size())), in(&memory) {}
  io::ByteArrayInputStream memory;
  hgr::SceneInputStream in;
};

TEST(SceneStreamTest, RefusesVersionsOutside170To193) {
  for (int version : {169, 194}) {
    const vxtest::ByteBuilder b = header(version);
    io::ByteArrayInputStream memory(b.bytes.data(), int(b.bytes.size()));
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { hgr::SceneInputStream in(&memory); });
    EXPECT_EQ(thrown.kind, "DataCorruptedException");
    EXPECT_EQ(thrown.message, "Scene file \"" + std::string(memory.toString().c_str()) +
                                  "\" is version 1." + std::to_string(version % 100) +
                                  ", should be 1.93");
  }
  vxtest::ByteBuilder wrongTag = header(193);
  wrongTag.patchU8(0, 'H');
  EXPECT_EQ(vxtest::thrownBy([&] { Reader r(wrongTag); }).kind, "DataCorruptedException");
}

TEST(SceneStreamTest, HeaderFieldsOfEachVersion) {
  {
    Reader r(header(170));
    EXPECT_EQ(r.in.version(), 170);
    EXPECT_EQ(r.in.headerValue(), 133379);
    EXPECT_EQ(r.in.platform(), 0);
    EXPECT_TRUE(r.in.hasData(0x8000));
    EXPECT_FALSE(r.in.hasData(0x10));
  }
  {
    Reader r(header(190));
    EXPECT_EQ(r.in.headerValue(), 133379);
    EXPECT_EQ(r.in.platform(), gr::Context::PLATFORM_GL2);
  }
  {
    Reader r(header(191));
    EXPECT_EQ(r.in.headerValue(), 77);
  }
}

TEST(SceneStreamTest, QuantisedArrays) {
  io::ByteArrayOutputStream bytes(64);
  {
    hgr::SceneOutputStream out(&bytes, 0, gr::Context::PLATFORM_GL2, 0);
    const math::float4 two[2] = {math::float4(1.1f, -2.2f, 3.3f, 1e6f),
                                 math::float4(0.1f, 0.2f, 0.3f, 0.4f)};
    out.writeFloat4Array16(two, 2);
    const math::float3 same[3] = {math::float3(5.5f, 5.5f, 5.5f), math::float3(5.5f, 5.5f, 5.5f),
                                  math::float3(5.5f, 5.5f, 5.5f)};
    out.writeFloat3Array16(same, 3);
    const math::float3 spread[4] = {math::float3(-3.f, 0.f, 100.f), math::float3(7.f, 1.f, 50.f),
                                    math::float3(1.f, 0.5f, 0.f), math::float3(2.f, 0.25f, 25.f)};
    out.writeFloat3Array16(spread, 4);
  }
  io::ByteArrayInputStream memory(bytes.data(), bytes.size());
  hgr::SceneInputStream in(&memory);
  math::float4 two[2];
  in.readFloat4Array16(two, 2);
  EXPECT_EQ(two[0].w, 1e6f);
  EXPECT_EQ(two[1].y, 0.2f);
  math::float3 same[3];
  in.readFloat3Array16(same, 3);
  EXPECT_EQ(same[2].x, 5.5f);
  math::float3 spread[4];
  in.readFloat3Array16(spread, 4);
  EXPECT_EQ(spread[0].x, -3.f);  // the minimum comes back exactly
  EXPECT_EQ(spread[2].z, 0.f);
  EXPECT_NEAR(spread[1].x, 7.f, 1e-5f);
  EXPECT_NEAR(spread[3].z, 25.f, 100.f / 65535.f);
}

// Every value of a quantised array of three or more vectors decodes bit for bit as
// ((q x k) x (maximum - minimum)) + minimum in single precision, k the float nearest to
// 1 / 65535, whatever the ranges: empty, reversed, tiny, or so wide that their sum with
// the minimum leaves the float range while every value stays inside it. An array with a
// value that is not finite is refused, also when only the fraction 65535 of a finite
// range overflows.
TEST(SceneStreamTest, QuantisedArraysDecodeEveryValueByOneFormula) {
  const float largest = std::numeric_limits<float>::max();
  const float infinity = std::numeric_limits<float>::infinity();
  // 3 x 2^103: the range from it to the largest float rounds up, and the largest
  // fraction of that range plus the minimum rounds up past the largest float.
  const float roundsOver = 3.f * std::ldexp(1.f, 103);
  struct Row {
    const char* label;
    int dimension;
    int count;
    float minimum[4];
    float maximum[4];
    bool refused;
  };
  const Row rows[] = {
      {"ordinary ranges", 3, 9, {-3.f, 0.f, 100.f}, {7.f, 1.f, 250.5f}, false},
      {"ordinary ranges of 4", 4, 10, {-1.f, -1.f, -1.f, 0.f}, {1.f, 1.f, 1.f, 0.7f}, false},
      {"three keys", 3, 3, {-3.f, 0.f, 100.f}, {7.f, 1.f, 250.5f}, false},
      {"empty and tiny ranges",
       4,
       8,
       {5.5f, 1e-3f, 1e-40f, 0.f},
       {5.5f, 1e-3f + 1e-10f, 2e-40f, 1e-10f},
       false},
      {"reversed ranges", 3, 8, {10.f, 0.f, -2.f}, {-10.f, -1e20f, -3.f}, false},
      {"ranges whose sum with the minimum overflows",
       3,
       11,
       {-1.7e38f, -1.2e38f, -largest},
       {1.7e38f, 1.2e38f, 0.f},
       false},
      {"the largest float as minimum and maximum",
       4,
       11,
       {largest, -largest, 0.f, -largest},
       {largest, -largest, largest, 0.f},
       false},
      {"a range beyond the largest float", 3, 8, {-3e38f, 0.f, 0.f}, {3e38f, 1.f, 1.f}, true},
      {"only the largest fraction overflows",
       4,
       8,
       {0.f, 0.f, roundsOver, 0.f},
       {1.f, 1.f, largest, 1.f},
       true},
      {"an infinite maximum", 3, 3, {0.f, 0.f, 0.f}, {1.f, infinity, 1.f}, true},
      {"a minimum that is not a number",
       4,
       3,
       {0.f, 0.f, 0.f, std::nanf("")},
       {1.f, 1.f, 1.f, 1.f},
       true},
  };
  // Both ends of the fractions and the values around their middle: every component of
  // eight keys or more takes each of them.
  const uint16_t fractions[] = {0, 65535, 1, 65534, 32767, 32768, 12345, 54321};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    vxtest::ByteBuilder b = header(193);
    for (int j = 0; j < row.dimension; ++j) {
      f32(b, row.minimum[j]);
    }
    for (int j = 0; j < row.dimension; ++j) {
      f32(b, row.maximum[j]);
    }
    std::vector<float> expected;
    bool finite = true;
    for (int i = 0; i < row.count * row.dimension; ++i) {
      const int j = i % row.dimension;
      const uint16_t q = fractions[size_t(i / row.dimension + j) % std::size(fractions)];
      b.u16be(q);
      const float range = row.maximum[j] - row.minimum[j];
      expected.push_back(float(q) * 1.5259022e-05f * range + row.minimum[j]);
      finite = finite && std::isfinite(expected.back());
    }
    ASSERT_EQ(finite, !row.refused) << "the row's formula values";
    Reader r(b);
    std::vector<float> decoded(expected.size());
    const vxtest::Thrown thrown = vxtest::thrownBy([&] {
      if (row.dimension == 4) {
        r.in.readFloat4Array16(reinterpret_cast<math::float4*>(decoded.data()), row.count);
      } else {
        r.in.readFloat3Array16(reinterpret_cast<math::float3*>(decoded.data()), row.count);
      }
    });
    if (row.refused) {
      EXPECT_EQ(thrown.kind, "DataCorruptedException");
      EXPECT_EQ(thrown.message, "Failed to load scene \"" + std::string(r.in.toString().c_str()) +
                                    "\". Key values are not finite numbers.");
      continue;
    }
    EXPECT_EQ(thrown.kind, "none") << thrown.message;
    for (size_t i = 0; i < expected.size(); ++i) {
      uint32_t bits[2];
      std::memcpy(&bits[0], &decoded[i], 4);
      std::memcpy(&bits[1], &expected[i], 4);
      ASSERT_EQ(bits[0], bits[1]) << "value " << i << ": " << decoded[i] << " for " << expected[i];
    }
  }
}

TEST(SceneStreamTest, KeyframeSequenceDimensionMustBe3Or4) {
  vxtest::ByteBuilder b = header(192);
  b.u32be(1).u32be(2);
  Reader r(b);
  EXPECT_EQ(
      vxtest::thrownBy([&] { r.in.readKeyframeSequence(); }).message,
      "Keyframe sequence in " + std::string(r.in.toString().c_str()) + " dimension invalid (2)");
}

TEST(SceneStreamTest, OlderSequencesAreRawKeysAndZeroKeysAreAbsent) {
  vxtest::ByteBuilder b = header(191);
  b.u32be(0).u16be(5).text("V3_32");
  f32(b, 1.f);
  b.zeros(16);
  b.u32be(2).u16be(5).text("V3_32");
  f32(b, 2.f);
  f32(f32(f32(f32(b, 1.f), 0.f), 0.f), 0.f);
  const float keys[6] = {1, 2, 3, 4, 5, 6};
  b.raw(vxtest::Bytes(reinterpret_cast<const uint8_t*>(keys),
                      reinterpret_cast<const uint8_t*>(keys) + sizeof(keys)));
  Reader r(b);
  EXPECT_FALSE(r.in.readKeyframeSequence());
  lang::Ptr<hgr::KeyframeSequence> s = r.in.readKeyframeSequence();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->keys(), 2);
  EXPECT_EQ(s->getKeyframe(1).x, 9.f);  // 4 x 2 + 1
}

TEST(SceneStreamTest, Version192SampledEndTimeIsRotationKeysOverRate) {
  vxtest::ByteBuilder b = header(192);
  b.u8(0).u8(15).u8(0).u8(0).u8(1);
  b.u32be(1);
  f32(f32(f32(f32(b, 1.f), 2.f), 3.f), 0.f);
  b.u32be(30).u32be(4);
  f32(f32(f32(f32(b, 0.f), 0.f), 0.f), 1.f);
  f32(f32(f32(f32(b, 0.f), 0.f), 0.f), 1.f);
  b.zeros(30 * 4 * 2);
  b.u32be(1);
  f32(f32(f32(f32(b, 1.f), 1.f), 1.f), 0.f);
  Reader r(b);
  lang::Ptr<hgr::TransformAnimation> a = r.in.readTransformAnimation();
  EXPECT_EQ(a->endTime(), 2.f);
  EXPECT_EQ(a->rotationKeys(), 30);
  EXPECT_TRUE(a->positionCurve());
}

TEST(SceneStreamTest, RefusesAnimationsEvalCannotUse) {
  struct Row {
    const char* label;
    vxtest::ByteBuilder bytes;
    std::string message;
  };
  vxtest::ByteBuilder behaviour = header(193);
  behaviour.u8(1).u8(1).u8(1).u8(4);
  vxtest::ByteBuilder emptyCurve = header(193);
  emptyCurve.u8(1).u8(1).u8(1).u8(0).u8(1).u32be(0);
  vxtest::ByteBuilder rateZero = header(193);
  rateZero.u8(0)
      .u8(0)
      .u8(0)
      .u8(0)
      .u8(0)
      .u32be(2)
      .u32be(3)
      .zeros(24)
      .u32be(0)
      .u32be(4)
      .u32be(0)
      .u32be(3);
  vxtest::ByteBuilder emptyRotation = header(193);
  emptyRotation.u8(1).u8(1).u8(1).u8(0).u8(1).u32be(1).zeros(16).u32be(0).u32be(4);
  const Row rows[] = {
      {"end behaviour 4", behaviour, "Invalid transform animation end behaviour (4)."},
      {"sampled rotation sequence without keys", emptyRotation,
       "Transform animation rotation channel has no keys."},
      {"sampled position curve without keys", emptyCurve,
       "Transform animation position channel has no keys."},
      {"two position keys at rate 0", rateZero,
       "Transform animation position key rate is 0 with 2 keys."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Reader r(row.bytes);
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { r.in.readTransformAnimation(); });
    EXPECT_EQ(thrown.kind, "DataCorruptedException");
    EXPECT_EQ(thrown.message, "Failed to load scene \"" + std::string(r.in.toString().c_str()) +
                                  "\". " + row.message);
  }
}

TEST(SceneStreamTest, NodeKeepsItsOwnClassId) {
  vxtest::ByteBuilder b = header(193);
  b.u16be(4).text("lamp");
  for (int i = 0; i < 12; ++i) {
    f32(b, i % 5 == 0 ? 1.f : 0.00005f);
  }
  b.u32be(0xFFFF0000u | hgr::Node::NODE_MESH | 0x8 | 0x1).u32be(9).u32be(0xFFFFFFFBu);
  Reader r(b);
  lang::Ptr<hgr::Light> light = new hgr::Light;
  int parent = 0;
  r.in.readNode(light, &parent);
  EXPECT_EQ(light->name(), lang::String("lamp"));
  EXPECT_EQ(light->classId(), hgr::Node::NODE_LIGHT);
  EXPECT_EQ(light->type(), hgr::Light::TYPE_OMNI);
  EXPECT_EQ(light->id(), 9);
  EXPECT_EQ(parent, -5);
  // Values within 1e-4 of 0 snap to 0.
  EXPECT_EQ(light->transform().m[0][1], 0.f);
}

// A count whose records cannot fit in the bytes left is refused before anything is
// allocated for it; one whose records just fit is read.
TEST(SceneStreamTest, CountsBeyondTheBytesLeftAreRefused) {
  struct Row {
    const char* label;
    vxtest::ByteBuilder bytes;
    void (*read)(hgr::SceneInputStream&);
    std::string message;  // after "Failed to load scene \"<stream>\". "; empty: read
  };
  const auto curve = [](hgr::SceneInputStream& in) { in.readFloat3Anim(); };
  const auto sequence = [](hgr::SceneInputStream& in) { in.readKeyframeSequence(); };
  const auto properties = [](hgr::SceneInputStream& in) { in.readUserPropertySet(nullptr); };
  // Sampled sequences of 3 components: 3 keys take minima and maxima (24 bytes) and
  // 2 bytes per component; 8 keys of at least 6 bytes each do not fit in those 42.
  vxtest::ByteBuilder threeKeys = header(193);
  threeKeys.u32be(3).u32be(3).zeros(24 + 3 * 6);
  vxtest::ByteBuilder eightKeys = header(193);
  eightKeys.u32be(8).u32be(3).zeros(24 + 3 * 6);
  vxtest::ByteBuilder millionKeys = header(193);
  millionKeys.u32be(1000000).u32be(4).zeros(32 + 4 * 8);
  // Raw keys of older files: 2 keys of V3_32 take 24 bytes, 3 do not fit in them.
  const auto rawKeys = [](uint32_t keys) {
    vxtest::ByteBuilder b = header(191);
    b.u32be(keys).u16be(5).text("V3_32");
    f32(b, 1.f).zeros(16).zeros(24);
    return b;
  };
  vxtest::ByteBuilder curveKeys = header(193);
  curveKeys.u32be(0x10000000u).zeros(16);
  vxtest::ByteBuilder propertyCount = header(193);
  propertyCount.u32be(0xFFFFFFFFu);
  vxtest::ByteBuilder oneMoreProperty = header(193);
  oneMoreProperty.u32be(1000001).zeros(1000001 * 4);
  const Row rows[] = {
      {"3 sampled keys in their bytes", threeKeys, sequence, ""},
      {"8 sampled keys in the bytes of 3", eightKeys, sequence, "Invalid key count (8)."},
      {"a million sampled keys", millionKeys, sequence, "Invalid key count (1000000)."},
      {"2 raw keys in their bytes", rawKeys(2), sequence, ""},
      {"3 raw keys in the bytes of 2", rawKeys(3), sequence, "Invalid key count (3)."},
      {"curve keys", curveKeys, curve, "Invalid curve key count (268435456)."},
      {"user properties", propertyCount, properties, "Invalid user property set size (-1)."},
      {"one user property more than the loader reads", oneMoreProperty, properties,
       "Invalid user property set size (1000001)."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    Reader r(row.bytes);
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { row.read(r.in); });
    if (row.message.empty()) {
      EXPECT_EQ(thrown.kind, "none");
      EXPECT_EQ(r.in.available(), 0);
      continue;
    }
    EXPECT_EQ(thrown.kind, "DataCorruptedException");
    EXPECT_EQ(thrown.message, "Failed to load scene \"" + std::string(r.in.toString().c_str()) +
                                  "\". " + row.message);
  }
}

// A primitive record of one V3_32 vertex at the origin and the given index count, with
// that many zero indices after it: the bytes are there, so only the count can refuse it.
vxtest::ByteBuilder primitiveRecord(int version, uint32_t indices) {
  vxtest::ByteBuilder b = header(version);
  if (version >= 190) {
    b.u32be(1).u32be(indices);
  } else {
    b.u16be(1).u16be(indices);
  }
  b.u8(1).u16be(11).text("DT_POSITION").u16be(5).text("V3_32");
  b.u16be(0).u16be(gr::Primitive::PRIM_TRI);
  if (version >= 190) {
    f32(b, 1.f).zeros(12);
    f32(b, 1.f).zeros(12);
  } else {
    b.zeros(20);
  }
  return b.zeros(12).zeros(size_t(indices) * 2).u8(0);
}

// The primitive keeps its index count in 16 bits: a larger count must be refused before
// a byte of its indices is read, or they would be read into a buffer sized by the count's
// low 16 bits.
TEST(SceneStreamTest, IndexCountIsRefusedAboveWhatAPrimitiveHolds) {
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(16, 16);
  for (int version : {193, 189}) {
    SCOPED_TRACE(version);
    Reader r(primitiveRecord(version, 65535));
    int material = -1;
    lang::Ptr<gr::Primitive> primitive = r.in.readPrimitive(context, &material);
    EXPECT_EQ(primitive->indices(), 65535);
    EXPECT_EQ(r.in.available(), 0);
  }
  // 65537 would have read 131074 bytes into room for one index.
  for (uint32_t indices : {65536u, 65537u}) {
    SCOPED_TRACE(indices);
    const vxtest::ByteBuilder b = primitiveRecord(193, indices);
    Reader r(b);
    int material = -1;
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { r.in.readPrimitive(context, &material); });
    EXPECT_EQ(thrown.kind, "DataCorruptedException");
    EXPECT_EQ(thrown.message, "Failed to load scene \"" + std::string(r.in.toString().c_str()) +
                                  "\". Invalid face index count (" + std::to_string(indices) +
                                  ").");
    // Nothing after the two counts was read.
    EXPECT_EQ(r.in.available(), int(b.bytes.size()) - int(header(193).bytes.size()) - 8);
  }
}

// The writer refuses what the reader would refuse, before writing a byte.
TEST(SceneStreamTest, WriterRefusesBeforeWritingAByte) {
  io::ByteArrayOutputStream bytes(64);
  hgr::SceneOutputStream out(&bytes, 0, gr::Context::PLATFORM_GL2, 0);
  const int headerSize = bytes.size();
  lang::Array<hgr::Node*> nodes;

  lang::Ptr<hgr::Light> ambient = new hgr::Light;
  ambient->setType(hgr::Light::TYPE_AMBIENT);
  lang::Ptr<hgr::Camera> close = new hgr::Camera;
  close->setFront(5e-5f);
  lang::Ptr<hgr::Camera> wide = new hgr::Camera;
  wide->setHorizontalFov(3.13f);
  lang::Ptr<hgr::Lines> many = new hgr::Lines(nullptr, "lines");
  many->reserve(100001, 0);
  for (int i = 0; i < 100001; ++i) {
    many->addLine(math::float3(0, 0, 0), math::float3(1, 1, 1), math::float4(1, 1, 1, 1));
  }
  lang::Ptr<hgr::Node> longName = new hgr::Node;
  longName->setName(lang::String(std::string(32768, 'n').c_str()));
  lang::Ptr<hgr::Node> parent = new hgr::Node;
  lang::Ptr<hgr::Node> orphan = new hgr::Node;
  orphan->linkTo(parent);
  lang::Ptr<hgr::TransformAnimation::Float3Anim> curve = new hgr::TransformAnimation::Float3Anim;
  curve->keys.add(math::float4(1, 2, 3, 0));
  lang::Ptr<hgr::TransformAnimation> noRotation = new hgr::TransformAnimation(
      hgr::TransformAnimation::REPEAT, curve, new hgr::KeyframeSequence(0, gr::VertexFormat::V4_32),
      nullptr, 1, 1, 1, 1.f);
  const vxtest::FailureCase cases[] = {
      {"sampled without rotation keys", [&] { out.writeTransformAnimation(noRotation); },
       "IOException",
       "Sampled transform animation without position or rotation keys, keys in time order or a "
       "valid end time cannot be written to scene file \"" +
           std::string(out.toString().c_str()) + "\""},
      {"light type 0", [&] { out.writeLight(ambient, nodes); }, "IOException",
       "Light  of type (0) cannot be written to scene file \"" +
           std::string(out.toString().c_str()) + "\""},
      {"camera front 5e-5", [&] { out.writeCamera(close, nodes); }, "IOException", ""},
      {"field of view 3.13", [&] { out.writeCamera(wide, nodes); }, "IOException", ""},
      {"100001 lines", [&] { out.writeLines(many, nodes); }, "IOException", ""},
      {"name of 32768 bytes", [&] { out.writeNode(longName, nodes); }, "IOException", ""},
      {"parent not listed", [&] { out.writeNode(orphan, nodes); }, "IOException",
       "Parent node of  not in global node list in scene file \"" +
           std::string(out.toString().c_str()) + "\""},
  };
  for (const vxtest::FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    const vxtest::Thrown thrown = vxtest::thrownBy(c.run);
    EXPECT_EQ(thrown.kind, c.kind);
    if (!c.message.empty()) {
      EXPECT_EQ(thrown.message, c.message);
    }
    EXPECT_EQ(bytes.size(), headerSize);
  }
}

namespace {

// The parent index ends every node record, big-endian.
int lastParentIndex(const io::ByteArrayOutputStream& bytes) {
  const unsigned char* end = bytes.data() + bytes.size();
  return int(uint32_t(end[-4]) << 24 | uint32_t(end[-3]) << 16 | uint32_t(end[-2]) << 8 |
             uint32_t(end[-1]));
}

}  // namespace

// Each record names its parent by its place in the list the caller passes: a long chain
// is written in one pass over it, and a list that changes between records (an entry
// replaced, the list grown) still gives each parent its place now.
TEST(SceneStreamTest, ParentsAreNamedByTheirPlaceInTheListAsItIsNow) {
  io::ByteArrayOutputStream bytes(64);
  hgr::SceneOutputStream out(&bytes, 0, gr::Context::PLATFORM_GL2, 0);
  const int count = 100000;
  std::vector<lang::Ptr<hgr::Node> > chain;
  lang::Array<hgr::Node*> nodes;
  for (int i = 0; i < count; ++i) {
    chain.push_back(new hgr::Node);
    if (i > 0) {
      chain[i]->linkTo(chain[i - 1]);
    }
    nodes.add(chain[i]);
  }
  for (int i = 0; i < count; ++i) {
    out.writeNode(chain[i], nodes);
    ASSERT_EQ(i - 1, lastParentIndex(bytes));
  }

  lang::Ptr<hgr::Node> parent = new hgr::Node;
  lang::Ptr<hgr::Node> child = new hgr::Node;
  child->linkTo(parent);
  nodes[7] = parent;  // same list, same size, another entry
  out.writeNode(child, nodes);
  EXPECT_EQ(7, lastParentIndex(bytes));
  nodes[7] = chain[7];
  nodes.add(parent);
  out.writeNode(child, nodes);
  EXPECT_EQ(count, lastParentIndex(bytes));
  nodes.resize(count, nullptr);
  EXPECT_EQ("IOException", vxtest::thrownBy([&] { out.writeNode(child, nodes); }).kind);
}

// The places kept between records belong to the list's storage and size, which a caller
// replacing entries in place leaves as they were: a parent, bone or primitive swapped to
// another place is named by its place now, and one replaced by another entry is no
// longer in the list.
TEST(SceneStreamTest, EntriesReplacedInPlaceAreNamedWhereTheyAreNow) {
  io::ByteArrayOutputStream bytes(64);
  hgr::SceneOutputStream out(&bytes, 0, gr::Context::PLATFORM_GL2, 0);
  // The i32 that ends fromEnd bytes before the end of what was written, big-endian.
  const auto intBefore = [&bytes](int fromEnd) {
    const unsigned char* at = bytes.data() + bytes.size() - fromEnd - 4;
    return int(uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 |
               uint32_t(at[3]));
  };
  std::vector<lang::Ptr<hgr::Node> > owned;
  lang::Array<hgr::Node*> nodes;
  for (int i = 0; i < 4; ++i) {
    owned.push_back(new hgr::Node);
    nodes.add(owned.back());
  }
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(16, 16);
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  lang::Array<gr::Primitive*> primitives;
  std::vector<lang::Ptr<gr::Primitive> > ownedPrimitives;
  for (int i = 0; i < 2; ++i) {
    ownedPrimitives.push_back(
        context->createPrimitive(gr::Primitive::PRIM_TRI, format, 3, 3, gr::Context::USAGE_STATIC));
    primitives.add(ownedPrimitives.back());
  }
  lang::Ptr<hgr::Node> parent = owned[1];
  lang::Ptr<hgr::Mesh> child = new hgr::Mesh;
  child->linkTo(parent);
  child->addPrimitive(primitives[0]);
  child->addBone(owned[2], math::float3x4(1.0f));
  // A mesh record: the node record, which ends with the parent index, then the primitive
  // count and indices, then the bone count and per bone an index and a 48-byte transform.
  const auto writtenPlaces = [&] {
    out.writeMesh(child, primitives, nodes);
    return std::vector<int>{intBefore(4 + 4 + 4 + 4 + 48), intBefore(4 + 4 + 48), intBefore(48)};
  };
  EXPECT_EQ(writtenPlaces(), (std::vector<int>{1, 0, 2}));

  std::swap(nodes[1], nodes[3]);
  std::swap(nodes[2], nodes[0]);
  std::swap(primitives[0], primitives[1]);
  EXPECT_EQ(writtenPlaces(), (std::vector<int>{3, 1, 0}));
  lang::Ptr<hgr::Node> sibling = new hgr::Node;
  sibling->linkTo(nodes[1]);
  out.writeNode(sibling, nodes);
  EXPECT_EQ(intBefore(0), 1);

  // Each refused record is refused from a place kept for it that now holds another entry.
  lang::Ptr<hgr::Node> stranger = new hgr::Node;
  const int size = bytes.size();
  const auto refusal = [&] {
    return vxtest::thrownBy([&] { out.writeMesh(child, primitives, nodes); }).message;
  };
  const std::string notListed =
      " not in global node list in scene file \"" + std::string(out.toString().c_str()) + "\"";
  nodes[0] = stranger;
  EXPECT_EQ(refusal(), "Bone of " + notListed);
  nodes[0] = owned[2];
  nodes[3] = stranger;
  EXPECT_EQ(refusal(), "Parent node of " + notListed);
  nodes[3] = parent;
  primitives[1] = ownedPrimitives[1];
  EXPECT_EQ(refusal(), "Primitive of  not in global primitive list in scene file \"" +
                           std::string(out.toString().c_str()) + "\"");
  EXPECT_EQ(bytes.size(), size);
}

// What read(in) makes of the bytes write(out) wrote to a scene stream in memory.
template <class Write, class Read>
auto writeThenRead(Write&& write, Read&& read) {
  io::ByteArrayOutputStream bytes(64);
  {
    hgr::SceneOutputStream out(&bytes, 0, gr::Context::PLATFORM_GL2, 0);
    write(out);
  }
  io::ByteArrayInputStream memory(bytes.data(), bytes.size());
  hgr::SceneInputStream in(&memory);
  return read(in);
}

TEST(SceneStreamTest, SequencesAreWrittenAsTheyDecode) {
  lang::Ptr<hgr::KeyframeSequence> packed = new hgr::KeyframeSequence(2, gr::VertexFormat::V3_32);
  packed->setKeyframe(0, math::float4(1, 2, 3, 0));
  packed->setKeyframe(1, math::float4(4, 5, 6, 0));
  packed->setScale(2.f);
  packed->setBias(math::float4(1, 1, 1, 0));
  lang::Ptr<hgr::KeyframeSequence> read =
      writeThenRead([&](hgr::SceneOutputStream& out) { out.writeKeyframeSequence(packed); },
                    [](hgr::SceneInputStream& in) { return in.readKeyframeSequence(); });
  EXPECT_EQ(read->getKeyframe(0).x, 3.f);
  EXPECT_EQ(read->getKeyframe(1).z, 13.f);
  EXPECT_EQ(read->scale(), 1.f);
}

TEST(SceneStreamTest, AnimationRoundTrip) {
  lang::Ptr<hgr::TransformAnimation> a =
      new hgr::TransformAnimation(hgr::TransformAnimation::OSCILLATE, 5, 5, 5, 10, 10, 10);
  for (int i = 0; i < 5; ++i) {
    a->setPositionKey(i, math::float3(float(i), float(i * i), -float(i)));
  }
  lang::Ptr<hgr::TransformAnimation> read =
      writeThenRead([&](hgr::SceneOutputStream& out) { out.writeTransformAnimation(a); },
                    [](hgr::SceneInputStream& in) { return in.readTransformAnimation(); });
  EXPECT_EQ(read->endBehaviour(), hgr::TransformAnimation::OSCILLATE);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(read->getPositionKey(i).y, float(i * i), 16.f / 65535.f);
  }
}

// optimize leaves an animation without scale keys with a position curve and no scale
// curve: it is written sampled with a scale curve of 0 keys and reads back as unit scale.
TEST(SceneStreamTest, OptimisedAnimationWithoutScaleKeysRoundTripsAsUnitScale) {
  lang::Ptr<hgr::TransformAnimation> a =
      new hgr::TransformAnimation(hgr::TransformAnimation::REPEAT, 10, 2, 0, 10, 1, 0);
  for (int i = 0; i < 10; ++i) {
    a->setPositionKey(i, math::float3(float(i), 1.f, float(i % 3)));
  }
  a->setRotationKey(1, math::quaternion(0.f, 0.f, 0.7071068f, 0.7071068f));
  a->optimize(0.05f);
  ASSERT_TRUE(a->positionCurve());
  ASSERT_EQ(a->scaleKeys(), 0);
  lang::Ptr<hgr::TransformAnimation> read =
      writeThenRead([&](hgr::SceneOutputStream& out) { out.writeTransformAnimation(a); },
                    [](hgr::SceneInputStream& in) {
                      lang::Ptr<hgr::TransformAnimation> animation = in.readTransformAnimation();
                      EXPECT_EQ(in.available(), 0);
                      return animation;
                    });
  ASSERT_TRUE(read->positionCurve());
  EXPECT_EQ(read->scaleKeys(), 0);
  EXPECT_EQ(read->endTime(), a->endTime());
  for (float time : {0.f, 0.35f, 0.8f, 1.25f}) {
    SCOPED_TRACE(time);
    math::float3 position[2];
    math::quaternion rotation[2];
    math::float3 scale[2];
    a->eval(time, &position[0], &rotation[0], &scale[0]);
    read->eval(time, &position[1], &rotation[1], &scale[1]);
    // Values and key times are both quantised to 16 bits.
    EXPECT_NEAR(position[1].x, position[0].x, 1e-3f);
    EXPECT_NEAR(position[1].z, position[0].z, 1e-3f);
    EXPECT_NEAR(rotation[1].z, rotation[0].z, 1e-6f);
    EXPECT_EQ(scale[1].x, 1.f);
    EXPECT_EQ(scale[1].y, 1.f);
    EXPECT_EQ(scale[1].z, 1.f);
  }
}

}  // namespace

namespace {

// A whole file written with the output stream, as a writer of scene files would write
// it, loads back through the scene loader.
TEST(SceneStreamTest, FileWrittenWithTheOutputStreamLoads) {
  vxtest::SceneFiles files;
  lang::Ptr<gr::Shader> shader = files.context->createShader("plain", 0);
  shader->setName("plain");
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  lang::Ptr<gr::Primitive> triangle = files.context->createPrimitive(
      gr::Primitive::PRIM_TRI, format, 3, 3, gr::Context::USAGE_STATIC);
  {
    gr::ContextObject::Lock lock(triangle, gr::ContextObject::LOCK_WRITE);
    const math::float4 corners[3] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 3, 0, 1}};
    triangle->setVertexPositions(0, corners, 3);
    const int indices[3] = {0, 2, 1};
    triangle->setIndices(0, indices, 3);
  }
  triangle->setShader(shader);
  lang::Ptr<hgr::Mesh> mesh = new hgr::Mesh;
  mesh->setName("mesh");
  mesh->addPrimitive(triangle);
  lang::Ptr<hgr::Camera> camera = new hgr::Camera;
  camera->setName("camera");
  camera->setFront(0.5f);
  camera->linkTo(mesh);

  const std::string path =
      files.write(vxtest::outputStreamFile(gr::Context::PLATFORM_GL2, mesh, camera));
  lang::Ptr<hgr::Scene> scene = files.loadFile(path);
  hgr::Mesh* loaded = static_cast<hgr::Mesh*>(scene->getNodeByName("mesh"));
  math::float4 corners[3];
  loaded->getPrimitive(0)->getVertexPositions(0, corners, 3);
  EXPECT_EQ(corners[2].y, 3.f);
  int indices[3];
  loaded->getPrimitive(0)->getIndices(0, indices, 3);
  EXPECT_EQ(indices[1], 2);
  EXPECT_EQ(scene->getNodeByName("camera")->parent(), loaded);
  EXPECT_FLOAT_EQ(static_cast<hgr::Camera*>(scene->camera())->front(), 0.5f);

  // A primitive whose shader is not in the list is refused.
  lang::Array<gr::Shader*> none;
  io::ByteArrayOutputStream other(16);
  hgr::SceneOutputStream out(&other, 0, gr::Context::PLATFORM_GL2, 0);
  EXPECT_EQ(vxtest::thrownBy([&] { out.writePrimitive(triangle, none); }).message,
            "Shader which was used in primitive is not listed in global shader list of scene file "
            "\"" +
                std::string(out.toString().c_str()) + "\"");
}

}  // namespace
