/*
 * Tests the PNG path of img::ImageReader by writing PNGs with libpng from a Png description,
 * reading them back through the reader and comparing each pixel with expectedPixel, which computes
 * it independently of the reader. makePng fills the samples, encode packs them into rows and
 * writes the file through writeRows, and the PngTest fixture's file() and readArgb tie these
 * together. Other tests corrupt chosen bytes of a valid file and recompute CRCs so only the
 * intended field is wrong, feed a stream that throws partway, and run readers in a forked child to
 * measure how far its address space grows.
 */
#include "ImageReaderTestSupport.h"

#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using imgtest::Bytes;
using Format = gr::SurfaceFormat;

// What a test PNG holds: samples per channel in the file's bit depth, top row first.
struct Png {
  // Defaults give a 7 x 3 image; makePng has the same defaults.
  int width = 7;
  int height = 3;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  // Holds width * height * channels() values, pixel after pixel with the channels of a pixel
  // adjacent, as sample() indexes them.
  std::vector<unsigned> samples;
  std::vector<png_color> palette;
  std::vector<png_byte> paletteAlpha;  // tRNS of a palette image
  bool transparentColour = false;      // tRNS of a grey or RGB image
  png_color_16 transparent = {};
  bool ancillary = false;  // every chunk kind the reader has no use for

  // The default branch covers RGB with alpha and also any other colour type, which is counted as 4
  // channels.
  int channels() const {
    switch (colorType) {
      case PNG_COLOR_TYPE_GRAY:
      case PNG_COLOR_TYPE_PALETTE:
        return 1;
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
      case PNG_COLOR_TYPE_RGB:
        return 3;
      default:
        return 4;
    }
  }
  // For RGB 7 pixels wide, pixel (1,0) channel 2 is at (0 * 7 + 1) * 3 + 2 = 5.
  unsigned sample(int x, int y, int c) const { return samples[(y * width + x) * channels() + c]; }
};

