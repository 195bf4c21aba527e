// PowerVR texture files with the legacy 52-byte header (version 2): uncompressed, PVRTC
// and ETC1 pixels, mip levels and cube-map faces. The whole file is decoded into surface
// buffers at construction; readSurface hands them out face by face, level by level.

#include "img/ImageReader.h"

#include <climits>
#include <cstdint>

#include "img/img_Image.h"
#include "io/ByteReader.h"
#include "io/DataCorruptedException.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace img {

namespace {

const int HEADER_SIZE = 52;
const unsigned PIXEL_TYPE_MASK = 0xFF;
const unsigned CUBE_MAP_FLAG = 0x1000;
const unsigned ALPHA_FLAG = 0x8000;
const unsigned MAX_FACES = 6;

struct PixelType {
  unsigned type;
  gr::SurfaceFormat::SurfaceFormatType format;
  gr::SurfaceFormat::SurfaceFormatType formatWithAlpha;  // PVRTC with the alpha flag
};

const PixelType PIXEL_TYPES[] = {
    {0x10, gr::SurfaceFormat::R4G4B4A4, gr::SurfaceFormat::R4G4B4A4},
    {0x11, gr::SurfaceFormat::R5G5B5A1, gr::SurfaceFormat::R5G5B5A1},
    {0x12, gr::SurfaceFormat::A8B8G8R8, gr::SurfaceFormat::A8B8G8R8},
    {0x13, gr::SurfaceFormat::R5G6B5, gr::SurfaceFormat::R5G6B5},
    {0x15, gr::SurfaceFormat::B8G8R8, gr::SurfaceFormat::B8G8R8},
    {0x16, gr::SurfaceFormat::L8, gr::SurfaceFormat::L8},
    {0x17, gr::SurfaceFormat::A8L8, gr::SurfaceFormat::A8L8},
    {0x18, gr::SurfaceFormat::RGB_PVRTC_GL_2BPP, gr::SurfaceFormat::RGBA_PVRTC_GL_2BPP},
    {0x19, gr::SurfaceFormat::RGB_PVRTC_GL_4BPP, gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP},
    {0x1A, gr::SurfaceFormat::A8R8G8B8, gr::SurfaceFormat::A8R8G8B8},
    {0x36, gr::SurfaceFormat::ETC1_RGB_4BPP, gr::SurfaceFormat::ETC1_RGB_4BPP},
};

[[noreturn]] void throwCorrupted(io::InputStream* in, const char* pattern, double first,
                                 double second = 0, double third = 0) {
  lang::throwError(
      io::DataCorruptedException(lang::Format(pattern, in->toString(), first, second, third)));
}

int levelSize(int size, int level) {
  const int shifted = size >> level;
  return shifted > 0 ? shifted : 1;
}

}  // namespace

void ImageReader::readHeader_pvr() {
  unsigned char header[HEADER_SIZE];
  readFully(m_in, header, 4);
  io::ByteReader fields(header, HEADER_SIZE, [this](int offset, int) {
    throwCorrupted(m_in, "PVR {0} header corrupted at offset {1}", offset);
  });
  const unsigned headerSize = fields.u32le();
  if (headerSize != HEADER_SIZE) {
    throwCorrupted(m_in, "PVR {0} header corrupted, header size {1} instead of {2}", headerSize,
                   HEADER_SIZE);
  }
  readFully(m_in, header + 4, HEADER_SIZE - 4);
  const unsigned height = fields.u32le();
  const unsigned width = fields.u32le();
  const unsigned mipMapCount = fields.u32le();
  const unsigned flags = fields.u32le();
  fields.skip(28);  // bytes of data, bit count, the four channel masks, the "PVR!" tag
  const unsigned faces = fields.u32le();

  const unsigned pixelType = flags & PIXEL_TYPE_MASK;
  const PixelType* type = nullptr;
  for (const PixelType& candidate : PIXEL_TYPES) {
    if (candidate.type == pixelType) {
      type = &candidate;
    }
  }
  if (!type) {
    lang::throwError(lang::Exception(
        lang::Format("Unsupported surface format {0} while reading PVR texture: {1}", pixelType,
                     m_in->toString())));
  }
  const gr::SurfaceFormat format((flags & ALPHA_FLAG) ? type->formatWithAlpha : type->format);

  // Sizes and counts bound every buffer sized below, so a damaged header cannot ask for
  // more than the file's surfaces.
  const unsigned sizeLimit = gr::SurfaceFormat::MAX_SURFACE_SIZE;
  if (width < 1 || height < 1 || width > sizeLimit || height > sizeLimit) {
    throwCorrupted(m_in, "PVR {0} header corrupted, size {1}x{2} outside 1 to {3}", width, height,
                   sizeLimit);
  }
  checkSurfaceSize(m_in, int(width), int(height), format);
  // Levels from width x height down to 1 x 1, halving the larger side each time.
  const unsigned fullChainLevels = unsigned(Image::mipMapsInFullChain(int(width), int(height))) + 1;
  if (mipMapCount >= fullChainLevels) {
    throwCorrupted(m_in, "PVR {0} header corrupted, {1} mip levels for {2} pixels",
                   double(mipMapCount) + 1, width > height ? width : height);
  }
  if (faces < 1 || faces > MAX_FACES) {
    throwCorrupted(m_in, "PVR {0} header corrupted, {1} surfaces per level, 1 to {2} allowed",
                   faces, MAX_FACES);
  }

  m_height = int(height);
  m_width = int(width);
  m_mipLevels = int(mipMapCount) + 1;
  m_paletteFormat = gr::SurfaceFormat();
  m_cubeMap = (flags & CUBE_MAP_FLAG) != 0;
  m_surfaces = m_mipLevels * int(faces);
  // Rows are as long as the pixel format says; the header's bit count is not trusted.
  m_bitsPerPixel = format.bitsPerPixel();
  m_format = format;

  // A stream that knows its length shows a short file before anything is allocated; the
  // message names the surface that would fail to read, as reading it would.
  int64_t remaining = m_in->available();
  for (int face = 0; face < int(faces) && remaining >= 0; ++face) {
    for (int level = 0; level < m_mipLevels; ++level) {
      const int bytes =
          format.getMemoryUsage(levelSize(m_width, level), levelSize(m_height, level));
      if (bytes > remaining) {
        lang::throwError(io::IOException(
            lang::Format("Failed to read {0} bytes from {1}", bytes, m_in->toString())));
      }
      remaining -= bytes;
    }
  }

  m_surfaceBuffers.clear();
  m_surfaceBuffers.resize(m_surfaces, Surface());
  for (int face = 0; face < int(faces); ++face) {
    for (int level = 0; level < m_mipLevels; ++level) {
      Surface& surface = m_surfaceBuffers[face * m_mipLevels + level];
      surface.width = levelSize(m_width, level);
      surface.height = levelSize(m_height, level);
      surface.data.resize(format.getMemoryUsage(surface.width, surface.height), 0);
      readFully(m_in, surface.data.data(), surface.data.size());
    }
  }
}

}  // namespace img
