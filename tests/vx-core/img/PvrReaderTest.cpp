/*
 * Checks that img::ImageReader reads PVR textures correctly: pixel types, mip chains, cube faces
 * and ETC1 data, plus the errors for unsupported types and broken files. Each test builds a file
 * in memory from a PvrHeader and appended pixel bytes, then writes it with the fixture's write().
 * It then opens the file through io::FileInputStream and reads surfaces one after another. Errors
 * are checked through the message text of the thrown exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageReaderTestSupport.h"
#include "img/ImageReader.h"
#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"

namespace {

using imgtest::ByteBuilder;
using imgtest::Bytes;
using imgtest::messageOf;

// Both bits are OR-ed into the flags word. CUBE_MAP is set alongside type 0x12 in the cube test,
// and ALPHA turns the two PVRTC types into their RGBA formats.
const unsigned CUBE_MAP = 0x1000;
const unsigned ALPHA = 0x8000;

// The defaults describe one 1x1 surface of type 0x12 with no extra mip levels and one face, so
// each test overrides only the fields it checks.
struct PvrHeader {
  unsigned headerSize = 52;
  unsigned width = 1;
  unsigned height = 1;
  unsigned mipMapCount = 0;
  unsigned flags = 0x12;
  unsigned bitCount = 32;
  unsigned faces = 1;

  // Writes thirteen little-endian 32-bit words, 52 bytes in all, which matches the default
  // headerSize. Height comes before width, and the word after flags is always zero. The caller
  // appends the pixel data.
  ByteBuilder bytes() const {
    ByteBuilder out;
    out.u32le(headerSize)
        .u32le(height)
        .u32le(width)
        .u32le(mipMapCount)
        .u32le(flags)
        .u32le(0)
        .u32le(bitCount);
    // Every test writes these fixed words unchanged, then the faces count as the last header word.
    out.u32le(0xFF).u32le(0xFF00).u32le(0xFF0000).u32le(0xFF000000).u32le(0x21525650).u32le(faces);
    return out;
  }
};

// size bytes counting up from first.
Bytes counting(int size, int first) {
  Bytes bytes(size_t(size), 0);
  for (int i = 0; i < size; ++i) {
    // The uint8_t cast wraps, so counting(300, 0) runs 0 to 255 and then starts again at 0.
    bytes[i] = uint8_t(first + i);
  }
  return bytes;
}

class PvrReaderTest : public imgtest::ImageFiles {};

TEST_F(PvrReaderTest, PixelTypesMapToEngineFormats) {
  struct Case {
    unsigned flags;
    gr::SurfaceFormat::SurfaceFormatType format;
  };
  // The low byte of flags selects the pixel type. The 0x0F00 case shows that ALPHA and other set
  // bits outside that byte still give A8R8G8B8 for type 0x1A.
  const Case cases[] = {
      {0x10, gr::SurfaceFormat::R4G4B4A4},
      {0x11, gr::SurfaceFormat::R5G5B5A1},
      {0x12, gr::SurfaceFormat::A8B8G8R8},
      {0x13, gr::SurfaceFormat::R5G6B5},
      {0x15, gr::SurfaceFormat::B8G8R8},
      {0x16, gr::SurfaceFormat::L8},
      {0x17, gr::SurfaceFormat::A8L8},
      {0x18, gr::SurfaceFormat::RGB_PVRTC_GL_2BPP},
      {0x18 | ALPHA, gr::SurfaceFormat::RGBA_PVRTC_GL_2BPP},
      {0x19, gr::SurfaceFormat::RGB_PVRTC_GL_4BPP},
      {0x19 | ALPHA, gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP},
      {0x1A, gr::SurfaceFormat::A8R8G8B8},
      {0x1A | ALPHA | 0x0F00, gr::SurfaceFormat::A8R8G8B8},
      {0x36, gr::SurfaceFormat::ETC1_RGB_4BPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    PvrHeader header;
    header.flags = c.flags;
    const gr::SurfaceFormat format(c.format);
    // getMemoryUsage(1, 1) appends exactly one 1x1 surface of the expected format, so the file
    // holds all the data the reader needs.
    const std::string path =
        write("type.pvr", header.bytes().zeros(format.getMemoryUsage(1, 1)).bytes);
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    EXPECT_EQ(c.format, reader.format().type());
    // None of these types carries a palette.
    EXPECT_EQ(gr::SurfaceFormat::UNKNOWN, reader.paletteFormat().type());
  }
}

TEST_F(PvrReaderTest, MipChainsStepDownToOnePixel) {
  PvrHeader header;
  header.width = 256;
  header.height = 64;
  header.mipMapCount = 8;
  header.flags = 0x19;
  header.bitCount = 4;
  // Each row gives width, height and stored byte count for one level. At 4 bits per pixel, 256x64
  // takes 256*64*4/8 = 8192 bytes, and each halving quarters that down to 32 bytes at 8x2. The
  // smaller levels still take 32 bytes each. mipMapCount 8 means 9 levels in all.
  const int levels[][3] = {{256, 64, 8192}, {128, 32, 2048}, {64, 16, 512},
                           {32, 8, 128},    {16, 4, 64},     {8, 2, 32},
                           {4, 1, 32},      {2, 1, 32},      {1, 1, 32}};
  ByteBuilder file = header.bytes();
  for (int level = 0; level < 9; ++level) {
    // Each level starts its counting at level*16, so a level read out of order would not match.
    file.raw(counting(levels[level][2], level * 16));
  }
  const std::string path = write("chain.pvr", file.bytes);
  io::FileInputStream in(path.c_str());
  img::ImageReader reader(&in, io::FILEFORMAT_PVR);
  EXPECT_EQ(9, reader.mipLevels());
  EXPECT_EQ(9, reader.surfaces());
  EXPECT_FALSE(reader.cubeMap());
  for (int level = 0; level < 9; ++level) {
    SCOPED_TRACE(level);
    const int width = reader.surfaceWidth();
    const int height = reader.surfaceHeight();
    EXPECT_EQ(levels[level][0], width);
    EXPECT_EQ(levels[level][1], height);
    // Asked for A8R8G8B8, PVRTC blocks still arrive as stored.
    Bytes out(size_t(width) * height * 4, 0xEE);
    reader.readSurface(out.data(), width * 4, width, height, gr::SurfaceFormat::A8R8G8B8, nullptr,
                       gr::SurfaceFormat::UNKNOWN);
    const Bytes storedBytes = counting(levels[level][2], level * 16);
    // Only the shorter range is compared. At level 0 that is the 8192 stored bytes against a
    // 65536-byte output; at 1x1 it is the 4 output bytes against 32 stored ones.
    const size_t stored = storedBytes.size() < out.size() ? storedBytes.size() : out.size();
    EXPECT_EQ(Bytes(storedBytes.begin(), storedBytes.begin() + stored),
              Bytes(out.begin(), out.begin() + stored));
  }
}

TEST_F(PvrReaderTest, CubeMapsComeFaceByFace) {
  PvrHeader header;
  header.width = 8;
  header.height = 8;
  header.mipMapCount = 2;
  header.flags = 0x12 | CUBE_MAP;
  header.faces = 6;
  ByteBuilder file = header.bytes();
  for (int face = 0; face < 6; ++face) {
    for (int size = 8; size >= 2; size /= 2) {
      // Each surface is filled with one byte, the file length so far modulo 251, so neighbouring
      // surfaces differ. Each face takes 256, 64 and 16 bytes.
      file.raw(Bytes(size_t(size) * size * 4, uint8_t(file.size() % 251)));
    }
  }
  const std::string path = write("cube.pvr", file.bytes);
  io::FileInputStream in(path.c_str());
  img::ImageReader reader(&in, io::FILEFORMAT_PVR);
  EXPECT_TRUE(reader.cubeMap());
  EXPECT_EQ(3, reader.mipLevels());
  EXPECT_EQ(18, reader.surfaces());
  // The offset starts after the 52-byte header and follows the write order: face by face, three
  // levels each. So file.bytes[offset] is always the fill byte of the surface just read.
  size_t offset = 52;
  for (int surface = 0; surface < 18; ++surface) {
    SCOPED_TRACE(surface);
    // surface % 3 is the level within the face, giving sizes 8, 4 and 2, then again for the next
    // face.
    const int size = 8 >> (surface % 3);
    EXPECT_EQ(surface, reader.surfaceIndex());
    EXPECT_EQ(size, reader.surfaceWidth());
    EXPECT_EQ(size, reader.surfaceHeight());
    Bytes out(size_t(size) * size * 4, 0);
    reader.readSurface(out.data(), size * 4, size, size, gr::SurfaceFormat::A8B8G8R8, nullptr,
                       gr::SurfaceFormat::UNKNOWN);
    EXPECT_EQ(Bytes(out.size(), file.bytes[offset]), out);
    offset += out.size();
  }
}

TEST_F(PvrReaderTest, RowsFollowThePixelFormatNotTheBitCount) {
  PvrHeader header;
  header.width = 2;
  header.height = 2;
  header.flags = 0x12;
  // A bitCount of 64 disagrees with the 32 bits per pixel of type 0x12, yet rows must still take 2
  // pixels * 4 bytes.
  header.bitCount = 64;
  const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::string path = write("bits.pvr", header.bytes().raw(rgba).bytes);
  const Image image = readArgb(path, io::FILEFORMAT_PVR);
  // Each stored group of four bytes becomes one ARGB word whose top byte is the fourth stored
  // byte: 1, 2, 3, 4 reads as 0x04010203.
  EXPECT_EQ(std::vector<uint32_t>({0x04010203, 0x08050607, 0x0C090A0B, 0x100D0E0F}), image.argb);
}

TEST_F(PvrReaderTest, Etc1IsDecodedUnlessAskedForAsStored) {
  PvrHeader header;
  header.width = 4;
  header.height = 4;
  header.flags = 0x36;
  header.bitCount = 4;
  const Bytes block = {0x84, 0x48, 0x21, 0x62, 0x00, 0xFF, 0x0F, 0xF0};
  const std::string path = write("etc.pvr", header.bytes().raw(block).bytes);

  {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    // One 4x4 ETC1 block is 8 bytes, so asking for ETC1 with an 8-byte pitch takes the stored
    // block exactly.
    Bytes stored(8, 0);
    reader.readSurface(stored.data(), 8, 4, 4, gr::SurfaceFormat::ETC1_RGB_4BPP, nullptr,
                       gr::SurfaceFormat::UNKNOWN);
    EXPECT_EQ(block, stored);
  }

  std::vector<uint32_t> decoded(16, 0);
  // Decodes the same block through copyPixels as a reference. The not-all-zero check keeps two
  // empty results from passing as equal.
  gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8)
      .copyPixels(decoded.data(), 16, gr::SurfaceFormat::UNKNOWN, nullptr,
                  gr::SurfaceFormat::ETC1_RGB_4BPP, block.data(), 8, gr::SurfaceFormat::UNKNOWN,
                  nullptr, 4, 4);
  EXPECT_NE(std::vector<uint32_t>(16, 0), decoded);
  EXPECT_EQ(decoded, readArgb(path, io::FILEFORMAT_PVR).argb);
}

TEST_F(PvrReaderTest, UnsupportedPixelTypesThrowPlainExceptions) {
  PvrHeader header;
  header.flags = 0x14;
  const std::string path = write("bad.pvr", header.bytes().zeros(4).bytes);
  try {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    ADD_FAILURE() << "the pixel type was accepted";
  } catch (const io::IOException& e) {
    ADD_FAILURE() << "an io::IOException: " << messageOf(e);
  } catch (const lang::Exception& e) {
    // The type appears in decimal: 0x14 is 20.
    EXPECT_EQ("Unsupported surface format 20 while reading PVR texture: " + path, messageOf(e));
  }
}

TEST_F(PvrReaderTest, MalformedHeadersAndShortFilesThrowNamingTheFile) {
  PvrHeader small;
  small.headerSize = 44;
  PvrHeader large;
  // small and large differ only in headerSize. large gets 64 zero bytes so that only the size
  // check, not a short read, can refuse it.
  large.headerSize = 60;
  PvrHeader empty;
  empty.width = 0;
  PvrHeader wide;
  wide.width = 16385;
  PvrHeader negative;
  // 0x80000000 would be negative as a signed int; the expected message prints it as 2.14748e+09.
  negative.height = 0x80000000u;
  PvrHeader tooManyLevels;
  tooManyLevels.width = 256;
  tooManyLevels.height = 64;
  // A longest side of 256 allows 9 levels, from 256 down to 1, but mipMapCount 9 asks for 10.
  tooManyLevels.mipMapCount = 9;
  PvrHeader endlessLevels;
  // 0xFFFFFFFF extra levels plus the first make 2^32, printed as 4.29497e+09.
  endlessLevels.mipMapCount = 0xFFFFFFFFu;
  PvrHeader noFaces;
  noFaces.faces = 0;
  PvrHeader sevenFaces;
  sevenFaces.faces = 7;
  PvrHeader chain;
  chain.width = 4;
  chain.height = 4;
  chain.mipMapCount = 2;
  // At 4 bytes per pixel the levels take 64, 16 and 4 bytes, which is 84 per face over two faces.
  chain.faces = 2;

  // Marks the cases refused by a header check, as opposed to those that end in a short read.
  const bool corrupted = true;
  // "header cut" has 3 bytes, too few for the 4-byte size word. "header rest cut" reads that word
  // as 52 and then lacks the remaining 48 bytes. The noFaces and sevenFaces files carry 4 and 28
  // bytes of data, so only the faces check can refuse them.
  expectRefused(
      "bad.pvr", io::FILEFORMAT_PVR,
      {
          {"header cut", Bytes(3, 52), "Failed to read 4 bytes from {0}"},
          {"header 44", small.bytes().bytes,
           "PVR {0} header corrupted, header size 44 instead of 52", corrupted},
          {"header 60", large.bytes().zeros(64).bytes,
           "PVR {0} header corrupted, header size 60 instead of 52", corrupted},
          {"header rest cut", Bytes({52, 0, 0, 0, 1, 0}), "Failed to read 48 bytes from {0}"},
          {"no width", empty.bytes().bytes, "PVR {0} header corrupted, size 0x1 outside 1 to 16384",
           corrupted},
          {"too wide", wide.bytes().bytes,
           "PVR {0} header corrupted, size 16385x1 outside 1 to 16384", corrupted},
          {"sign bit height", negative.bytes().bytes,
           "PVR {0} header corrupted, size 1x2.14748e+09 outside 1 to 16384", corrupted},
          {"10 levels of 256", tooManyLevels.bytes().bytes,
           "PVR {0} header corrupted, 10 mip levels for 256 pixels", corrupted},
          {"2^32 levels", endlessLevels.bytes().bytes,
           "PVR {0} header corrupted, 4.29497e+09 mip levels for 1 pixels", corrupted},
          {"no faces", noFaces.bytes().zeros(4).bytes,
           "PVR {0} header corrupted, 0 surfaces per level, 1 to 6 allowed", corrupted},
          {"seven faces", sevenFaces.bytes().zeros(28).bytes,
           "PVR {0} header corrupted, 7 surfaces per level, 1 to 6 allowed", corrupted},
          // Face 0 is 64 + 16 + 4 bytes; face 1's 4x4 level is where the data ends.
          {"data cut", chain.bytes().zeros(84 + 63).bytes, "Failed to read 64 bytes from {0}"},
          {"last level cut", chain.bytes().zeros(84 + 80 + 3).bytes,
           "Failed to read 4 bytes from {0}"},
      });
}

}  // namespace