// Metadata of every kind a PNG may carry, with values that would change the pixels if
// the reader applied them (gamma, significant bits, background).
void writeAncillaryChunks(png_structp write, png_infop info, const Png& png) {
  // Static char arrays give writable, lasting strings, since png_text's key, text and lang are
  // non-const char pointers.
  static char key[] = "Comment";
  static char text[] = "made by the image reader tests";
  static char language[] = "en";
  png_text texts[3] = {};
  // One text chunk of each form: uncompressed, zTXt and uncompressed iTXt; lang matters only for
  // the iTXt one.
  const int compressions[3] = {PNG_TEXT_COMPRESSION_NONE, PNG_TEXT_COMPRESSION_zTXt,
                               PNG_ITXT_COMPRESSION_NONE};
  for (int i = 0; i < 3; ++i) {
    texts[i].compression = compressions[i];
    texts[i].key = key;
    texts[i].text = text;
    texts[i].lang = language;
  }
  png_set_text(write, info, texts, 3);
  png_set_gAMA(write, info, 1.0 / 1.8);
  png_set_cHRM(write, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
  // Three significant bits per channel; a reader that honoured sBIT would alter the samples it
  // returns.
  png_color_8 significant = {3, 3, 3, 3, 3};
  png_set_sBIT(write, info, &significant);
  png_color_16 background = {1, 10, 20, 30, 40};
  png_set_bKGD(write, info, &background);
  png_set_pHYs(write, info, 2835, 2835, PNG_RESOLUTION_METER);
  png_set_oFFs(write, info, 5, 7, PNG_OFFSET_PIXEL);
  png_time time = {2020, 2, 29, 12, 30, 15};
  png_set_tIME(write, info, &time);
  png_byte exif[] = {'I', 'I', 42, 0, 8, 0, 0, 0};
  png_set_eXIf_1(write, info, sizeof exif, exif);
  static char paletteName[] = "suggested";
  png_sPLT_entry entries[2] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
  png_sPLT_t suggested = {paletteName, 8, entries, 2};
  png_set_sPLT(write, info, &suggested, 1);
  // hIST is written only for palette images, with one count per palette entry.
  if (!png.palette.empty()) {
    std::vector<png_uint_16> histogram(png.palette.size(), 3);
    png_set_hIST(write, info, histogram.data());
  }
  png_unknown_chunk unknown = {};
  std::memcpy(unknown.name, "vpAg", 5);
  png_byte data[] = {1, 2, 3, 4};
  unknown.data = data;
  unknown.size = sizeof data;
  unknown.location = PNG_HAVE_IHDR;
  // Asks libpng to keep unknown chunks, including the vpAg chunk set next, which is placed after
  // IHDR.
  png_set_keep_unknown_chunks(write, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
  png_set_unknown_chunks(write, info, &unknown, 1);
}

// libpng's writer, with nothing here that a long jump could skip.
bool writeRows(FILE* file, const Png& png, png_bytepp rows) {
  png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(write);
  // libpng long-jumps here on any error; the structs are freed and false reaches encode, which
  // reports it through EXPECT_TRUE.
  if (setjmp(png_jmpbuf(write))) {
    png_destroy_write_struct(&write, &info);
    return false;
  }
  png_init_io(write, file);
  png_set_IHDR(write, info, png.width, png.height, png.bitDepth, png.colorType,
               png.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // PLTE is set before either form of tRNS, and at most one tRNS form is used by the tests.
  if (!png.palette.empty()) {
    png_set_PLTE(write, info, png.palette.data(), int(png.palette.size()));
  }
  if (!png.paletteAlpha.empty()) {
    png_set_tRNS(write, info, png.paletteAlpha.data(), int(png.paletteAlpha.size()), nullptr);
  }
  if (png.transparentColour) {
    png_set_tRNS(write, info, nullptr, 0, &png.transparent);
  }
  if (png.ancillary) {
    writeAncillaryChunks(write, info, png);
  }
  // Order matters to libpng: info chunks, then every row, then the end chunk.
  png_write_info(write, info);
  png_write_image(write, rows);
  png_write_end(write, nullptr);
  png_destroy_write_struct(&write, &info);
  return true;
}

// The file's bytes: rows packed most significant bits first, 16-bit samples big-endian.
Bytes encode(const std::string& path, const Png& png) {
  // Worked example: 7 pixels of RGB at depth 8 is 168 bits, 21 bytes; 7 grey pixels at depth 1 is
  // 7 bits, rounded up to 1 byte.
  const int bitsPerRow = png.width * png.channels() * png.bitDepth;
  std::vector<Bytes> rows(png.height, Bytes((bitsPerRow + 7) / 8, 0));
  for (int y = 0; y < png.height; ++y) {
    int bit = 0;
    for (int x = 0; x < png.width; ++x) {
      for (int c = 0; c < png.channels(); ++c) {
        const unsigned v = png.sample(x, y, c);
        // At depth 16, bit is always a multiple of 16, so each sample takes two whole bytes.
        if (png.bitDepth == 16) {
          rows[y][bit / 8] = uint8_t(v >> 8);
          rows[y][bit / 8 + 1] = uint8_t(v);
        } else {
          // Rows start zeroed, so OR accumulates samples left to right; at depth 2 and bit 6 the
          // shift is 8 - 2 - 6 = 0, putting the fourth sample in the low bits.
          rows[y][bit / 8] = uint8_t(rows[y][bit / 8] | v << (8 - png.bitDepth - bit % 8));
        }
        bit += png.bitDepth;
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (Bytes& row : rows) {
    pointers.push_back(row.data());
  }
  // The file is written and then read back, so the returned bytes are exactly what is on disk and
  // tests can splice or corrupt them.
  FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = writeRows(file, png, pointers.data());
  std::fclose(file);
  EXPECT_TRUE(written);
  FILE* in = std::fopen(path.c_str(), "rb");
  Bytes bytes;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    bytes.push_back(uint8_t(c));
  }
  std::fclose(in);
  return bytes;
}

// Samples that use the whole range of the depth.
Png makePng(int colorType, int bitDepth, int width = 7, int height = 3) {
  Png png;
  png.width = width;
  png.height = height;
  png.colorType = colorType;
  png.bitDepth = bitDepth;
  // Sample values run from 0 to range - 1; range is 65536 at depth 16.
  const unsigned range = 1u << bitDepth;
  for (int i = 0; i < png.width * png.height * png.channels(); ++i) {
    // A deterministic scramble of the index, reduced modulo range so the samples spread over the
    // depth's values.
    png.samples.push_back(unsigned(i * 2654435761u >> 7) % range);
  }
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    // Exactly range entries, so every sample indexes a palette entry; png_byte wraps, so entry
    // 255's red is 1786 mod 256 = 250.
    for (unsigned i = 0; i < range; ++i) {
      png.palette.push_back({png_byte(i * 7 + 1), png_byte(255 - i), png_byte(i * 3)});
    }
  }
  return png;
}

// A sample of the file's depth as the 8 bits that the reader delivers.
unsigned eightBits(unsigned v, int depth) {
  // Sixteen-bit samples keep their high byte: 0x1234 gives 0x12.
  if (depth == 16) {
    return v >> 8;
  }
  // Lower depths scale to 0..255: depth 2 value 2 gives 2 * 255 / 3 = 170, depth 1 value 1 gives
  // 255, depth 8 is unchanged.
  return v * 255 / ((1u << depth) - 1);
}

// The A8R8G8B8 pixel that reading the file should give.
uint32_t expectedPixel(const Png& png, int x, int y) {
  const int d = png.bitDepth;
  const auto argb = [](unsigned a, unsigned r, unsigned g, unsigned b) {
    return uint32_t(a << 24 | r << 16 | g << 8 | b);
  };
  switch (png.colorType) {
    case PNG_COLOR_TYPE_GRAY: {
      const unsigned s = png.sample(x, y, 0);
      const unsigned g = eightBits(s, d);
      // The key compares the raw sample, not the scaled one, and applies only below or above depth
      // 8, matching the table's L8 case for 8-bit grey with tRNS.
      const bool keyed = png.transparentColour && d != 8 && s == png.transparent.gray;
      return argb(keyed ? 0 : 255, g, g, g);
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
      const unsigned g = eightBits(png.sample(x, y, 0), d);
      return argb(eightBits(png.sample(x, y, 1), d), g, g, g);
    }
    case PNG_COLOR_TYPE_RGB: {
      // An RGB transparent colour only makes pixels transparent at depth 16, as in the A8B8G8R8
      // case of the table.
      const bool keyed = png.transparentColour && d == 16 &&
                         png.sample(x, y, 0) == png.transparent.red &&
                         png.sample(x, y, 1) == png.transparent.green &&
                         png.sample(x, y, 2) == png.transparent.blue;
      return argb(keyed ? 0 : 255, eightBits(png.sample(x, y, 0), d),
                  eightBits(png.sample(x, y, 1), d), eightBits(png.sample(x, y, 2), d));
    }
    case PNG_COLOR_TYPE_PALETTE: {
      const unsigned i = png.sample(x, y, 0);
      const png_color& c = png.palette[i];
      // Palette entries past the end of paletteAlpha are opaque.
      const unsigned a = i < png.paletteAlpha.size() ? png.paletteAlpha[i] : 255;
      return argb(a, c.red, c.green, c.blue);
    }
    // RGB with alpha: channel 3 is alpha, placed in the top byte.
    default:
      return argb(eightBits(png.sample(x, y, 3), d), eightBits(png.sample(x, y, 0), d),
                  eightBits(png.sample(x, y, 1), d), eightBits(png.sample(x, y, 2), d));
  }
}

// file() writes the PNG at pathOf(name) and returns the path; encode's returned bytes are not
// needed here.
class PngTest : public imgtest::ImageFiles {
 protected:
  std::string file(const Png& png, const char* name = "image.png") {
    const std::string path = pathOf(name);
    encode(path, png);
    return path;
  }
};

TEST_F(PngTest, EveryColourTypeAndDepthWithAndWithoutTransparency) {
  const struct {
    int colorType;
    int depth;
    bool transparency;
    Format::SurfaceFormatType format;
  } cases[] = {
      {PNG_COLOR_TYPE_GRAY, 1, false, Format::L8},
      {PNG_COLOR_TYPE_GRAY, 2, false, Format::L8},
      {PNG_COLOR_TYPE_GRAY, 4, false, Format::L8},
      {PNG_COLOR_TYPE_GRAY, 8, false, Format::L8},
      {PNG_COLOR_TYPE_GRAY, 16, false, Format::L8},
      {PNG_COLOR_TYPE_GRAY, 1, true, Format::A8L8},
      {PNG_COLOR_TYPE_GRAY, 2, true, Format::A8L8},
      {PNG_COLOR_TYPE_GRAY, 4, true, Format::A8L8},
      {PNG_COLOR_TYPE_GRAY, 8, true, Format::L8},  // 8-bit grey ignores its tRNS
      {PNG_COLOR_TYPE_GRAY, 16, true, Format::A8L8},
      {PNG_COLOR_TYPE_RGB, 8, false, Format::B8G8R8},
      {PNG_COLOR_TYPE_RGB, 16, false, Format::B8G8R8},
      {PNG_COLOR_TYPE_RGB, 8, true, Format::B8G8R8},  // the transparent colour is ignored
      {PNG_COLOR_TYPE_RGB, 16, true, Format::A8B8G8R8},
      {PNG_COLOR_TYPE_PALETTE, 1, false, Format::B8G8R8},
      {PNG_COLOR_TYPE_PALETTE, 2, false, Format::B8G8R8},
      {PNG_COLOR_TYPE_PALETTE, 4, false, Format::B8G8R8},
      {PNG_COLOR_TYPE_PALETTE, 8, false, Format::P8},
      {PNG_COLOR_TYPE_PALETTE, 1, true, Format::A8B8G8R8},
      {PNG_COLOR_TYPE_PALETTE, 2, true, Format::A8B8G8R8},
      {PNG_COLOR_TYPE_PALETTE, 4, true, Format::A8B8G8R8},
      {PNG_COLOR_TYPE_PALETTE, 8, true, Format::P8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, Format::A8L8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, Format::A8L8},
      {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, Format::A8B8G8R8},
      {PNG_COLOR_TYPE_RGB_ALPHA, 16, false, Format::A8B8G8R8},
  };
  // Each case starts from a fresh Png, so transparency set for one case never leaks into the next.
  for (const auto& c : cases) {
    Png png = makePng(c.colorType, c.depth);
    if (c.transparency) {
      if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Palette entry 0 becomes fully transparent, entry 1 half transparent, the rest stay
        // opaque.
        png.paletteAlpha = {0, 128};
      } else {
        // The colour of pixel 1, so that some pixels match it.
        png.transparentColour = true;
        // Every key field takes pixel 1's samples; with one channel the min() calls clamp green
        // and blue to channel 0, with three they take channels 1 and 2.
        png.transparent.gray = png_uint_16(png.sample(1, 0, 0));
        png.transparent.red = png_uint_16(png.sample(1, 0, 0));
        png.transparent.green = png_uint_16(png.sample(1, 0, std::min(1, png.channels() - 1)));
        png.transparent.blue = png_uint_16(png.sample(1, 0, std::min(2, png.channels() - 1)));
      }
    }
    SCOPED_TRACE(testing::Message() << "colour type " << c.colorType << ", depth " << c.depth
                                    << (c.transparency ? ", tRNS" : ""));
    const auto image = readArgb(file(png), io::FILEFORMAT_PNG);
    EXPECT_EQ(image.format.type(), c.format);
    ASSERT_EQ(image.width, png.width);
    ASSERT_EQ(image.height, png.height);
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        ASSERT_EQ(image.argb[y * png.width + x], expectedPixel(png, x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(PngTest, InterlacedImagesReadAlike) {
  // 13 x 11 is not a multiple of the 8 x 8 Adam7 block, so the last block of each pass is partial.
  Png png = makePng(PNG_COLOR_TYPE_RGB_ALPHA, 8, 13, 11);
  png.interlaced = true;
  const auto image = readArgb(file(png), io::FILEFORMAT_PNG);
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      ASSERT_EQ(image.argb[y * png.width + x], expectedPixel(png, x, y)) << x << "," << y;
    }
  }
}

TEST_F(PngTest, PalettePngKeepsItsPalette) {
  Png png = makePng(PNG_COLOR_TYPE_PALETTE, 8);
  // Only 5 palette entries are kept, and samples are reduced modulo 5 so each indexes one of them.
  png.palette.resize(5);
  for (unsigned& s : png.samples) {
    s %= 5;
  }
  png.paletteAlpha = {10, 20, 30};
  const std::string path = file(png);
  io::FileInputStream in(path.c_str());
  img::ImageReader reader(&in, io::FILEFORMAT_PNG);
  EXPECT_EQ(reader.format().type(), Format::P8);
  // A8R8G8B8 entries sit in memory as blue, green, red, alpha, which the loop checks byte by byte.
  EXPECT_EQ(reader.paletteFormat().type(), Format::A8R8G8B8);
  const uint8_t* palette = static_cast<const uint8_t*>(reader.paletteData());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(palette[i * 4 + 0], png.palette[i].blue);
    EXPECT_EQ(palette[i * 4 + 1], png.palette[i].green);
    EXPECT_EQ(palette[i * 4 + 2], png.palette[i].red);
    EXPECT_EQ(palette[i * 4 + 3], i < 3 ? png.paletteAlpha[i] : 255);
  }
  // 1024 bytes is 256 entries of 4 bytes; entries 5 to 255 must be all 0xFF.
  for (int i = 5 * 4; i < 1024; ++i) {
    ASSERT_EQ(palette[i], 0xFF) << i;  // opaque white beyond the PLTE entries
  }
  // Delivered in its own format: the indices, unchanged.
  std::vector<uint8_t> indices(png.width * png.height);
  // Read in P8, the reader's own format, with no palette destination, so the indices arrive as
  // stored, already 0 to 4.
  reader.readSurface(indices.data(), png.width, png.width, png.height, Format::P8, nullptr,
                     Format::UNKNOWN);
  for (size_t i = 0; i < indices.size(); ++i) {
    ASSERT_EQ(indices[i], png.samples[i]);
  }
}

TEST_F(PngTest, SurfaceIsDeliveredOnceAndWithinItsSize) {
  const Png png = makePng(PNG_COLOR_TYPE_RGB_ALPHA, 8);
  const std::string path = file(png);
  io::FileInputStream in(path.c_str());
  img::ImageReader reader(&in, io::FILEFORMAT_PNG);
  // A single surface is announced, and the second readSurface below must fail.
  EXPECT_EQ(reader.surfaces(), 1);
  // A rectangle larger than the image: the rest of the destination stays untouched.
  std::vector<uint16_t> rgb565(10 * 5, 0xBEEF);
  // The destination is 10 x 5 two-byte pixels, a row being 20 bytes; the 7 x 3 image leaves
  // columns 7 to 9 and rows 3 and 4 at 0xBEEF.
  reader.readSurface(rgb565.data(), 20, 10, 5, Format::R5G6B5, nullptr, Format::UNKNOWN);
  const uint32_t first = expectedPixel(png, 0, 0);
  // R5G6B5 from the ARGB pixel: the top 5 bits of red, 6 of green and 5 of blue.
  EXPECT_EQ(rgb565[0], ((first >> 19 & 31) << 11) | ((first >> 10 & 63) << 5) | (first >> 3 & 31));
  EXPECT_EQ(rgb565[7], 0xBEEF);
  EXPECT_EQ(rgb565[3 * 10], 0xBEEF);
  EXPECT_EQ(reader.surfaceWidth(), png.width);

  EXPECT_THROW(
      reader.readSurface(rgb565.data(), 20, 10, 5, Format::R5G6B5, nullptr, Format::UNKNOWN),
      io::IOException);
}

// A stream that fails with an engine exception after some bytes, as a network stream may.
class FailingStream : public io::InputStream {
 public:
  // failAt is the byte count past which reads throw; a read that would cross it throws even if
  // part of it fits.
  FailingStream(const Bytes& bytes, int failAt) : data(bytes), limit(failAt) {}
  int read(void* buffer, int count) override {
    if (position + count > limit) {
      // The message records the position before the failing read.
      lang::throwError(io::IOException(lang::Format("connection lost at {0}", position)));
    }
    std::memcpy(buffer, data.data() + position, count);
    position += count;
    return count;
  }
  // Seeking always fails, so the reader can only go forward.
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return int(data.size()) - position; }
  lang::String toString() const override { return "failing stream"; }

 private:
  Bytes data;
  int limit;
  int position = 0;
};

TEST_F(PngTest, StreamExceptionsPassLibpngUnchanged) {
  const Png png = makePng(PNG_COLOR_TYPE_RGB, 8);
  const Bytes bytes = encode(pathOf("stream.png"), png);
  // 20 bytes fails inside the header chunk; size - 20 fails near the end of the image data.
  for (int failAt : {20, int(bytes.size()) - 20}) {
    FailingStream stream(bytes, failAt);
    try {
      img::ImageReader reader(&stream, io::FILEFORMAT_PNG);
      ADD_FAILURE() << "no exception at " << failAt;
    } catch (const io::IOException& e) {
      // The message must start with the stream's own text, showing the exception came through
      // libpng's error handling intact.
      EXPECT_EQ(imgtest::messageOf(e).rfind("connection lost at ", 0), 0u) << imgtest::messageOf(e);
    }
  }
}

// Recomputes the CRC of the chunk that starts (with its length) at offset.
void fixCrc(Bytes& b, size_t offset) {
  // The length is big-endian at offset; the CRC covers the 4 type bytes and length data bytes and
  // is stored after them, at offset + 8 + length.
  const size_t length = size_t(b[offset]) << 24 | size_t(b[offset + 1]) << 16 |
                        size_t(b[offset + 2]) << 8 | b[offset + 3];
  // crc32(0, nullptr, 0) returns zlib's initial CRC value.
  const uLong crc = crc32(crc32(0, nullptr, 0), &b[offset + 4], uInt(length + 4));
  for (int i = 0; i < 4; ++i) {
    b[offset + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
  }
}

TEST_F(PngTest, MalformedFiles) {
  const Png png = makePng(PNG_COLOR_TYPE_RGB, 8);
  const Bytes valid = encode(pathOf("valid.png"), png);
  // Each case gets its own copy of the valid file with one edit applied.
  const auto changed = [&](std::function<void(Bytes&)> change) {
    Bytes bytes = valid;
    change(bytes);
    return bytes;
  };
  // IHDR data starts at byte 16: width, height, depth, colour type, ...
  const struct {
    const char* what;
    Bytes bytes;
    const char* message;  // {0} stands for the file name; "" for any message naming it
  } cases[] = {
      {"seven bytes", Bytes(valid.begin(), valid.begin() + 7),
       "png_check_sig failed while loading \"{0}\". File is not png?"},
      {"not a png", changed([](Bytes& b) { b[1] = 'X'; }),
       "png_check_sig failed while loading \"{0}\". File is not png?"},
      {"IHDR CRC", changed([](Bytes& b) { b[29] ^= 0xFF; }),
       "IHDR: CRC error while loading \"{0}\""},
      {"colour type 5", changed([](Bytes& b) {
         // Byte 25 is the colour type (16 + 4 width + 4 height + 1 depth); 5 is not a defined PNG
         // colour type, and fixing the CRC leaves only that fault.
         b[25] = 5;
         fixCrc(b, 8);
       }),
       "Invalid IHDR data while loading \"{0}\""},
      {"damaged deflate data", changed([](Bytes& b) {
         // The first chunk after IHDR is IDAT; break its zlib header.
         b[33 + 8] = 0xFF;
         fixCrc(b, 33);
       }),
       ""},
      {"truncated IDAT", Bytes(valid.begin(), valid.end() - 30), ""},
      {"wider than a texture", changed([](Bytes& b) {
         // Width occupies bytes 16 to 19; with bytes 16 and 17 zero from the 7-wide image, 0x4001
         // is 16385, one past the reader's limit.
         b[18] = 0x40;
         b[19] = 0x01;  // 16385
         fixCrc(b, 8);
       }),
       "Image size 16385x3 of {0} not supported, at most 16384x16384"},
      // libpng itself refuses sizes far beyond a texture, before sizing its row buffers.
      {"as wide as libpng allows", changed([](Bytes& b) {
         // Bytes 17 to 19 as 01 00 00 make the width 65536.
         b[17] = 0x01;
         b[18] = 0x00;
         b[19] = 0x00;  // 65536
         fixCrc(b, 8);
       }),
       "Image size 65536x3 of {0} not supported, at most 16384x16384"},
      {"wider than libpng allows", changed([](Bytes& b) {
         // At 65537 the expected message is the IHDR rejection, not the reader's size message.
         b[17] = 0x01;
         b[18] = 0x00;
         b[19] = 0x01;  // 65537
         fixCrc(b, 8);
       }),
       "Invalid IHDR data while loading \"{0}\""},
      {"as tall as libpng allows", changed([](Bytes& b) {
         // Height occupies bytes 20 to 23; 01 00 00 in bytes 21 to 23 gives 65536.
         b[21] = 0x01;
         b[22] = 0x00;
         b[23] = 0x00;
         fixCrc(b, 8);
       }),
       "Image size 7x65536 of {0} not supported, at most 16384x16384"},
      {"taller than libpng allows", changed([](Bytes& b) {
         b[21] = 0x01;
         b[22] = 0x00;
         b[23] = 0x01;
         fixCrc(b, 8);
       }),
       "Invalid IHDR data while loading \"{0}\""},
  };
  for (const auto& c : cases) {
    const std::string path = write("bad.png", c.bytes);
    const std::string message = failureOf<io::IOException>(path, io::FILEFORMAT_PNG);
    // An empty expected message only requires the failure text to name the file's path.
    if (*c.message) {
      EXPECT_EQ(message, imgtest::named(c.message, path)) << c.what;
    } else {
      EXPECT_NE(message.find(path), std::string::npos) << c.what << ": " << message;
    }
  }
}

TEST_F(PngTest, MetadataChunksChangeNoPixel) {
  Png palette = makePng(PNG_COLOR_TYPE_PALETTE, 8);
  palette.paletteAlpha = {0, 128};
  const Png cases[] = {makePng(PNG_COLOR_TYPE_RGB, 8),     makePng(PNG_COLOR_TYPE_RGB_ALPHA, 8),
                       makePng(PNG_COLOR_TYPE_GRAY, 16),   makePng(PNG_COLOR_TYPE_GRAY_ALPHA, 8),
                       makePng(PNG_COLOR_TYPE_PALETTE, 4), palette};
  // Taken by value so ancillary can be switched on in the copy; both reads must equal the same
  // expected pixels and format.
  for (Png png : cases) {
    SCOPED_TRACE(testing::Message()
                 << "colour type " << png.colorType << ", depth " << png.bitDepth);
    const auto plain = readArgb(file(png, "plain.png"), io::FILEFORMAT_PNG);
    png.ancillary = true;
    const auto annotated = readArgb(file(png, "annotated.png"), io::FILEFORMAT_PNG);
    EXPECT_EQ(annotated.format.type(), plain.format.type());
    ASSERT_EQ(annotated.argb.size(), plain.argb.size());
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        ASSERT_EQ(annotated.argb[y * png.width + x], expectedPixel(png, x, y)) << x << "," << y;
      }
    }
  }
}

// A value of /proc/self/status in kB.
long statusKb(const char* field) {
  // Every line is scanned and the last match wins; -1 remains if the file cannot be opened or the
  // field is absent, and atol skips the spaces after the field name.
  FILE* status = std::fopen("/proc/self/status", "r");
  long value = -1;
  char line[256];
  while (status && std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, std::strlen(field)) == 0) {
      value = std::atol(line + std::strlen(field));
    }
  }
  if (status) {
    std::fclose(status);
  }
  return value;
}

