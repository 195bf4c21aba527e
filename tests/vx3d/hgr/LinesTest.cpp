// Line sets on the recording context: the builders' segments and colours, the bound,
// the capacity that only grows, and the draw through the camera.

#include "hgr/Lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "hgr/Camera.h"
#include "support/Failures.h"
#include "support/gr/RecordingContext.h"

namespace {

// Records the vertex count of every dynamic primitive asked for.
class SizingContext : public vxtest::RecordingContext {
 public:
  // A 320 × 240 recording context whose requested list keeps the vertices argument of every
  // dynamic primitive, in call order, before the recording context handles the call.
  SizingContext() : RecordingContext(320, 240) {}

  gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format,
                                     int vertices, int indices) override {
    requested.push_back(vertices);
    return RecordingContext::getDynamicPrimitive(type, format, vertices, indices);
  }

  std::vector<int> requested;
};

const math::float4 WHITE(1, 1, 1, 1);

// A V4_8 colour as read back (signed bytes) in 0..255.
math::float4 bytes(const math::float4& c) {
  // Read-back bytes are signed, so adding 256 to negatives maps −1 to 255 and −128 to 128.
  auto u = [](float v) { return v < 0 ? v + 256.f : v; };
  return math::float4(u(c.x), u(c.y), u(c.z), u(c.w));
}

