/*
 * Checks math::Domain, which holds a shape type and nine float parameters and draws random points
 * from that shape with rand(). The builders set the type and write only the parameters that shape
 * uses, and the three samplers return a 3D, a 2D or a scalar point. Draw counts are measured by
 * reseeding rand() and finding how far the sequence moved. The tests therefore fix how many draws
 * each shape takes, and that the three samplers agree with each other.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "math/Domain.h"
#include "math/RandomUtil.h"
#include "vx-core/math/MathExpect.h"

using math::Domain;
using math::float2;
using math::float3;

namespace {

const unsigned SEED = 777;

// How many rand() results a call took.
template <typename Call>
int drawsTaken(Call call) {
  // Seeds, runs the call, and records the next rand() value; then reseeds and counts calls until
  // that value comes up again. If the call took two draws, the third value after seeding matches
  // and 2 is returned; -1 means ten or more draws.
  srand(SEED);
  call();
  const int next = rand();
  srand(SEED);
  for (int taken = 0; taken < 10; ++taken) {
    if (rand() == next) {
      return taken;
    }
  }
  return -1;
}

// Each parameter is compared exactly, so a builder that stores a derived value must produce it bit
// for bit.
void expectParameters(const Domain& d, const float (&expected)[9]) {
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(expected[i], d.getParameter(i)) << "parameter " << i;
  }
}

// A domain whose parameters are all -1, to show which ones a builder writes.
Domain marked() {
  Domain d;
  for (int i = 0; i < 9; ++i) {
    d.setParameter(i, -1);
  }
  return d;
}

TEST(DomainTest, DefaultDomainSamplesZeroWithoutDrawing) {
  const Domain d;
  EXPECT_EQ(Domain::NONE, d.getType());
  expectParameters(d, {0, 0, 0, 0, 0, 0, 0, 0, 0});
  // A NONE domain returns zeros and leaves rand() where it was.
  EXPECT_EQ(0, drawsTaken([&] { EXPECT_EQ(float3(0, 0, 0), d.getRandomFloat3()); }));
  EXPECT_EQ(0, drawsTaken([&] { EXPECT_EQ(float2(0, 0), d.getRandomFloat2()); }));
  EXPECT_EQ(0, drawsTaken([&] { EXPECT_EQ(0.f, d.getRandomFloat()); }));
}

TEST(DomainTest, NamesAndParameterCounts) {
  struct Case {
    const char* name;
    Domain::DomainType type;
    int count;
  };
  const Case cases[] = {
      {"NONE", Domain::NONE, 0},
      {"CONSTANT", Domain::CONSTANT, 1},
      {"RANGE", Domain::RANGE, 2},
      {"POINT", Domain::POINT, 3},
      {"SPHERE", Domain::SPHERE, 5},
      {"LINE", Domain::LINE, 6},
      {"BOX", Domain::BOX, 6},
      {"CYLINDER", Domain::CYLINDER, 8},
      {"DISK", Domain::DISK, 8},
      {"RECTANGLE", Domain::RECTANGLE, 9},
      {"TRIANGLE", Domain::TRIANGLE, 9},
      {"POINT_2D", Domain::POINT_2D, 2},
      {"CIRCLE_2D", Domain::CIRCLE_2D, 4},
      {"LINE_2D", Domain::LINE_2D, 4},
      {"BOX_2D", Domain::BOX_2D, 4},
      {"RECTANGLE_2D", Domain::RECTANGLE_2D, 6},
      {"TRIANGLE_2D", Domain::TRIANGLE_2D, 6},
  };
  // Each name must round-trip: the name gives the type, and a domain set to that type prints the
  // same name. The counts give how many of the nine slots each shape takes.
  for (const Case& c : cases) {
    EXPECT_EQ(c.type, Domain::toDomainType(c.name)) << c.name;
    EXPECT_EQ(c.count, Domain::getParameterCount(c.type)) << c.name;
    Domain d;
    d.setType(c.type);
    EXPECT_STREQ(c.name, d.toString());
  }
}

TEST(DomainTest, UnknownNamesAndTypes) {
  // Name lookup is exact and case-sensitive: lowercase, empty, trailing-space and null names all
  // fail, and the later lines expect 17 for such failures.
  EXPECT_EQ(Domain::INVALID, Domain::toDomainType("sphere"));
  EXPECT_EQ(17, Domain::toDomainType(""));
  EXPECT_EQ(17, Domain::toDomainType("SPHERE "));
  EXPECT_EQ(17, Domain::toDomainType(nullptr));
  // Values just past the last type, negative values, large values and INT_MIN all count as having
  // no parameters, print as INVALID, and sample zeros without drawing.
  for (int value : {17, -1, 1000, -2147483647 - 1}) {
    const Domain::DomainType type = static_cast<Domain::DomainType>(value);
    EXPECT_EQ(0, Domain::getParameterCount(type)) << value;
    Domain d;
    d.setType(type);
    // The name table has no entry past TRIANGLE_2D: never read beyond it.
    EXPECT_STREQ("INVALID", d.toString()) << value;
    EXPECT_EQ(17, Domain::toDomainType(d.toString()));
    EXPECT_EQ(0, drawsTaken([&] { EXPECT_EQ(float3(0, 0, 0), d.getRandomFloat3()); }));
  }
}

TEST(DomainTest, BuildersWriteTheirParametersOnly) {
  struct Case {
    const char* name;
    void (*build)(Domain&);
    Domain::DomainType type;
    float expected[9];
  };
  // Most builders copy their arguments straight in. The triangle builders store the first vertex
  // and then the two edges from it: (1,1,1), (2,1,1), (1,3,1) become 1,1,1 then 1,0,0 and 0,2,0.
  // The 2D triangle (1,2), (4,2), (1,7) becomes 1,2 then 3,0 and 0,5. The disk's normal (0,0,6) is
  // kept unnormalised. Slots past the shape's count keep their -1.
  const Case cases[] = {
      {"constant",
       [](Domain& d) { d.setConstant(5); },
       Domain::CONSTANT,
       {5, -1, -1, -1, -1, -1, -1, -1, -1}},
      {"range",
       [](Domain& d) { d.setRange(2, 3); },
       Domain::RANGE,
       {2, 3, -1, -1, -1, -1, -1, -1, -1}},
      {"point",
       [](Domain& d) { d.setPoint(float3(1, 2, 3)); },
       Domain::POINT,
       {1, 2, 3, -1, -1, -1, -1, -1, -1}},
      {"sphere",
       [](Domain& d) { d.setSphere(float3(1, 2, 3), 4, 5); },
       Domain::SPHERE,
       {1, 2, 3, 4, 5, -1, -1, -1, -1}},
      {"line",
       [](Domain& d) { d.setLine(float3(1, 2, 3), float3(4, 5, 6)); },
       Domain::LINE,
       {1, 2, 3, 4, 5, 6, -1, -1, -1}},
      {"box",
       [](Domain& d) { d.setBox(float3(1, 2, 3), float3(4, 5, 6)); },
       Domain::BOX,
       {1, 2, 3, 4, 5, 6, -1, -1, -1}},
      {"cylinder",
       [](Domain& d) { d.setCylinder(float3(1, 2, 3), float3(4, 5, 6), 7, 8); },
       Domain::CYLINDER,
       {1, 2, 3, 4, 5, 6, 7, 8, -1}},
      {"disk",
       [](Domain& d) { d.setDisk(float3(1, 2, 3), float3(0, 0, 6), 7, 8); },
       Domain::DISK,
       {1, 2, 3, 0, 0, 6, 7, 8, -1}},
      {"rectangle",
       [](Domain& d) { d.setRectangle(float3(1, 2, 3), float3(4, 5, 6), float3(7, 8, 9)); },
       Domain::RECTANGLE,
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"triangle",
       [](Domain& d) { d.setTriangle(float3(1, 1, 1), float3(2, 1, 1), float3(1, 3, 1)); },
       Domain::TRIANGLE,
       {1, 1, 1, 1, 0, 0, 0, 2, 0}},
      {"point 2d",
       [](Domain& d) { d.setPoint2D(float2(1, 2)); },
       Domain::POINT_2D,
       {1, 2, -1, -1, -1, -1, -1, -1, -1}},
      {"circle 2d",
       [](Domain& d) { d.setCircle2D(float2(1, 2), 3, 4); },
       Domain::CIRCLE_2D,
       {1, 2, 3, 4, -1, -1, -1, -1, -1}},
      {"line 2d",
       [](Domain& d) { d.setLine2D(float2(1, 2), float2(3, 4)); },
       Domain::LINE_2D,
       {1, 2, 3, 4, -1, -1, -1, -1, -1}},
      {"box 2d",
       [](Domain& d) { d.setBox2D(float2(1, 2), float2(3, 4)); },
       Domain::BOX_2D,
       {1, 2, 3, 4, -1, -1, -1, -1, -1}},
      {"rectangle 2d",
       [](Domain& d) { d.setRectangle2D(float2(1, 2), float2(3, 4), float2(5, 6)); },
       Domain::RECTANGLE_2D,
       {1, 2, 3, 4, 5, 6, -1, -1, -1}},
      {"triangle 2d",
       [](Domain& d) { d.setTriangle2D(float2(1, 2), float2(4, 2), float2(1, 7)); },
       Domain::TRIANGLE_2D,
       {1, 2, 3, 0, 0, 5, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from all -1 shows exactly which slots the builder wrote.
    Domain d = marked();
    c.build(d);
    EXPECT_EQ(c.type, d.getType());
    expectParameters(d, c.expected);
  }
}

TEST(DomainTest, SetConstantKeepsTheOtherParameters) {
  Domain d;
  d.setRectangle(float3(1, 2, 3), float3(4, 5, 6), float3(7, 8, 9));
  // setConstant switches the type but writes only slot 0, leaving the rectangle's other eight
  // values in place; a CONSTANT domain then samples that value into x and zero into the rest.
  d.setConstant(10);
  expectParameters(d, {10, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(float3(10, 0, 0), d.getRandomFloat3());
  EXPECT_EQ(float2(10, 0), d.getRandomFloat2());
  EXPECT_EQ(10.f, d.getRandomFloat());
}

TEST(DomainTest, SamplesFollowTheirShapes) {
  Domain triangle;
  triangle.setTriangle(float3(1, 1, 1), float3(2, 1, 1), float3(1, 3, 1));
  Domain range;
  // The ends are given high then low; samples must still fall in [1, 5].
  range.setRange(5, 1);
  Domain sphere;
  // Radii 1 and 2 make a shell: every sample lies between those distances from the centre.
  sphere.setSphere(float3(10, 0, 0), 1, 2);
  Domain circle;
  // Radius range 0 to 1 around (0, 5) is a filled 2D disc, and the 3D sampler gives it z = 0.
  circle.setCircle2D(float2(0, 5), 0, 1);
  // One seed serves the whole loop, so all four domains draw from a single sequence.
  srand(SEED);
  for (int i = 0; i < 1000; ++i) {
    const float3 p = triangle.getRandomFloat3();
    EXPECT_EQ(1.f, p.z);
    EXPECT_GE(p.x, 1.f);
    EXPECT_GE(p.y, 1.f);
    // Inside the edge from (2, 1) to (1, 3): 2 (x - 1) + (y - 1) <= 2.
    EXPECT_LE(2 * (p.x - 1) + (p.y - 1), 2.f + 1e-5f);
    const float r = range.getRandomFloat();
    EXPECT_GE(r, 1.f);
    EXPECT_LE(r, 5.f);
    const float d = length(sphere.getRandomFloat3() - float3(10, 0, 0));
    EXPECT_GE(d, 1.f - 1e-5f);
    EXPECT_LE(d, 2.f + 1e-5f);
    const float3 c = circle.getRandomFloat3();
    EXPECT_EQ(0.f, c.z);
    EXPECT_LE(length(c - float3(0, 5, 0)), 1.f + 1e-5f);
  }
}

TEST(DomainTest, VectorSamplersAgreeAndTakeTheSameDraws) {
  Domain domains[17];
  domains[1].setConstant(3);
  domains[2].setRange(1, 2);
  domains[3].setPoint(float3(1, 2, 3));
  domains[4].setSphere(float3(1, 2, 3), 1, 2);
  domains[5].setLine(float3(1, 2, 3), float3(4, 5, 6));
  domains[6].setBox(float3(1, 2, 3), float3(4, 5, 6));
  domains[7].setCylinder(float3(1, 2, 3), float3(4, 5, 6), 1, 2);
  domains[8].setDisk(float3(1, 2, 3), float3(0, 1, 0), 1, 2);
  domains[9].setRectangle(float3(1, 2, 3), float3(4, 5, 6), float3(0, 1, 0));
  domains[10].setTriangle(float3(1, 2, 3), float3(4, 5, 6), float3(0, 1, 0));
  domains[11].setPoint2D(float2(1, 2));
  domains[12].setCircle2D(float2(1, 2), 1, 2);
  domains[13].setLine2D(float2(1, 2), float2(3, 4));
  domains[14].setBox2D(float2(1, 2), float2(3, 4));
  domains[15].setRectangle2D(float2(1, 2), float2(3, 4), float2(0, 1));
  domains[16].setTriangle2D(float2(1, 2), float2(3, 4), float2(0, 1));
  // domains[i] has type i, which the check against POINT_2D below relies on. Since the counts must
  // match in all three samplers, a shape that takes 3 draws in 3D still takes all 3 when only a 2D
  // or scalar result is returned.
  const int expectedDraws[17] = {0, 0, 1, 0, 3, 1, 3, 3, 2, 2, 2, 0, 2, 1, 2, 2, 2};
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(domains[i].toString());
    float3 full;
    float2 flat;
    float single = 0;
    EXPECT_EQ(expectedDraws[i], drawsTaken([&] { full = domains[i].getRandomFloat3(); }));
    EXPECT_EQ(expectedDraws[i], drawsTaken([&] { flat = domains[i].getRandomFloat2(); }));
    EXPECT_EQ(expectedDraws[i], drawsTaken([&] { single = domains[i].getRandomFloat(); }));
    // Each sampler ran from the same seed, so the 2D and scalar results must equal the leading
    // components of the 3D one.
    EXPECT_EQ(float2(full.x, full.y), flat);
    EXPECT_EQ(full.x, single);
    // Indices from POINT_2D on are the 2D shapes, whose 3D samples have z = 0.
    if (i >= Domain::POINT_2D) {
      EXPECT_EQ(0.f, full.z);
    }
  }
}

}  // namespace
