/*
 * Tests img::Image construction and size limits, and pixel access that ignores coordinates outside
 * the image. Line and circle drawing are judged by the set of non-zero pixels, and textured
 * triangles are compared pixel by pixel against a tiling texture rule. The file also tests the
 * full mip-chain count and loading images from NTX and PVR files through the shared fixture,
 * including errors passed on from the stream and the reader.
 */
#include "img/img_Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ImageReaderTestSupport.h"
#include "io/IOException.h"
#include "lang/Exception.h"

namespace {

using imgtest::ByteBuilder;
using imgtest::messageOf;

// A set of (x, y) pairs, so drawing order and repeated plots make no difference.
typedef std::set<std::pair<int, int> > Points;

const unsigned INK = 0xFF123456u;

// Collects every pixel that is not 0; a new image has no such pixels, as the first test shows.
Points pointsOf(const img::Image& image) {
  Points points;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.getPixel(x, y) != 0) {
        points.insert(std::make_pair(x, y));
      }
    }
  }
  return points;
}

TEST(ImageTest, NewImagesAreClearAndSized) {
  img::Image image(3, 2);
  EXPECT_EQ(3, image.width());
  EXPECT_EQ(2, image.height());
  EXPECT_TRUE(pointsOf(image).empty());

  img::Image none(0, 0);
  EXPECT_EQ(0, none.width());
}

TEST(ImageTest, ImpossibleSizesThrow) {
  for (const std::pair<int, int>& size :
       std::vector<std::pair<int, int> >{{-1, 4}, {4, -1}, {65536, 65536}}) {
    try {
      img::Image image(size.first, size.second);
      FAIL() << "made " << size.first << "x" << size.second;
    } catch (const lang::Exception& e) {
      EXPECT_EQ(
          "Invalid image size " + std::to_string(size.first) + "x" + std::to_string(size.second),
          messageOf(e));
    }
  }
}

TEST(ImageTest, PixelsOutsideTheImageAreIgnored) {
  img::Image image(3, 2);
  for (const std::pair<int, int>& point :
       std::vector<std::pair<int, int> >{{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {-100000, 5}}) {
    // Each point lies outside the 3 by 2 image on some axis, so none of them may be written.
    image.setPixel(point.first, point.second, INK);
  }
  EXPECT_TRUE(pointsOf(image).empty());
  image.setPixel(2, 1, INK);
  EXPECT_EQ(INK, image.getPixel(2, 1));
  EXPECT_EQ(Points({{2, 1}}), pointsOf(image));
}

TEST(ImageTest, LinesTakeTheSumOfTheDistancesInSteps) {
  struct Case {
    int x0, y0, x1, y1;
    Points expected;
  };
  // A line is expected to take |dx| + |dy| steps. From (-2,1) to (2,1) that is 4 steps at x -2,
  // -1, 0 and 1, and only 0 and 1 fall inside. Equal end points take 0 steps and draw nothing.
  const Case cases[] = {
      // 7 points; the first pixel twice, the end point never.
      {0, 0, 3, 4, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}}},
      {-2, 1, 2, 1, {{0, 1}, {1, 1}}},
      // (-0.5, 0.5) truncates toward zero, onto pixel 0, 0.
      {-1, 0, 0, 1, {{0, 0}}},
      {3, 3, 3, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
    img::Image image(5, 5);
    image.drawLine(c.x0, c.y0, c.x1, c.y1, INK);
    EXPECT_EQ(c.expected, pointsOf(image));
  }
}

