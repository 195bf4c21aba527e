/*
 * Exercises gr::bitBlt and gr::fillRect on one or a few pixels and checks the exact bits in the
 * destination. Each render state sets only a source and destination blend pair. The blend pairs
 * are named by the results the tests expect: copy, saturating add, premultiplied, alpha, and an
 * unlisted pair. Most checks go through blt565, which blits one source pixel onto a single R5G6B5
 * value. The other tests cover pitched rectangles, channel swapping into A8B8G8R8, fallback to
 * SurfaceFormat::copyPixels for other format pairs, and which targets fillRect changes.
 */
#include "gr/bitBlt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using gr::RenderState2D;
using gr::SurfaceFormat;

// Only the two blend fields are set; every other field keeps its default value.
RenderState2D blend(int src, int dst) {
  RenderState2D state;
  state.srcBlend = src;
  state.dstBlend = dst;
  return state;
}

const RenderState2D COPY = blend(1, 0);
const RenderState2D ADD = blend(1, 1);
const RenderState2D PREMULTIPLIED = blend(1, 5);
const RenderState2D ALPHA = blend(4, 5);
// This pair is none of the four above. An R5G6B5 or B8G8R8 source leaves the destination unchanged
// under it.
const RenderState2D UNKNOWN_BLEND = blend(2, 3);

// The destination is a local copy that is returned after the blit. The pitches of 2 and 8 bytes do
// not matter for a single 1×1 pixel.
uint16_t blt565(const RenderState2D& state, SurfaceFormat::SurfaceFormatType srcType,
                const void* src, uint16_t dst) {
  gr::bitBlt(state, SurfaceFormat::R5G6B5, &dst, 2, srcType, src, 8, 1, 1);
  return dst;
}

TEST(BitBltTest, AddingR5G6B5SaturatesEachField) {
  const struct {
    uint16_t src, dst, expected;
  } cases[] = {{0xF800, 0x8000, 0xF800},
               {0x0008, 0x0008, 0x0010},
               {0x0010, 0x0010, 0x001F},
               {0x0400, 0x07E0, 0x07E0},
               {0x0020, 0x0020, 0x0040}};
  for (const auto& c : cases) {
    EXPECT_EQ(blt565(ADD, SurfaceFormat::R5G6B5, &c.src, c.dst), c.expected) << std::hex << c.src;
  }
}

TEST(BitBltTest, R5G6B5CopiesInEveryOtherKnownMode) {
  const uint16_t src = 0x1234;
  for (const RenderState2D* state : {&COPY, &PREMULTIPLIED, &ALPHA}) {
    EXPECT_EQ(blt565(*state, SurfaceFormat::R5G6B5, &src, 0xFFFF), 0x1234);
  }
  EXPECT_EQ(blt565(UNKNOWN_BLEND, SurfaceFormat::R5G6B5, &src, 0xFFFF), 0xFFFF);
}

TEST(BitBltTest, R5G6B5RectanglesCopyRowByRowWithPitches) {
  const uint16_t src[6] = {1, 2, 0xAAAA, 3, 4, 0xBBBB};
  uint16_t dst[8] = {};
  // The source pitch of 6 bytes is three pixels, so the 0xAAAA and 0xBBBB padding pixels are
  // skipped. The destination pitch of 8 bytes is four pixels, so columns 2 and 3 stay zero.
  gr::bitBlt(COPY, SurfaceFormat::R5G6B5, dst, 8, SurfaceFormat::R5G6B5, src, 6, 2, 2);
  const uint16_t expected[8] = {1, 2, 0, 0, 3, 4, 0, 0};
  EXPECT_EQ(std::memcmp(dst, expected, sizeof dst), 0);
}