void expectNear(const math::float3& expected, const math::float3& actual) {
  EXPECT_NEAR(expected.x, actual.x, 1e-5f);
  EXPECT_NEAR(expected.y, actual.y, 1e-5f);
  EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

class LinesTest : public ::testing::Test {
 protected:
  // The camera and the line set hang under one scene node so that the camera's render reaches the
  // lines; their z position of 10 shows up in WORLDTM below.
  LinesTest() : context(new SizingContext()), scene(new hgr::Node()), camera(new hgr::Camera()) {
    camera->linkTo(scene);
    lines = new hgr::Lines(context, "lines3d");
    lines->linkTo(scene);
    lines->setPosition(math::float3(0, 0, 10));
  }

  lang::Ptr<SizingContext> context;
  lang::Ptr<hgr::Node> scene;
  lang::Ptr<hgr::Camera> camera;
  lang::Ptr<hgr::Lines> lines;
};

TEST_F(LinesTest, BuildersAddTheirSegmentCounts) {
  const math::float3x4 identity(1.f);
  struct Case {
    const char* label;
    std::function<void(hgr::Lines&)> build;
    int count;
  };
  // The box gives its 12 edges and the basis its 3 axes. The cylinder gives 3 segments per side (6
  // → 18, 1 → 3) and none for 0. The sphere gives 8 for 9, 2 for 2 and 0 for 1 or a negative
  // count.
  const Case cases[] = {
      {"box",
       [&](hgr::Lines& l) {
         l.addBox(identity, {0, 0, 0}, {1, 1, 1}, WHITE);
       },
       12},
      {"sphere of 9", [&](hgr::Lines& l) { l.addSphere(identity, 1, WHITE, 9); }, 8},
      {"sphere of 2", [&](hgr::Lines& l) { l.addSphere(identity, 1, WHITE, 2); }, 2},
      {"sphere of 1", [&](hgr::Lines& l) { l.addSphere(identity, 1, WHITE, 1); }, 0},
      {"sphere of -4", [&](hgr::Lines& l) { l.addSphere(identity, 1, WHITE, -4); }, 0},
      {"cylinder of 6", [&](hgr::Lines& l) { l.addCylinder(identity, 1, 2, WHITE, 6); }, 18},
      {"cylinder of 1", [&](hgr::Lines& l) { l.addCylinder(identity, 1, 2, WHITE, 1); }, 3},
      {"cylinder of 0", [&](hgr::Lines& l) { l.addCylinder(identity, 1, 2, WHITE, 0); }, 0},
      {"basis", [&](hgr::Lines& l) { l.addBasis(identity, 2); }, 3},
  };
  for (const Case& c : cases) {
    hgr::Lines set(context, "lines3d");
    c.build(set);
    EXPECT_EQ(c.count, set.lines()) << c.label;
  }
}

TEST_F(LinesTest, TheBoxRunsThroughItsCornersInOrder) {
  math::float3x4 moved(1.f);
  moved.setTranslation(math::float3(10, 0, 0));
  // The identity box's 12 edges come first, then the moved box's from index 12.
  lines->addBox(math::float3x4(1.f), math::float3(0, 0, 0), math::float3(1, 1, 1), WHITE);
  lines->addBox(moved, math::float3(0, 0, 0), math::float3(1, 1, 1), WHITE);
  EXPECT_EQ(math::float3(0, 1, 0), lines->getLine(0).start);
  EXPECT_EQ(math::float3(1, 1, 0), lines->getLine(0).end);
  // Edge 5 joins corners 5 and 6.
  EXPECT_EQ(math::float3(1, 1, 1), lines->getLine(5).start);
  EXPECT_EQ(math::float3(1, 0, 1), lines->getLine(5).end);
  EXPECT_EQ(math::float3(0, 0, 1), lines->getLine(11).end);
  // The moved box's edge 12 is edge 0 shifted 10 along x, with the colour given stored at both
  // ends.
  EXPECT_EQ(math::float3(10, 1, 0), lines->getLine(12).start);
  EXPECT_EQ(WHITE, lines->getLine(12).endColor);
}

TEST_F(LinesTest, CirclesAndAxesLieWhereTheyShould) {
  math::float3x4 tm(1.f);
  // A quarter turn about z, 1.5707964 radians, carries local x onto y before the translation (1,
  // 2, 3) is added.
  tm.setRotation(math::float3(0, 0, 1), 1.5707964f);
  tm.setTranslation(math::float3(1, 2, 3));
  lines->addSphere(tm, 2, WHITE, 8);
  // First XY segment from angle 0: local (2, 0, 0) turns to (0, 2, 0).
  expectNear(math::float3(1, 4, 3), lines->getLine(0).start);
  // First YZ segment from local (0, 0, 2).
  expectNear(math::float3(1, 2, 5), lines->getLine(1).start);
  lines->removeLines();
  lines->addCylinder(math::float3x4(1.f), 1, 3, WHITE, 4);
  expectNear(math::float3(1, 0, 0), lines->getLine(0).start);
  expectNear(math::float3(0, 0, 1), lines->getLine(0).end);
  expectNear(math::float3(1, 3, 0), lines->getLine(1).start);
  expectNear(math::float3(1, 3, 0), lines->getLine(2).end);
  lines->removeLines();
  lines->addBasis(tm, 2);
  // The basis's x axis runs from the translation (1, 2, 3) for length 2 along the rotated x, which
  // is y. The axes are red, green and blue, each with alpha 0.
  expectNear(math::float3(1, 2, 3), lines->getLine(0).start);
  expectNear(math::float3(1, 4, 3), lines->getLine(0).end);
  EXPECT_EQ(math::float4(1, 0, 0, 0), lines->getLine(0).startColor);
  EXPECT_EQ(math::float4(0, 1, 0, 0), lines->getLine(1).startColor);
  EXPECT_EQ(math::float4(0, 0, 1, 0), lines->getLine(2).endColor);
}

TEST_F(LinesTest, ReserveEmptiesAndSetsTheCapacity) {
  for (int i = 0; i < 10; ++i) {
    lines->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
  }
  lines->addPath(3, 4);
  // Reserve drops the 10 lines and the path as it sets the capacity, and a negative count leaves
  // capacity 0.
  lines->reserve(100, 4);
  EXPECT_EQ(0, lines->lines());
  EXPECT_EQ(0, lines->paths());
  EXPECT_EQ(100, lines->capacity());
  lines->reserve(-5, -1);
  EXPECT_EQ(0, lines->capacity());
}

TEST_F(LinesTest, DrawsEverySegmentWithItsColoursAndTheCapacityOnlyGrows) {
  for (int i = 0; i < 300; ++i) {
    lines->addLine(math::float3(float(i), 0, 0), math::float3(float(i), 1, 0),
                   math::float4(1, 0.5f, 0, 1), math::float4(0, 0, 1, 0.5f));
  }
  // The 300 lines draw as one PRIM_LINE primitive of 2 × 300 = 600 vertices, start then end of
  // each line.
  camera->render(context);
  ASSERT_EQ(1u, context->primitives().size());
  const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
  EXPECT_EQ(gr::Primitive::PRIM_LINE, drawn.type);
  ASSERT_EQ(600u, drawn.positions.size());
  // Three stored components; the fourth reads back as 0.
  EXPECT_EQ(math::float4(299, 1, 0, 0), drawn.positions[599]);
  // Red, green, blue, alpha in 0..255, as the renderer's vertex colours go, stored in
  // bytes (127.5 becomes 127).
  EXPECT_EQ(math::float4(255, 127, 0, 255), bytes(drawn.colours[0]));
  // The end colour (0, 0, 1, 0.5) reads back as (0, 0, 255, 127).
  EXPECT_EQ(math::float4(0, 0, 255, 127), bytes(drawn.colours[1]));
  // One request, for exactly the 600 vertices of the 300 lines.
  EXPECT_EQ(std::vector<int>{600}, context->requested);

  lines->removeLines();
  for (int i = 0; i < 10; ++i) {
    lines->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
  }
  context->clearRecords();
  camera->render(context);
  // Removing lines keeps the capacity at 300, and the primitive is requested again at 2 × 300 =
  // 600 vertices, though only 20 vertices are drawn.
  EXPECT_EQ(300, lines->capacity());
  EXPECT_EQ((std::vector<int>{600, 600}), context->requested);
  ASSERT_EQ(1u, context->primitives().size());
  EXPECT_EQ(20u, context->primitives()[0].positions.size());
}

// A primitive holds at most 65,536 vertices: a set of more lines (a scene file may hold
// 100,000) is drawn in batches of 32,768, every line once.
TEST_F(LinesTest, DrawsMoreLinesThanAPrimitiveHoldsInBatches) {
  // 70000 lines make two full batches of 32768 lines and leave 70000 − 65536 = 4464 lines, which
  // draw as 8928 vertices.
  const struct {
    int lines;
    std::vector<size_t> drawn;  // vertices per draw
  } cases[] = {
      {32768, {65536}},
      {32769, {65536, 2}},
      {70000, {65536, 65536, 8928}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    // Reserving also empties the set, so no case draws the previous case's lines.
    lines->reserve(c.lines, 0);
    for (int i = 0; i < c.lines; ++i) {
      lines->addLine(math::float3(float(i), 0, 0), math::float3(float(i), 1, 0), WHITE);
    }
    context->clearRecords();
    context->requested.clear();
    camera->render(context);
    ASSERT_EQ(c.drawn.size(), context->primitives().size());
    for (size_t k = 0; k < c.drawn.size(); ++k) {
      const vxtest::DrawnPrimitive& drawn = context->primitives()[k];
      ASSERT_EQ(c.drawn[k], drawn.positions.size()) << k;
      // Each batch starts with the line after the last one drawn.
      EXPECT_EQ(float(k * 32768), drawn.positions[0].x) << k;
    }
    // The last vertex drawn is the end of the last line.
    EXPECT_EQ(float(c.lines - 1), context->primitives().back().positions.back().x);
    // Each batch begins the shader and takes its primitive from the pool anew, at the
    // batch's size, never at the whole set's.
    EXPECT_EQ(std::vector<int>(c.drawn.size(), 65536), context->requested);
  }
}

// A shader of several passes draws each batch in every pass before the next batch is
// written into the pooled primitive: each pass of a batch shows that batch's lines.
TEST_F(LinesTest, EachBatchIsDrawnInEveryPassBeforeTheNextIsWritten) {
  // Two passes on the line set's shader, and one line past a full batch, so the second batch holds
  // a single line of 2 vertices.
  static_cast<vxtest::RecordingShader*>(lines->shader())->setPasses(2);
  const int count = hgr::Lines::MAX_LINES_PER_DRAW + 1;
  lines->reserve(count, 0);
  for (int i = 0; i < count; ++i) {
    lines->addLine(math::float3(float(i), 0, 0), math::float3(float(i), 1, 0), WHITE);
  }
  context->clearRecords();
  camera->render(context);
  const struct {
    size_t vertices;
    int pass;
    float firstX;
  } expected[] = {{65536, 0, 0.f}, {65536, 1, 0.f}, {2, 0, 32768.f}, {2, 1, 32768.f}};
  ASSERT_EQ(std::size(expected), context->primitives().size());
  for (size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(k);
    const vxtest::DrawnPrimitive& drawn = context->primitives()[k];
    ASSERT_EQ(expected[k].vertices, drawn.positions.size());
    EXPECT_EQ(expected[k].pass, drawn.pass);
    EXPECT_EQ(expected[k].firstX, drawn.positions.front().x);
    // A batch of n vertices covers n/2 lines, so its last x is firstX + n/2 − 1, for example 32767
    // in the first batch.
    EXPECT_EQ(expected[k].firstX + float(expected[k].vertices / 2 - 1), drawn.positions.back().x);
  }
  // The shader is begun and ended once a batch.
  EXPECT_EQ(2u, context->callsStartingWith("begin(").size());
  EXPECT_EQ(2u, context->callsStartingWith("end(").size());
}

TEST_F(LinesTest, SetsTheTransformsOfTheCamera) {
  lines->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
  camera->render(context);
  lang::Array<gr::Shader*> shaders;
  lines->getShaders(shaders);
  ASSERT_EQ(1, shaders.size());
  const auto* shader = static_cast<vxtest::RecordingShader*>(shaders[0]);
  ASSERT_TRUE(shader->hasMatrix(gr::Shader::TOTALTM));
  const math::float4x4 expected =
      camera->viewProjectionTransform() * camera->getCachedWorldTransform(lines);
  // TOTALTM must equal the camera's view projection times its cached world transform of the lines
  // bit for bit, not just within rounding.
  EXPECT_EQ(0, std::memcmp(&expected, &shader->matrix(gr::Shader::TOTALTM), sizeof expected));
  // m[2][3] holds the lines' z position of 10 from the fixture.
  EXPECT_EQ(10.f, shader->matrix(gr::Shader::WORLDTM).m[2][3]);
  EXPECT_TRUE(shader->hasMatrix(gr::Shader::VIEWTM));
}

TEST_F(LinesTest, DrawsNothingForAnotherPriorityNoLinesOrNoShader) {
  // With no lines yet nothing is drawn.
  camera->render(context);
  EXPECT_TRUE(context->primitives().empty());
  lines->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
  camera->render(context);
  context->clearRecords();
  // The recording shaders have priority 0.
  lines->render(context, camera, 1);
  EXPECT_TRUE(context->primitives().empty());
  EXPECT_TRUE(context->callsStartingWith("begin(").empty());

  // Without a context, or on the software renderer: disabled, no shader.
  lang::Ptr<vxtest::RecordingContext> software =
      new vxtest::RecordingContext(64, 64, gr::Context::ORIENTATION_NONE, gr::Context::PLATFORM_SW);
  // A null context and a software-platform context both give a disabled set with no shader, and
  // its render draws nothing even on the software context.
  for (gr::Context* c : {static_cast<gr::Context*>(nullptr), static_cast<gr::Context*>(software)}) {
    hgr::Lines set(c, "lines3d");
    EXPECT_FALSE(set.enabled());
    EXPECT_EQ(nullptr, set.shader());
    set.addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
    lang::Array<gr::Shader*> shaders;
    set.getShaders(shaders);
    EXPECT_EQ(0, shaders.size());
    set.render(software, camera, 0);
  }
  EXPECT_TRUE(software->primitives().empty());
}

TEST_F(LinesTest, ALineSetTheCameraDidNotPrepareIsRefused) {
  lang::Ptr<hgr::Lines> stray = new hgr::Lines(context, "lines3d");
  stray->setName("stray");
  camera->setName("eye");
  stray->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
  camera->render(context);
  // stray has lines but is not linked under the scene, so the camera's render cached no world
  // transform for it, and rendering it directly throws a message naming both nodes.
  EXPECT_EQ("Node \"stray\" has no cached world transform in camera \"eye\"",
            vxtest::thrownBy([&] { stray->render(context, camera, 0); }).message);
}

TEST_F(LinesTest, BoundSpansTheEndsAndKeepsTheRadius) {
  lines->computeBound();
  // With no lines the box stays inverted, min 1e10 and max −1e10.
  EXPECT_EQ(math::float3(1e10f, 1e10f, 1e10f), lines->boundBoxMin());
  EXPECT_EQ(math::float3(-1e10f, -1e10f, -1e10f), lines->boundBoxMax());
  lines->addLine(math::float3(-1, 5, 2), math::float3(3, -2, 0), WHITE);
  lines->addLine(math::float3(0, 0, 7), math::float3(0, 0, 0), WHITE);
  lines->computeBound();
  EXPECT_EQ(math::float3(-1, -2, 0), lines->boundBoxMin());
  // The box spans both ends of every line in local coordinates, as boundBoxIsWorld being false
  // shows, and the set still reports itself unbounded.
  EXPECT_EQ(math::float3(3, 5, 7), lines->boundBoxMax());
  EXPECT_FALSE(lines->boundBoxIsWorld());
  EXPECT_TRUE(lines->isUnbounded());
}

TEST_F(LinesTest, ACopySharesTheShaderAndCopiesTheLists) {
  lines->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), WHITE);
  lines->addPath(1, 2);
  // reserve(7, 1) drops the line and the path (1, 2), so the copy has capacity 7 and only the path
  // (5, 6).
  lines->reserve(7, 1);
  lines->addPath(5, 6);
  lang::Ptr<hgr::Node> copy = lines->clone();
  const hgr::Lines* copied = dynamic_cast<const hgr::Lines*>(copy.ptr());
  ASSERT_NE(nullptr, copied);
  EXPECT_EQ(hgr::Node::NODE_LINES, copied->classId());
  // The copy uses the very same shader object, compared by pointer.
  EXPECT_EQ(lines->shader(), copied->shader());
  EXPECT_EQ(7, copied->capacity());
  ASSERT_EQ(1, copied->paths());
  EXPECT_EQ(5, copied->getPath(0).first);
  EXPECT_EQ(6, copied->getPath(0).second);
}

}  // namespace
