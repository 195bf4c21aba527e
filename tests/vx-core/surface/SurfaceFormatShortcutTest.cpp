// The conversion shortcuts against the general per-pixel path: every pair of formats
// that a shortcut serves must give the same bytes, on random pixels, odd widths and
// rectangles with padded pitches.

#include "surface/SurfaceFormat.h"
#include "surface/SurfaceFormat_internal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using gr::SurfaceFormat;
using Type = SurfaceFormat::SurfaceFormatType;
namespace surface = gr::surface;

const SurfaceFormat NONE;
const uint8_t UNTOUCHED = 0xA5;

bool isShortcut(surface::ConversionPath path) {
  return path != surface::PATH_NONE && path != surface::PATH_COPY && path != surface::PATH_GENERAL;
}

std::vector<uint8_t> randomBytes(std::mt19937& random, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) {
    b = uint8_t(random());
  }
  return bytes;
}

// One side of a conversion: a format and, for palette formats, a palette.
struct Side {
  Side(SurfaceFormat format, SurfaceFormat paletteFormat = NONE, const void* palette = nullptr)
      : format(format), paletteFormat(paletteFormat), palette(palette) {}

  SurfaceFormat format;
  SurfaceFormat paletteFormat;
  const void* palette;
};

std::string nameOf(const Side& side) {
  std::string name = side.format.toString();
  if (side.palette) {
    name += std::string(" of ") + side.paletteFormat.toString();
  }
  return name;
}

// Every format as a source or destination without palette, and the palette formats
// with each whole-byte colour format as their palette.
std::vector<Side> everySide(const std::vector<uint8_t>& palette) {
  std::vector<Side> sides;
  for (int t = 0; t < SurfaceFormat::SURFACEFORMAT_COUNT; ++t) {
    sides.push_back(Side(SurfaceFormat(Type(t))));
  }
  for (Type indices : {SurfaceFormat::P4, SurfaceFormat::P8}) {
    for (int t = 1; t < SurfaceFormat::SURFACEFORMAT_COUNT; ++t) {
      const SurfaceFormat colour{Type(t)};
      if (!colour.compressed() && colour.bitsPerPixel() % 8 == 0 && colour.bitsPerPixel() > 0 &&
          colour.paletteEntries() == 0) {
        sides.push_back(Side(SurfaceFormat(indices), colour, palette.data()));
      }
    }
  }
  return sides;
}

// Bytes that count pixels of a format take, the last partial byte included.
size_t rowBytes(const SurfaceFormat& format, int count) {
  return (size_t(count) * format.bitsPerPixel() + 7) / 8;
}

// Converts count pixels both ways and compares every byte, and that nothing beyond
// the row was written.
void expectSameRow(const Side& dst, const Side& src, const std::vector<uint8_t>& pixels,
                   int count) {
  const size_t bytes = rowBytes(dst.format, count);
  std::vector<uint8_t> fast(bytes + 8, UNTOUCHED);
  std::vector<uint8_t> general(bytes + 8, UNTOUCHED);
  dst.format.copyPixels(fast.data(), dst.paletteFormat, dst.palette, src.format, pixels.data(),
                        src.paletteFormat, src.palette, count);
  surface::copyPixelsGeneral(dst.format, general.data(), dst.paletteFormat, dst.palette, src.format,
                             pixels.data(), src.paletteFormat, src.palette, count);
  if (fast == general) {
    return;
  }
  size_t i = 0;
  while (fast[i] == general[i]) {
    ++i;
  }
  FAIL() << nameOf(src) << " -> " << nameOf(dst) << ", " << count << " pixels: byte " << i << " is "
         << int(fast[i]) << ", the general path gives " << int(general[i]);
}

TEST(SurfaceFormatShortcutTest, EveryShortcutGivesTheGeneralPathsBytes) {
  std::mt19937 random(15);
  // Room for 256 entries of the widest format, 16 bytes each.
  const std::vector<uint8_t> palette = randomBytes(random, 256 * 16);
  const std::vector<Side> sides = everySide(palette);
  // Into palettes, the general path searches every entry for every pixel: a few entry
  // formats of each width stand for the rest.
  std::vector<Side> destinations;
  for (const Side& side : sides) {
    const Type entry = side.paletteFormat.type();
    if (!side.palette || entry == SurfaceFormat::A8R8G8B8 || entry == SurfaceFormat::B8G8R8 ||
        entry == SurfaceFormat::R5G6B5 || entry == SurfaceFormat::A32B32G32R32F) {
      destinations.push_back(side);
    }
  }
  int pairs = 0;
  for (const Side& src : sides) {
    for (const Side& dst : destinations) {
      if (!isShortcut(surface::conversionPath(dst.format, dst.paletteFormat, dst.palette,
                                              src.format, src.paletteFormat, src.palette))) {
        continue;
      }
      ++pairs;
      // Odd widths, and one long enough for any unrolled or vector loop.
      for (int count : {1, 2, 3, 5, 17, 300}) {
        const std::vector<uint8_t> pixels = randomBytes(random, rowBytes(src.format, count));
        expectSameRow(dst, src, pixels, count);
      }
      // Every value of 8-bit sources, and of 16-bit ones into 32 bits (the pairs that
      // texture loading uses), twice over: a palette row that long readies its entries
      // before it copies them.
      const int bits = src.format.bitsPerPixel();
      if (bits == 8 || (bits == 16 && dst.format.bitsPerPixel() == 32)) {
        const int values = 1 << bits;
        std::vector<uint8_t> pixels(size_t(values) * bits / 4);
        for (int v = 0; v < 2 * values; ++v) {
          const int value = v % values;
          std::memcpy(&pixels[size_t(v) * bits / 8], &value, bits / 8);
        }
        expectSameRow(dst, src, pixels, 2 * values);
      }
      if (HasFatalFailure()) {
        return;
      }
    }
  }
  // The pairs of whole-byte formats and of palettes into them.
  EXPECT_GT(pairs, 1000) << pairs;
}

