/*
 * Checks the recording graphics context that tests use in place of a real renderer. It loads TGA
 * files into in-memory textures, converts texture and palette data between surface formats, counts
 * resources and draws in its statistics, logs calls and pools dynamic primitives. Each test builds
 * its own 800 by 600 context, drives it through the gr::Context interface and reads back pixels,
 * statistics or the logged call strings. Expected failures go through the support helpers, which
 * catch the thrown exception and compare its kind and message.
 */
#include "support/gr/RecordingContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using gr::SurfaceFormat;
using vxtest::RecordingContext;

// An uncompressed 32-bit TGA, rows top first: pixels as 0xAARRGGBB.
std::vector<uint8_t> tga(int width, int height, const std::vector<uint32_t>& argb) {
  vxtest::ByteBuilder b;
  // The 18-byte TGA header holds no ID and no colour map, then image type 2 (uncompressed true
  // colour), five zero bytes of colour-map spec, a zero origin, the size and 32 bits per pixel.
  // Descriptor 0x28 sets eight alpha bits and the top-left origin flag, which makes rows run top
  // first.
  b.u8(0).u8(0).u8(2).zeros(5).u16le(0).u16le(0).u16le(width).u16le(height).u8(32).u8(0x28);
  for (uint32_t p : argb) {
    // Written little-endian, each 0xAARRGGBB pixel lands as blue, green, red, alpha bytes, the
    // order TGA uses for 32-bit pixels.
    b.u32le(p);
  }
  return b.bytes;
}

// The 3 by 2 file loads into a 4 by 2 texture named after the path, and pixels keep their rows, so
// (0, 1) is the fourth entry, 0x80FFFFFF. Image memory is counted for the 3 by 2 image rather than
// the padded texture. One call to createImage(path) logs two calls starting with createImage(.
TEST(RecordingContextTest, ImagesLoadFromFilesIntoMemory) {
  vxtest::TempFolder folder;
  const std::string path = folder.write(
      "tiles.tga",
      tga(3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0x00000000, 0xFF123456}));
  RecordingContext context(800, 600);
  lang::Ptr<gr::Image> image = context.createImage(path.c_str());
  EXPECT_EQ(image->width(), 3);
  EXPECT_EQ(image->height(), 2);
  auto* texture = static_cast<vxtest::MemoryTexture*>(image->getTexture());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_STREQ(texture->getName().c_str(), path.c_str());
  EXPECT_EQ(texture->pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(texture->pixel(2, 0), 0xFF0000FFu);
  EXPECT_EQ(texture->pixel(0, 1), 0x80FFFFFFu);
  EXPECT_EQ(texture->pixel(2, 1), 0xFF123456u);
  EXPECT_EQ(context.statistics.imageCount, 1);
  EXPECT_EQ(context.statistics.textureCount, 1);
  EXPECT_EQ(context.statistics.imageMemory, image->format().getMemoryUsage(3, 2));
  EXPECT_EQ(context.callsStartingWith("createImage(").size(), 2u);
}

TEST(RecordingContextTest, TexturesLoadFromFiles) {
  vxtest::TempFolder folder;
  const std::string path = folder.write("one.tga", tga(1, 1, {0xFF00FF00}));
  RecordingContext context(800, 600);
  lang::Ptr<gr::Texture> texture = context.createTexture(path.c_str());
  EXPECT_EQ(texture->width(), 1);
  EXPECT_EQ(texture->rect(), gr::Rect(1, 1));
  EXPECT_EQ(static_cast<vxtest::MemoryTexture*>(texture.ptr())->pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(context.statistics.textureCount, 1);
}

// A missing file throws IOException before anything is counted, so imageCount stays 0.
TEST(RecordingContextTest, MissingFilesFailLikeTheRealContexts) {
  vxtest::TempFolder folder;
  RecordingContext context(800, 600);
  const std::string missing = folder / "missing.tga";
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { context.createImage(missing.c_str()); });
  EXPECT_EQ(thrown.kind, "IOException");
  EXPECT_EQ(context.statistics.imageCount, 0);
}