// What an action did in a child process: its result text and the most memory it took.
struct ChildRun {
  std::string result;
  // Stays -1 when the child fails or its report cannot be parsed.
  long peakGrowthKb = -1;
};

// Runs the action in a child process and measures how far the child's address space
// (VmPeak) rose above its size (VmSize) when the action started. Address space counts
// every byte asked of the allocator, also the untouched pages of a block that libpng
// allocates and then fails to fill, which resident size (and so getrusage) never sees.
// AddressSanitizer reserves its shadow memory and heap regions when the process starts,
// so they are part of the starting size and drop out of the difference; and a child
// starts with its peak equal to its size, so nothing the test program did before counts.
ChildRun runInChild(const std::function<std::string()>& action) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    return {"no pipe"};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const long before = statusKb("VmSize:");
    const std::string result = action();
    const std::string report = std::to_string(statusKb("VmPeak:") - before) + "\n" + result;
    // The report is the growth in kB, a newline, then the result text; _exit skips exit handlers
    // and destructors inherited from the test program.
    const ssize_t written = ::write(pipeEnds[1], report.data(), report.size());
    _exit(written == ssize_t(report.size()) ? 0 : 1);
  }
  // The parent closes its write end so that the read loop sees end of file once the child exits.
  close(pipeEnds[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, size_t(n));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ChildRun run;
  const size_t end = report.find('\n');
  // A crash, a nonzero exit or a report without a newline yields "child failed: " with whatever
  // arrived, and a growth of -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || end == std::string::npos) {
    run.result = "child failed: " + report;
    return run;
  }
  run.peakGrowthKb = std::atol(report.c_str());
  run.result = report.substr(end + 1);
  return run;
}

