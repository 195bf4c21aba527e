// The engine's own texture files: a 14-byte little-endian header, an optional palette and
// the pixel rows in an engine pixel format, optionally compressed as a whole with the
// 16-bit Huffman coder. Pixels already in the format a caller wants are copied unchanged.

#include "img/ImageReader.h"

#include <climits>
#include <cstdint>

#include "io/ByteOrder.h"
#include "io/ByteReader.h"
#include "io/DataCorruptedException.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/OutOfMemoryException.h"
#include "lang/throwError.h"

namespace img {

namespace {

const int HEADER_SIZE = 14;
const unsigned FIRST_VERSION = 259;
const unsigned LAST_VERSION = 260;
const unsigned COMPRESSED_FLAG = 0x2;
const unsigned NTX_FLAG = 0x1;
const unsigned MAX_PALETTE_ENTRIES = 256;
const int MAX_PALETTE_ENTRY_BYTES = 4;

[[noreturn]] void throwCorrupted(const lang::Format& message) {
  lang::throwError(io::DataCorruptedException(message));
}

// Decoded words are laid out low byte first.
void wordsToLittleEndian(char* bytes, int words) {
  if (io::hostIsLittleEndian()) {
    return;
  }
  for (int i = 0; i < words; ++i) {
    const char first = bytes[2 * i];
    bytes[2 * i] = bytes[2 * i + 1];
    bytes[2 * i + 1] = first;
  }
}

// Fields are read from bytes already read whole; one past them is a damaged header.
io::ByteReader fieldReader(io::InputStream* in, const unsigned char* bytes, int size) {
  return io::ByteReader(bytes, size, [in](int, int) {
    throwCorrupted(lang::Format("NTX file {0} header corrupted", in->toString()));
  });
}

}  // namespace

void ImageReader::readHeader_ntx() {
  unsigned char header[HEADER_SIZE];
  readFully(m_in, header, HEADER_SIZE);
  io::ByteReader fields = fieldReader(m_in, header, HEADER_SIZE);
  const unsigned version = fields.u16le();
  const int width = fields.u16le();
  const int height = fields.u16le();
  const unsigned formatNumber = fields.u16le();
  const unsigned paletteEntries = fields.u16le();
  const unsigned flags = fields.u16le();
  if (version < FIRST_VERSION || version > LAST_VERSION) {
    lang::throwError(io::IOException(
        lang::Format("NTX file {0} has incorrect version ({1}, expected to be from {2} to {3}",
                     m_in->toString(), version, FIRST_VERSION, LAST_VERSION)));
  }

  // The header must describe pixels this reader can hand out and a palette that fits.
  if (formatNumber == gr::SurfaceFormat::UNKNOWN ||
      formatNumber >= gr::SurfaceFormat::SURFACEFORMAT_COUNT) {
    throwCorrupted(lang::Format("NTX file {0} has unknown pixel format ({1})", m_in->toString(),
                                formatNumber));
  }
  const gr::SurfaceFormat headerFormat(
      static_cast<gr::SurfaceFormat::SurfaceFormatType>(formatNumber));
  const int headerFormatBytes = headerFormat.bitsPerPixel() / 8;
  gr::SurfaceFormat pixelFormat = headerFormat;
  int paletteBytes = 0;
  if (paletteEntries != 0) {
    if (paletteEntries > MAX_PALETTE_ENTRIES) {
      throwCorrupted(lang::Format("NTX file {0} has {1} palette entries, at most {2} allowed",
                                  m_in->toString(), paletteEntries, MAX_PALETTE_ENTRIES));
    }
    if (headerFormatBytes < 1 || headerFormatBytes > MAX_PALETTE_ENTRY_BYTES ||
        headerFormat.paletteEntries() > 0) {
      throwCorrupted(lang::Format("NTX file {0} has unsupported palette format ({1})",
                                  m_in->toString(), headerFormat.toString()));
    }
    pixelFormat = gr::SurfaceFormat(gr::SurfaceFormat::P8);
    paletteBytes = int(paletteEntries) * headerFormatBytes;
  } else if (headerFormatBytes < 1) {
    // Block-compressed and 4-bit pixels have no whole-byte rows to read.
    throwCorrupted(lang::Format("NTX file {0} has unsupported pixel format ({1})", m_in->toString(),
                                headerFormat.toString()));
  }
  const int64_t bodyBytes =
      int64_t(paletteBytes) + checkSurfaceSize(m_in, width, height, pixelFormat);
  if (bodyBytes > INT_MAX) {
    throwCorrupted(lang::Format("NTX file {0} needs {1} bytes, more than can be held",
                                m_in->toString(), double(bodyBytes)));
  }

  if (flags & COMPRESSED_FLAG) {
    unsigned char wordCountBytes[4];
    readFully(m_in, wordCountBytes, 4);
    const int64_t wordCount = fieldReader(m_in, wordCountBytes, 4).u32le();
    if (wordCount * 2 < bodyBytes) {
      throwCorrupted(lang::Format("NTX file {0} holds {1} bytes of image data, {2} expected",
                                  m_in->toString(), double(wordCount * 2), double(bodyBytes)));
    }
    const io::ByteArrayInputStream packed(*m_in);
    const int packedBytes = packed.available();
    // Every word takes at least one bit, so more words than bits cannot be there.
    if (wordCount > int64_t(packedBytes) * 8 || wordCount * 2 > INT_MAX) {
      throwCorrupted(lang::Format("NTX file {0} cannot hold {1} words in {2} compressed bytes",
                                  m_in->toString(), double(wordCount), packedBytes));
    }
    m_memoryStream.reset(nullptr, int(wordCount * 2));
    int decoded = 0;
    try {
      decoded = m_huffman.decompress(
          reinterpret_cast<const unsigned char*>(packed.data()), packedBytes,
          reinterpret_cast<unsigned short*>(m_memoryStream.data()), int(wordCount));
    } catch (const lang::OutOfMemoryException&) {
      throw;
    } catch (const lang::Exception& e) {
      // The coder of the core runtime knows no files; its refusal names the damage.
      throwCorrupted(lang::Format("NTX file {0} has corrupted compressed data: {1}",
                                  m_in->toString(), e.getMessage().format()));
    }
    if (decoded < wordCount) {
      throwCorrupted(lang::Format("NTX file {0} decodes to {1} words, {2} expected",
                                  m_in->toString(), decoded, double(wordCount)));
    }
    wordsToLittleEndian(m_memoryStream.data(), decoded);
    m_in = &m_memoryStream;
  }

  m_width = width;
  m_height = height;
  m_format = pixelFormat;
  m_paletteFormat = paletteEntries != 0 ? headerFormat : gr::SurfaceFormat();
  m_ntxFlag = (flags & NTX_FLAG) != 0;
  m_surfaces = 1;
  m_mipLevels = 1;
  if (paletteBytes > 0) {
    readFully(m_in, m_palette, paletteBytes);
  }
  // A short file fails now, before the caller sizes a surface for the header's pixels.
  requireAvailable(m_in, bodyBytes - paletteBytes, bodyBytes - paletteBytes);
  m_scanlineSize = width * (pixelFormat.bitsPerPixel() / 8);
}

}  // namespace img