// The texture is 4 by 4 in R5G6B5 with two mip levels; blt writes a 2 by 1 block at (2, 3) on
// level 0, read from A8R8G8B8 source pixels.
TEST(RecordingContextTest, TexturesConvertBlocksIntoTheirFormat) {
  RecordingContext context(800, 600);
  lang::Ptr<gr::Texture> texture =
      context.createTexture(4, 4, 2, SurfaceFormat::R5G6B5, nullptr, 0);
  auto* memory = static_cast<vxtest::MemoryTexture*>(texture.ptr());
  EXPECT_EQ(memory->mipLevels(), 2);
  EXPECT_EQ(memory->level(2).size(), 2u);
  const uint32_t red[2] = {0xFFFF0000, 0xFFFF0000};
  texture->blt(2, 3, red, 8, 0, 2, 1, SurfaceFormat::A8R8G8B8, nullptr, SurfaceFormat());
  // Five bits of red read back as 248.
  EXPECT_EQ(memory->pixel(3, 3), 0xFFF80000u);
  // Pixels that no blt touched read back as opaque black, as do all pixels after clear().
  EXPECT_EQ(memory->pixel(1, 3), 0xFF000000u);
  // 32 bytes is 4 * 4 pixels at two bytes each for R5G6B5.
  EXPECT_EQ(context.statistics.textureMemory, 32);
  // A block reaching past the right edge (x 3 plus width 2 gives 5, beyond 4) throws
  // GraphicsException with these messages. So does a level beyond those created.
  const vxtest::FailureCase cases[] = {
      {"block past the right edge",
       [&] { texture->blt(3, 0, red, 8, 0, 2, 1, SurfaceFormat::A8R8G8B8, nullptr, {}); },
       "GraphicsException", "Block 2x1 at 3,0 outside the texture"},
      {"missing level",
       [&] { texture->blt(0, 0, red, 8, 3, 1, 1, SurfaceFormat::A8R8G8B8, nullptr, {}); },
       "GraphicsException", "No mip level 3"},
  };
  vxtest::expectFailures(cases);
  texture->clear();
  EXPECT_EQ(memory->pixel(3, 3), 0xFF000000u);
}

// Entries set and read in A8R8G8B8 come back unchanged, so reading three from index 2 returns 3, 4
// and 5. Starting at 3, three entries would need indices 3 to 5 of a five-entry table, so that
// read throws.
TEST(RecordingContextTest, PalettesConvertEntries) {
  RecordingContext context(800, 600);
  lang::Ptr<gr::Palette> palette = context.createPalette(5);
  EXPECT_EQ(palette->entries(), 5);
  const uint32_t colours[5] = {1, 2, 3, 4, 5};
  palette->setEntries(0, colours, SurfaceFormat::A8R8G8B8, 5);
  uint32_t out[3] = {};
  palette->getEntries(2, out, SurfaceFormat::A8R8G8B8, 3);
  EXPECT_EQ(out[0], 3u);
  EXPECT_EQ(out[2], 5u);
  const vxtest::FailureCase cases[] = {
      {"past the table", [&] { palette->getEntries(3, out, SurfaceFormat::A8R8G8B8, 3); },
       "GraphicsException", "Palette entries outside the table"},
  };
  vxtest::expectFailures(cases);
}

