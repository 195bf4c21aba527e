/*
 * Reads an image from a stream: reset clears the shared state and calls the header reader for the
 * given file format, then readSurface picks the path by that same format. BMP, TGA and NTX are
 * read row by row from the stream through readScanlines, with NTX taking a single-read shortcut
 * when it can. PNG and PVR are copied from the decoded surfaces in m_surfaceBuffers. Each call to
 * readSurfaceFromSurfaceBuffer moves on to the next surface and loads its size into m_width and
 * m_height.
 */
#include "img/ImageReader.h"

#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/TempBuffer.h"
#include "lang/throwError.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace img {

namespace {

// Rows of palette indices expanded per read on the direct NTX path.
const int INDEX_ROWS = 16;

// True only for the four PVRTC types, whose bytes readSurfaceFromSurfaceBuffer copies as stored
// instead of converting.
bool isPvrtc(gr::SurfaceFormat format) {
  switch (format.type()) {
    case gr::SurfaceFormat::RGB_PVRTC_GL_2BPP:
    case gr::SurfaceFormat::RGBA_PVRTC_GL_2BPP:
    case gr::SurfaceFormat::RGB_PVRTC_GL_4BPP:
    case gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP:
      return true;
    default:
      return false;
  }
}

// An empty reader has no stream to name.
[[noreturn]] void throwUnsupported(io::InputStream* in) {
  lang::throwError(io::IOException(lang::Format("Unsupported image file format while reading {0}",
                                                in ? in->toString() : lang::String())));
}

// An int minimum, used to clamp row counts, columns and copy sizes.
int minimum(int a, int b) {
  return a < b ? a : b;
}

}  // namespace

ImageReader::ImageReader() {}

// Runs reset, so an unsupported format or a bad header throws from the constructor.
ImageReader::ImageReader(io::InputStream* in, io::FileFormat fileFormat) {
  reset(in, fileFormat);
}

ImageReader::~ImageReader() {}

// Every field is cleared before the header reader runs, so a reader reused on a new stream carries
// nothing over; an unknown format still throws after clearing.
void ImageReader::reset(io::InputStream* in, io::FileFormat fileFormat) {
  m_in = in;
  m_width = 0;
  m_height = 0;
  m_bitsPerPixel = 0;
  m_scanlineSize = 0;
  m_mipLevels = 1;
  m_surfaces = 0;
  m_surfaceIndex = 0;
  m_fileFormat = fileFormat;
  m_bottomUp = false;
  m_rle = false;
  m_cubeMap = false;
  m_ntxFlag = false;
  switch (fileFormat) {
    case io::FILEFORMAT_BMP:
      readHeader_bmp();
      break;
    case io::FILEFORMAT_TGA:
      readHeader_tga();
      break;
    case io::FILEFORMAT_PNG:
      readHeader_png();
      break;
    case io::FILEFORMAT_NTX:
      readHeader_ntx();
      break;
    case io::FILEFORMAT_PVR:
      readHeader_pvr();
      break;
    default:
      throwUnsupported(in);
  }
}

// Anything other than PNG and PVR goes to readScanlines, which itself refuses every format but
// BMP, TGA and NTX.
void ImageReader::readSurface(void* dst, int dstPitch, int width, int height,
                              gr::SurfaceFormat dstFormat, const void* dstPalette,
                              gr::SurfaceFormat dstPaletteFormat) {
  switch (m_fileFormat) {
    case io::FILEFORMAT_PNG:
    case io::FILEFORMAT_PVR:
      readSurfaceFromSurfaceBuffer(dst, dstPitch, width, height, dstFormat, dstPalette,
                                   dstPaletteFormat);
      break;
    default:
      readScanlines(dst, dstPitch, width, height, dstFormat, dstPalette, dstPaletteFormat);
      break;
  }
}

