/*
 * Checks gr::Rect, an integer rectangle kept as left, top, right and bottom edges, with width and
 * height taken as edge differences. The tests cover construction, setters, equality, intersection,
 * union, the edge-moving difference, strict overlap and the conversions that saturate instead of
 * overflowing. The expected results show that none of these operations normalise inverted
 * rectangles.
 */
#include "gr/Rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using gr::Rect;

// Compares all four edges, so a failure shows which one is off.
void expectRect(const Rect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left(), left);
  EXPECT_EQ(r.top(), top);
  EXPECT_EQ(r.right(), right);
  EXPECT_EQ(r.bottom(), bottom);
}

TEST(RectTest, ConstructorsGiveEdgesInOrder) {
  expectRect(Rect(), 0, 0, 0, 0);
  // The two-argument form is a width and height with the origin at (0, 0).
  expectRect(Rect(30, 20), 0, 0, 30, 20);
  expectRect(Rect(1, 2, 3, 4), 1, 2, 3, 4);
  EXPECT_EQ(Rect(1, 2, 11, 32).width(), 10);
  EXPECT_EQ(Rect(1, 2, 11, 32).height(), 30);
}

TEST(RectTest, SettersChangeOneEdge) {
  Rect r(1, 2, 3, 4);
  r.setLeft(-1);
  r.setTop(-2);
  r.setRight(30);
  r.setBottom(40);
  expectRect(r, -1, -2, 30, 40);
}

TEST(RectTest, EqualityComparesAllFourEdges) {
  const Rect base(1, 2, 3, 4);
  EXPECT_TRUE(base == Rect(1, 2, 3, 4));
  EXPECT_FALSE(base != Rect(1, 2, 3, 4));
  const Rect others[] = {Rect(0, 2, 3, 4), Rect(1, 0, 3, 4), Rect(1, 2, 0, 4), Rect(1, 2, 3, 0)};
  for (const Rect& other : others) {
    EXPECT_FALSE(base == other);
    EXPECT_TRUE(base != other);
  }
}

// Intersection takes the larger left and top and the smaller right and bottom, so disjoint squares
// give (20, 20, 10, 10), an inverted rectangle rather than an empty one at the origin.
TEST(RectTest, IntersectionIsNotNormalised) {
  expectRect(Rect(0, 0, 10, 10) & Rect(5, 5, 20, 20), 5, 5, 10, 10);
  expectRect(Rect(0, 0, 10, 10) & Rect(20, 20, 30, 30), 20, 20, 10, 10);
  Rect r(0, 0, 10, 10);
  r &= Rect(-5, 2, 8, 30);
  expectRect(r, 0, 2, 8, 10);
}

// Union takes the smaller left and top and the larger right and bottom of both operands, even when
// one of them is empty.
TEST(RectTest, UnionCountsEmptyOperandsLikeAnyOther) {
  expectRect(Rect(0, 0, 10, 10) | Rect(5, 5, 20, 20), 0, 0, 20, 20);
  // The empty rectangle at the origin still pulls the bound to (0, 0).
  expectRect(Rect(5, 5, 10, 10) | Rect(), 0, 0, 10, 10);
  Rect r(5, 5, 10, 10);
  r |= Rect(-1, 7, 8, 12);
  expectRect(r, -1, 5, 10, 12);
}

// In every case here, an edge of the other rectangle lying strictly between this one's matching
// pair moves the opposite edge onto it. other.left = 5 pulls right to 5; with 3 and 6 both inside,
// right becomes 3 and left 6, an inverted result.
TEST(RectTest, DifferenceMovesEdgesThatCutIn) {
  struct Case {
    Rect other;
    Rect expected;
  } cases[] = {
      {Rect(5, -5, 20, 20), Rect(0, 0, 5, 10)},
      {Rect(3, 0, 6, 10), Rect(6, 0, 3, 10)},
      {Rect(-5, -5, 4, 20), Rect(4, 0, 10, 10)},
      {Rect(-5, 3, 20, 6), Rect(0, 6, 10, 3)},
      {Rect(-5, -5, 20, 4), Rect(0, 4, 10, 10)},
      // Edges on this rectangle's own edges do not cut in.
      {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},
      {Rect(20, 20, 30, 30), Rect(0, 0, 10, 10)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rect(0, 0, 10, 10).difference(c.other), c.expected)
        << c.other.left() << "," << c.other.top() << "," << c.other.right() << ","
        << c.other.bottom();
  }
}

// Rectangles that only share an edge do not overlap: the base's right 10 against a left of 10
// gives false, while a left of 9 gives true.
TEST(RectTest, OverlapIsStrictOnAllSides) {
  const Rect base(0, 0, 10, 10);
  EXPECT_FALSE(base.isOverlapping(Rect(10, 0, 20, 10)));
  EXPECT_TRUE(base.isOverlapping(Rect(9, 0, 20, 10)));
  EXPECT_FALSE(base.isOverlapping(Rect(-10, 0, 0, 10)));
  EXPECT_TRUE(base.isOverlapping(Rect(-10, 0, 1, 10)));
  EXPECT_FALSE(base.isOverlapping(Rect(0, 10, 10, 20)));
  EXPECT_TRUE(base.isOverlapping(Rect(0, 9, 10, 20)));
  EXPECT_FALSE(base.isOverlapping(Rect(0, -10, 10, 0)));
  // Only the four strict comparisons count: a zero-sized rectangle strictly inside
  // overlaps, an inverted one does not.
  EXPECT_TRUE(Rect(5, 5, 5, 5).isOverlapping(base));
  EXPECT_FALSE(Rect(10, 10, 0, 0).isOverlapping(base));
}

// Conversion truncates toward zero (1.9 to 1, -1.9 to -1), clamps values past the int range to
// INT_MAX or INT_MIN, and maps NaN of either sign to 0. 2147483520 is the largest float below 2^31
// and converts exactly, while 2147483648 is one past INT_MAX and saturates.
TEST(RectTest, FromFloatsTruncatesAndSaturates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  expectRect(Rect::fromFloats(1.9f, -1.9f, 2147483520.0f, -2147483648.0f), 1, -1, 2147483520,
             INT_MIN);
  expectRect(Rect::fromFloats(nan, inf, -inf, 2147483648.0f), 0, INT_MAX, INT_MIN, INT_MAX);
  expectRect(Rect::fromFloats(1e30f, -1e30f, -nan, 0.0f), INT_MAX, INT_MIN, 0, 0);
}

// INT_MAX - INT_MIN would overflow, so the width saturates to INT_MAX and the inverted extreme
// saturates to INT_MIN; small inverted rectangles give an ordinary negative size.
TEST(RectTest, SizesOfFarApartEdgesSaturate) {
  EXPECT_EQ(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX).width(), INT_MAX);
  EXPECT_EQ(Rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN).height(), INT_MIN);
  EXPECT_EQ(Rect(10, 10, 0, 0).width(), -10);
}

}  // namespace
