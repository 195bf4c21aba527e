// Windows bitmap headers: the 12-byte core header and the 40- and 64-byte info headers,
// uncompressed, 4 to 32 bits per pixel, rows stored bottom-up and padded to 4 bytes.

#include "img/ImageReader.h"

#include "io/ByteReader.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/throwError.h"

#include <cstdint>
#include <cstring>

namespace img {

namespace {

const int FILE_HEADER_SIZE = 14;
const int MAX_INFO_HEADER_SIZE = 64;
const int CORE_HEADER_SIZE = 12;
const unsigned SIGNATURE = 0x4D42;  // "BM"

[[noreturn]] void throwCorrupted(io::InputStream* in, const char* pattern) {
  lang::throwError(io::IOException(lang::Format(pattern, in->toString())));
}

[[noreturn]] void throwCorrupted(io::InputStream* in, const char* pattern, double value) {
  lang::throwError(io::IOException(lang::Format(pattern, in->toString(), value)));
}

// Headers are read whole before their fields, so a field past them is a reader fault
// rather than a short file; it still fails as a damaged header.
io::ByteReader headerReader(io::InputStream* in, const unsigned char* header, int size) {
  return io::ByteReader(header, size, [in](int, int) {
    throwCorrupted(in, "BMP {0} header corrupted, header wrong size");
  });
}

}  // namespace

void ImageReader::readHeader_bmp() {
  unsigned char fileHeader[FILE_HEADER_SIZE];
  readFully(m_in, fileHeader, FILE_HEADER_SIZE);
  io::ByteReader file = headerReader(m_in, fileHeader, FILE_HEADER_SIZE);
  if (file.u16le() != SIGNATURE) {
    throwCorrupted(m_in, "BMP {0} header corrupted, id invalid");
  }
  file.skip(8);
  const int64_t dataOffset = file.u32le();

  unsigned char info[MAX_INFO_HEADER_SIZE] = {};
  readFully(m_in, info, 4);
  const unsigned infoSize = headerReader(m_in, info, 4).u32le();
  if (infoSize < CORE_HEADER_SIZE || infoSize > MAX_INFO_HEADER_SIZE) {
    throwCorrupted(m_in, "BMP {0} header corrupted, header wrong size");
  }
  readFully(m_in, info + 4, static_cast<int>(infoSize) - 4);
  io::ByteReader fields = headerReader(m_in, info, static_cast<int>(infoSize));
  fields.skip(4);

  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int paletteEntryBytes = 0;
  int colorsUsed = 0;
  if (infoSize == CORE_HEADER_SIZE) {
    width = fields.u16le();
    height = fields.u16le();
    fields.skip(2);
    bitsPerPixel = fields.u16le();
    if (bitsPerPixel != 24 && bitsPerPixel != 8) {
      throwCorrupted(m_in, "BMP {0} header corrupted, invalid bits per pixel ({1})", bitsPerPixel);
    }
    paletteEntryBytes = 3;
  } else if (infoSize == 40 || infoSize == 64) {
    // Only the low 16 bits of the size fields are used, as unsigned numbers.
    width = fields.u32le() & 0xFFFF;
    height = fields.u32le() & 0xFFFF;
    const unsigned planes = fields.u16le();
    bitsPerPixel = fields.u16le();
    const unsigned compression = fields.u32le();
    fields.skip(12);
    colorsUsed = static_cast<int>(fields.u32le());
    if (bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
        bitsPerPixel != 32) {
      throwCorrupted(m_in, "BMP {0} header corrupted, invalid bits per pixel ({1})", bitsPerPixel);
    }
    if (planes != 1) {
      throwCorrupted(m_in, "BMP {0} header corrupted, invalid planes ({1})", planes);
    }
    if (compression != 0) {
      throwCorrupted(m_in, "BMP {0} header corrupted, invalid compression ({1})", compression);
    }
    paletteEntryBytes = 4;
  } else {
    throwCorrupted(m_in, "BMP {0} header corrupted, invalid compression ({1})", 0);
  }

  int paletteCount = 0;
  if (bitsPerPixel <= 8) {
    paletteCount = colorsUsed > 0 ? colorsUsed : 1 << bitsPerPixel;
    if (paletteCount > 256) {
      throwCorrupted(m_in, "BMP {0} header corrupted, invalid no of used colors ({1})",
                     paletteCount);
    }
    std::memset(m_palette, 0, sizeof m_palette);
    readColorMap(m_in, paletteEntryBytes, paletteCount, m_palette);
  }

  // The pixel data must start after the headers and palette, and within the file.
  const int64_t gap = dataOffset - FILE_HEADER_SIZE - infoSize -
                      static_cast<int64_t>(paletteCount) * paletteEntryBytes;
  if (gap < 0 || gap > INT32_MAX || m_in->skip(static_cast<int>(gap)) != gap) {
    throwCorrupted(m_in, "BMP {0} header corrupted, invalid pixel data offset ({1})",
                   static_cast<double>(dataOffset));
  }

  setFormatForDepth(bitsPerPixel, gr::SurfaceFormat::X8R8G8B8);
  checkSurfaceSize(m_in, width, height, m_format);
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;
  m_scanlineSize = static_cast<int>(((static_cast<int64_t>(width) * bitsPerPixel + 7) / 8 + 3) &
                                    ~static_cast<int64_t>(3));
  m_surfaces = 1;
  m_bottomUp = true;
  // A short file fails now, before the caller sizes a surface for the header's pixels.
  requireAvailable(m_in, int64_t(m_scanlineSize) * height, m_scanlineSize);
}

}  // namespace img