void ImageReader::readScanlines(void* dst, int dstPitch, int width, int height,
                                gr::SurfaceFormat dstFormat, const void* dstPalette,
                                gr::SurfaceFormat dstPaletteFormat) {
  switch (m_fileFormat) {
    case io::FILEFORMAT_BMP:
    case io::FILEFORMAT_TGA:
    case io::FILEFORMAT_NTX:
      break;
    default:
      throwUnsupported(m_in);
  }
  unsigned char* out = static_cast<unsigned char*>(dst);

  // The direct cases read the caller's rows straight from the stored ones, so they serve
  // only a rectangle whose rows are the stored rows; any other goes row by row below.
  if (m_fileFormat == io::FILEFORMAT_NTX && width > 0 && width == m_width && height > 0 &&
      height <= m_height) {
    // Stored rows that the caller wants exactly as they are arrive in one read.
    const int pixelBytes = m_format.bitsPerPixel() / 8;
    // An exact match needs the same format, no destination palette and a pitch with no padding.
    // For example, width 256 at 32 bits needs a pitch of 1024, and 1024 * height bytes arrive in
    // one read; stored rows below height stay unread in the stream.
    if (dstFormat == m_format && dstPaletteFormat == gr::SurfaceFormat() &&
        static_cast<int64_t>(dstPitch) == static_cast<int64_t>(width) * pixelBytes) {
      // At most the stored surface, whose size the header check kept within an int.
      readFully(m_in, out, dstPitch * height);
      return;
    }
    // Palette images asked for in their palette's format: indices looked up directly.
    const int entryBytes = m_paletteFormat.bitsPerPixel() / 8;
    // For a P8 image wanted in its palette's format, each index is looked up in m_palette, whose
    // entries are entryBytes wide.
    if (dstFormat == m_paletteFormat && m_format == gr::SurfaceFormat::P8 &&
        static_cast<int64_t>(dstPitch) == static_cast<int64_t>(width) * entryBytes) {
      // The scratch arena serves blocks it has no room for from the heap.
      const int rowsPerRead = INDEX_ROWS;
      // The indices are read in blocks of INDEX_ROWS rows; a height of 40 reads 16, 16 and then 8
      // rows.
      lang::TempBuffer<unsigned char> indices(width * rowsPerRead);
      for (int row = 0; row < height; row += rowsPerRead) {
        const int rows = minimum(rowsPerRead, height - row);
        readFully(m_in, indices.buffer(), width * rows);
        // With an entry size outside 1..4 the indices are still consumed, keeping the stream in
        // step, but the destination rows are left unwritten.
        if (entryBytes < 1 || entryBytes > 4) {
          continue;
        }
        for (int r = 0; r < rows; ++r) {
          unsigned char* target = out + static_cast<ptrdiff_t>(row + r) * dstPitch;
          const unsigned char* index = indices.buffer() + static_cast<ptrdiff_t>(r) * width;
          for (int x = 0; x < width; ++x) {
            // Each index byte selects entryBytes bytes of the palette for one destination pixel.
            std::memcpy(target + x * entryBytes, m_palette + index[x] * entryBytes, entryBytes);
          }
        }
      }
      return;
    }
  }

  // A stored row must hold the pixels it is converted from.
  const int64_t pixelBytes = (static_cast<int64_t>(m_width) * m_format.bitsPerPixel() + 7) / 8;
  // pixelBytes rounds bits up to whole bytes: width 5 at 4 bits is 20 bits, so 3 bytes. A scanline
  // size below that means the stored row cannot hold its pixels, and the image is refused.
  if (m_scanlineSize < pixelBytes) {
    throwUnsupported(m_in);
  }
  // Rows and columns beyond the caller's rectangle are read but not written.
  const int columns = minimum(m_width, width);
  // Only the bytes of the columns the caller keeps are copied: 10 columns at 24 bits give 30
  // bytes, with stored padding dropped.
  const int copyBytes =
      static_cast<int>((static_cast<int64_t>(columns) * m_format.bitsPerPixel() + 7) / 8);
  // Unpadded rows wanted as stored go straight into the destination.
  const bool direct = dstFormat == m_format && columns == m_width && copyBytes == m_scanlineSize;
  // Scratch for one stored row, padding included; it is used whenever the row cannot land in the
  // destination directly.
  lang::TempBuffer<unsigned char> row(m_scanlineSize);
  // Every stored row is read, even those past the caller's height, so that the stream and any RLE
  // state move through the whole image.
  for (int y = 0; y < m_height; ++y) {
    // Bottom-up files store the last row first: with m_height 4, stored row 0 goes to target row
    // 3.
    const int target = m_bottomUp ? m_height - 1 - y : y;
    const bool wanted = target < height && columns > 0;
    unsigned char* targetRow = wanted ? out + static_cast<ptrdiff_t>(target) * dstPitch : nullptr;
    // In the direct case the read lands in the caller's row itself, and the check below then skips
    // the copy.
    unsigned char* stored = direct && wanted ? targetRow : row.buffer();
    if (m_rle) {
      readScanline_tgaRLE(stored);
    } else {
      readFully(m_in, stored, m_scanlineSize);
    }
    if (!wanted || stored == targetRow) {
      continue;
    }
    // Same format means a plain byte copy of copyBytes. Otherwise copyPixels converts the row,
    // reading source indices through m_palette.
    if (dstFormat == m_format) {
      std::memcpy(targetRow, stored, copyBytes);
    } else {
      dstFormat.copyPixels(targetRow, dstPaletteFormat, dstPalette, m_format, stored,
                           m_paletteFormat, m_palette, columns);
    }
  }
}

