#pragma once

// The layout of one pixel (or of one block of pixels) and conversion of pixel data
// between layouts. Textures, images and palettes describe their storage with it; the
// image readers of the core library convert decoded pixels through it.

namespace gr {

class SurfaceFormat {
 public:
  // Pixel formats by number (any int is a valid value; files may name any). A name reads as a
  // little-endian word whose most significant channel is written first: R8G8B8 is stored blue,
  // green, red.
  enum SurfaceFormatType : int {
    UNKNOWN = 0,
    R8G8B8 = 1,
    B8G8R8 = 2,
    A8R8G8B8 = 3,
    X8R8G8B8 = 4,
    X8B8G8R8 = 5,
    A8B8G8R8 = 6,
    R5G6B5 = 7,
    R5G5B5 = 8,
    R6G6B6 = 9,
    P4 = 10,
    P8 = 11,
    L8 = 12,
    A8L8 = 13,
    A1R5G5B5 = 14,
    X4R4G4B4 = 15,
    A4R4G4B4 = 16,
    A4B4G4R4 = 17,
    R4G4B4A4 = 18,
    A1B5G5R5 = 19,
    R5G5B5A1 = 20,
    R3G3B2 = 21,
    R3G2B3 = 22,
    A8 = 23,
    A8R3G3B2 = 24,
    A8R3G2B3 = 25,
    DXT1 = 26,
    DXT3 = 27,
    DXT5 = 28,
    RGB_PVRTC_GL_2BPP = 29,
    RGBA_PVRTC_GL_2BPP = 30,
    RGB_PVRTC_GL_4BPP = 31,
    RGBA_PVRTC_GL_4BPP = 32,
    ETC1_RGB_4BPP = 33,
    R16F = 34,
    G16R16F = 35,
    A16B16G16R16F = 36,
    R32F = 37,
    G32R32F = 38,
    A32B32G32R32F = 39,
    D32 = 40,
    D24 = 41,
    D16 = 42,
    D24S8 = 43,
    SURFACEFORMAT_COUNT = 44
  };

  // Largest width or height of a surface that sizes are computed for; larger surfaces
  // cannot be textures and are refused before any buffer is sized for them.
  static const int MAX_SURFACE_SIZE = 16384;

  SurfaceFormat() : m_type(UNKNOWN) {}

  // Stored as given. Numbers outside the table (an image file may name any) behave
  // as UNKNOWN in every query and conversion, but type() still returns them.
  SurfaceFormat(SurfaceFormatType type) : m_type(type) {}

  // The format whose name equals the text exactly; throws gr::GraphicsException
  // "Unknown surface format: {0}" for any other text, "UNKNOWN" included.
  explicit SurfaceFormat(const char* name);

  // The last format of the table with exactly these bits per pixel and masks, or UNKNOWN.
  SurfaceFormat(int bitsPerPixel, unsigned redMask, unsigned greenMask, unsigned blueMask,
                unsigned alphaMask);

  SurfaceFormatType type() const { return m_type; }
  int bitsPerPixel() const;
  bool hasAlpha() const;

  // Channel 0 red, 1 green, 2 blue, 3 alpha.
  unsigned getChannelMask(int channel) const;
  int getChannelBitCount(int channel) const;

  // 256 for P8, 16 for P4, 0 for the others.
  int paletteEntries() const;

  const char* toString() const;

  // Bytes of a width by height surface; compressed formats count whole blocks and
  // packed rows of fewer than 8 bits per pixel whole bytes. Sizes that are negative,
  // exceed MAX_SURFACE_SIZE or do not fit an int throw gr::GraphicsException.
  int getMemoryUsage(int width, int height) const;

  // Decodes pixel x, y into red, green, blue and alpha in 0..1.
  void getPixel(int x, int y, const void* data, int pitch, const SurfaceFormat& paletteFormat,
                const void* palette, float* rgba) const;

  // Converts one row of count pixels from srcFormat into this format. A palette is used
  // only when the format beside it is P4 or P8 and the pointer is not null. Either
  // side compressed or without a layout: nothing is written. Common pairs (24, 32 and
  // 16 bits or palette indices to 32 bits) take faster paths with the same result.
  void copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                  const SurfaceFormat& srcFormat, const void* src,
                  const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int count) const;

  // Converts a width by height rectangle row by row (pitches in bytes); DXT1, DXT3,
  // DXT5 and ETC1 sources are decoded, PVRTC sources are left alone.
  void copyPixels(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat,
                  const void* dstPalette, const SurfaceFormat& srcFormat, const void* src,
                  int srcPitch, const SurfaceFormat& srcPaletteFormat, const void* srcPalette,
                  int width, int height) const;

  // Block-compressed types (DXT1 up to ETC1_RGB_4BPP).
  bool compressed() const { return m_type >= DXT1 && m_type <= ETC1_RGB_4BPP; }

  bool operator==(const SurfaceFormat& other) const { return m_type == other.m_type; }
  bool operator!=(const SurfaceFormat& other) const { return m_type != other.m_type; }

 private:
  SurfaceFormatType m_type;
};

}  // namespace gr
