/*
 * Draws lines and polygon fills into a caller's int buffer by stepping positions in 22.10 fixed
 * point. drawPolygon clamps the corners' rows to the buffer, lets calcEdges record each edge's
 * leftmost and rightmost column per row, then adds value across each row's span. drawLine takes
 * one point per unit of the longer axis and stores value only at positions inside the buffer.
 */
#include "img/ShapeUtil.h"

#include <cstdint>

#include "lang/Array.h"

namespace img {

namespace {

// Positions are 22.10 fixed point, kept in 64 bits so that no coordinate can overflow.
const int FRACTION_BITS = 10;
const int64_t ONE = int64_t(1) << FRACTION_BITS;

int64_t toFixed(int value) {
  return int64_t(value) * ONE;
}

int64_t magnitude(int64_t value) {
  return value < 0 ? -value : value;
}

}  // namespace

void ShapeUtil::drawLine(int* buffer, int width, int height, int x0, int y0, int x1, int y1,
                         int value) {
  const int64_t dx = int64_t(x1) - x0;
  const int64_t dy = int64_t(y1) - y0;
  // One point per unit of the longer axis. Example: (0,0) to (3,1) gives count 3, stepX 1024 and
  // stepY 341, so y is 0, 341 and 682 and all three points land in row 0, at columns 0, 1 and 2.
  const int64_t count = magnitude(dx) > magnitude(dy) ? magnitude(dx) : magnitude(dy);
  if (count == 0) {
    return;
  }
  const int64_t stepX = dx * ONE / count;
  const int64_t stepY = dy * ONE / count;
  int64_t x = toFixed(x0);
  int64_t y = toFixed(y0);
  for (int64_t i = 0; i < count; ++i, x += stepX, y += stepY) {
    // Shifting right rounds toward negative infinity, so a position just left of or above the
    // buffer gives -1 and is clipped rather than folded onto column or row 0.
    const int64_t px = x >> FRACTION_BITS;
    const int64_t py = y >> FRACTION_BITS;
    if (px >= 0 && px < width && py >= 0 && py < height) {
      buffer[py * width + px] = value;
    }
  }
}

void ShapeUtil::calcEdges(int* minX, int* maxX, int rows, int x0, int y0, int x1, int y1) {
  const int64_t n = magnitude(int64_t(y1) - y0);
  if (n == 0) {
    return;
  }
  // Each step advances exactly one row, and the row of y1 is never reached, so the next edge,
  // which starts at that corner, is the one that counts it.
  const int64_t stepY = (int64_t(y1) - y0) * ONE / n;
  const int64_t stepX = (int64_t(x1) - x0) * ONE / n;
  int64_t x = toFixed(x0);
  int64_t y = toFixed(y0);
  for (int64_t i = 0; i < n; ++i, x += stepX, y += stepY) {
    const int64_t row = y >> FRACTION_BITS;
    if (row >= 0 && row < rows) {
      const int px = int(x >> FRACTION_BITS);
      if (px > maxX[row]) {
        maxX[row] = px;
      }
      if (px < minX[row]) {
        minX[row] = px;
      }
    }
  }
}

void ShapeUtil::drawPolygon(int* buffer, int width, int height, const int* xs, const int* ys,
                            int count, int value) {
  if (width <= 0 || height <= 0 || count <= 0) {
    return;
  }
  int yMin = height;
  int yMax = -height;
  for (int i = 0; i < count; ++i) {
    // Rows are clamped to 0 .. height, so the rows yMin .. yMax-1 filled below always index inside
    // the span arrays.
    const int y = ys[i] < 0 ? 0 : (ys[i] > height ? height : ys[i]);
    if (y < yMin) {
      yMin = y;
    }
    if (y > yMax) {
      yMax = y;
    }
  }
  // One span per buffer row, so buffers of any height are filled.
  lang::Array<int> minX(height, width);
  lang::Array<int> maxX(height, -width);
  for (int i = 0; i < count; ++i) {
    const int previous = i == 0 ? count - 1 : i - 1;
    calcEdges(minX.data(), maxX.data(), height, xs[previous], ys[previous], xs[i], ys[i]);
  }
  for (int row = yMin; row < yMax; ++row) {
    const int left = minX[row] < 0 ? 0 : minX[row];
    // The span's right end is exclusive: columns left .. right-1 are filled.
    const int right = maxX[row] > width ? width : maxX[row];
    int* line = buffer + int64_t(row) * width;
    for (int x = left; x < right; ++x) {
      // Accumulated values wrap around instead of overflowing.
      line[x] = int(unsigned(line[x]) + unsigned(value));
    }
  }
}

}  // namespace img