void ImageReader::readSurfaceFromSurfaceBuffer(void* dst, int dstPitch, int width, int height,
                                               gr::SurfaceFormat dstFormat, const void* dstPalette,
                                               gr::SurfaceFormat dstPaletteFormat) {
  // Calling past the last surface throws instead of indexing outside m_surfaceBuffers.
  if (m_surfaceIndex < 0 || m_surfaceIndex >= m_surfaceBuffers.size()) {
    lang::throwError(
        io::IOException(lang::Format("No more surfaces to read from {0}", m_in->toString())));
  }
  const Surface& surface = m_surfaceBuffers[m_surfaceIndex];
  // PVRTC always passes through as stored, but ETC1 does so only when the caller asks for ETC1;
  // any other case goes through copyPixels.
  if (isPvrtc(m_format) || (m_format == gr::SurfaceFormat::ETC1_RGB_4BPP &&
                            dstFormat == gr::SurfaceFormat::ETC1_RGB_4BPP)) {
    // Compressed data passes through as stored, but never beyond what the caller's
    // surface of that format holds.
    const int room = dstFormat.getMemoryUsage(width < 0 ? 0 : width, height < 0 ? 0 : height);
    std::memcpy(dst, surface.data.data(), minimum(surface.data.size(), room));
  } else {
    // Never read past the decoded surface, whatever rectangle the caller names.
    dstFormat.copyPixels(dst, dstPitch, dstPaletteFormat, dstPalette, m_format, surface.data.data(),
                         m_format.getMemoryUsage(surface.width, 1), m_paletteFormat, m_palette,
                         minimum(width, surface.width), minimum(height, surface.height));
  }
  // Advancing loads the next surface's size so the caller can size its next call; after the last
  // surface, the size stays that of the last one.
  ++m_surfaceIndex;
  if (m_surfaceIndex < m_surfaceBuffers.size()) {
    m_width = m_surfaceBuffers[m_surfaceIndex].width;
    m_height = m_surfaceBuffers[m_surfaceIndex].height;
  }
}

// A short read throws, so callers never see partly filled buffers; on success count is returned.
int ImageReader::readFully(io::InputStream* in, void* buffer, int count) {
  const int got = in->read(buffer, count);
  if (got != count) {
    lang::throwError(
        io::IOException(lang::Format("Failed to read {0} bytes from {1}", count, in->toString())));
  }
  return count;
}

// A negative available() means the stream cannot tell, and the check passes; readCount is only the
// figure the message reports.
void ImageReader::requireAvailable(io::InputStream* in, int64_t needed, int64_t readCount) {
  const int available = in->available();
  if (available >= 0 && available < needed) {
    lang::throwError(io::IOException(
        lang::Format("Failed to read {0} bytes from {1}", double(readCount), in->toString())));
  }
}

// Reads entryBytes bytes per entry into a 4-byte slot, swapping the first and third bytes. Bytes
// the entry lacks stay 0, so a 3-byte entry gets alpha 0.
void ImageReader::readColorMap(io::InputStream* in, int entryBytes, int count,
                               unsigned char* palette) {
  for (int i = 0; i < count; ++i) {
    unsigned char entry[4] = {0, 0, 0, 0};
    readFully(in, entry, entryBytes);
    unsigned char* target = palette + i * 4;
    target[0] = entry[2];
    target[1] = entry[1];
    target[2] = entry[0];
    target[3] = entry[3];
  }
}

// rowBytes is computed in 64 bits so that a large width cannot overflow before the comparison.
// Negative sizes, sizes over the limit, or a total over INT_MAX throw; otherwise the format's
// memory usage is returned.
int ImageReader::checkSurfaceSize(io::InputStream* in, int width, int height,
                                  gr::SurfaceFormat format) {
  const int limit = gr::SurfaceFormat::MAX_SURFACE_SIZE;
  const int64_t rowBytes = (static_cast<int64_t>(format.bitsPerPixel()) * width + 7) / 8;
  if (width < 0 || height < 0 || width > limit || height > limit || rowBytes * height > INT_MAX) {
    lang::throwError(
        io::IOException(lang::Format("Image size {0}x{1} of {2} not supported, at most {3}x{3}",
                                     width, height, in->toString(), limit)));
  }
  return format.getMemoryUsage(width, height);
}

// Depths 4, 8, 16 and 24 map to fixed formats and any other depth takes format32; only depths of 8
// or fewer get the X8B8G8R8 palette format, the rest get UNKNOWN.
void ImageReader::setFormatForDepth(int bitsPerPixel,
                                    gr::SurfaceFormat::SurfaceFormatType format32) {
  switch (bitsPerPixel) {
    case 4:
      m_format = gr::SurfaceFormat::P4;
      break;
    case 8:
      m_format = gr::SurfaceFormat::P8;
      break;
    case 16:
      m_format = gr::SurfaceFormat::R5G5B5;
      break;
    case 24:
      m_format = gr::SurfaceFormat::R8G8B8;
      break;
    default:
      m_format = format32;
      break;
  }
  m_paletteFormat = bitsPerPixel <= 8 ? gr::SurfaceFormat::X8B8G8R8 : gr::SurfaceFormat::UNKNOWN;
}

}  // namespace img
