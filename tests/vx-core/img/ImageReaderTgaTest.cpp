/*
 * Tests the TGA path of ImageReader by building files byte by byte from a Tga description, writing
 * them to the fixture's temporary folder and reading the first surface back as A8R8G8B8. The cases
 * cover row order set by the descriptor, true-colour depths of 16, 24 and 32 bits, colour maps of
 * every entry size, greyscale, and run-length packets cut at the row end. They also cover
 * malformed headers and truncated data, each with the exact message and exception type expected.
 */
#include "ImageReaderTestSupport.h"

#include "io/IOException.h"

#include <gtest/gtest.h>

namespace {

using imgtest::ByteBuilder;
using imgtest::Bytes;

// Header fields of one file. The defaults describe a 2 by 2, uncompressed, 24-bit true-colour
// image (type 2) stored bottom-up, with no id and no colour map.
struct Tga {
  Bytes id;
  int colorMapType = 0;
  int imageType = 2;
  int firstEntry = 0;
  int mapLength = 0;
  int mapEntryBits = 0;
  int width = 2;
  int height = 2;
  int depth = 24;
  int descriptor = 0;
  Bytes map;     // colour-map entries as stored
  Bytes pixels;  // rows or run-length packets as stored
};

// Lays out the 18-byte header: id length, map type and image type; first entry, map length and
// entry bits; x and y origin written as zero; width, height, depth and descriptor. Every 16-bit
// field is little-endian, and the id, map and pixels follow in that order.
Bytes build(const Tga& tga) {
  ByteBuilder b;
  b.u8(unsigned(tga.id.size())).u8(tga.colorMapType).u8(tga.imageType);
  b.u16le(tga.firstEntry).u16le(tga.mapLength).u8(tga.mapEntryBits);
  b.u16le(0).u16le(0).u16le(tga.width).u16le(tga.height).u8(tga.depth).u8(tga.descriptor);
  b.raw(tga.id).raw(tga.map).raw(tga.pixels);
  return b.bytes;
}

// Pixels of 24 bits stored blue, green, red.
Bytes bgr(std::initializer_list<uint32_t> colours) {
  Bytes bytes;
  for (uint32_t c : colours) {
    // Low byte first, so 0x010203 is stored as 03 02 01, which the reader reports as 0xFF010203.
    bytes.push_back(uint8_t(c));
    bytes.push_back(uint8_t(c >> 8));
    bytes.push_back(uint8_t(c >> 16));
  }
  return bytes;
}

class TgaTest : public imgtest::ImageFiles {
 protected:
  Image read(const Tga& tga) {
    return readArgb(write("image.tga", build(tga)), io::FILEFORMAT_TGA);
  }
};

TEST_F(TgaTest, BottomUpUnlessTheDescriptorSaysTopDown) {
  Tga tga;
  tga.pixels = bgr({0x010203, 0x040506, 0x070809, 0x0A0B0C});
  tga.id = {'i', 'd', '!'};  // skipped
  auto image = read(tga);
  EXPECT_EQ(image.format.type(), gr::SurfaceFormat::R8G8B8);
  // Without descriptor bit 0x20 the first stored row is the bottom one, so stored row 1 (0x070809,
  // 0x0A0B0C) comes out on top.
  EXPECT_EQ(image.argb, (std::vector<uint32_t>{0xFF070809, 0xFF0A0B0C, 0xFF010203, 0xFF040506}));
  // Bit 0x20 marks top-down storage, so the rows come back in stored order.
  tga.descriptor = 0x20;
  image = read(tga);
  EXPECT_EQ(image.argb, (std::vector<uint32_t>{0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}));
}

TEST_F(TgaTest, TrueColourDepths) {
  Tga tga;
  tga.descriptor = 0x28;  // top-down, 8 alpha bits (not used)
  tga.width = 2;
  tga.height = 1;
  tga.depth = 32;
  // Stored blue, green, red, alpha: the first pixel has blue 1, green 2, red 3 and alpha 0x80, and
  // is read back as 0x80030201.
  tga.pixels = {0x01, 0x02, 0x03, 0x80, 0x04, 0x05, 0x06, 0x00};
  auto image = read(tga);
  EXPECT_EQ(image.format.type(), gr::SurfaceFormat::A8R8G8B8);
  EXPECT_EQ(image.argb, (std::vector<uint32_t>{0x80030201, 0x00060504}));

  tga.depth = 16;
  tga.descriptor = 0x20;
  tga.pixels = {0x1F, 0x00, 0x00, 0xFC};  // blue 31; the alpha bit and red 31
  image = read(tga);
  EXPECT_EQ(image.format.type(), gr::SurfaceFormat::R5G5B5);
  // Each 5-bit channel widens by a shift of 3, so 31 becomes 0xF8. Both pixels come out opaque
  // whether bit 15 is set or not.
  EXPECT_EQ(image.argb, (std::vector<uint32_t>{0xFF0000F8, 0xFFF80000}));
}

TEST_F(TgaTest, ColourMapsOfEveryEntrySize) {
  const struct {
    int bits;
    Bytes entry;  // one stored entry
    uint32_t argb;
  } cases[] = {
      {24, {0x30, 0x20, 0x10}, 0xFF102030},
      {32, {0x30, 0x20, 0x10, 0x40}, 0xFF102030},  // X8B8G8R8: the alpha byte is ignored
      {16, {0x1F, 0x7C}, 0xFFF800F8},              // red and blue 31, widened
      {15, {0xE0, 0x03}, 0xFF00F800},              // green 31
  };
  for (const auto& c : cases) {
    Tga tga;
    tga.colorMapType = 1;
    tga.imageType = 1;
    tga.mapLength = 2;
    tga.mapEntryBits = c.bits;
    // Index 0 is all zeros and index 1 is the case's entry, so pixels {1, 0} pick the entry first
    // and black second. For 16 bits, 0x7C1F has blue 31 in bits 0 to 4 and red 31 in bits 10 to
    // 14.
    tga.map = Bytes(c.entry.size(), 0);  // entry 0 is black
    tga.map.insert(tga.map.end(), c.entry.begin(), c.entry.end());
    tga.depth = 8;
    tga.width = 2;
    tga.height = 1;
    tga.pixels = {1, 0};
    const auto image = read(tga);
    EXPECT_EQ(image.format.type(), gr::SurfaceFormat::P8) << c.bits;
    EXPECT_EQ(image.argb, (std::vector<uint32_t>{c.argb, 0xFF000000})) << c.bits;
  }
}

TEST_F(TgaTest, SixteenBitColourMapHoldsRealColours) {
  Tga tga;
  tga.colorMapType = 1;
  tga.imageType = 1;
  tga.mapLength = 1;
  tga.mapEntryBits = 16;
  tga.map = {0x21, 0x04};  // red 1, green 1, blue 1
  tga.depth = 8;
  tga.width = 1;
  tga.height = 1;
  tga.pixels = {0};
  const std::string path = write("map16.tga", build(tga));
  io::FileInputStream in(path.c_str());
  img::ImageReader reader(&in, io::FILEFORMAT_TGA);
  // The palette keeps each 5-bit channel shifted left by 3, so 1 becomes 8, and it has a zero
  // fourth byte.
  const uint8_t* palette = static_cast<const uint8_t*>(reader.paletteData());
  EXPECT_EQ(palette[0], 8);
  EXPECT_EQ(palette[1], 8);
  EXPECT_EQ(palette[2], 8);
  EXPECT_EQ(palette[3], 0);
}

TEST_F(TgaTest, GreyscaleGetsAGreyPalette) {
  Tga tga;
  // Type 3 is greyscale. It is read as P8, and each value v appears as the opaque grey 0xFFvvvvvv.
  tga.imageType = 3;
  tga.depth = 8;
  tga.width = 3;
  tga.height = 1;
  tga.pixels = {0, 0x80, 0xFF};
  const auto image = read(tga);
  EXPECT_EQ(image.format.type(), gr::SurfaceFormat::P8);
  EXPECT_EQ(image.argb, (std::vector<uint32_t>{0xFF000000, 0xFF808080, 0xFFFFFFFF}));
}

TEST_F(TgaTest, RunLengthPacketsEndAtTheRowEnd) {
  Tga tga;
  // Type 10 is run-length true colour. A packet byte with the high bit set is a run of (low 7 bits
  // + 1) copies of one pixel; otherwise it is followed by that many raw pixels.
  tga.imageType = 10;
  tga.descriptor = 0x20;
  tga.width = 5;
  tga.height = 3;
  ByteBuilder packets;
  // Row 0: two raw pixels, then a run of 10 starting 3 pixels before the row end.
  packets.u8(0x01).raw(bgr({0x000001, 0x000002})).u8(0x80 | 9).raw(bgr({0x000003}));
  // Row 1: a raw packet of 7 whose last two values are dropped.
  packets.u8(0x06).raw(bgr({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16}));
  // Row 2: one run of exactly the row.
  packets.u8(0x80 | 4).raw(bgr({0x20}));
  tga.pixels = packets.bytes;
  const auto image = read(tga);
  // Row 0 keeps only 3 of the run's 10 pixels and row 1 starts a fresh packet, so nothing spills
  // across rows. Row 1 keeps 5 of its 7 raw values.
  EXPECT_EQ(image.argb,
            (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000003, 0xFF000003,
                                   0xFF000010, 0xFF000011, 0xFF000012, 0xFF000013, 0xFF000014,
                                   0xFF000020, 0xFF000020, 0xFF000020, 0xFF000020, 0xFF000020}));
}