TEST(ImageTest, CirclesPlotAroundTheirCentre) {
  img::Image image(41, 41);
  // A radius of 0 or below draws nothing.
  image.drawCircle(20, 20, 0, INK);
  image.drawCircle(20, 20, -5, INK);
  EXPECT_TRUE(pointsOf(image).empty());

  image.drawCircle(20, 20, 10, INK);
  const Points points = pointsOf(image);
  // (30, 20) is the point on the positive x axis at radius 10. The size bounds allow for points
  // that land on the same pixel.
  EXPECT_EQ(1u, points.count(std::make_pair(30, 20)));
  EXPECT_LE(points.size(), 63u);
  EXPECT_GE(points.size(), 50u);
  // Truncation moves a point by less than one pixel on each axis.
  for (const std::pair<int, int>& point : points) {
    const double distance = std::hypot(point.first - 20, point.second - 20);
    EXPECT_GE(distance, 10.0 - std::sqrt(2.0));
    EXPECT_LE(distance, 10.0 + std::sqrt(2.0));
  }

  img::Image clipped(4, 4);
  // A circle centred on the corner draws only its part inside the image, including (3, 0) on the
  // top edge.
  clipped.drawCircle(0, 0, 3, INK);
  EXPECT_EQ(1u, pointsOf(clipped).count(std::make_pair(3, 0)));
}

// A 4 by 4 texture, pitch 8 bytes; texel i has red i, green 15 - i and blue i mod 8.
struct Texture {
  unsigned short texels[16];
  Texture() {
    for (int i = 0; i < 16; ++i) {
      texels[i] = (unsigned short)(0xA000 | (i << 8) | ((15 - i) << 4) | (i & 7));
    }
  }
  static unsigned colour(int x, int y) {
    // Masking with 3 wraps the coordinate, so the 4 by 4 texture tiles the image.
    const unsigned i = unsigned((x & 3) + 4 * (y & 3));
    // Each 4-bit channel n widens to n * 17, so 15 becomes 0xFF. The texel's 0xA top nibble is not
    // carried over, and the expected alpha is 0xFF. Example: x 1, y 2 is texel 9, giving red 0x99,
    // green 0x66 and blue 0x11.
    return 0xFF000000u | (i * 17) << 16 | ((15 - i) * 17) << 8 | (i & 7) * 17;
  }
};

// The image a rule gives each pixel of (0 where the rule says nothing is drawn).
std::vector<unsigned> imageOf(int width, int height,
                              const std::function<unsigned(int, int)>& rule) {
  std::vector<unsigned> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back(rule(x, y));
    }
  }
  return pixels;
}

std::vector<unsigned> pixelsOf(const img::Image& image) {
  return imageOf(image.width(), image.height(),
                 [&image](int x, int y) { return image.getPixel(x, y); });
}

TEST(ImageTest, TexturedTrianglesMapTexelsAcrossTheirRows) {
  const Texture texture;
  img::Image image(16, 16);
  // Corners (0,0), (16,0), (0,16) use the same texture coordinates over 16 pixels, so each pixel
  // takes one texel and the texture repeats every 4 pixels.
  image.drawTexturedTriangle(0, 0, 16, 0, 0, 16, 0, 0, 16, 0, 0, 16, texture.texels, 4, 4, 8);
  // Row 0 meets the first corner only; row y spans columns 0 .. 15 - y.
  EXPECT_EQ(imageOf(16, 16,
                    [](int x, int y) { return y > 0 && x < 16 - y ? Texture::colour(x, y) : 0u; }),
            pixelsOf(image));
}

TEST(ImageTest, TexturedTrianglesAreClippedToTheImage) {
  // The triangle starts 8 rows above and 4 columns left of a 4-row image; its visible
  // rows lie beyond the first 4 rows of the triangle.
  const Texture texture;
  img::Image image(16, 4);
  // With the corners at (-4,-8), (12,-8) and (-4,8), image row y is triangle row y + 8 and still
  // starts 4 columns left of the image.
  image.drawTexturedTriangle(-4, -8, 12, -8, -4, 8, 0, 0, 16, 0, 0, 16, texture.texels, 4, 4, 8);
  EXPECT_EQ(imageOf(16, 4, [](int x, int y) { return x < 4 - y ? Texture::colour(x, y) : 0u; }),
            pixelsOf(image));
}

