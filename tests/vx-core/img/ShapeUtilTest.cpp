/*
 * Checks the img::ShapeUtil rasterising helpers on int buffers. drawLine stops one point before
 * its end and clips to the buffer. calcEdges records an edge's x per row into minX/maxX tables,
 * and drawPolygon fills between edges, adding its value to each covered cell. Results are compared
 * as sets of touched points or as whole buffers.
 */
#include "img/ShapeUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

typedef std::set<std::pair<int, int> > Points;

// The (x, y) of every non-zero value of a width-wide buffer.
Points pointsOf(const std::vector<int>& buffer, int width) {
  Points points;
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] != 0) {
      points.insert(std::make_pair(int(i) % width, int(i) / width));
    }
  }
  return points;
}

TEST(ShapeUtilTest, LinesStopBeforeTheirEndPointAndClip) {
  struct Case {
    int x0, y0, x1, y1;
    Points expected;
  };
  // (-2,-2) to (3,3) loses the two points outside the buffer as well as the end point. (7,1) to
  // (3,1) keeps only x 4, because 7 to 5 lie outside and 3 is the end. A zero-length line draws
  // nothing.
  const Case cases[] = {
      {0, 0, 3, 4, {{0, 0}, {0, 1}, {1, 2}, {2, 3}}},
      {3, 0, 0, 4, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {4, 2, 0, 2, {{4, 2}, {3, 2}, {2, 2}, {1, 2}}},
      {-2, -2, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
      {7, 1, 3, 1, {{4, 1}}},
      {2, 2, 2, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
    std::vector<int> buffer(5 * 5, 0);
    img::ShapeUtil::drawLine(buffer.data(), 5, 5, c.x0, c.y0, c.x1, c.y1, 7);
    EXPECT_EQ(c.expected, pointsOf(buffer, 5));
  }
}

TEST(ShapeUtilTest, EdgesWidenRowSpansWithinTheTable) {
  int minX[4] = {100, 100, 100, 100};
  int maxX[4] = {-100, -100, -100, -100};
  // From (0,0) to (8,4), x grows by 2 per row, so rows 0 to 3 get 0, 2, 4 and 6 in both tables.
  // Row 4 falls outside the 4-row table.
  img::ShapeUtil::calcEdges(minX, maxX, 4, 0, 0, 8, 4);
  EXPECT_EQ(std::vector<int>({0, 2, 4, 6}), std::vector<int>(minX, minX + 4));
  EXPECT_EQ(std::vector<int>({0, 2, 4, 6}), std::vector<int>(maxX, maxX + 4));

  // Walking upwards, rows outside the table are skipped.
  img::ShapeUtil::calcEdges(minX, maxX, 4, 9, 6, 9, -3);
  // Rows 6 to 4 and -1 to -3 are skipped, and rows 3 to 0 get a maxX of 9.
  EXPECT_EQ(std::vector<int>({9, 9, 9, 9}), std::vector<int>(maxX, maxX + 4));
  img::ShapeUtil::calcEdges(minX, maxX, 4, 5, 1, -5, 1);  // horizontal: nothing
  // Row 1 keeps the 2 from the first call.
  EXPECT_EQ(2, minX[1]);
}

TEST(ShapeUtilTest, PolygonsAccumulate) {
  // The left edge, walked upwards, leaves out its top row, so row 1 has no left end; the
  // bottom row is where the polygon ends. Rows 2 and 3 get columns 1 to 3.
  const int xs[] = {1, 4, 4, 1};
  const int ys[] = {1, 1, 4, 4};
  std::vector<int> buffer(6 * 6, 0);
  img::ShapeUtil::drawPolygon(buffer.data(), 6, 6, xs, ys, 4, 1);
  // The second fill adds the value again, so covered cells hold 2.
  img::ShapeUtil::drawPolygon(buffer.data(), 6, 6, xs, ys, 4, 1);
  const std::vector<int> expected = {
      0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 0, 0, 0,  //
      0, 2, 2, 2, 0, 0,  //
      0, 2, 2, 2, 0, 0,  //
      0, 0, 0, 0, 0, 0,  //
      0, 0, 0, 0, 0, 0,
  };
  EXPECT_EQ(expected, buffer);
}

TEST(ShapeUtilTest, PolygonsAreClippedToTheBuffer) {
  const int xs[] = {-10, 20, 20, -10};
  const int ys[] = {-10, -10, 20, 20};
  // One extra element behind the 4x3 area shows whether clipping writes past the last row.
  std::vector<int> buffer(4 * 3 + 1, 0);
  buffer.back() = 99;  // guard behind the buffer
  img::ShapeUtil::drawPolygon(buffer.data(), 4, 3, xs, ys, 4, 5);
  EXPECT_EQ(std::vector<int>(12, 5), std::vector<int>(buffer.begin(), buffer.end() - 1));
  EXPECT_EQ(99, buffer.back());

  const int triangleXs[] = {0, 3, 0};
  const int triangleYs[] = {0, 0, 3};
  img::ShapeUtil::drawPolygon(buffer.data(), 4, 3, triangleXs, triangleYs, 0, 1);
  EXPECT_EQ(5, buffer[0]);  // no corners: nothing drawn
}

TEST(ShapeUtilTest, PolygonsFillBuffersTallerThanAThousandRows) {
  const int width = 3;
  const int height = 2000;
  const int xs[] = {0, 3, 3, 0};
  const int ys[] = {0, 0, height, height};
  std::vector<int> buffer(width * height, 0);
  img::ShapeUtil::drawPolygon(buffer.data(), width, height, xs, ys, 4, 1);
  // Row 1500 and the last row, 1999, are both filled, so the fill is not limited to 1000 rows.
  EXPECT_EQ(1, buffer[1500 * width + 1]);
  EXPECT_EQ(1, buffer[(height - 1) * width]);
}

}  // namespace
