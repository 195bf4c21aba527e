/*
 * Checks img::ImageReader's BMP decoding against files assembled byte by byte. A Bmp value
 * describes the headers, palette and stored rows. encodeRows turns top-down rows of colours or
 * palette indices into the bottom-up stored form, and build lays out the file header, info header,
 * palette and padded rows. The BmpTest fixture writes the bytes to disk through
 * imgtest::ImageFiles. Each test reads the file back, either as ARGB through readArgb or through
 * an ImageReader on a FileInputStream, and compares pixels, formats or the refusal message.
 */
#include "ImageReaderTestSupport.h"

#include "io/IOException.h"
#include "lang/ByteTempBuffer.h"

#include <gtest/gtest.h>

namespace {

using imgtest::ByteBuilder;
using imgtest::Bytes;

// Colours whose channels are multiples of 8, so 16-bit pixels hold them exactly.
const uint32_t COLOURS[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0xF8F8F8};

// Describes a BMP for build. Once storedRows is filled, the defaults give a 3x2, 24-bit file with
// a 40-byte info header and no palette.
struct Bmp {
  int headerSize = 40;
  int width = 3;
  int height = 2;
  int bitsPerPixel = 24;
  int planes = 1;
  unsigned compression = 0;
  int colorsUsed = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<Bytes> storedRows;  // in file order (bottom row first), padded here
  // build pads only for a positive shift; a negative one just lowers the offset written, e.g. 54
  // becomes 44 for -10.
  int dataOffsetShift = 0;        // moves the pixel data offset
};

Bytes build(const Bmp& bmp) {
  // The 12-byte core header takes three-byte palette entries, the others four.
  const int entryBytes = bmp.headerSize == 12 ? 3 : 4;
  const int paletteBytes = int(bmp.palette.size()) * entryBytes;
  ByteBuilder b;
  // 0x4D42 written little-endian gives the bytes 'B', 'M'. The file size and reserved words stay
  // 0. The pixel data offset counts the 14-byte file header, the info header and the palette, e.g.
  // 14 + 40 + 6 * 4 = 78 for a six-colour palette.
  b.u16le(0x4D42).u32le(0).u32le(0).u32le(14 + bmp.headerSize + paletteBytes + bmp.dataOffsetShift);
  b.u32le(bmp.headerSize);
  if (bmp.headerSize == 12) {
    // The core header holds width and height as 16-bit values and has no compression or
    // colour-count fields.
    b.u16le(bmp.width).u16le(bmp.height).u16le(bmp.planes).u16le(bmp.bitsPerPixel);
  } else {
    b.u32le(bmp.width).u32le(bmp.height).u16le(bmp.planes).u16le(bmp.bitsPerPixel);
    // Compression, image size 0, 2835 pixels per metre in both directions, colours used, and
    // important colours 0.
    b.u32le(bmp.compression).u32le(0).u32le(2835).u32le(2835).u32le(bmp.colorsUsed).u32le(0);
    // Zeros fill any header larger than 40 bytes, e.g. 24 for a 64-byte one.
    b.zeros(bmp.headerSize - 40);
  }
  for (uint32_t colour : bmp.palette) {
    // Entries go out blue, green, red, with a zero fourth byte unless the header is the core one.
    b.u8(colour).u8(colour >> 8).u8(colour >> 16);
    if (entryBytes == 4) {
      b.u8(0);
    }
  }
  if (bmp.dataOffsetShift > 0) {
    b.zeros(bmp.dataOffsetShift);
  }
  for (Bytes row : bmp.storedRows) {
    // The padding goes onto a copy of the row, so Bmp keeps the unpadded rows: the 9 bytes of a
    // 3-pixel 24-bit row become 12.
    while (row.size() % 4) {
      row.push_back(0);
    }
    b.raw(row);
  }
  return b.bytes;
}

// Encodes top-down rows of colours (or of palette indices) at a bit depth, bottom row first.
std::vector<Bytes> encodeRows(const std::vector<std::vector<uint32_t>>& rows, int bits) {
  std::vector<Bytes> stored;
  // Walking from the last row makes the picture's top row the last one stored.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    Bytes bytes;
    for (size_t x = 0; x < row->size(); ++x) {
      const uint32_t v = (*row)[x];
      switch (bits) {
        case 4:
          if (x % 2 == 0) {
            // Two 4-bit indices share a byte, the even pixel in the high nibble. An odd last pixel
            // leaves the low nibble 0, so 9 pixels take 5 bytes.
            bytes.push_back(uint8_t(v << 4));
          } else {
            bytes.back() = uint8_t(bytes.back() | v);
          }
          break;
        case 8:
          bytes.push_back(uint8_t(v));
          break;
        case 16: {
          // Keeps the top five bits of each channel in 1-5-5-5 order, stored little-endian:
          // 0x102030 gives 2 << 10 | 4 << 5 | 6 = 0x0886.
          const unsigned packed = ((v >> 19) & 31) << 10 | ((v >> 11) & 31) << 5 | ((v >> 3) & 31);
          bytes.push_back(uint8_t(packed));
          bytes.push_back(uint8_t(packed >> 8));
          break;
        }
        default:
          // 24 and 32 bits store blue, green, red, so 0x102030 becomes the bytes 30 20 10.
          bytes.push_back(uint8_t(v));
          bytes.push_back(uint8_t(v >> 8));
          bytes.push_back(uint8_t(v >> 16));
          if (bits == 32) {
            bytes.push_back(0x5A);  // the unused byte is ignored
          }
      }
    }
    stored.push_back(bytes);
  }
  return stored;
}