TEST(BitBltTest, B8G8R8NarrowsOrAdds) {
  const uint8_t src[3] = {0xFF, 0x80, 0x08};  // red, green, blue
  // Each 8-bit channel is shifted down to fit its field: 0xFF to red 31, 0x80 to green 32, and
  // 0x08 to blue 1.
  EXPECT_EQ(blt565(COPY, SurfaceFormat::B8G8R8, src, 0), 0xF800 | (0x20 << 5) | 0x01);
  EXPECT_EQ(blt565(ALPHA, SurfaceFormat::B8G8R8, src, 0xFFFF), 0xF800 | (0x20 << 5) | 0x01);
  // Add sums each field with the destination. Blue 1+1 gives 2, and red 1+31 stays at 31.
  EXPECT_EQ(blt565(ADD, SurfaceFormat::B8G8R8, src, 0x0801), 0xF800 | (0x20 << 5) | 0x02);
  EXPECT_EQ(blt565(UNKNOWN_BLEND, SurfaceFormat::B8G8R8, src, 0x1234), 0x1234);
}

TEST(BitBltTest, A8B8G8R8BlendsByAlpha) {
  // Little-endian 0xAABBGGRR: red 0xF8, green 0, blue 0.
  const uint32_t opaqueRed = 0xFF0000F8;
  const uint32_t clearRed = 0x000000F8;
  const uint32_t halfRed = 0x800000F8;
  // Fully opaque replaces blue 31 with red 31, and fully clear keeps the destination as it is.
  EXPECT_EQ(blt565(ALPHA, SurfaceFormat::A8B8G8R8, &opaqueRed, 0x001F), 0xF800);
  EXPECT_EQ(blt565(ALPHA, SurfaceFormat::A8B8G8R8, &clearRed, 0x001F), 0x001F);
  EXPECT_EQ(blt565(PREMULTIPLIED, SurfaceFormat::A8B8G8R8, &clearRed, 0x001F), 0x001F);
  // (31 * 128 + 0 * 127) / 256 = 15 red; blue (0 * 128 + 31 * 127) / 256 = 15.
  EXPECT_EQ(blt565(ALPHA, SurfaceFormat::A8B8G8R8, &halfRed, 0x001F), (15 << 11) | 15);
  // Premultiplied: 31 + 0 red, 0 + 31 * 127 / 256 = 15 blue.
  EXPECT_EQ(blt565(PREMULTIPLIED, SurfaceFormat::A8B8G8R8, &halfRed, 0x001F), (31 << 11) | 15);
  // Copy ignores alpha.
  EXPECT_EQ(blt565(COPY, SurfaceFormat::A8B8G8R8, &clearRed, 0x001F), 0xF800);
}

// A premultiplied source brighter than its alpha cannot carry into the next field.
TEST(BitBltTest, PremultipliedBlendSaturatesInsteadOfCarrying) {
  const uint32_t bright = 0x800000FF;
  EXPECT_EQ(blt565(PREMULTIPLIED, SurfaceFormat::A8B8G8R8, &bright, 0xF800), 0xF800);
  // Each colour channel of the result stays at 0xFF rather than carrying over, and the alpha
  // becomes the source's 0x80.
  const uint32_t src = 0x80FFFFFF;
  uint32_t dst = 0xFFFFFFFF;
  gr::bitBlt(PREMULTIPLIED, SurfaceFormat::A8B8G8R8, &dst, 4, SurfaceFormat::A8R8G8B8, &src, 4, 1,
             1);
  EXPECT_EQ(dst, 0x80FFFFFFu);
}