TEST(ImageTest, TallOrNarrowTrianglesAreNotDrawn) {
  const Texture texture;
  img::Image image(16, 16);
  // These are refused: a triangle 512 rows tall, one 1 pixel wide, a pitch of 0 and null texels.
  // Only the 511-row triangle below is drawn.
  image.drawTexturedTriangle(0, 0, 10, 0, 0, 512, 0, 0, 4, 0, 0, 4, texture.texels, 4, 4, 8);
  image.drawTexturedTriangle(0, 0, 1, 0, 0, 10, 0, 0, 4, 0, 0, 4, texture.texels, 4, 4, 8);
  image.drawTexturedTriangle(0, 0, 10, 0, 0, 10, 0, 0, 4, 0, 0, 4, texture.texels, 4, 4, 0);
  image.drawTexturedTriangle(0, 0, 10, 0, 0, 10, 0, 0, 4, 0, 0, 4, nullptr, 4, 4, 8);
  EXPECT_TRUE(pointsOf(image).empty());

  image.drawTexturedTriangle(0, 0, 10, 0, 0, 511, 0, 0, 4, 0, 0, 4, texture.texels, 4, 4, 8);
  EXPECT_NE(0u, image.getPixel(0, 1));
}

TEST(ImageTest, FullMipChainsHalveTheLargerSide) {
  // The expected count is the number of halvings that take the larger side to 1. For 300 that is
  // 300, 150, 75, 37, 18, 9, 4, 2, 1, which is 8; for 16384 it is 14.
  const int cases[][3] = {{1, 1, 0}, {0, 0, 0}, {256, 16, 8},  {300, 1, 8},
                          {3, 2, 1}, {1, 2, 1}, {16384, 8, 14}};
  for (const auto& c : cases) {
    EXPECT_EQ(c[2], img::Image::mipMapsInFullChain(c[0], c[1])) << c[0] << "x" << c[1];
  }
}

class ImageFileTest : public imgtest::ImageFiles {};

TEST_F(ImageFileTest, LoadsTheFirstSurfaceAsArgb) {
  ByteBuilder ntx;
  // An NTX header with version 259, 2 by 2, format code 3 (A8R8G8B8), no palette and no flags,
  // followed by four 32-bit pixels that must come back unchanged.
  ntx.u16le(259).u16le(2).u16le(2).u16le(3).u16le(0).u16le(0).u16le(0);
  ntx.u32le(0x11223344).u32le(0x55667788).u32le(0x99AABBCC).u32le(0xDDEEFF00);
  const img::Image image(lang::String(write("four.ntx", ntx.bytes).c_str()));
  EXPECT_EQ(2, image.width());
  EXPECT_EQ(2, image.height());
  EXPECT_EQ(std::vector<unsigned>({0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00}),
            pixelsOf(image));
}

TEST_F(ImageFileTest, CompressedTexturesNeverOverrunThePixels) {
  // A 1 by 1 PVRTC texture is stored as 32 bytes; the image holds 4.
  ByteBuilder pvr;
  pvr.u32le(52).u32le(1).u32le(1).u32le(0).u32le(0x18).u32le(32).u32le(2).zeros(20).u32le(1);
  pvr.raw(imgtest::Bytes(32, 0x5A));
  const img::Image image(lang::String(write("tiny.pvr", pvr.bytes).c_str()));
  // The single pixel takes the first four stored bytes, and none of the other 28 may land past it.
  EXPECT_EQ(0x5A5A5A5Au, image.getPixel(0, 0));
}

TEST_F(ImageFileTest, ReaderAndStreamErrorsPropagate) {
  // A missing file fails in the stream with an io::IOException.
  EXPECT_THROW({ img::Image image{lang::String((folder / "missing.ntx").c_str())}; },
               io::IOException);
  // Sixteen zero bytes under a .jpg name are refused with the reader's unsupported-format message,
  // which names the path.
  const std::string other = write("picture.jpg", imgtest::Bytes(16, 0));
  try {
    img::Image image{lang::String(other.c_str())};
    FAIL() << "read a jpg";
  } catch (const io::IOException& e) {
    EXPECT_EQ("Unsupported image file format while reading " + other, messageOf(e));
  }
}

}  // namespace
