#pragma once

// A 32-bit colour pixel buffer (0xAARRGGBB words, rows top first) that can be loaded from
// an image file and drawn on with points, lines, circles and textured triangles. Tools
// and effects that draw into plain memory rather than through the graphics device use it.
// Everything drawn is clipped to the image.

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace img {

class Image : public lang::Object {
 public:
  // width times height pixels, all 0. Negative sizes, or more pixels than an int counts,
  // throw lang::Exception.
  Image(int width, int height);

  // Loads the first surface of an image file as A8R8G8B8; reader and stream errors
  // propagate.
  explicit Image(const lang::String& fileName);

  ~Image() override;

  int width() const { return m_width; }
  int height() const { return m_height; }

  // Stores the colour when x, y lies inside the image.
  void setPixel(int x, int y, unsigned colour);

  // The colour at x, y, which must lie inside the image (not checked).
  unsigned getPixel(int x, int y) const { return m_pixels[x + y * m_width]; }

  // n = |x1 - x0| + |y1 - y0| evenly spaced points from (x0, y0); the end point itself is
  // not drawn.
  void drawLine(int x0, int y0, int x1, int y1, unsigned colour);

  // 6.3 times radius points around the centre.
  void drawCircle(int cx, int cy, int radius, unsigned colour);

  // Fills the triangle with texels of a 16-bit texture (4 bits each of alpha, red, green,
  // blue; alpha ignored) whose width and height are powers of two and whose pitch in
  // bytes is a power of two of at least 2. The texture wraps. Triangles taller than 511
  // rows, or narrower than 1.5 pixels at their middle row, are not drawn.
  void drawTexturedTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int tx0, int ty0,
                            int tx1, int ty1, int tx2, int ty2, const unsigned short* texels,
                            int textureWidth, int textureHeight, int texturePitch);

  // How often the larger side can be halved before it reaches 1 (8 for 256 or 300).
  static int mipMapsInFullChain(int width, int height);

 private:
  void resizePixels(int width, int height);

  lang::Array<unsigned> m_pixels;
  int m_width;
  int m_height;
};

}  // namespace img