TEST_F(TgaTest, RunLengthColourMappedAndThirtyTwoBit) {
  Tga tga;
  tga.imageType = 9;
  tga.colorMapType = 1;
  tga.mapLength = 2;
  tga.mapEntryBits = 24;
  tga.map = bgr({0x112233, 0x445566});
  tga.depth = 8;
  tga.width = 3;
  tga.height = 1;
  // Type 9 is run-length colour-mapped: 0x81 is a run of 2 of index 1, then 0x00 is one raw index,
  // 0.
  tga.pixels = {0x81, 1, 0x00, 0};
  EXPECT_EQ(read(tga).argb, (std::vector<uint32_t>{0xFF445566, 0xFF445566, 0xFF112233}));

  Tga rgba;
  rgba.imageType = 10;
  rgba.depth = 32;
  rgba.width = 2;
  rgba.height = 1;
  // A run of 2 of the 32-bit pixel blue 1, green 2, red 3, alpha 0x40.
  rgba.pixels = {0x81, 1, 2, 3, 0x40};
  EXPECT_EQ(read(rgba).argb, (std::vector<uint32_t>{0x40030201, 0x40030201}));
}

// Each case changes one thing in a valid 2 by 2, 24-bit file and expects a plain io::IOException
// with the given message.
TEST_F(TgaTest, MalformedFiles) {
  const auto valid = [] {
    Tga tga;
    tga.pixels = bgr({1, 2, 3, 4});
    return tga;
  };
  const auto with = [&](std::function<void(Tga&)> change) {
    Tga tga = valid();
    change(tga);
    return build(tga);
  };
  // The valid file announcing a colour map of length entries of bits each.
  const auto withMap = [&](int length, int bits, int firstEntry = 0) {
    // Only the header fields change: no map bytes are added, so any entries are taken from the
    // pixel bytes that follow.
    return with([=](Tga& t) {
      t.colorMapType = 1;
      t.mapLength = length;
      t.mapEntryBits = bits;
      t.firstEntry = firstEntry;
    });
  };
  // A nonzero first entry is reported as an invalid map length. The truncated map fails on a
  // single 3-byte entry, and truncated pixels fail on a 6-byte row of two 24-bit pixels.
  expectRefused(
      "bad.tga", io::FILEFORMAT_TGA,
      {
          {"colour-map type 2", with([](Tga& t) { t.colorMapType = 2; }),
           "Invalid bits per pixel in {0}"},
          {"depth 12", with([](Tga& t) { t.depth = 12; }), "Invalid bits per pixel in {0}"},
          {"depth 40", with([](Tga& t) { t.depth = 40; }), "Invalid bits per pixel in {0}"},
          {"descriptor 64", with([](Tga& t) { t.descriptor = 64; }),
           "Invalid bits per pixel in {0}"},
          {"run-length depth 0", with([](Tga& t) {
             t.imageType = 10;
             t.depth = 0;
           }),
           "RLE Targa ({0}) not supported with 4-bit images"},
          {"colour map of 257", withMap(257, 24), "Invalid color map length in {0}"},
          {"first entry 1", withMap(2, 24, 1), "Invalid color map length in {0}"},
          {"colour-map entries of 8 bits", withMap(2, 8), "Invalid bits per pixel in {0}"},
          {"colour-map entries of 40 bits", withMap(2, 40), "Invalid bits per pixel in {0}"},
          {"colour map announced but empty", with([](Tga& t) { t.colorMapType = 1; }),
           "Invalid color map type in {0}"},
          {"ends inside the header", Bytes{0, 0, 2, 0, 0}, "Failed to read 18 bytes from {0}"},
          {"ends inside the colour map", withMap(200, 24), "Failed to read 3 bytes from {0}"},
          {"ends inside the pixels", with([](Tga& t) { t.pixels.resize(t.pixels.size() - 1); }),
           "Failed to read 6 bytes from {0}"},
          {"ends inside a run-length row", with([](Tga& t) {
             // A run of one pixel whose value is cut off after two of its three bytes.
             t.imageType = 10;
             t.pixels = {0x80, 1, 2};
           }),
           "Failed to read 8 bytes from {0}"},
          {"ends between run-length packets", with([](Tga& t) {
             // One run of 2 fills row 0, and the file ends where row 1's first packet should be.
             t.imageType = 10;
             t.pixels = {0x81, 1, 2, 3};
           }),
           "Failed to read 8 bytes from {0}"},
      });
}

}  // namespace
