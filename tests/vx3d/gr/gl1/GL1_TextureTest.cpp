// Fixed-function textures, images and palettes on a real OpenGL context.

#include "gr/gl1/GL1_Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gr/Image.h"
#include "gr/Palette.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Image.h"
#include "gr/gl1/GL1_State.h"
#include "support/Failures.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl1/GL1Test.h"

namespace vxtest {

namespace {

using gr::SurfaceFormat;

gr::GL1_Texture* fixed(gr::Texture* texture) {
  return static_cast<gr::GL1_Texture*>(texture);
}

// Binds the texture's GL name directly with glBindTexture rather than through the GL1_State cache,
// reads one parameter, then binds 0 again so the next query or call starts from no texture bound.
GLint parameterOf(gr::Texture* texture, GLenum name) {
  glBindTexture(GL_TEXTURE_2D, fixed(texture)->textureName());
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return value;
}

// Reads the width that OpenGL itself records for one mip level, so a test can see which levels
// were actually allocated. For example, level 7 of a 256-wide texture is 2.
GLint levelWidth(gr::Texture* texture, int level) {
  glBindTexture(GL_TEXTURE_2D, fixed(texture)->textureName());
  GLint value = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return value;
}

// Returns level 0 as RGBA bytes in memory order, four per texel, so pixel (x, y) starts at (y *
// width + x) * 4. Pack alignment 1 keeps rows tight, because any width's row of 4-byte texels is
// already a multiple of 1.
std::vector<uint8_t> rgbaPixels(gr::Texture* texture) {
  std::vector<uint8_t> pixels(size_t(texture->width()) * texture->height() * 4);
  glBindTexture(GL_TEXTURE_2D, fixed(texture)->textureName());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return pixels;
}

}  // namespace

// Each case pairs a requested format with the format the texture reports after creation. P8, DXT1,
// DXT5 and ETC1 all become A8B8G8R8, while packed 16-bit, A8L8 and PVRTC stay as asked. Images
// must report the same stored format as textures.
TEST_F(GL1ContextTest, TexturesStoreFormatsOpenGLReadsDirectly) {
  const struct {
    SurfaceFormat::SurfaceFormatType asked;
    SurfaceFormat::SurfaceFormatType stored;
  } cases[] = {
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::R8G8B8, SurfaceFormat::B8G8R8},
      {SurfaceFormat::P8, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::R5G6B5, SurfaceFormat::R5G6B5},
      {SurfaceFormat::A8L8, SurfaceFormat::A8L8},
      {SurfaceFormat::R4G4B4A4, SurfaceFormat::R4G4B4A4},
      {SurfaceFormat::DXT1, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::DXT5, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::ETC1_RGB_4BPP, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::RGBA_PVRTC_GL_4BPP, SurfaceFormat::RGBA_PVRTC_GL_4BPP},
  };
  for (const auto& c : cases) {
    lang::Ptr<gr::Texture> texture = context().createTexture(8, 4, 0, c.asked, nullptr, 0);
    EXPECT_EQ(texture->format(), SurfaceFormat(c.stored)) << SurfaceFormat(c.asked).toString();
    EXPECT_EQ(texture->rect(), gr::Rect(8, 4));
    lang::Ptr<gr::Image> image = context().createImage(8, 4, 0, c.asked, nullptr);
    EXPECT_EQ(image->format(), SurfaceFormat(c.stored)) << SurfaceFormat(c.asked).toString();
  }
}

// The image keeps its own size, but each axis of its texture rounds up separately to a power of
// two. For example, 100x60 sits in 128x64 and 3x129 in 4x256.
TEST_F(GL1ContextTest, ImagesLiveInPowerOfTwoTextures) {
  const struct {
    int width;
    int height;
    int textureWidth;
    int textureHeight;
  } cases[] = {
      {100, 60, 128, 64}, {64, 64, 64, 64}, {65, 1, 128, 1}, {1, 2, 1, 2}, {3, 129, 4, 256},
  };
  for (const auto& c : cases) {
    lang::Ptr<gr::Image> image =
        context().createImage(c.width, c.height, 0, SurfaceFormat::A8R8G8B8, nullptr);
    EXPECT_EQ(image->width(), c.width);
    EXPECT_EQ(image->height(), c.height);
    EXPECT_EQ(image->getTexture()->width(), c.textureWidth) << c.width;
    EXPECT_EQ(image->getTexture()->height(), c.textureHeight) << c.height;
    EXPECT_EQ(image->format(), SurfaceFormat(SurfaceFormat::A8B8G8R8));
  }
  // 0 maps to 0, and 2^30 is already a power of two. One more would need 2^31, which overflows an
  // int, so it throws instead.
  EXPECT_EQ(gr::GL1_Image::nextPowerOfTwo(0), 0);
  EXPECT_EQ(gr::GL1_Image::nextPowerOfTwo(1 << 30), 1 << 30);
  EXPECT_EQ(thrownBy([] { gr::GL1_Image::nextPowerOfTwo((1 << 30) + 1); }).message,
            "Image is too large: 1073741825 pixels");
}