TEST(BitBltTest, A8R8G8B8ToA8B8G8R8SwapsAndBlends) {
  const uint32_t opaque = 0xFF112233;  // red 0x11, blue 0x33
  uint32_t dst = 0;
  gr::bitBlt(ALPHA, SurfaceFormat::A8B8G8R8, &dst, 4, SurfaceFormat::A8R8G8B8, &opaque, 4, 1, 1);
  // Red and blue trade places, so 0x11 ends up in the low byte and 0x33 in the third.
  EXPECT_EQ(dst, 0xFF332211u);
  const uint32_t half = 0x80FF0000;  // red 255 at alpha 128
  dst = 0x000000FF;                  // destination red 255 in A8B8G8R8
  gr::bitBlt(ALPHA, SurfaceFormat::A8B8G8R8, &dst, 4, SurfaceFormat::A8R8G8B8, &half, 4, 1, 1);
  // Half red blended over full red stays at red 255, and the alpha is written as 0xFF.
  EXPECT_EQ(dst, 0xFF0000FFu);
  dst = 0x00000000;
  gr::bitBlt(ALPHA, SurfaceFormat::A8B8G8R8, &dst, 4, SurfaceFormat::A8R8G8B8, &half, 4, 1, 1);
  // Over black, half red gives red 0x80, and alpha is again 0xFF.
  EXPECT_EQ(dst, 0xFF000080u);
  dst = 0x00000000;
  gr::bitBlt(PREMULTIPLIED, SurfaceFormat::A8B8G8R8, &dst, 4, SurfaceFormat::A8R8G8B8, &half, 4, 1,
             1);
  // Premultiplied adds the full source red to black, and the destination takes the source alpha of
  // 0x80.
  EXPECT_EQ(dst, 0x800000FFu);
  // Copy and add leave the destination unchanged.
  for (const RenderState2D* state : {&COPY, &ADD}) {
    dst = 0x12345678;
    gr::bitBlt(*state, SurfaceFormat::A8B8G8R8, &dst, 4, SurfaceFormat::A8R8G8B8, &opaque, 4, 1, 1);
    EXPECT_EQ(dst, 0x12345678u);
  }
}

TEST(BitBltTest, OtherFormatPairsConvertWhateverTheBlend) {
  const uint32_t src[2] = {0x00FF0000, 0x800000FF};
  uint16_t viaBlit[2] = {};
  uint16_t viaCopy[2] = {};
  // Blending R5G6B5 over an A8R8G8B8 source is not one of the special-cased pairs, so the result
  // must match a plain conversion with copyPixels. Red at alpha 0 still becomes 0xF800, which
  // shows the alpha is ignored.
  gr::bitBlt(UNKNOWN_BLEND, SurfaceFormat::R5G6B5, viaBlit, 4, SurfaceFormat::A8R8G8B8, src, 8, 2,
             1);
  SurfaceFormat(SurfaceFormat::R5G6B5)
      .copyPixels(viaCopy, 4, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8, src, 8,
                  SurfaceFormat(), nullptr, 2, 1);
  EXPECT_EQ(viaBlit[0], viaCopy[0]);
  EXPECT_EQ(viaBlit[1], viaCopy[1]);
  EXPECT_EQ(viaBlit[0], 0xF800);
}

TEST(BitBltTest, FillRectOnlyFillsR5G6B5) {
  uint16_t pixels[4] = {0x001F, 0x001F, 0x001F, 0x001F};
  // With a pitch of 4 bytes, each row is two pixels, so a 1×2 fill writes pixels 0 and 2 and
  // leaves pixel 1.
  gr::fillRect(RenderState2D(), SurfaceFormat::R5G6B5, pixels, 4, 0xFFFF0000, 1, 2);
  EXPECT_EQ(pixels[0], 0xF800);
  EXPECT_EQ(pixels[1], 0x001F);
  EXPECT_EQ(pixels[2], 0xF800);
  // A colour with alpha 0 leaves the pixels unchanged.
  gr::fillRect(RenderState2D(), SurfaceFormat::R5G6B5, pixels, 4, 0x00FF0000, 2, 2);
  EXPECT_EQ(pixels[1], 0x001F);
  // (31 * 128 + 0 * 127) >> 8 = 15 red; blue (0 * 128 + 31 * 127) >> 8 = 15.
  gr::fillRect(RenderState2D(), SurfaceFormat::R5G6B5, pixels, 4, 0x80FF0000, 2, 1);
  EXPECT_EQ(pixels[1], (15 << 11) | 15);
  uint32_t argb = 0x12345678;
  // An A8R8G8B8 target is left untouched, even for an opaque white fill.
  gr::fillRect(RenderState2D(), SurfaceFormat::A8R8G8B8, &argb, 4, 0xFFFFFFFF, 1, 1);
  EXPECT_EQ(argb, 0x12345678u);
}

}  // namespace
