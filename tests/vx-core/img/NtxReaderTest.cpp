/*
 * Tests the NTX path of ImageReader. Files are built from a 14-byte header of seven little-endian
 * 16-bit words, followed by raw or Huffman16-compressed bodies, written to the fixture's folder
 * and read back through readSurface. The cases check direct-colour and palette images, conversion
 * to other formats, rectangles that differ from the stored size, compressed bodies and version
 * limits. They also check malformed files with their messages, and that sizes too large for the
 * data fail while the reader is constructed, before a caller allocates a surface.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ImageReaderTestSupport.h"
#include "img/ImageReader.h"
#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Huffman16.h"

namespace {

using imgtest::ByteBuilder;
using imgtest::Bytes;
using imgtest::messageOf;

// Versions 259 and 260 are accepted, as WrongVersionsAreRefused shows.
const unsigned VERSION = 259;
// The flag bit that marks a compressed body.
const unsigned COMPRESSED = 0x2;

// Writes version, width, height, format code, palette entry count, flags and a zero word. It
// returns the builder so a test can append the body.
ByteBuilder ntxHeader(unsigned version, int width, int height, unsigned format,
                      unsigned paletteEntries, unsigned flags) {
  ByteBuilder header;
  header.u16le(version)
      .u16le(width)
      .u16le(height)
      .u16le(format)
      .u16le(paletteEntries)
      .u16le(flags)
      .u16le(0);
  return header;
}

// The body packed as 16-bit words, low byte first, behind the word count.
Bytes compressedBody(Bytes body, int wordCount) {
  if (body.size() % 2) {
    body.push_back(0);
  }
  std::vector<unsigned short> words;
  for (size_t i = 0; i < body.size(); i += 2) {
    words.push_back((unsigned short)(body[i] | (body[i + 1] << 8)));
  }
  lang::Huffman16 coder;
  lang::Array<unsigned char> packed;
  coder.compress(words.data(), int(words.size()), &packed);
  ByteBuilder out;
  out.u32le(wordCount).raw(Bytes(packed.begin(), packed.end()));
  return out.bytes;
}

// 4 by 2 A8R8G8B8 pixels, stored blue, green, red, alpha.
Bytes argbPixels() {
  Bytes pixels;
  for (int i = 0; i < 32; ++i) {
    pixels.push_back(uint8_t(i * 7 + 1));
  }
  return pixels;
}

// 16 X8R8G8B8 palette entries followed by 8 indices.
Bytes paletteBody() {
  ByteBuilder body;
  for (int i = 0; i < 16; ++i) {
    body.u8(i * 16).u8(255 - i * 8).u8(i * 3).u8(0);
  }
  body.raw({15, 0, 3, 7, 1, 1, 12, 9});
  return body.bytes;
}

class NtxReaderTest : public imgtest::ImageFiles {
 protected:
  // Reads the one surface of a file in the given format and pitch.
  Bytes readAs(const std::string& path, gr::SurfaceFormat format, int width, int height,
               int pitch) {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::FILEFORMAT_NTX);
    Bytes out(size_t(pitch) * height, 0xEE);
    reader.readSurface(out.data(), pitch, width, height, format, nullptr,
                       gr::SurfaceFormat::UNKNOWN);
    return out;
  }
};

TEST_F(NtxReaderTest, DirectColourRowsArriveUnchanged) {
  const std::string path =
      write("argb.ntx", ntxHeader(VERSION, 4, 2, 3, 0, 0).raw(argbPixels()).bytes);
  io::FileInputStream in(path.c_str());
  img::ImageReader reader(&in, io::FILEFORMAT_NTX);
  EXPECT_EQ(gr::SurfaceFormat::A8R8G8B8, reader.format().type());
  EXPECT_EQ(gr::SurfaceFormat::UNKNOWN, reader.paletteFormat().type());
  EXPECT_EQ(4, reader.surfaceWidth());
  EXPECT_EQ(2, reader.surfaceHeight());
  EXPECT_EQ(1, reader.mipLevels());
  EXPECT_EQ(1, reader.surfaces());
  EXPECT_FALSE(reader.cubeMap());
  Bytes out(32, 0);
  reader.readSurface(out.data(), 16, 4, 2, gr::SurfaceFormat::A8R8G8B8, nullptr,
                     gr::SurfaceFormat::UNKNOWN);
  EXPECT_EQ(argbPixels(), out);
}

TEST_F(NtxReaderTest, BothVersionsAndTheKeptFlagReadAlike) {
  for (unsigned version : {259u, 260u}) {
    // 0xFFFD sets every flag bit except the compressed one.
    for (unsigned flags : {0u, 1u, 0xFFFDu}) {
      SCOPED_TRACE(testing::Message() << version << " " << flags);
      const std::string path =
          write("flags.ntx", ntxHeader(version, 4, 2, 3, 0, flags).raw(argbPixels()).bytes);
      EXPECT_EQ(argbPixels(), readAs(path, gr::SurfaceFormat::A8R8G8B8, 4, 2, 16));
    }
  }
}

TEST_F(NtxReaderTest, PaletteImagesExpandThroughTheirPalette) {
  const Bytes body = paletteBody();
  const std::string path = write("palette.ntx", ntxHeader(VERSION, 4, 2, 4, 16, 0).raw(body).bytes);
  {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::FILEFORMAT_NTX);
    EXPECT_EQ(gr::SurfaceFormat::P8, reader.format().type());
    EXPECT_EQ(gr::SurfaceFormat::X8R8G8B8, reader.paletteFormat().type());
    const unsigned char* palette = static_cast<const unsigned char*>(reader.paletteData());
    // The palette the reader exposes is the first 64 body bytes as stored.
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 64), Bytes(palette, palette + 64));
  }

  // The palette's own format, in its pitch: each pixel is its entry.
  Bytes expected;
  for (int i = 64; i < 72; ++i) {
    // Index k selects body bytes 4k to 4k + 3; the first index, 15, selects bytes 60 to 63.
    expected.insert(expected.end(), body.begin() + body[i] * 4, body.begin() + body[i] * 4 + 4);
  }
  EXPECT_EQ(expected, readAs(path, gr::SurfaceFormat::X8R8G8B8, 4, 2, 16));

  // Another format: the entries converted as the surface format converts them.
  Bytes converted(16, 0);
  // Converts the 8 expected X8R8G8B8 pixels to R5G6B5 at 2 bytes each, giving the 16 bytes the
  // reader must produce at pitch 8.
  gr::SurfaceFormat(gr::SurfaceFormat::R5G6B5)
      .copyPixels(converted.data(), gr::SurfaceFormat::UNKNOWN, nullptr,
                  gr::SurfaceFormat::X8R8G8B8, expected.data(), gr::SurfaceFormat::UNKNOWN, nullptr,
                  8);
  EXPECT_EQ(converted, readAs(path, gr::SurfaceFormat::R5G6B5, 4, 2, 8));
}

TEST_F(NtxReaderTest, OtherRectanglesGetTheStoredRowsClipped) {
  // A rectangle narrower, wider or taller than the image, in the stored format or the
  // palette's, takes each stored row's pixels at the start of its own rows.
  const Bytes pixels = argbPixels();
  const std::string argb = write("argb.ntx", ntxHeader(VERSION, 4, 2, 3, 0, 0).raw(pixels).bytes);
  // An A8R8G8B8 palette, so that conversion keeps the fourth byte as the direct case does.
  const std::string palette =
      write("palette.ntx", ntxHeader(VERSION, 4, 2, 3, 16, 0).raw(paletteBody()).bytes);
  const Bytes expanded = readAs(palette, gr::SurfaceFormat::A8R8G8B8, 4, 2, 16);
  const struct {
    const char* what;
    const std::string& path;
    gr::SurfaceFormat::SurfaceFormatType format;  // as stored: the direct cases' format
    const Bytes& rows;                            // the 4 by 2 image as 16-byte rows
    int width;
    int height;
  } cases[] = {
      {"narrower", argb, gr::SurfaceFormat::A8R8G8B8, pixels, 2, 2},
      {"wider", argb, gr::SurfaceFormat::A8R8G8B8, pixels, 6, 2},
      {"taller", argb, gr::SurfaceFormat::A8R8G8B8, pixels, 4, 3},
      {"narrower, through the palette", palette, gr::SurfaceFormat::A8R8G8B8, expanded, 3, 2},
      {"taller, through the palette", palette, gr::SurfaceFormat::A8R8G8B8, expanded, 4, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each of at most 2 stored rows gives its first min(width, 4) pixels, and everything else
    // stays 0xEE. For example, "wider" keeps bytes 16 to 23 of each 24-byte row, and "taller"
    // keeps its third row whole.
    const int pitch = c.width * 4;
    Bytes expected(size_t(pitch) * c.height, 0xEE);
    const int columns = c.width < 4 ? c.width : 4;
    for (int y = 0; y < 2 && y < c.height; ++y) {
      std::copy(c.rows.begin() + y * 16, c.rows.begin() + y * 16 + columns * 4,
                expected.begin() + y * pitch);
    }
    EXPECT_EQ(expected, readAs(c.path, c.format, c.width, c.height, pitch));
  }
}

TEST_F(NtxReaderTest, CompressedBodiesAreReadFromMemory) {
  // Five words hold the 10 bytes of a 5 by 2 L8 image.
  const Bytes luminance = {1, 2, 3, 4, 5, 250, 240, 230, 220, 210};
  // Format code 12 is L8, so the 10 luminance bytes of a 5 by 2 image are packed as 5 words.
  const std::string plain =
      write("l8.ntx",
            ntxHeader(VERSION, 5, 2, 12, 0, COMPRESSED).raw(compressedBody(luminance, 5)).bytes);
  EXPECT_EQ(luminance, readAs(plain, gr::SurfaceFormat::L8, 5, 2, 5));

  // An odd body: the byte past it in the last word is never read.
  const Bytes nine(luminance.begin(), luminance.begin() + 9);
  // A 3 by 3 L8 image needs 9 bytes, so the fifth word's high byte is padding.
  const std::string odd = write(
      "odd.ntx", ntxHeader(VERSION, 3, 3, 12, 0, COMPRESSED).raw(compressedBody(nine, 5)).bytes);
  EXPECT_EQ(nine, readAs(odd, gr::SurfaceFormat::L8, 3, 3, 3));

  const Bytes body = paletteBody();
  const std::string palette =
      write("palette.ntx",
            ntxHeader(VERSION, 4, 2, 4, 16, COMPRESSED | 1).raw(compressedBody(body, 36)).bytes);
  const std::string uncompressed =
      write("same.ntx", ntxHeader(VERSION, 4, 2, 4, 16, 0).raw(body).bytes);
  EXPECT_EQ(readAs(uncompressed, gr::SurfaceFormat::X8R8G8B8, 4, 2, 16),
            readAs(palette, gr::SurfaceFormat::X8R8G8B8, 4, 2, 16));
}

TEST_F(NtxReaderTest, WrongVersionsAreRefused) {
  expectRefused("bad.ntx", io::FILEFORMAT_NTX,
                {
                    {"258", ntxHeader(258, 4, 2, 3, 0, 0).raw(argbPixels()).bytes,
                     "NTX file {0} has incorrect version (258, expected to be from 259 to 260"},
                    {"261", ntxHeader(261, 4, 2, 3, 0, 0).raw(argbPixels()).bytes,
                     "NTX file {0} has incorrect version (261, expected to be from 259 to 260"},
                });
}

// The word count is written low byte first, so changing byte 0 changes the count. 257 palette
// entries of 4 bytes take 1028 bytes, plus the one index.
TEST_F(NtxReaderTest, MalformedFilesThrowNamingTheFile) {
  const Bytes luminance = {1, 2, 3, 4, 5, 6, 7, 8};
  const Bytes fourWords = compressedBody(luminance, 4);
  Bytes fiveClaimed = fourWords;
  fiveClaimed[0] = 5;  // the data decodes to 4 words only
  Bytes manyWords = fourWords;
  manyWords[0] = 200;  // more words than the 17 compressed bytes have bits

  const bool corrupted = true;
  // Unknown or unsupported formats and bad compressed bodies throw io::DataCorruptedException.
  // Truncation, the size limit and short reads of the palette (64 bytes), rows (4 by 2 by 4 = 32)
  // or word count (4) throw plain io::IOException.
  expectRefused(
      "bad.ntx", io::FILEFORMAT_NTX,
      {
          {"header cut", Bytes(10, 0), "Failed to read 14 bytes from {0}"},
          {"format 0", ntxHeader(VERSION, 1, 1, 0, 0, 0).u32le(0).bytes,
           "NTX file {0} has unknown pixel format (0)", corrupted},
          {"format 44", ntxHeader(VERSION, 1, 1, 44, 0, 0).u32le(0).bytes,
           "NTX file {0} has unknown pixel format (44)", corrupted},
          {"4-bit pixels", ntxHeader(VERSION, 2, 2, 10, 0, 0).u32le(0).bytes,
           "NTX file {0} has unsupported pixel format (P4)", corrupted},
          {"block pixels", ntxHeader(VERSION, 4, 4, 26, 0, 0).zeros(8).bytes,
           "NTX file {0} has unsupported pixel format (DXT1)", corrupted},
          {"257 entries", ntxHeader(VERSION, 1, 1, 4, 257, 0).zeros(1029).bytes,
           "NTX file {0} has 257 palette entries, at most 256 allowed", corrupted},
          {"8-byte entries", ntxHeader(VERSION, 1, 1, 36, 2, 0).zeros(17).bytes,
           "NTX file {0} has unsupported palette format (A16B16G16R16F)", corrupted},
          {"index entries", ntxHeader(VERSION, 1, 1, 11, 2, 0).zeros(3).bytes,
           "NTX file {0} has unsupported palette format (P8)", corrupted},
          {"too wide", ntxHeader(VERSION, 20000, 1, 12, 0, 0).bytes,
           "Image size 20000x1 of {0} not supported, at most 16384x16384"},
          {"palette cut", ntxHeader(VERSION, 4, 2, 4, 16, 0).zeros(40).bytes,
           "Failed to read 64 bytes from {0}"},
          {"rows cut", ntxHeader(VERSION, 4, 2, 3, 0, 0).zeros(31).bytes,
           "Failed to read 32 bytes from {0}"},
          {"word count cut", ntxHeader(VERSION, 2, 2, 12, 0, COMPRESSED).u16le(2).bytes,
           "Failed to read 4 bytes from {0}"},
          {"too few words", ntxHeader(VERSION, 4, 3, 12, 0, COMPRESSED).raw(fourWords).bytes,
           "NTX file {0} holds 8 bytes of image data, 12 expected", corrupted},
          {"words beyond the bits",
           ntxHeader(VERSION, 2, 4, 12, 0, COMPRESSED).raw(manyWords).bytes,
           "NTX file {0} cannot hold 200 words in 17 compressed bytes", corrupted},
          {"short decode", ntxHeader(VERSION, 2, 4, 12, 0, COMPRESSED).raw(fiveClaimed).bytes,
           "NTX file {0} decodes to 4 words, 5 expected", corrupted},
          {"bad compressed data",
           ntxHeader(VERSION, 2, 4, 12, 0, COMPRESSED).u32le(4).u8(1).u8(1).bytes,
           "NTX file {0} has corrupted compressed data: Huffman data truncated: 4 bytes needed, 2 "
           "present",
           corrupted},
      });
}

TEST_F(NtxReaderTest, ShortFilesAreRefusedBeforeTheCallerSizesASurface) {
  // A caller allocates the surface the header names before reading it: a few bytes
  // claiming 16384 x 16384 A8R8G8B8 pixels (1 GiB) must fail while the reader is built.
  struct Case {
    const char* name;
    Bytes file;
    std::string message;  // "" when only the throw is checked
  };
  Bytes cutIndices = paletteBody();
  cutIndices.pop_back();
  // The first file claims 16384 x 16384 x 4 bytes yet holds 4. The second is cut one byte into its
  // 8 indices.
  const Case cases[] = {
      {"huge header, no rows", ntxHeader(VERSION, 16384, 16384, 3, 0, 0).zeros(4).bytes, ""},
      {"one index missing", ntxHeader(VERSION, 4, 2, 4, 16, 0).raw(cutIndices).bytes,
       "Failed to read 8 bytes from " + folder / "short.ntx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = write("short.ntx", c.file);
    io::FileInputStream in(path.c_str());
    try {
      // Construction alone must throw, which shows that the indices are read in the constructor
      // and not in readSurface.
      img::ImageReader reader(&in, io::FILEFORMAT_NTX);
      ADD_FAILURE() << "the header was accepted";
    } catch (const io::IOException& e) {
      if (!c.message.empty()) {
        EXPECT_EQ(c.message, messageOf(e));
      }
    }
  }
}

TEST_F(NtxReaderTest, SizesBeyondAnIntAreRefusedBeforeAnyRead) {
  // 16384 x 16384 pixels of 16 bytes: 4 GiB.
  const std::string path =
      write("huge.ntx", ntxHeader(VERSION, 16384, 16384, 39, 0, COMPRESSED).u32le(0).bytes);
  io::FileInputStream in(path.c_str());
  EXPECT_THROW({ img::ImageReader reader(&in, io::FILEFORMAT_NTX); }, io::IOException);
}

}  // namespace