// Asking for 8 mip levels on 256x128 gives the full chain down to 1x1. That is levels 0 through 8,
// so one glTexImage2D per level makes 9 uploads.
TEST_F(GL1ContextTest, FullMipChainsFilterBetweenLevels) {
  lang::Ptr<gr::Texture> mipped =
      context().createTexture(256, 128, 8, SurfaceFormat::A8R8G8B8, nullptr, 0);
  // The mipmapped minification filter is only chosen when the chain reaches 1x1.
  EXPECT_EQ(parameterOf(mipped, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
  EXPECT_EQ(parameterOf(mipped, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(GLCalls::count("glTexImage2D"), 9);
  EXPECT_EQ(levelWidth(mipped, 0), 256);
  // Level 7 is 256 >> 7 = 2 wide. The height already reached 1 at level 7 and stays 1 at level 8.
  EXPECT_EQ(levelWidth(mipped, 7), 2);
  EXPECT_EQ(levelWidth(mipped, 8), 1);
  // The last upload is level 8 at 1x1 with no data, so only the size is allocated.
  EXPECT_TRUE(GLCalls::contains("glTexImage2D(0xde1, 8, 6408, 1, 1, 0, 0x1908, 0x1401, ptr)"));

  // Clearing the call log makes the next count cover only the single-level texture.
  GLCalls::clear();
  lang::Ptr<gr::Texture> single =
      context().createTexture(256, 128, 0, SurfaceFormat::A8R8G8B8, nullptr, 0);
  EXPECT_EQ(parameterOf(single, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(GLCalls::count("glTexImage2D"), 1);
  // Fewer levels than the full chain filter within the top level.
  lang::Ptr<gr::Texture> partial =
      context().createTexture(256, 128, 7, SurfaceFormat::A8R8G8B8, nullptr, 0);
  // Seven levels stop at 2x1, one short of the 1x1 needed for the full chain.
  EXPECT_EQ(parameterOf(partial, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  // After creation unit 0 is active and the cache holds nothing bound on it.
  EXPECT_EQ(gr::GL1_State::sm_current.m_activeTexture, unsigned(GL_TEXTURE0));
  EXPECT_EQ(gr::GL1_State::sm_current.m_bindedTexture[0], 0u);
}

TEST_F(GL1ContextTest, LargestTextureTheDeviceAllows) {
  GLint maxSize = 0;
  // Width is the device's maximum and height is 1. L8 is one byte per texel, so the recorded
  // texture memory equals the width.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  lang::Ptr<gr::Texture> widest =
      context().createTexture(maxSize, 1, 0, SurfaceFormat::L8, nullptr, 0);
  EXPECT_EQ(widest->width(), maxSize);
  EXPECT_EQ(context().statistics.textureCount, 1);
  EXPECT_EQ(context().statistics.textureMemory, maxSize);
}

TEST_F(GL1ContextTest, BltConvertsBlocksIntoTheTexturesFormat) {
  lang::Ptr<gr::Texture> texture =
      context().createTexture(2, 2, 0, SurfaceFormat::A8R8G8B8, nullptr, 0);
  // Rows 12 bytes apart, 8 used: the gap must not shear the picture.
  const uint32_t block[6] = {0xff102030, 0x80405060, 0xdeadbeef,
                             0x01020304, 0xfffefdfc, 0xdeadbeef};
  texture->blt(0, 0, block, 12, 0, 2, 2, SurfaceFormat::A8R8G8B8, nullptr, SurfaceFormat());
  // A8R8G8B8 words read as hex ARGB become R, G, B, A bytes. For example, 0xff102030 becomes 10 20
  // 30 ff, and 0x01020304 becomes 02 03 04 01.
  const std::vector<uint8_t> expected = {0x10, 0x20, 0x30, 0xff, 0x40, 0x50, 0x60, 0x80,
                                         0x02, 0x03, 0x04, 0x01, 0xfe, 0xfd, 0xfc, 0xff};
  EXPECT_EQ(rgbaPixels(texture), expected);
  // A block already in the texture's format goes to OpenGL as it is.
  const uint8_t direct[4] = {1, 2, 3, 4};
  // Texel (1, 1) is index 3 in the 2x2 readback, so its bytes start at offset 12. The bytes 1 and
  // 4 arriving at offsets 12 and 15 show no swizzle was applied.
  texture->blt(1, 1, direct, 4, 0, 1, 1, SurfaceFormat::A8B8G8R8, nullptr, SurfaceFormat());
  EXPECT_EQ(rgbaPixels(texture)[12], 1);
  EXPECT_EQ(rgbaPixels(texture)[15], 4);
}

TEST_F(GL1ContextTest, CompressedBlocksAreDecodedOnUpload) {
  lang::Ptr<gr::Texture> texture =
      context().createTexture(4, 4, 0, SurfaceFormat::DXT1, nullptr, 0);
  ASSERT_EQ(texture->format(), SurfaceFormat(SurfaceFormat::A8B8G8R8));
  // One DXT1 block: colour 0 pure red (5:6:5), colour 1 blue, every texel colour 0.
  const uint8_t block[8] = {0x00, 0xf8, 0x1f, 0x00, 0, 0, 0, 0};
  // The pitch of 8 is one row of 4x4 blocks, which for a 4x4 texture is a single 8-byte block.
  texture->blt(0, 0, block, 8, 0, 4, 4, SurfaceFormat::DXT1, nullptr, SurfaceFormat());
  const std::vector<uint8_t> pixels = rgbaPixels(texture);
  for (int i = 0; i < 16; ++i) {
    // Red 31 in 5:6:5 expands to 255, green and blue are 0, and DXT1 colour 0 is opaque. Every one
    // of the 16 texels must read 255, 0, 0, 255.
    EXPECT_EQ(pixels[size_t(i) * 4 + 0], 255) << i;
    EXPECT_EQ(pixels[size_t(i) * 4 + 1], 0) << i;
    EXPECT_EQ(pixels[size_t(i) * 4 + 2], 0) << i;
    EXPECT_EQ(pixels[size_t(i) * 4 + 3], 255) << i;
  }
}

TEST_F(GL1ContextTest, NewRenderTargetIsMagentaWithDepthOne) {
  // USAGE_RENDERTARGET adds a frame buffer and a depth render buffer and clamps wrapping to the
  // edge. Creation clears colour to magenta and depth to 1.
  lang::Ptr<gr::Texture> target = context().createTexture(16, 16, 0, SurfaceFormat::A8R8G8B8,
                                                          nullptr, gr::Context::USAGE_RENDERTARGET);
  ASSERT_NE(fixed(target)->framebufferName(), 0u);
  EXPECT_NE(fixed(target)->renderbufferName(), 0u);
  EXPECT_EQ(parameterOf(target, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  // The frame buffer is bound directly to read the cleared colour and depth back, then the default
  // frame buffer is restored.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fixed(target)->framebufferName());
  const Pixel pixel = readPixel(8, 8);
  float depth = 0;
  glReadPixels(8, 8, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  EXPECT_TRUE(pixelNear(pixel, Pixel{255, 0, 255, 255}, true));
  EXPECT_EQ(depth, 1.0f);
  // The state cache must match what the creation clear left in OpenGL.
  EXPECT_FALSE(gr::GL1_State::sm_current.m_depthMask);
  EXPECT_EQ(gr::GL1_State::sm_current.m_green, 0.0f);
  EXPECT_EQ(gr::GL1_State::sm_current.m_alpha, 1.0f);
  // Choosing it binds its frame buffer and sizes the viewport to it.
  GLCalls::clear();
  context().setRenderTarget(target);
  EXPECT_TRUE(GLCalls::contains("glBindFramebufferEXT(0x8d40, " +
                                hex(fixed(target)->framebufferName()) + ")"));
  EXPECT_TRUE(GLCalls::contains("glViewport(0, 0, 16, 16)"));
  // Passing null returns to the default frame buffer, name 0, and the viewport returns to the
  // fixture's 800x600 window.
  context().setRenderTarget(nullptr);
  EXPECT_TRUE(GLCalls::contains("glBindFramebufferEXT(0x8d40, 0x0)"));
  EXPECT_EQ(context().viewport(), gr::Rect(800, 600));
}

TEST_F(GL1ContextTest, HibernationRebuildsTexturesFromTheirRecordedUploads) {
  // With shadowing on, each blt is recorded so hibernation can free the GL texture and resume can
  // rebuild it.
  context().enableTextureShadowing(true);
  lang::Ptr<gr::Texture> texture =
      context().createTexture(2, 1, 0, SurfaceFormat::A8R8G8B8, nullptr, 0);
  const uint32_t block[2] = {0xff112233, 0xff445566};
  texture->blt(0, 0, block, 8, 0, 2, 1, SurfaceFormat::A8R8G8B8, nullptr, SurfaceFormat());
  EXPECT_EQ(fixed(texture)->recordedUploads(), 1);
  GLCalls::clear();
  // Hibernating deletes the GL texture and zeroes the name while the Texture object lives on.
  context().hibernateContext();
  EXPECT_EQ(fixed(texture)->textureName(), 0u);
  EXPECT_EQ(GLCalls::count("glDeleteTextures"), 1);
  // Resuming allocates a new name and replays the one recorded upload as a single glTexSubImage2D.
  // The recorded upload is kept, not consumed.
  context().resumeContext();
  EXPECT_NE(fixed(texture)->textureName(), 0u);
  EXPECT_EQ(fixed(texture)->recordedUploads(), 1);
  EXPECT_EQ(GLCalls::count("glTexSubImage2D"), 1);
  const std::vector<uint8_t> pixels = rgbaPixels(texture);
  // Byte 0 is red of 0xff112233, and byte 6 is blue of the second texel, 0xff445566.
  EXPECT_EQ(pixels[0], 0x11);
  EXPECT_EQ(pixels[6], 0x66);
  // Dropping the last reference deletes the rebuilt texture, which makes the second
  // glDeleteTextures.
  texture = nullptr;
  EXPECT_EQ(GLCalls::count("glDeleteTextures"), 2);
  EXPECT_EQ(context().liveTextureCount(), 0);
  // Shadowing is switched off again so later tests keep textures across hibernation.
  context().enableTextureShadowing(false);
}

TEST_F(GL1ContextTest, WithoutShadowingHibernationKeepsTextures) {
  lang::Ptr<gr::Texture> texture =
      context().createTexture(2, 1, 0, SurfaceFormat::A8R8G8B8, nullptr, 0);
  // Without shadowing no uploads are recorded, so hibernation leaves the GL texture alive and
  // resume has nothing to rebuild.
  context().hibernateContext();
  context().resumeContext();
  EXPECT_NE(fixed(texture)->textureName(), 0u);
  EXPECT_EQ(GLCalls::count("glDeleteTextures"), 0);
}

TEST_F(GL1ContextTest, StatisticsCountTexturesAndImages) {
  lang::Ptr<gr::Texture> texture =
      context().createTexture(8, 8, 0, SurfaceFormat::R5G6B5, nullptr, 0);
  lang::Ptr<gr::Image> image = context().createImage(100, 60, 0, SurfaceFormat::A8R8G8B8, nullptr);
  EXPECT_EQ(context().statistics.textureCount, 2);
  // R5G6B5 takes 2 bytes per texel, giving 128 bytes. The image's texture is padded to 128x64 at 4
  // bytes, giving 32768 bytes.
  EXPECT_EQ(context().statistics.textureMemory, 8 * 8 * 2 + 128 * 64 * 4);
  EXPECT_EQ(context().statistics.imageCount, 1);
  // Image memory counts only the visible 100x60, not the padded texture.
  EXPECT_EQ(context().statistics.imageMemory, 100 * 60 * 4);
  EXPECT_EQ(context().liveTextureCount(), 2);
  // Releasing the image also releases the texture it lives in.
  image = nullptr;
  EXPECT_EQ(context().liveTextureCount(), 1);
}

TEST_F(GL1ContextTest, PaletteEntries) {
  lang::Ptr<gr::Palette> palette = context().createPalette(8);
  EXPECT_EQ(palette->entries(), 8);
  const uint32_t in[8] = {1, 2, 0xff000003, 0x80808004, 5, 6, 7, 8};
  palette->setEntries(0, in, SurfaceFormat::A8R8G8B8, 8);
  uint32_t out[3] = {0, 0, 0};
  // This reads 3 entries starting at entry 2, so out holds entries 2, 3 and 4 unchanged when the
  // format matches.
  palette->getEntries(2, out, SurfaceFormat::A8R8G8B8, 3);
  EXPECT_EQ(out[0], in[2]);
  EXPECT_EQ(out[1], in[3]);
  EXPECT_EQ(out[2], in[4]);
  // Converted on the way out.
  uint8_t rgb[3] = {0, 0, 0};
  palette->getEntries(3, rgb, SurfaceFormat::R8G8B8, 1);
  // For 0x80808004, R8G8B8 output puts the low byte 0x04 first and 0x80 last.
  EXPECT_EQ(rgb[0], 0x04);
  EXPECT_EQ(rgb[2], 0x80);
  // The last entry is in range; one past it is not.
  palette->getEntries(7, out, SurfaceFormat::A8R8G8B8, 1);
  EXPECT_EQ(out[0], 8u);
  // Messages give the range as first..last, both inclusive. Start 7 with count 2 covers 7..8, and
  // start -1 with count 1 covers -1..-1.
  const FailureCase cases[] = {
      {"one past the end", [&] { palette->getEntries(7, out, SurfaceFormat::A8R8G8B8, 2); },
       "GraphicsException", "Palette range 7..8 is outside its 8 entries"},
      {"negative first", [&] { palette->setEntries(-1, in, SurfaceFormat::A8R8G8B8, 1); },
       "GraphicsException", "Palette range -1..-1 is outside its 8 entries"},
  };
  expectFailures(cases);
}

}  // namespace vxtest