TEST(SurfaceFormatShortcutTest, RectanglesKeepTheirPitches) {
  std::mt19937 random(16);
  const std::vector<uint8_t> palette = randomBytes(random, 256 * 4);
  const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
  const struct {
    Side dst;
    Side src;
  } cases[] = {
      {{argb}, {SurfaceFormat(SurfaceFormat::R8G8B8)}},
      {{argb}, {SurfaceFormat(SurfaceFormat::B8G8R8)}},
      {{argb}, {SurfaceFormat(SurfaceFormat::A8B8G8R8)}},
      {{argb}, {SurfaceFormat(SurfaceFormat::X8R8G8B8)}},
      {{argb}, {SurfaceFormat(SurfaceFormat::R5G6B5)}},
      {{SurfaceFormat(SurfaceFormat::R5G6B5)}, {argb}},
      {{argb}, {SurfaceFormat(SurfaceFormat::P8), argb, palette.data()}},
      {{argb}, {SurfaceFormat(SurfaceFormat::P4), argb, palette.data()}},
  };
  for (const auto& c : cases) {
    for (int width : {1, 7, 33, 600}) {
      const int height = 5;
      // Pitches with padding that the conversion must not touch.
      const int srcPitch = int(rowBytes(c.src.format, width)) + 3;
      const int dstPitch = int(rowBytes(c.dst.format, width)) + 5;
      const std::vector<uint8_t> pixels = randomBytes(random, size_t(srcPitch) * height);
      std::vector<uint8_t> fast(size_t(dstPitch) * height, UNTOUCHED);
      std::vector<uint8_t> general(fast);
      c.dst.format.copyPixels(fast.data(), dstPitch, c.dst.paletteFormat, c.dst.palette,
                              c.src.format, pixels.data(), srcPitch, c.src.paletteFormat,
                              c.src.palette, width, height);
      for (int y = 0; y < height; ++y) {
        surface::copyPixelsGeneral(
            c.dst.format, &general[size_t(y) * dstPitch], c.dst.paletteFormat, c.dst.palette,
            c.src.format, &pixels[size_t(y) * srcPitch], c.src.paletteFormat, c.src.palette, width);
      }
      ASSERT_EQ(fast, general) << nameOf(c.src) << " -> " << nameOf(c.dst) << ", width " << width;
    }
  }
}

// The conversions that images and textures use take a shortcut, whoever calls.
TEST(SurfaceFormatShortcutTest, ImageAndTextureConversionsTakeShortcuts) {
  const uint8_t palette[256 * 4] = {};
  const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
  const SurfaceFormat abgr(SurfaceFormat::A8B8G8R8);
  const SurfaceFormat xrgb(SurfaceFormat::X8R8G8B8);
  const SurfaceFormat xbgr(SurfaceFormat::X8B8G8R8);
  const SurfaceFormat rgb(SurfaceFormat::R8G8B8);
  const SurfaceFormat bgr(SurfaceFormat::B8G8R8);
  const struct {
    SurfaceFormat dst;
    Side src;
    surface::ConversionPath path;
  } cases[] = {
      {argb, {rgb}, surface::PATH_24_TO_32},
      {xrgb, {rgb}, surface::PATH_24_TO_32},
      {abgr, {bgr}, surface::PATH_24_TO_32},
      {xbgr, {bgr}, surface::PATH_24_TO_32},
      {argb, {bgr}, surface::PATH_24_TO_32_SWAPPED},
      {xrgb, {bgr}, surface::PATH_24_TO_32_SWAPPED},
      {abgr, {rgb}, surface::PATH_24_TO_32_SWAPPED},
      {xbgr, {rgb}, surface::PATH_24_TO_32_SWAPPED},
      {argb, {abgr}, surface::PATH_32_TO_32_SWAPPED},
      {abgr, {argb}, surface::PATH_32_TO_32_SWAPPED},
      {argb, {xbgr}, surface::PATH_32_TO_32_SWAPPED},
      {argb, {xrgb}, surface::PATH_32_TO_32},
      {abgr, {xbgr}, surface::PATH_32_TO_32},
      {argb, {SurfaceFormat(SurfaceFormat::P8), argb, palette}, surface::PATH_PALETTE},
      {abgr, {SurfaceFormat(SurfaceFormat::P8), argb, palette}, surface::PATH_PALETTE},
      {argb, {SurfaceFormat(SurfaceFormat::P4), argb, palette}, surface::PATH_PALETTE},
      {argb, {SurfaceFormat(SurfaceFormat::P8), bgr, palette}, surface::PATH_PALETTE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(surface::conversionPath(c.dst, NONE, nullptr, c.src.format, c.src.paletteFormat,
                                      c.src.palette),
              c.path)
        << nameOf(c.src) << " -> " << c.dst.toString();
  }
  // Every 16-bit format into both 32-bit orders.
  for (int t = 1; t < SurfaceFormat::SURFACEFORMAT_COUNT; ++t) {
    const SurfaceFormat src{Type(t)};
    if (src.bitsPerPixel() != 16 || src.compressed() || surface::hdrInfo(Type(t)) ||
        t == SurfaceFormat::D16) {
      continue;
    }
    for (const SurfaceFormat& dst : {argb, abgr, xrgb}) {
      EXPECT_EQ(surface::conversionPath(dst, NONE, nullptr, src, NONE, nullptr),
                surface::PATH_16_TO_32)
          << src.toString() << " -> " << dst.toString();
    }
  }
}

}  // namespace