// The message of the IOException that reading the file throws.
std::string readFailure(const std::string& path) {
  // Distinguishes an IOException's message, any other exception and success, so each outcome is a
  // comparable string.
  try {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
  } catch (const io::IOException& e) {
    return vxtest::messageOf(e);
  } catch (...) {
    return "another exception";
  }
  return "no exception";
}

// A chunk with its length, type, data and CRC.
Bytes chunk(const char* type, const Bytes& data) {
  vxtest::ByteBuilder b;
  b.u32be(uint32_t(data.size())).text(type).raw(data);
  // The CRC skips the 4 length bytes and covers type and data.
  const uLong crc = crc32(crc32(0, nullptr, 0), b.bytes.data() + 4, uInt(b.size() - 4));
  return b.u32be(uint32_t(crc)).bytes;
}

// 64 MiB, a sixteenth of the 1 GiB the chunks below claim.
const long MEMORY_BOUND_KB = 64 * 1024;

TEST_F(PngTest, ChunksClaimingAGigabyteAreRefusedInBoundedMemory) {
  // The signature and header of a 1 x 1 RGB image, then a chunk that claims 1 GiB and
  // ends after 16 bytes of text: 57 bytes in all.
  const Bytes valid = encode(pathOf("small.png"), makePng(PNG_COLOR_TYPE_RGB, 8, 1, 1));
  // The signature (8 bytes) and the IHDR chunk (25 bytes).
  const Bytes head(valid.begin(), valid.begin() + 33);
  // Sixteen bytes counting both NULs: "Comment", NUL, "hello!!", NUL.
  const char text[] = "Comment\0hello!!";
  // Text and metadata chunks, one the reader keeps, image data and an unknown chunk.
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "sPLT", "pCAL", "sCAL", "tRNS",
                           "PLTE", "IDAT", "vpAg"}) {
    SCOPED_TRACE(type);
    vxtest::ByteBuilder b;
    // 33 + 4 length + 4 type + 16 text = 57; the claimed length 1 << 30 is 1 GiB, far past the end
    // of the file.
    const Bytes bytes = b.raw(head).u32be(1u << 30).text(type).raw(Bytes(text, text + 16)).bytes;
    ASSERT_EQ(bytes.size(), 57u);
    const std::string path = write("claims.png", bytes);
    const ChildRun run = runInChild([&] { return readFailure(path); });
    // Every chunk kind must fail with a short-read message that names the file.
    EXPECT_EQ(run.result.rfind("Failed to read ", 0), 0u) << run.result;
    EXPECT_NE(run.result.find(path), std::string::npos) << run.result;
    EXPECT_GE(run.peakGrowthKb, 0);
    EXPECT_LT(run.peakGrowthKb, MEMORY_BOUND_KB);
  }
}