class BmpTest : public imgtest::ImageFiles {
 protected:
  std::string file(const Bmp& bmp) { return write("image.bmp", build(bmp)); }
};

TEST_F(BmpTest, EveryHeaderSizeAndDepthGivesTheSameColours) {
  const std::vector<std::vector<uint32_t>> colours = {{COLOURS[0], COLOURS[1], COLOURS[2]},
                                                      {COLOURS[3], COLOURS[4], COLOURS[5]}};
  const std::vector<std::vector<uint32_t>> indices = {{0, 1, 2}, {3, 4, 5}};
  const struct {
    int headerSize;
    int bits;
    gr::SurfaceFormat::SurfaceFormatType format;
  } cases[] = {
      {12, 8, gr::SurfaceFormat::P8},        {12, 24, gr::SurfaceFormat::R8G8B8},
      {40, 4, gr::SurfaceFormat::P4},        {40, 8, gr::SurfaceFormat::P8},
      {40, 16, gr::SurfaceFormat::R5G5B5},   {40, 24, gr::SurfaceFormat::R8G8B8},
      {40, 32, gr::SurfaceFormat::X8R8G8B8}, {64, 8, gr::SurfaceFormat::P8},
      {64, 24, gr::SurfaceFormat::R8G8B8},
  };
  for (const auto& c : cases) {
    Bmp bmp;
    bmp.headerSize = c.headerSize;
    bmp.bitsPerPixel = c.bits;
    // Depths up to 8 store the indices 0..5 into the six-colour palette, so every case must decode
    // to the same six ARGB values.
    if (c.bits <= 8) {
      bmp.palette.assign(COLOURS, COLOURS + 6);
      if (c.headerSize == 12) {
        bmp.palette.resize(256, 0);  // core headers always carry 256 entries
      } else {
        // With six colours used, the longer headers carry just the six stored entries, and the
        // data offset shrinks to match.
        bmp.colorsUsed = 6;
      }
      bmp.storedRows = encodeRows(indices, c.bits);
    } else {
      bmp.storedRows = encodeRows(colours, c.bits);
    }
    const auto image = readArgb(file(bmp), io::FILEFORMAT_BMP);
    SCOPED_TRACE(testing::Message() << "header " << c.headerSize << ", " << c.bits << " bits");
    EXPECT_EQ(image.format.type(), c.format);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    for (int i = 0; i < 6; ++i) {
      // Alpha is expected opaque in every case, including 32 bits, where the stored fourth byte is
      // 0x5A.
      EXPECT_EQ(image.argb[i], 0xFF000000u | COLOURS[i]) << "pixel " << i;
    }
  }
}

TEST_F(BmpTest, FirstStoredRowLandsAtTheBottom) {
  Bmp bmp;
  bmp.width = 1;
  bmp.height = 3;
  // Raw rows bypass encodeRows: {1, 2, 3} is blue 1, green 2, red 3.
  bmp.storedRows = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};  // one pixel and a byte of padding each
  const std::string path = file(bmp);
  EXPECT_EQ(build(bmp).size(), 14u + 40 + 3 * 4);
  const auto image = readArgb(path, io::FILEFORMAT_BMP);
  // The first stored row, 0xFF030201, comes out last because it is the bottom of the picture.
  EXPECT_EQ(image.argb, (std::vector<uint32_t>{0xFF090807, 0xFF060504, 0xFF030201}));
}

