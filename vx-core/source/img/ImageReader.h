#pragma once

// Reads one image file (BMP, TGA, PNG, PVR or NTX) from a stream and hands out its
// pixels surface by surface in whatever pixel format the caller asks for. Textures of
// the rendering device layer and img::Image load their files through it.

#include <cstdint>

#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/InputStream.h"
#include "lang/Array.h"
#include "lang/Huffman16.h"
#include "lang/Object.h"
#include "surface/SurfaceFormat.h"

namespace img {

class ImageReader : public lang::Object {
 public:
  // One decoded surface: tightly packed rows of the file's pixel format, or the
  // compressed blocks as stored.
  struct Surface {
    lang::Array<unsigned char> data;
    int width = 0;
    int height = 0;
  };

  ImageReader();

  // Reads the header of the file (PNG and PVR files are decoded whole). The stream is
  // not owned and must stay alive until the last readSurface.
  ImageReader(io::InputStream* in, io::FileFormat fileFormat);
  ~ImageReader() override;

  ImageReader(const ImageReader&) = delete;
  ImageReader& operator=(const ImageReader&) = delete;

  // Starts over on a stream: throws io::IOException for file kinds other than bmp, tga,
  // png, ntx and pvr, and for malformed headers.
  void reset(io::InputStream* in, io::FileFormat fileFormat);

  // Writes the next surface into dst, rows dstPitch bytes apart, in dstFormat.
  // dstPalette and dstPaletteFormat describe the destination palette of a palette
  // format; callers that want direct colour pass null and UNKNOWN.
  void readSurface(void* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat,
                   const void* dstPalette, gr::SurfaceFormat dstPaletteFormat);

  int surfaces() const { return m_surfaces; }
  int surfaceIndex() const { return m_surfaceIndex; }
  bool cubeMap() const { return m_cubeMap; }
  int mipLevels() const { return m_mipLevels; }
  gr::SurfaceFormat format() const { return m_format; }
  const void* paletteData() const { return m_palette; }
  gr::SurfaceFormat paletteFormat() const { return m_paletteFormat; }
  int surfaceWidth() const { return m_width; }
  int surfaceHeight() const { return m_height; }

 private:
  enum { PALETTE_BYTES = 1024 };

  void readScanlines(void* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat,
                     const void* dstPalette, gr::SurfaceFormat dstPaletteFormat);
  void readSurfaceFromSurfaceBuffer(void* dst, int dstPitch, int width, int height,
                                    gr::SurfaceFormat dstFormat, const void* dstPalette,
                                    gr::SurfaceFormat dstPaletteFormat);

  // One read of count bytes; a short read throws io::IOException
  // "Failed to read {0} bytes from {1}". Returns count.
  static int readFully(io::InputStream* in, void* buffer, int count);

  // When a stream that knows its length holds fewer than needed bytes, throws the
  // io::IOException "Failed to read {0} bytes from {1}" that the first failing read of
  // readCount bytes would give. A header that claims a huge image in a short file thus
  // fails before a caller allocates a surface for it.
  static void requireAvailable(io::InputStream* in, int64_t needed, int64_t readCount);

  // Reads count file entries of entryBytes (1 to 4) bytes, stored blue, green, red
  // (, alpha), into 4-byte palette entries red, green, blue (, alpha).
  static void readColorMap(io::InputStream* in, int entryBytes, int count, unsigned char* palette);

  // Checks a size taken from a file header: both sides 0 .. SurfaceFormat::MAX_SURFACE_SIZE
  // and a surface of that format that fits an int; throws io::IOException naming the
  // stream otherwise. Returns the surface's bytes (getMemoryUsage).
  static int checkSurfaceSize(io::InputStream* in, int width, int height, gr::SurfaceFormat format);

  // The pixel and palette formats of the uncompressed BMP and TGA depths: 4 and 8 bits
  // index X8B8G8R8 palette entries, 16 and 24 bits are R5G5B5 and R8G8B8, and 32 bits,
  // whose fourth byte the two file kinds read differently, take format32.
  void setFormatForDepth(int bitsPerPixel, gr::SurfaceFormat::SurfaceFormatType format32);

  void readHeader_bmp();
  void readHeader_tga();
  void readScanline_tgaRLE(unsigned char* row);
  void readHeader_png();
  void readHeader_pvr();
  void readHeader_ntx();

  io::InputStream* m_in = nullptr;  // not owned; NTX points it at m_memoryStream
  int m_width = 0;
  int m_height = 0;
  int m_bitsPerPixel = 0;
  int m_scanlineSize = 0;  // stored bytes per row for the scanline path
  int m_mipLevels = 1;
  int m_surfaces = 0;
  int m_surfaceIndex = 0;
  unsigned char m_palette[PALETTE_BYTES] = {};
  gr::SurfaceFormat m_format;
  gr::SurfaceFormat m_paletteFormat;
  io::FileFormat m_fileFormat = io::FILEFORMAT_UNKNOWN;
  bool m_bottomUp = false;
  bool m_rle = false;
  bool m_cubeMap = false;
  bool m_ntxFlag = false;
  lang::Array<Surface> m_surfaceBuffers;    // filled by the PNG and PVR decoders
  io::ByteArrayInputStream m_memoryStream;  // decompressed NTX data
  lang::Huffman16 m_huffman;                // NTX decompression
};

}  // namespace img