TEST_F(PngTest, LargeTextChunkIsSkippedWithoutBeingHeld) {
  // 24 MiB of real text between the header and the image data.
  const Png png = makePng(PNG_COLOR_TYPE_RGB, 8);
  const Bytes valid = encode(pathOf("valid.png"), png);
  // 24 MiB whose first 8 bytes are the keyword "Comment" and its NUL separator, the rest 'x'.
  Bytes text(24 << 20, 'x');
  std::memcpy(text.data(), "Comment", 8);
  // The tEXt chunk is spliced between IHDR (ending at byte 33) and the rest of the valid file.
  Bytes bytes(valid.begin(), valid.begin() + 33);
  const Bytes textChunk = chunk("tEXt", text);
  bytes.insert(bytes.end(), textChunk.begin(), textChunk.end());
  bytes.insert(bytes.end(), valid.begin() + 33, valid.end());
  const std::string path = write("annotated.png", bytes);
  // Pixels are checked inside the child, since only the result text travels back through the pipe.
  const ChildRun run = runInChild([&] {
    const auto image = readArgb(path, io::FILEFORMAT_PNG);
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        if (image.argb[y * png.width + x] != expectedPixel(png, x, y)) {
          return std::string("wrong pixel");
        }
      }
    }
    return std::string("pixels as written");
  });
  EXPECT_EQ(run.result, "pixels as written");
  EXPECT_GE(run.peakGrowthKb, 0);
  // Growth must stay under 4 MiB, a sixth of the chunk's size.
  EXPECT_LT(run.peakGrowthKb, 4 * 1024);
}

}  // namespace
