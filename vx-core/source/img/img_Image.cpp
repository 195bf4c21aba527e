/*
 * Keeps a 32-bit pixel array and draws into it. Both constructors size the pixels through
 * resizePixels, and the file constructor then has ImageReader fill them. Lines and circles place
 * float-stepped points through setPixel, which clips them. drawTexturedTriangle builds a per-row
 * table of left and right edge points with the file-local calcEdges, takes one texture gradient
 * from the middle row and fills each clipped row with wrapped texels.
 */
#include "img/img_Image.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "surface/SurfaceFormat.h"

namespace img {

namespace {

// The triangle rasteriser works in 16.16 fixed point, kept in 64 bits so that no
// coordinate can overflow; texture coordinates wrap, so they may do so modulo 2^64.
const int FRACTION_BITS = 16;
const int64_t ONE = int64_t(1) << FRACTION_BITS;
const int MAX_TRIANGLE_ROWS = 512;
// A span narrower than 1.5 pixels (in 24.8 fixed point) gives no usable texture gradient.
const int64_t MIN_GRADIENT_SPAN = 384;

struct EdgePoint {
  int64_t x;
  int64_t u;
  int64_t v;
};

struct EdgeRow {
  EdgePoint left;
  EdgePoint right;
};

struct Corner {
  int x;
  int y;
  int u;
  int v;
};

// Walks the edge from a to b (the row of b excluded) and widens each row's span, rows
// counted from yMin.
void calcEdges(EdgeRow* table, int64_t tableRows, int64_t yMin, const Corner& a, const Corner& b) {
  // Rows are counted from yMin, and the walk runs down or up as b lies below or above a, so edges
  // can be given in either direction.
  const int64_t firstRow = a.y - yMin;
  const int64_t lastRow = b.y - yMin;
  if (firstRow == lastRow) {
    return;
  }
  const int64_t n = lastRow > firstRow ? lastRow - firstRow : firstRow - lastRow;
  const int64_t rowStep = lastRow > firstRow ? 1 : -1;
  const int64_t stepX = (int64_t(b.x) - a.x) * ONE / n;
  const int64_t stepU = (int64_t(b.u) - a.u) * ONE / n;
  const int64_t stepV = (int64_t(b.v) - a.v) * ONE / n;
  // Each point carries x, u and v in 16.16, and a row's left or right end takes all three from the
  // point that set it.
  EdgePoint point = {a.x * ONE, a.u * ONE, a.v * ONE};
  int64_t row = firstRow;
  for (int64_t i = 0; i < n; ++i) {
    if (row >= 0 && row < tableRows) {
      EdgeRow& entry = table[row];
      if (point.x < entry.left.x) {
        entry.left = point;
      }
      if (point.x > entry.right.x) {
        entry.right = point;
      }
    }
    row += rowStep;
    point.x += stepX;
    point.u += stepU;
    point.v += stepV;
  }
}

// The position of the lowest set bit, or -1 for 0.
int lowestSetBit(int value) {
  // For a power-of-two pitch this is its base-2 logarithm: 512 gives 9.
  for (int bit = 0; bit < 32; ++bit) {
    if ((unsigned(value) >> bit) & 1) {
      return bit;
    }
  }
  return -1;
}

// Expands a 4-bit-per-channel texel (alpha ignored) to an opaque 0xAARRGGBB colour.
unsigned texelColour(unsigned texel) {
  // Multiplying by 17 maps 0 .. 15 onto 0 .. 255; texel 0x0F80 gives 0xFFFF8800.
  const unsigned red = ((texel >> 8) & 15) * 17;
  const unsigned green = ((texel >> 4) & 15) * 17;
  const unsigned blue = (texel & 15) * 17;
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

}  // namespace

Image::Image(int width, int height) : m_width(0), m_height(0) {
  resizePixels(width, height);
}

Image::Image(const lang::String& fileName) : m_width(0), m_height(0) {
  io::FileInputStream in(fileName);
  ImageReader reader(&in, io::guessFileFormat(fileName));
  resizePixels(reader.surfaceWidth(), reader.surfaceHeight());
  reader.readSurface(m_pixels.data(), m_width * 4, m_width, m_height,
                     gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr, gr::SurfaceFormat());
}

Image::~Image() {}

void Image::resizePixels(int width, int height) {
  // The limit keeps the pixel count and width * 4, the byte pitch used when loading, within an
  // int; the check comes before any member changes.
  if (width < 0 || height < 0 || int64_t(width) * height > INT_MAX / 4) {
    lang::throwError(lang::Exception(lang::Format("Invalid image size {0}x{1}", width, height)));
  }
  m_pixels.resize(width * height, 0);
  m_width = width;
  m_height = height;
}

void Image::setPixel(int x, int y, unsigned colour) {
  if (x >= 0 && x < m_width && y >= 0 && y < m_height) {
    m_pixels[x + y * m_width] = colour;
  }
}

void Image::drawLine(int x0, int y0, int x1, int y1, unsigned colour) {
  const int64_t dx = int64_t(x1) - x0;
  const int64_t dy = int64_t(y1) - y0;
  // Manhattan length, so a diagonal gets twice as many points as its longer axis needs; t advances
  // by 1/n and stops short of 1.
  const int64_t n = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
  if (n == 0) {
    return;
  }
  const float step = 1.0f / float(n);
  float t = 0;
  for (int64_t i = 0; i < n; ++i, t += step) {
    const float x = float(dx) * t + float(x0);
    const float y = float(dy) * t + float(y0);
    // Truncation toward zero maps (-1, width) onto the columns 0 .. width-1.
    if (x > -1.0f && x < float(m_width) && y > -1.0f && y < float(m_height)) {
      setPixel(int(x), int(y), colour);
    }
  }
}

void Image::drawCircle(int cx, int cy, int radius, unsigned colour) {
  const float points = 6.3f * float(radius);
  if (points < 1.0f) {
    return;
  }
  // Radius 10 gives 63 points, 0.1 radians apart.
  const int64_t n = int64_t(points);
  // 3.15 rather than pi: the points cover 6.3 radians, a little more than a full turn.
  const float step = (1.0f / float(n) + 1.0f / float(n)) * 3.15f;
  float angle = 0;
  for (int64_t i = 0; i < n; ++i, angle += step) {
    const float x = float(std::cos(double(angle))) * float(radius) + float(cx);
    const float y = float(std::sin(double(angle))) * float(radius) + float(cy);
    if (x > -1.0f && x < float(m_width) && y > -1.0f && y < float(m_height)) {
      setPixel(int(x), int(y), colour);
    }
  }
}

void Image::drawTexturedTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int tx0, int ty0,
                                 int tx1, int ty1, int tx2, int ty2, const unsigned short* texels,
                                 int textureWidth, int textureHeight, int texturePitch) {
  if (!texels || textureWidth < 1 || textureHeight < 1 || texturePitch < 2) {
    return;
  }
  const Corner corners[3] = {{x0, y0, tx0, ty0}, {x1, y1, tx1, ty1}, {x2, y2, tx2, ty2}};
  int64_t yMin = y0;
  int64_t yMax = y0;
  for (const Corner& corner : corners) {
    yMin = corner.y < yMin ? corner.y : yMin;
    yMax = corner.y > yMax ? corner.y : yMax;
  }
  const int64_t rows = yMax - yMin;
  // The stack table needs rows + 1 entries, so at most 512.
  if (rows >= MAX_TRIANGLE_ROWS) {
    return;
  }

  EdgeRow table[MAX_TRIANGLE_ROWS];
  for (int64_t row = 0; row <= rows; ++row) {
    // Starting ends lie outside the image's x range (left at 2 * width, right at -width), so any
    // edge point between them replaces both.
    table[row].left = {2 * m_width * ONE, 0, 0};
    table[row].right = {-m_width * ONE, 0, 0};
  }
  for (int i = 0; i < 3; ++i) {
    calcEdges(table, rows + 1, yMin, corners[i], corners[(i + 1) % 3]);
  }

  const EdgeRow& middle = table[rows / 2];
  // Converts the 16.16 width to 24.8, the unit that MIN_GRADIENT_SPAN is given in.
  const int64_t span = (middle.right.x - middle.left.x) >> 8;
  if ((span < 0 ? -span : span) < MIN_GRADIENT_SPAN) {
    return;
  }
  // One gradient serves the whole triangle. Dividing 16.16 by 24.8 leaves 8 fraction bits, and the
  // shift restores 16.16 per pixel. Example: 64 texels over 32 pixels gives 4194304 / 8192 = 512,
  // then 131072, which is 2.0 texels per pixel.
  const uint64_t stepU = uint64_t((middle.right.u - middle.left.u) / span) << 8;
  const uint64_t stepV = uint64_t((middle.right.v - middle.left.v) / span) << 8;

  // The pitch is in bytes and a texel has 2, so a row is 2^shift texels.
  const int shift = lowestSetBit(texturePitch) - 1;
  // With power-of-two sizes these masks wrap the coordinates, so the texture repeats.
  const uint64_t maskU = uint64_t(textureWidth - 1);
  const uint64_t maskV = uint64_t(textureHeight - 1);
  // Row yMax itself is never filled.
  for (int64_t row = 0; row < rows; ++row) {
    const int64_t y = yMin + row;
    if (y < 0 || y >= m_height) {
      continue;
    }
    const EdgeRow& edges = table[row];
    int64_t x = edges.left.x >> FRACTION_BITS;
    // The right end is exclusive and clipped to the image width.
    const int64_t xEnd = edges.right.x >> FRACTION_BITS < m_width ? edges.right.x >> FRACTION_BITS
                                                                  : int64_t(m_width);
    uint64_t u = uint64_t(edges.left.u);
    uint64_t v = uint64_t(edges.left.v);
    if (x < 0) {
      // Texture coordinates step across the pixels left of the image too.
      u += stepU * uint64_t(-x);
      v += stepV * uint64_t(-x);
      x = 0;
    }
    unsigned* line = m_pixels.data() + y * m_width;
    for (; x < xEnd; ++x, u += stepU, v += stepV) {
      // v selects the texture row, shifted by the row's texel count: a pitch of 512 bytes gives
      // shift 8, which is 256 texels per row.
      const uint64_t texel =
          ((u >> FRACTION_BITS) & maskU) + (((v >> FRACTION_BITS) & maskV) << shift);
      line[x] = texelColour(texels[texel]);
    }
  }
}

int Image::mipMapsInFullChain(int width, int height) {
  // Counts halvings until the side reaches 1, so sizes of 1 or less give 0.
  int side = width > height ? width : height;
  int halvings = 0;
  while (side > 1) {
    side >>= 1;
    ++halvings;
  }
  return halvings;
}

}  // namespace img
