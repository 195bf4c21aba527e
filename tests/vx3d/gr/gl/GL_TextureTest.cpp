/*
 * Exercises the OpenGL texture back end through a live context. Each test makes textures with the
 * fixture's create helper or from files, then checks them two ways: by reading state straight from
 * OpenGL (level widths, the minifying filter, level-0 texels) and through the context's
 * statistics. The free helpers bind through GL_State rather than calling glBindTexture, so the
 * state cache stays in step with what OpenGL holds. Every read helper binds first, so a readback
 * after a blt sees the texture under test. Failing calls are listed as FailureCase entries giving
 * the exception kind and message expected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gr/Image.h"
#include "gr/Palette.h"
#include "gr/Texture.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_Image.h"
#include "gr/gl/GL_State.h"
#include "gr/gl/GL_Texture.h"
#include "lang/Ptr.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLCalls.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

using gr::Context;
using gr::GL_Texture;
using gr::SurfaceFormat;
using vxtest::GLCalls;
using vxtest::Pixel;
using vxtest::pixelNear;
using vxtest::readPixel;

// The unchecked downcast assumes the texture was made by the GL context, as every texture in these
// tests is; it reaches GL-only members such as textureName() and rotated().
GL_Texture* glTexture(gr::Texture* texture) {
  return static_cast<GL_Texture*>(texture);
}

// Binds the texture on unit 0 through the state cache, as the back end does.
void bind(gr::Texture* texture) {
  gr::GL_State::setActiveTexture(GL_TEXTURE0);
  gr::GL_State::bindTexture(glTexture(texture)->textureName());
}

// OpenGL reports width 0 for a level that was never specified, which the mip test uses to show
// where the chain ends.
GLint levelWidth(gr::Texture* texture, int level) {
  bind(texture);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
  return width;
}

GLint minFilter(gr::Texture* texture) {
  bind(texture);
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  return filter;
}

// Level 0 of the texture as RGBA bytes, rows from the first one uploaded.
std::vector<uint8_t> texels(gr::Texture* texture) {
  bind(texture);
  // Sized for tightly packed RGBA bytes; the size_t cast keeps width * height * 4 from overflowing
  // int.
  std::vector<uint8_t> rgba(size_t(texture->width()) * texture->height() * 4);
  // Pack alignment 1 makes glGetTexImage write rows with no padding, so the data fits the buffer
  // sized above.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// Offset of (x, y) in a tightly packed RGBA buffer: with width 4, texel (1, 1) starts at byte (1 *
// 4 + 1) * 4 = 20.
Pixel texel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return Pixel{p[0], p[1], p[2], p[3]};
}

class GL_TextureTest : public vxtest::GLContextTest {
 protected:
  // Usage defaults to 0, a plain texture; tests pass Context::USAGE_RENDERTARGET to get a render
  // target.
  gr::Texture* create(int width, int height, int mipLevels, SurfaceFormat format, int usage = 0) {
    return context().createTexture(width, height, mipLevels, format, nullptr, usage);
  }
};

TEST_F(GL_TextureTest, FullMipChainsSampleWithMipmapsAndOthersLinearly) {
  struct Case {
    int width;
    int height;
    int mipLevels;
    GLint filter;
    int levels;
  };
  // mipLevels counts levels beyond the first. 256 x 64 with 8 gives 9 levels down to width 256 >>
  // 8 = 1, a full chain, so the mipmap filter. With 7, the chain stops at width 2 and sampling
  // stays linear. A 1 x 1 texture with no extra level is already a full chain.
  const Case cases[] = {
      {256, 64, 8, GL_LINEAR_MIPMAP_NEAREST, 9},
      {256, 64, 0, GL_LINEAR, 1},
      {256, 64, 7, GL_LINEAR, 8},
      {1, 1, 0, GL_LINEAR_MIPMAP_NEAREST, 1},
      {2, 1, 1, GL_LINEAR_MIPMAP_NEAREST, 2},
      {100, 30, 0, GL_LINEAR, 1},
  };
  for (const Case& c : cases) {
    lang::Ptr<gr::Texture> texture =
        create(c.width, c.height, c.mipLevels, SurfaceFormat::A8R8G8B8);
    EXPECT_EQ(texture->width(), c.width);
    EXPECT_EQ(texture->height(), c.height);
    EXPECT_EQ(minFilter(texture), c.filter) << c.width << "x" << c.height;
    // The last level's width is width >> (levels - 1), never below 1: 256 with 9 levels gives 256
    // >> 8 = 1, and 100 with one level gives 100.
    EXPECT_EQ(levelWidth(texture, c.levels - 1),
              c.width >> (c.levels - 1) > 1 ? c.width >> (c.levels - 1) : 1);
    EXPECT_EQ(levelWidth(texture, c.levels), 0) << "no level past the last";
  }
}

TEST_F(GL_TextureTest, RefusesSizesBeyondTheLimitOnEitherSide) {
  GLint maximum = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
  // The smaller of OpenGL's own maximum and the surface format limit. A texture of exactly that
  // size must be made in either direction; one more must be refused.
  const int limit =
      maximum < SurfaceFormat::MAX_SURFACE_SIZE ? maximum : SurfaceFormat::MAX_SURFACE_SIZE;
  lang::Ptr<gr::Texture> widest = create(limit, 4, 0, SurfaceFormat::L8);
  lang::Ptr<gr::Texture> tallest = create(4, limit, 0, SurfaceFormat::L8);
  EXPECT_EQ(widest->width(), limit);
  const std::string limits = std::to_string(limit) + "x" + std::to_string(limit);
  const vxtest::FailureCase cases[] = {
      {"too wide", [&] { create(limit + 1, 16, 0, SurfaceFormat::L8); }, "GraphicsException",
       "Texture is too large: " + std::to_string(limit + 1) +
           "x16, maximum supported size: " + limits},
      {"too tall", [&] { create(16, limit + 1, 0, SurfaceFormat::L8); }, "GraphicsException",
       "Texture is too large: 16x" + std::to_string(limit + 1) +
           ", maximum supported size: " + limits},
      {"negative", [&] { create(-1, 16, 0, SurfaceFormat::L8); }, "GraphicsException",
       "Invalid texture size: -1x16"},
  };
  // Refused sizes must neither count as created nor stay alive, so both counts stay at the two
  // limit-sized textures made above.
  const int before = context().statistics.textureCount;
  vxtest::expectFailures(cases);
  EXPECT_EQ(context().statistics.textureCount, before);
  EXPECT_EQ(context().liveTextureCount(), 2);
}

// Every format comes out as one OpenGL takes as it is, or is refused: never a texture
// OpenGL silently leaves empty.
TEST_F(GL_TextureTest, MapsEveryFormatToOneOpenGLTakesOrRefusesIt) {
  struct Case {
    SurfaceFormat::SurfaceFormatType format;
    SurfaceFormat::SurfaceFormatType made;
  };
  // made is the format the texture reports after creation. Requests in their own byte order come
  // back reordered: R8G8B8 as B8G8R8, A8R8G8B8 as A8B8G8R8. Formats with no OpenGL transfer are
  // widened to one of those two, as each row lists.
  const Case cases[] = {
      {SurfaceFormat::R8G8B8, SurfaceFormat::B8G8R8},
      {SurfaceFormat::B8G8R8, SurfaceFormat::B8G8R8},
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::A8B8G8R8, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::P8, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::R5G6B5, SurfaceFormat::R5G6B5},
      {SurfaceFormat::L8, SurfaceFormat::L8},
      {SurfaceFormat::A8L8, SurfaceFormat::A8L8},
      {SurfaceFormat::R4G4B4A4, SurfaceFormat::R4G4B4A4},
      {SurfaceFormat::R5G5B5A1, SurfaceFormat::R5G5B5A1},
      // Delivered by the image readers, without an OpenGL transfer of their own.
      {SurfaceFormat::X8R8G8B8, SurfaceFormat::B8G8R8},
      {SurfaceFormat::R5G5B5, SurfaceFormat::B8G8R8},
      {SurfaceFormat::A1R5G5B5, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::A4R4G4B4, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::P4, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::A8, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::R3G3B2, SurfaceFormat::B8G8R8},
      {SurfaceFormat::A32B32G32R32F, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::DXT1, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::DXT5, SurfaceFormat::A8B8G8R8},
      {SurfaceFormat::ETC1_RGB_4BPP, SurfaceFormat::A8B8G8R8},
  };
  for (const Case& c : cases) {
    lang::Ptr<gr::Texture> texture = create(8, 8, 0, c.format);
    // toString names the requested format in any failure message.
    EXPECT_EQ(texture->format().type(), c.made) << SurfaceFormat(c.format).toString();
  }
  const vxtest::FailureCase refused[] = {
      {"PVRTC", [&] { create(8, 8, 0, SurfaceFormat::RGBA_PVRTC_GL_4BPP); }, "GraphicsException",
       "Unsupported texture format: RGBA_PVRTC_GL_4BPP"},
      {"depth", [&] { create(8, 8, 0, SurfaceFormat::D16); }, "GraphicsException",
       "Unsupported texture format: D16"},
      {"unknown", [&] { create(8, 8, 0, SurfaceFormat::UNKNOWN); }, "GraphicsException",
       "Unsupported texture format: UNKNOWN"},
  };
  vxtest::expectFailures(refused);
  // No refused format may leave an OpenGL error behind.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GL_TextureTest, UploadsBlocksInItsOwnAndInOtherFormats) {
  lang::Ptr<gr::Texture> texture = create(4, 2, 0, SurfaceFormat::A8R8G8B8);
  ASSERT_EQ(texture->format(), SurfaceFormat::A8B8G8R8);
  // Its own format, tightly packed: red, green, blue, white with alpha 0x80 in row 0.
  const uint8_t own[] = {0xff, 0, 0,    0x80, 0,    0xff, 0,    0x80,
                         0,    0, 0xff, 0x80, 0xff, 0xff, 0xff, 0x80};
  // Pitch 16 is 4 pixels of 4 bytes; height 1 writes only row 0.
  texture->blt(0, 0, own, 16, 0, 4, 1, SurfaceFormat::A8B8G8R8, nullptr, SurfaceFormat());
  // Row 1 from A8R8G8B8 (bytes blue, green, red, alpha) with 4 unused bytes per row.
  const uint8_t other[] = {0x30, 0x20, 0x10, 0xff, 0x60, 0x50, 0x40, 0xff, 0, 0, 0, 0};
  // Writes 2 pixels at (1, 1) with pitch 12, so the last 4 bytes of the row are never read. The
  // bytes blue, green, red, alpha must come back as red 0x10, green 0x20, blue 0x30.
  texture->blt(1, 1, other, 12, 0, 2, 1, SurfaceFormat::A8R8G8B8, nullptr, SurfaceFormat());
  const std::vector<uint8_t> rgba = texels(texture);
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 0, 0), Pixel{255, 0, 0, 0x80}, true));
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 3, 0), Pixel{255, 255, 255, 0x80}, true));
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 1, 1), Pixel{0x10, 0x20, 0x30, 255}, true));
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 2, 1), Pixel{0x40, 0x50, 0x60, 255}, true));
}

// OpenGL here has no compressed formats of its own: a DXT1 texture is made as direct
// colour and its blocks are decoded on upload.
TEST_F(GL_TextureTest, DecodesCompressedBlocksOnUpload) {
  lang::Ptr<gr::Texture> texture = create(4, 4, 0, SurfaceFormat::DXT1);
  ASSERT_EQ(texture->format(), SurfaceFormat::A8B8G8R8);
  // Colour 0 pure red (R5G6B5 0xf800), colour 1 black, every index 0.
  const uint8_t block[8] = {0x00, 0xf8, 0x00, 0x00, 0, 0, 0, 0};
  // The 8-byte pitch holds the one block that covers all 4 x 4 pixels.
  texture->blt(0, 0, block, 8, 0, 4, 4, SurfaceFormat::DXT1, nullptr, SurfaceFormat());
  const std::vector<uint8_t> rgba = texels(texture);
  // Opposite corners both show colour 0, as every index in the block is 0.
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 0, 0), Pixel{255, 0, 0, 255}, true));
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 3, 3), Pixel{255, 0, 0, 255}, true));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GL_TextureTest, ExpandsPalettisedBlocksThroughTheirPalette) {
  lang::Ptr<gr::Texture> texture = create(2, 1, 0, SurfaceFormat::P8);
  const uint8_t palette[] = {0, 0, 0, 0, 0x33, 0x22, 0x11, 0xff};  // A8R8G8B8 entries
  const uint8_t indices[] = {1, 0};
  // The palette is in A8R8G8B8 byte order (blue, green, red, alpha). Entry 1 is red 0x11, green
  // 0x22, blue 0x33, opaque; entry 0 is transparent black. Pixel 0 uses index 1 and pixel 1 uses
  // index 0.
  texture->blt(0, 0, indices, 2, 0, 2, 1, SurfaceFormat::P8, palette, SurfaceFormat::A8R8G8B8);
  const std::vector<uint8_t> rgba = texels(texture);
  EXPECT_TRUE(pixelNear(texel(rgba, 2, 0, 0), Pixel{0x11, 0x22, 0x33, 255}, true));
  EXPECT_TRUE(pixelNear(texel(rgba, 2, 1, 0), Pixel{0, 0, 0, 0}, true));
}

TEST_F(GL_TextureTest, CountsTexturesAndTheirTopLevelMemory) {
  lang::Ptr<gr::Texture> rgb = create(16, 8, 4, SurfaceFormat::R8G8B8);
  lang::Ptr<gr::Texture> rgba = create(4, 4, 0, SurfaceFormat::A8R8G8B8);
  EXPECT_EQ(context().statistics.textureCount, 2);
  // Only level 0 counts, and 3 bytes a pixel for the R8G8B8 request made as B8G8R8. That is 16 * 8
  // * 3 = 384 despite its 4 extra levels, plus 4 * 4 * 4 = 64, 448 in all.
  EXPECT_EQ(context().statistics.textureMemory, 16 * 8 * 3 + 4 * 4 * 4);
  EXPECT_EQ(context().liveTextureCount(), 2);
  // Dropping the last reference releases the texture at once, not at the end of the test.
  rgb = nullptr;
  EXPECT_EQ(context().liveTextureCount(), 1);
}

TEST_F(GL_TextureTest, ADeletedTextureLeavesNoBindingInTheCache) {
  lang::Ptr<gr::Texture> texture = create(4, 4, 0, SurfaceFormat::A8R8G8B8);
  const GLuint name = glTexture(texture)->textureName();
  // The name is bound on units 3 and 0 with unit 0 left active. Deletion must clear every cached
  // binding of the name, not only the active unit's, and keep unit 0 active; a stale entry would
  // hold a name OpenGL has freed.
  gr::GL_State::setActiveTexture(GL_TEXTURE3);
  gr::GL_State::bindTexture(name);
  gr::GL_State::setActiveTexture(GL_TEXTURE0);
  gr::GL_State::bindTexture(name);
  texture = nullptr;
  EXPECT_EQ(gr::GL_State::sm_current.boundTexture[3], 0u);
  EXPECT_EQ(gr::GL_State::sm_current.boundTexture[0], 0u);
  EXPECT_EQ(gr::GL_State::sm_current.activeTexture, GLenum(GL_TEXTURE0));
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

TEST_F(GL_TextureTest, ARenderTargetStartsMagentaAndClearsToTheColour) {
  lang::Ptr<gr::Texture> target =
      create(64, 32, 0, SurfaceFormat::A8R8G8B8, Context::USAGE_RENDERTARGET);
  // Render targets are rotated unless USAGE_RENDERTARGET_NOROTATE is also given, as the next test
  // shows.
  EXPECT_TRUE(glTexture(target)->rotated());
  context().setRenderTarget(target);
  // Setting the target switches the viewport to its full 64 x 32 and issues the matching
  // glViewport; setting nullptr below restores the 800 x 600 window viewport.
  EXPECT_EQ(context().viewport(), gr::Rect(0, 0, 64, 32));
  EXPECT_TRUE(GLCalls::contains("glViewport(0, 0, 64, 32)"));
  // A new target starts magenta with alpha 0.
  EXPECT_TRUE(pixelNear(readPixel(10, 10), Pixel{255, 0, 255, 0}, true));
  // 0x80ff8000 is alpha 0x80, red 0xff, green 0x80, blue 0, so both corners read back as (255,
  // 128, 0, 128).
  context().clear(0x80ff8000, true, true, false);
  EXPECT_TRUE(pixelNear(readPixel(0, 0), Pixel{255, 128, 0, 128}, true));
  EXPECT_TRUE(pixelNear(readPixel(63, 31), Pixel{255, 128, 0, 128}, true));
  context().setRenderTarget(nullptr);
  EXPECT_EQ(context().viewport(), gr::Rect(0, 0, 800, 600));
  // What was drawn into the target is the texture's content.
  EXPECT_TRUE(pixelNear(texel(texels(target), 64, 5, 5), Pixel{255, 128, 0, 128}, true));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GL_TextureTest, ProjectionsTurnOnlyWithRotatedRenderTargets) {
  lang::Ptr<gr::Texture> rotated =
      create(16, 16, 0, SurfaceFormat::A8R8G8B8, Context::USAGE_RENDERTARGET);
  lang::Ptr<gr::Texture> fixed =
      create(16, 16, 0, SurfaceFormat::A8R8G8B8,
             Context::USAGE_RENDERTARGET | Context::USAGE_RENDERTARGET_NOROTATE);
  // Orientation 180 applies only to a rotated target. With the fixed one, the orthographic
  // projection keeps m[0][0] at 1; with the rotated one, it takes rot180's value.
  EXPECT_FALSE(glTexture(fixed)->rotated());
  context().setOrientation(Context::ORIENTATION_ROT180);
  context().setRenderTarget(fixed);
  context().setOrthographicProjection();
  EXPECT_EQ(context().projectionTransform().m[0][0], 1.0f);
  context().setRenderTarget(rotated);
  context().setOrthographicProjection();
  EXPECT_EQ(context().projectionTransform().m[0][0], gr::rot180.m[0][0]);
  // Back to the window, so the target is no longer bound when it is released.
  context().setRenderTarget(nullptr);
}

// A frame buffer OpenGL cannot draw into is refused when the target is made.
TEST_F(GL_TextureTest, AnIncompleteFrameBufferIsRefused) {
  const int before = context().liveTextureCount();
  // A 0 x 0 target gets past the size checks but its frame buffer cannot be completed. The message
  // carries the size, the format the texture was made in and the status OpenGL returned.
  const vxtest::FailureCase cases[] = {
      {"empty target",
       [&] { create(0, 0, 0, SurfaceFormat::A8R8G8B8, Context::USAGE_RENDERTARGET); },
       "GraphicsException",
       "Render target frame buffer is not complete: 0x0 A8B8G8R8, status 0x8cd6"},
  };
  vxtest::expectFailures(cases);
  // The failure leaves nothing behind: no extra live texture, and the frame buffer binding is back
  // at 0, the window's.
  EXPECT_EQ(context().liveTextureCount(), before);
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  EXPECT_EQ(framebuffer, 0);
}

TEST_F(GL_TextureTest, ImagesKeepTheirSizeInAPowerOfTwoTexture) {
  lang::Ptr<gr::Image> image = context().createImage(100, 30, 0, SurfaceFormat::A8R8G8B8, nullptr);
  EXPECT_EQ(image->width(), 100);
  EXPECT_EQ(image->height(), 30);
  ASSERT_NE(image->getTexture(), nullptr);
  // The texture is padded up to powers of two, 100 x 30 to 128 x 32, while the image keeps its own
  // size.
  EXPECT_EQ(image->getTexture()->width(), 128);
  EXPECT_EQ(image->getTexture()->height(), 32);
  EXPECT_EQ(image->format(), SurfaceFormat::A8B8G8R8);
  EXPECT_EQ(context().statistics.imageCount, 1);
  // Image memory counts the logical 100 * 30 * 4 = 12000 bytes, texture memory the padded 128 * 32
  // * 4 = 16384.
  EXPECT_EQ(context().statistics.imageMemory, 100 * 30 * 4);
  EXPECT_EQ(context().statistics.textureMemory, 128 * 32 * 4);
  struct Case {
    int in;
    int out;
  };
  // 0 stays 0 and exact powers stay; anything else rounds up, 3 to 4 and 65 to 128. 1 << 30 is the
  // largest power of two an int holds.
  const Case powers[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {1 << 30, 1 << 30}};
  for (const Case& c : powers) {
    EXPECT_EQ(gr::GL_Image::nextPowerOfTwo(c.in), c.out) << c.in;
  }
}

TEST_F(GL_TextureTest, PaletteEntriesConvertBothWaysWithinTheirRange) {
  lang::Ptr<gr::Palette> palette = context().createPalette(5);
  EXPECT_EQ(palette->entries(), 5);
  const uint32_t colours[5] = {0xff000001, 0xff000002, 0xff000003, 0xff000004, 0xff000005};
  palette->setEntries(0, colours, SurfaceFormat::A8R8G8B8, 5);
  uint32_t out[3] = {0, 0, 0};
  // Reads entries 2 to 4, so out[0] holds colour 3 and out[2] colour 5.
  palette->getEntries(2, out, SurfaceFormat::A8R8G8B8, 3);
  EXPECT_EQ(out[0], 0xff000003u);
  EXPECT_EQ(out[2], 0xff000005u);
  // Writing the last entry alone stays in range.
  palette->setEntries(4, colours, SurfaceFormat::A8R8G8B8, 1);
  // A range runs first..first + count - 1. First 4 with 2 entries is 4..5, past the last index 4;
  // first -1 with 1 entry is -1..-1.
  const vxtest::FailureCase cases[] = {
      {"one past the end", [&] { palette->setEntries(4, colours, SurfaceFormat::A8R8G8B8, 2); },
       "GraphicsException", "Palette range 4..5 is outside its 5 entries"},
      {"negative first", [&] { palette->getEntries(-1, out, SurfaceFormat::A8R8G8B8, 1); },
       "GraphicsException", "Palette range -1..-1 is outside its 5 entries"},
  };
  vxtest::expectFailures(cases);
}

// Image files of our own making: a TGA of 3 x 2 pixels, top row first.
class GL_TextureFileTest : public GL_TextureTest {
 protected:
  // The header fixes the size at 3 x 2 and takes the bit depth, so pixels must supply six pixels
  // at that depth. The file is written into the temporary folder and its path is returned.
  std::string tga(int depth, const vxtest::Bytes& pixels) {
    vxtest::ByteBuilder b;
    b.u8(0).u8(0).u8(2).zeros(5).u16le(0).u16le(0).u16le(3).u16le(2).u8(depth).u8(0x20);
    b.raw(pixels);
    return folder.write("picture.tga", b.bytes);
  }
  vxtest::TempFolder folder;
};

TEST_F(GL_TextureFileTest, LoadsATextureNamedAfterItsFile) {
  // Blue, green, red per pixel.
  const std::string path =
      tga(24, {0, 0, 0xff, 0, 0xff, 0, 0xff, 0, 0, 0x10, 0x20, 0x30, 0, 0, 0, 0xff, 0xff, 0xff});
  lang::Ptr<gr::Texture> texture = context().createTexture(lang::String(path.c_str()));
  // The texture's name is the path it was loaded from.
  EXPECT_EQ(std::string(texture->getName().c_str()), path);
  EXPECT_EQ(texture->width(), 3);
  // The file's 24-bit pixels stay B8G8R8. The first stored pixel, bytes 0, 0, 0xff, reads back as
  // red.
  EXPECT_EQ(texture->format(), SurfaceFormat::B8G8R8);
  const std::vector<uint8_t> rgba = texels(texture);
  EXPECT_TRUE(pixelNear(texel(rgba, 3, 0, 0), Pixel{255, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(texel(rgba, 3, 2, 0), Pixel{0, 0, 255, 255}));
  EXPECT_TRUE(pixelNear(texel(rgba, 3, 0, 1), Pixel{0x30, 0x20, 0x10, 255}));
  // A loaded texture keeps the file's size, with no padding: 3 * 2 pixels at 3 bytes = 18.
  EXPECT_EQ(context().statistics.textureMemory, 3 * 2 * 3);
}

// 16-bit TGA pixels arrive as R5G5B5, a format without an OpenGL transfer of its own.
TEST_F(GL_TextureFileTest, LoadsSixteenBitPicturesAsDirectColour) {
  // 0x7c00 (red), 0x03e0 (green), 0x001f (blue), white, black, grey; the pixel conversion
  // widens 5 bits by shifting (31 becomes 248, 16 becomes 128).
  const std::string path =
      tga(16, {0x00, 0x7c, 0xe0, 0x03, 0x1f, 0x00, 0xff, 0x7f, 0, 0, 0x10, 0x42});
  lang::Ptr<gr::Image> image = context().createImage(lang::String(path.c_str()));
  EXPECT_EQ(image->width(), 3);
  // Through an image, the 3-wide picture sits in a 4-wide texture, so texels are read with row
  // width 4.
  EXPECT_EQ(image->getTexture()->width(), 4);
  EXPECT_EQ(image->format(), SurfaceFormat::B8G8R8);
  EXPECT_EQ(std::string(image->getTexture()->getName().c_str()), path);
  const std::vector<uint8_t> rgba = texels(image->getTexture());
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 0, 0), Pixel{248, 0, 0, 255}));
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 1, 0), Pixel{0, 248, 0, 255}));
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 2, 0), Pixel{0, 0, 248, 255}));
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 0, 1), Pixel{248, 248, 248, 255}));
  EXPECT_TRUE(pixelNear(texel(rgba, 4, 2, 1), Pixel{128, 128, 128, 255}));
  EXPECT_EQ(context().statistics.imageCount, 1);
  // Image memory counts 3 * 2 pixels at the 3 bytes of B8G8R8, the format the 16-bit pixels were
  // widened to.
  EXPECT_EQ(context().statistics.imageMemory, 3 * 2 * 3);
}

// A PVR file of 4 x 4 RGBA pixels with its two smaller levels, each level one colour.
TEST_F(GL_TextureFileTest, LoadsEveryMipLevelOfAFile) {
  vxtest::ByteBuilder b;
  b.u32le(52).u32le(4).u32le(4).u32le(2).u32le(0x12).u32le(0).u32le(32);
  b.u32le(0xff).u32le(0xff00).u32le(0xff0000).u32le(0xff000000).u32le(0x21525650).u32le(1);
  const uint8_t colours[3][4] = {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}};
  // Levels of side 4, 2 and 1, each filled with its own colour in the byte order the expected RGBA
  // values use.
  for (int level = 0; level < 3; ++level) {
    const int side = 4 >> level;
    for (int i = 0; i < side * side; ++i) {
      b.raw(vxtest::Bytes(colours[level], colours[level] + 4));
    }
  }
  const std::string path = folder.write("levels.pvr", b.bytes);
  lang::Ptr<gr::Texture> texture = context().createTexture(lang::String(path.c_str()));
  // Three levels down to 1 x 1 make a full chain, so the mipmap filter is chosen.
  EXPECT_EQ(minFilter(texture), GL_LINEAR_MIPMAP_NEAREST);
  // One bind serves the whole readback loop, as nothing in it binds another texture.
  bind(texture);
  for (int level = 0; level < 3; ++level) {
    const int side = 4 >> level;
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const uint8_t* c = colours[level];
    // The last texel of each level must hold that level's colour.
    EXPECT_TRUE(
        pixelNear(texel(rgba, side, side - 1, side - 1), Pixel{c[0], c[1], c[2], c[3]}, true))
        << "level " << level;
  }
  // Every loaded level counts here: 16 + 4 + 1 texels at 4 bytes = 84.
  EXPECT_EQ(context().statistics.textureMemory, (16 + 4 + 1) * 4);
}

TEST_F(GL_TextureFileTest, AFileThatCannotBeReadCreatesNothing) {
  // Three bytes are a single 24-bit pixel of the six the header promises.
  const std::string truncated = tga(24, {0, 0, 0xff});
  const std::string missing = folder / "missing.tga";
  EXPECT_EQ(vxtest::thrownBy([&] { context().createTexture(lang::String(missing.c_str())); }).kind,
            "IOException");
  // For the truncated file, only that something is thrown is required, not its kind.
  EXPECT_NE(
      vxtest::thrownBy([&] { context().createTexture(lang::String(truncated.c_str())); }).kind,
      "none");
  // Neither failed load leaves a live texture.
  EXPECT_EQ(context().liveTextureCount(), 0);
}

// With shadowing on, a texture released by hibernation comes back with its pixels.
TEST_F(GL_TextureTest, ResumingRebuildsShadowedTextures) {
  // Shadowing is switched on before the textures are made and written.
  context().enableTextureShadowing(true);
  lang::Ptr<gr::Texture> texture = create(2, 1, 0, SurfaceFormat::A8B8G8R8);
  lang::Ptr<gr::Texture> square = create(2, 2, 0, SurfaceFormat::A8B8G8R8);
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
  texture->blt(0, 0, pixels, 8, 0, 2, 1, SurfaceFormat::A8B8G8R8, nullptr, SurfaceFormat());
  // Rows 12 bytes apart: the copy keeps only the pixels.
  const uint8_t spaced[] = {1, 1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 0, 3, 3, 3, 3, 4, 4, 4, 4};
  square->blt(0, 0, spaced, 12, 0, 2, 2, SurfaceFormat::A8B8G8R8, nullptr, SurfaceFormat());
  context().hibernateContext();
  // Hibernation deletes the OpenGL texture, leaving name 0.
  EXPECT_EQ(glTexture(texture)->textureName(), 0u);
  context().resumeContext();
  // Resuming gives the texture a new name and uploads the kept pixels.
  ASSERT_NE(glTexture(texture)->textureName(), 0u);
  const std::vector<uint8_t> rgba = texels(texture);
  EXPECT_EQ(rgba, std::vector<uint8_t>(pixels, pixels + 8));
  // The square reads back packed: the 4 padding bytes of its first source row are gone.
  EXPECT_EQ(texels(square), (std::vector<uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}));
}

}  // namespace