// The indexed list draws 6 / 3 = 2 triangles and the strip 5 - 2 = 3, giving 5 triangles, 4 + 5 =
// 9 vertices and 2 draws. The shader is named by its file name without folder or extension.
// Primitives made with createPrimitive record batch as false.
TEST(RecordingContextTest, PrimitivesCountIntoTheStatistics) {
  RecordingContext context(800, 600);
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  lang::Ptr<gr::Primitive> indexed = context.createPrimitive(gr::Primitive::PRIM_TRI, format, 4, 6,
                                                             RecordingContext::USAGE_STATIC);
  lang::Ptr<gr::Primitive> strip = context.createPrimitive(gr::Primitive::PRIM_TRISTRIP, format, 5,
                                                           0, RecordingContext::USAGE_STATIC);
  lang::Ptr<gr::Shader> shader = context.createShader("shaders/mesh.fx", 0);
  EXPECT_STREQ(shader->name().c_str(), "mesh");
  indexed->setShader(shader);
  indexed->render();
  strip->render();
  EXPECT_EQ(context.statistics.vertexCount, 9);
  EXPECT_EQ(context.statistics.triangleCount, 2 + 3);
  EXPECT_EQ(context.statistics.drawCount, 2);
  ASSERT_EQ(context.primitives().size(), 2u);
  EXPECT_EQ(context.primitives()[0].shader, "mesh");
  EXPECT_EQ(context.primitives()[0].indices.size(), 6u);
  EXPECT_FALSE(context.primitives()[0].batch);
}

// Asked again while nothing else holds it, the pool returns the same dynamic primitive resized to
// 12 vertices. Once a Ptr holds it, the next request gets a different primitive.
TEST(RecordingContextTest, DynamicPrimitivesComeFromAPool) {
  RecordingContext context(800, 600);
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  gr::Primitive* first = context.getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, 6, 0);
  gr::Primitive* again = context.getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, 12, 0);
  EXPECT_EQ(first, again);
  EXPECT_EQ(again->vertices(), 12);
  lang::Ptr<gr::Primitive> held = again;
  gr::Primitive* other = context.getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, 6, 0);
  EXPECT_NE(other, again);
}

// A reset to the size the context already has logs nothing, while a new size logs the reset and
// the viewport it sets. A 90-degree orientation swaps the viewport's width and height, and setting
// the same orientation again logs nothing. Front faces start clockwise, and each flipWindingOrder
// toggles that.
TEST(RecordingContextTest, ViewportOrientationAndResetFollowTheBackEnds) {
  RecordingContext context(800, 600);
  context.reset(800, 600);
  EXPECT_TRUE(context.calls().empty());
  context.reset(1024, 768);
  EXPECT_EQ(context.viewport(), gr::Rect(1024, 768));
  context.setOrientation(gr::Context::ORIENTATION_ROT90);
  EXPECT_EQ(context.viewport(), gr::Rect(768, 1024));
  context.setOrientation(gr::Context::ORIENTATION_ROT90);
  const std::vector<std::string> expected = {"reset(1024,768)", "setViewport(0,0,1024,768)",
                                             "setOrientation(1)", "setViewport(0,0,768,1024)"};
  EXPECT_EQ(context.calls(), expected);
  context.flipWindingOrder();
  EXPECT_FALSE(context.frontFaceClockwise());
  context.flipWindingOrder();
  EXPECT_TRUE(context.frontFaceClockwise());
}

// clear() first applies the 2D state's clip rectangle, then logs the colour in hex and the three
// flags as 1 or 0.
TEST(RecordingContextTest, ClearConfinesItselfToTheClipRectangle) {
  RecordingContext context(800, 600);
  context.getRenderState2D().clipRect = gr::Rect(1, 2, 3, 4);
  context.clear(0xFF000000, true, false, false);
  const std::vector<std::string> expected = {"setClipRect(1,2,3,4)", "clear(ff000000,1,0,0)"};
  EXPECT_EQ(context.calls(), expected);
}

// A pending image drawing holds its own reference to the image (count 2); destroying the context
// drops it, leaving only the test's reference.
TEST(RecordingContextTest, DestructionDropsPendingDrawing) {
  lang::Ptr<gr::Image> image;
  {
    RecordingContext context(800, 600);
    image = context.createImage(8, 8, 0, SurfaceFormat::A8R8G8B8, nullptr);
    image->draw(&context, 0, 0, 0, 0, 8, 8, 8, 8);
    EXPECT_EQ(image->referenceCount(), 2);
  }
  EXPECT_EQ(image->referenceCount(), 1);
}

}  // namespace
