// Headers that claim images far larger than their files. A caller sizes the surface the
// header names before it reads the pixels (img::Image, textures), so such a file must fail
// while the reader is built, and the reader itself must not allocate for it either.

#include "ImageReaderTestSupport.h"

#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using imgtest::ByteBuilder;
using imgtest::Bytes;
using imgtest::messageOf;

// Peak resident memory of the process so far, in bytes.
long long peakResidentBytes() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024LL;
}

Bytes bmpHeader(int width, int height, int bits) {
  ByteBuilder b;
  b.u8('B').u8('M').u32le(54).u32le(0).u32le(54);
  b.u32le(40).u32le(unsigned(width)).u32le(unsigned(height)).u16le(1).u16le(unsigned(bits));
  b.u32le(0).u32le(0).u32le(0).u32le(0).u32le(0).u32le(0);
  return b.bytes;
}

Bytes tgaHeader(int imageType, int width, int height, int depth) {
  ByteBuilder b;
  b.u8(0).u8(0).u8(unsigned(imageType)).u16le(0).u16le(0).u8(0).u16le(0).u16le(0);
  b.u16le(unsigned(width)).u16le(unsigned(height)).u8(unsigned(depth)).u8(0);
  return b.bytes;
}

void pngChunk(ByteBuilder& out, const char* type, const Bytes& data) {
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  const uLong crc = crc32(0, typed.data(), uInt(typed.size()));
  const unsigned length = unsigned(data.size());
  out.u8(length >> 24).u8(length >> 16).u8(length >> 8).u8(length).raw(typed);
  out.u8(unsigned(crc >> 24)).u8(unsigned(crc >> 16)).u8(unsigned(crc >> 8)).u8(unsigned(crc));
}

// A PNG of the given size whose image data are the zlib stream of raw (filter bytes
// included, as the format stores them).
Bytes png(unsigned width, unsigned height, int bitDepth, int colorType, const Bytes& raw) {
  ByteBuilder ihdr;
  ihdr.u8(width >> 24).u8(width >> 16).u8(width >> 8).u8(width);
  ihdr.u8(height >> 24).u8(height >> 16).u8(height >> 8).u8(height);
  ihdr.u8(unsigned(bitDepth)).u8(unsigned(colorType)).u8(0).u8(0).u8(0);
  uLongf packedSize = compressBound(uLong(raw.size()));
  Bytes packed(packedSize);
  EXPECT_EQ(Z_OK, compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9));
  packed.resize(packedSize);
  ByteBuilder file;
  file.raw({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  pngChunk(file, "IHDR", ihdr.bytes);
  pngChunk(file, "IDAT", packed);
  pngChunk(file, "IEND", {});
  return file.bytes;
}

// What building a reader over the bytes throws ("" when it succeeds), and how much the
// process's peak memory grew meanwhile.
std::string openFailure(const Bytes& file, io::FileFormat kind, long long* growth) {
  io::ByteArrayInputStream in(file.data(), int(file.size()));
  const long long before = peakResidentBytes();
  std::string message;
  try {
    img::ImageReader reader(&in, kind);
  } catch (const io::IOException& e) {
    message = messageOf(e);
  }
  *growth = peakResidentBytes() - before;
  return message;
}

TEST(ImageReaderMalformedTest, HugeHeadersInShortFilesFailBeforeAnyAllocation) {
  // Each header claims 16384 x 16384 pixels: 0.75 to 1 GiB as stored or decoded.
  const Bytes tenRowsOf8 = Bytes(10, 0);
  struct Case {
    const char* name;
    io::FileFormat kind;
    Bytes file;
    std::string message;
  };
  const Case cases[] = {
      {"BMP, 32 bits", io::FILEFORMAT_BMP, bmpHeader(16384, 16384, 32),
       "Failed to read 65536 bytes from ByteArrayInputStream"},
      {"BMP, 24 bits with some rows", io::FILEFORMAT_BMP,
       ByteBuilder().raw(bmpHeader(16384, 16384, 24)).zeros(3 * 16384 * 2).bytes,
       "Failed to read 49152 bytes from ByteArrayInputStream"},
      {"TGA, 32 bits", io::FILEFORMAT_TGA, tgaHeader(2, 16384, 16384, 32),
       "Failed to read 65536 bytes from ByteArrayInputStream"},
      // Run-length rows need at least 128 packets of a count and a pixel each.
      {"TGA, run-length", io::FILEFORMAT_TGA,
       ByteBuilder().raw(tgaHeader(10, 16384, 16384, 32)).u8(0xFF).u32le(0).bytes,
       "Failed to read 1.04858e+07 bytes from ByteArrayInputStream"},
      {"PNG, RGBA", io::FILEFORMAT_PNG, png(16384, 16384, 8, 6, tenRowsOf8),
       "Not enough image data while loading \"ByteArrayInputStream\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    long long growth = 0;
    EXPECT_EQ(c.message, openFailure(c.file, c.kind, &growth));
    EXPECT_LT(growth, 64LL << 20);
  }
}

TEST(ImageReaderMalformedTest, FilesThatHoldTheirPixelsStillOpen) {
  // Exactly the rows a header asks for, the least run-length data that can cover them,
  // and a PNG compressed about as far as deflate goes.
  long long growth = 0;
  const Bytes bmp = ByteBuilder().raw(bmpHeader(3, 2, 24)).zeros(2 * 12).bytes;
  EXPECT_EQ("", openFailure(bmp, io::FILEFORMAT_BMP, &growth));
  const Bytes rle = ByteBuilder()
                        .raw(tgaHeader(9, 300, 2, 8))
                        .raw({0xFF, 1, 0xFF, 2, 0xAB, 3, 0xFF, 4, 0xFF, 5, 0xAB, 6})
                        .bytes;
  EXPECT_EQ("", openFailure(rle, io::FILEFORMAT_TGA, &growth));
  // 2048 x 2048 pixels of one bit: 4 MiB once widened to bytes, from about 500 bytes.
  const int rowBytes = 1 + 2048 / 8;
  const Bytes zeros(size_t(rowBytes) * 2048, 0);
  const Bytes dense = png(2048, 2048, 1, 0, zeros);
  ASSERT_LT(dense.size(), 1024u);
  EXPECT_EQ("", openFailure(dense, io::FILEFORMAT_PNG, &growth));
}

}  // namespace
