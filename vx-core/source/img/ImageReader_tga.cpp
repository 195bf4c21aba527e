// Targa headers and run-length rows: colour-mapped, true-colour and greyscale images of
// 8, 16, 24 and 32 bits per pixel, stored bottom-up unless the descriptor says otherwise.

#include "img/ImageReader.h"

#include "io/ByteReader.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <cstdint>
#include <cstring>

namespace img {

namespace {

const int HEADER_SIZE = 18;
const int MAX_PIXEL_BYTES = 4;

[[noreturn]] void throwInvalid(io::InputStream* in, const char* pattern) {
  lang::throwError(io::IOException(lang::Format(pattern, in->toString())));
}

bool supportedDepth(int bits) {
  return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool supportedMapEntry(int bits) {
  return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

void ImageReader::readHeader_tga() {
  unsigned char header[HEADER_SIZE];
  readFully(m_in, header, HEADER_SIZE);
  io::ByteReader fields(header, HEADER_SIZE,
                        [this](int, int) { throwInvalid(m_in, "Invalid header in {0}"); });
  const int idLength = fields.u8();
  const int colorMapType = fields.u8();
  const int imageType = fields.u8();
  const int firstEntry = fields.u16le();
  const int mapLength = fields.u16le();
  const int mapEntryBits = fields.u8();
  fields.skip(4);  // origin
  const int width = fields.u16le();
  const int height = fields.u16le();
  const int depth = fields.u8();
  const int descriptor = fields.u8();

  if (colorMapType > 1 || depth % 8 != 0 || descriptor > 63) {
    throwInvalid(m_in, "Invalid bits per pixel in {0}");
  }
  if (imageType > 8 && depth < 8) {
    throwInvalid(m_in, "RLE Targa ({0}) not supported with 4-bit images");
  }
  // Only these depths have a pixel format, and rows are sized by them.
  if (!supportedDepth(depth)) {
    throwInvalid(m_in, "Invalid bits per pixel in {0}");
  }
  if (m_in->skip(idLength) != idLength) {
    lang::throwError(io::IOException(
        lang::Format("Failed to read {0} bytes from {1}", idLength, m_in->toString())));
  }

  std::memset(m_palette, 0, sizeof m_palette);
  if (mapLength != 0) {
    if (mapLength > 256 || firstEntry != 0) {
      throwInvalid(m_in, "Invalid color map length in {0}");
    }
    if (!supportedMapEntry(mapEntryBits)) {
      throwInvalid(m_in, "Invalid bits per pixel in {0}");
    }
    readColorMap(m_in, (mapEntryBits + 7) / 8, mapLength, m_palette);
    if (mapEntryBits <= 16) {
      // 15- and 16-bit entries hold 5 bits per channel (red highest): widen them in
      // place to full colours, the way 16-bit pixels are widened.
      for (int i = 0; i < mapLength; ++i) {
        unsigned char* entry = m_palette + i * 4;
        const unsigned char stored[2] = {entry[2], entry[1]};
        gr::SurfaceFormat(gr::SurfaceFormat::X8B8G8R8)
            .copyPixels(entry, gr::SurfaceFormat(), nullptr, gr::SurfaceFormat::R5G5B5, stored,
                        gr::SurfaceFormat(), nullptr, 1);
        entry[3] = 0;
      }
    }
  } else if (colorMapType != 0) {
    throwInvalid(m_in, "Invalid color map type in {0}");
  } else if (depth == 8) {
    // Greyscale: index i is the grey level i.
    for (int i = 0; i < 256; ++i) {
      std::memset(m_palette + i * 4, i, 3);
    }
  }

  setFormatForDepth(depth, gr::SurfaceFormat::A8R8G8B8);
  checkSurfaceSize(m_in, width, height, m_format);
  m_width = width;
  m_height = height;
  m_bitsPerPixel = depth;
  m_scanlineSize = width * ((depth + 7) / 8);
  m_surfaces = 1;
  m_bottomUp = (descriptor & 0x20) == 0;
  m_rle = imageType > 8;
  // A short file fails now, before the caller sizes a surface for the header's pixels.
  // A run-length row takes at least one packet, a count byte and a pixel, per 128 pixels;
  // which of its reads would fail depends on the packets, so the whole minimum is named.
  if (m_rle) {
    const int64_t minimum = int64_t(width + 127) / 128 * (1 + depth / 8) * height;
    requireAvailable(m_in, minimum, minimum);
  } else {
    requireAvailable(m_in, int64_t(m_scanlineSize) * height, m_scanlineSize);
  }
}

void ImageReader::readScanline_tgaRLE(unsigned char* row) {
  const int pixelBytes = m_bitsPerPixel / 8;
  int x = 0;
  while (x < m_width) {
    unsigned char packet;
    readFully(m_in, &packet, 1);
    const int n = (packet & 0x7F) + 1;
    unsigned char pixel[MAX_PIXEL_BYTES];
    if (packet & 0x80) {
      readFully(m_in, pixel, pixelBytes);
      const int end = x + n < m_width ? x + n : m_width;
      for (; x < end; ++x) {
        std::memcpy(row + x * pixelBytes, pixel, pixelBytes);
      }
    } else {
      // Values beyond the row end are read and dropped: packets never continue a row.
      const int inRow = x + n < m_width ? n : m_width - x;
      readFully(m_in, row + x * pixelBytes, inRow * pixelBytes);
      for (int i = inRow; i < n; ++i) {
        readFully(m_in, pixel, pixelBytes);
      }
      x += n;
    }
  }
}

}  // namespace img