TEST_F(BmpTest, FourBitRowsArePaddedToFourBytes) {
  Bmp bmp;
  bmp.width = 9;
  bmp.height = 2;
  bmp.bitsPerPixel = 4;
  bmp.palette.assign(16, 0);
  for (int i = 0; i < 16; ++i) {
    bmp.palette[i] = uint32_t(i * 0x111111);
  }
  bmp.storedRows = encodeRows({{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}, 4);
  ASSERT_EQ(bmp.storedRows[0].size(), 5u);  // padded to 8 by the builder
  const auto image = readArgb(file(bmp), io::FILEFORMAT_BMP);
  // Entry i is i * 0x111111, so index 1 reads 0xFF111111 and index 9 reads 0xFF999999. The second
  // row starts at pixel 9 with the reversed indices.
  EXPECT_EQ(image.argb[0], 0xFF111111u);
  EXPECT_EQ(image.argb[8], 0xFF999999u);  // the last, odd pixel of the row
  EXPECT_EQ(image.argb[9], 0xFF999999u);
  EXPECT_EQ(image.argb[17], 0xFF111111u);
}

TEST_F(BmpTest, ColoursUsedLimitsThePalette) {
  Bmp bmp;
  bmp.bitsPerPixel = 8;
  bmp.colorsUsed = 16;
  for (int i = 0; i < 16; ++i) {
    // Entry i is (i + 1) * 0x010203, so entry 15 is 0x102030. The indices 16 and 200 in the rows
    // lie past the 16 colours used.
    bmp.palette.push_back(0x010203 * uint32_t(i + 1));
  }
  bmp.storedRows = encodeRows({{0, 15, 16}, {200, 1, 2}}, 8);
  const std::string path = file(bmp);
  io::FileInputStream in(path.c_str());
  img::ImageReader reader(&in, io::FILEFORMAT_BMP);
  const uint8_t* palette = static_cast<const uint8_t*>(reader.paletteData());
  EXPECT_EQ(reader.paletteFormat().type(), gr::SurfaceFormat::X8B8G8R8);
  // The file stores entry 15 as 30 20 10 00; the reader gives its bytes back in X8B8G8R8 order.
  EXPECT_EQ(palette[15 * 4 + 0], 0x10);  // red first
  EXPECT_EQ(palette[15 * 4 + 2], 0x30);
  // Entries 16 to 255 of the 256 four-byte entries must read as zero.
  for (int i = 16 * 4; i < 1024; ++i) {
    ASSERT_EQ(palette[i], 0) << i;
  }
  uint32_t argb[6];
  reader.readSurface(argb, 12, 3, 2, gr::SurfaceFormat::A8R8G8B8, nullptr,
                     gr::SurfaceFormat::UNKNOWN);
  EXPECT_EQ(argb[1], 0xFF102030u);
  // Index 16 in the top row and index 200 at the start of the bottom row both decode as opaque
  // black, the colour of a zeroed entry.
  EXPECT_EQ(argb[2], 0xFF000000u);
  EXPECT_EQ(argb[3], 0xFF000000u);
}

TEST_F(BmpTest, SizeQueriesStayAfterTheOnlySurface) {
  Bmp bmp;
  bmp.storedRows = encodeRows({{1, 2, 3}, {4, 5, 6}}, 24);
  const std::string path = file(bmp);
  io::FileInputStream in(path.c_str());
  img::ImageReader reader(&in, io::FILEFORMAT_BMP);
  EXPECT_EQ(reader.surfaces(), 1);
  EXPECT_EQ(reader.mipLevels(), 1);
  uint8_t rgb[18];
  reader.readSurface(rgb, 9, 3, 2, gr::SurfaceFormat::R8G8B8, nullptr, gr::SurfaceFormat::UNKNOWN);
  // Pixel value 1 is stored as 01 00 00, so byte 0 is 1. The second row starts at pitch 9 with 4.
  EXPECT_EQ(rgb[0], 1);  // copied unchanged, top row first
  EXPECT_EQ(rgb[9], 4);
  // Width and height still answer after the one surface has been read.
  EXPECT_EQ(reader.surfaceWidth(), 3);
  EXPECT_EQ(reader.surfaceHeight(), 2);
}

TEST_F(BmpTest, WideRowsNeverOverrunTheScratchArena) {
  // One row of 65,536 bytes while another scratch block is alive: the arena cannot
  // serve it, and the reader must still decode it without writing past the arena.
  Bmp bmp;
  bmp.width = 16384;
  bmp.height = 2;
  bmp.bitsPerPixel = 32;
  std::vector<std::vector<uint32_t>> rows(2, std::vector<uint32_t>(16384));
  for (int x = 0; x < 16384; ++x) {
    rows[0][x] = uint32_t(x);
    rows[1][x] = uint32_t(x) << 8;
  }
  bmp.storedRows = encodeRows(rows, 32);
  const std::string path = file(bmp);
  lang::ByteTempBuffer held(1000);
  const auto image = readArgb(path, io::FILEFORMAT_BMP);
  // x = 16383 = 0x3FFF is stored as blue 0xFF and green 0x3F. The ignored 0x5A byte leaves alpha
  // at 0xFF.
  EXPECT_EQ(image.argb[16383], 0xFF003FFFu);
  EXPECT_EQ(image.argb[16384 + 16383], 0xFF3FFF00u);
}

TEST_F(BmpTest, RowsBeyondTheCallersRectangleAreNotWritten) {
  Bmp bmp;
  bmp.storedRows = encodeRows({{1, 2, 3}, {4, 5, 6}}, 24);
  const std::string path = file(bmp);
  io::FileInputStream in(path.c_str());
  img::ImageReader reader(&in, io::FILEFORMAT_BMP);
  // A 2x1 rectangle with a pitch of 8 takes the left two pixels of the top row; the third element
  // must stay as it was.
  std::vector<uint32_t> argb(3, 0xDEADBEEF);  // room for two pixels and a guard
  reader.readSurface(argb.data(), 8, 2, 1, gr::SurfaceFormat::A8R8G8B8, nullptr,
                     gr::SurfaceFormat::UNKNOWN);
  EXPECT_EQ(argb[0], 0xFF000001u);
  EXPECT_EQ(argb[1], 0xFF000002u);
  EXPECT_EQ(argb[2], 0xDEADBEEFu);
}

TEST_F(BmpTest, MalformedFiles) {
  const auto valid = [] {
    Bmp bmp;
    bmp.storedRows = encodeRows({{1, 2, 3}, {4, 5, 6}}, 24);
    return bmp;
  };
  const auto with = [&](std::function<void(Bmp&)> change) {
    Bmp bmp = valid();
    change(bmp);
    return build(bmp);
  };
  // The valid file's bytes after a change.
  const auto patched = [&](std::function<void(Bytes&)> change) {
    Bytes bytes = build(valid());
    change(bytes);
    return bytes;
  };
  // Each case pairs a name, the file's bytes and the expected message. Heights go out as 32-bit
  // values, so -2 becomes 0xFFFFFFFE, whose low 16 bits give 65534 rows, past the 16384 limit. For
  // -60000 the low 16 bits give 5536 rows, within the limit but far beyond the two stored rows, so
  // the read fails. The -10 shift puts the offset at 44, inside the 54 bytes of headers.
  expectRefused(
      "bad.bmp", io::FILEFORMAT_BMP,
      {
          {"signature", patched([](Bytes& b) { b[0] = 'X'; }),
           "BMP {0} header corrupted, id invalid"},
          {"header of 65 bytes", with([](Bmp& b) { b.headerSize = 65; }),
           "BMP {0} header corrupted, header wrong size"},
          {"header of 11 bytes", patched([](Bytes& b) { b[14] = 11; }),
           "BMP {0} header corrupted, header wrong size"},
          {"header of 52 bytes", with([](Bmp& b) { b.headerSize = 52; }),
           "BMP {0} header corrupted, invalid compression (0)"},
          {"core header of 16 bits", with([](Bmp& b) {
             b.headerSize = 12;
             b.bitsPerPixel = 16;
           }),
           "BMP {0} header corrupted, invalid bits per pixel (16)"},
          {"1 bit", with([](Bmp& b) { b.bitsPerPixel = 1; }),
           "BMP {0} header corrupted, invalid bits per pixel (1)"},
          {"planes", with([](Bmp& b) { b.planes = 2; }),
           "BMP {0} header corrupted, invalid planes (2)"},
          {"run-length compression", with([](Bmp& b) { b.compression = 1; }),
           "BMP {0} header corrupted, invalid compression (1)"},
          {"300 colours", with([](Bmp& b) {
             b.bitsPerPixel = 8;
             b.colorsUsed = 300;
           }),
           "BMP {0} header corrupted, invalid no of used colors (300)"},
          {"pixel data offset inside the header", with([](Bmp& b) { b.dataOffsetShift = -10; }),
           "BMP {0} header corrupted, invalid pixel data offset (44)"},
          {"pixel data offset past the end", patched([](Bytes& b) {
             // Bytes 10 and 11 are the low half of the data offset, 54 before the patch. The patch
             // makes it 0x7FFF = 32767, beyond the end of the file.
             b[10] = 0xFF;
             b[11] = 0x7F;
           }),
           "BMP {0} header corrupted, invalid pixel data offset (32767)"},
          {"ends inside the file header", Bytes{'B', 'M', 0, 0},
           "Failed to read 14 bytes from {0}"},
          {"ends inside the info header", patched([](Bytes& b) { b.resize(30); }),
           "Failed to read 36 bytes from {0}"},
          {"ends inside the pixels", patched([](Bytes& b) { b.resize(b.size() - 2); }),
           "Failed to read 12 bytes from {0}"},
          {"top-down, low 16 bits taken as a row count", with([](Bmp& b) { b.height = -2; }),
           "Image size 3x65534 of {0} not supported, at most 16384x16384"},
          {"top-down with fewer rows than the count", with([](Bmp& b) { b.height = -60000; }),
           "Failed to read 12 bytes from {0}"},
          {"wider than a texture", with([](Bmp& b) { b.width = 16385; }),
           "Image size 16385x2 of {0} not supported, at most 16384x16384"},
      });
}

}  // namespace
