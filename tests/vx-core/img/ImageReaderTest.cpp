/*
 * Checks how ImageReader behaves when it has no image to give. A default-built reader reports zero
 * size and surfaces, one mip level, unknown formats and no cube map, and reading a surface from it
 * throws. Building a reader over a stream for any of the listed kinds throws while the reader is
 * constructed, and the message names the stream.
 */
#include "ImageReaderTestSupport.h"

#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageReaderTest, AnEmptyReaderDescribesNothing) {
  const img::ImageReader reader;
  EXPECT_EQ(reader.surfaceWidth(), 0);
  EXPECT_EQ(reader.surfaceHeight(), 0);
  EXPECT_EQ(reader.mipLevels(), 1);
  EXPECT_EQ(reader.surfaces(), 0);
  EXPECT_EQ(reader.format().type(), gr::SurfaceFormat::UNKNOWN);
  EXPECT_EQ(reader.paletteFormat().type(), gr::SurfaceFormat::UNKNOWN);
  EXPECT_FALSE(reader.cubeMap());
}

TEST(ImageReaderTest, AnEmptyReaderHasNoSurfaceToRead) {
  img::ImageReader reader;
  uint32_t pixel = 0;
  try {
    reader.readSurface(&pixel, 4, 1, 1, gr::SurfaceFormat::A8R8G8B8, nullptr,
                       gr::SurfaceFormat::UNKNOWN);
    ADD_FAILURE() << "an empty reader delivered a surface";
  } catch (const io::IOException& e) {
    EXPECT_EQ(imgtest::messageOf(e), "Unsupported image file format while reading ");
  }
  // The failed read must leave the destination pixel as it was.
  EXPECT_EQ(pixel, 0u);
}

TEST(ImageReaderTest, KindsWithoutADecoderAreRefused) {
  const unsigned char bytes[32] = {'B', 'M'};
  // The bytes start with a BMP signature, so the refusal must come from the kind passed in and not
  // from the data.
  for (io::FileFormat kind : {io::FILEFORMAT_UNKNOWN, io::FILEFORMAT_JPG, io::FILEFORMAT_DDS,
                              io::FILEFORMAT_GIF, io::FILEFORMAT_WAV, io::FILEFORMAT_HGR}) {
    // Each pass gets a fresh stream, so no kind is handed a stream that an earlier pass already
    // read from.
    io::ByteArrayInputStream in(bytes, sizeof bytes);
    try {
      img::ImageReader reader(&in, kind);
      ADD_FAILURE() << "no exception for kind " << kind;
    } catch (const io::IOException& e) {
      EXPECT_EQ(imgtest::messageOf(e),
                "Unsupported image file format while reading ByteArrayInputStream");
    }
  }
}

}  // namespace
