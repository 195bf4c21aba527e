// Sprite sheets and anchors: reading both layouts, texture coordinates, and where each
// anchor puts a sprite.

#include "game/SpriteSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Anchor.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "tools/reswriter/ResWriter.h"
#include "vx3d/game/GameTestSupport.h"

namespace {

using gametest::ImageDraw;
using reswriter::Bytes;
using reswriter::chunk;
using reswriter::chunkFile;

// The 20 x 10 sprite with pivot (4, 9) that the edge cases use, and a few more.
const reswriter::Sheet SHEET = {
    "img/sheet.png",
    {{"ship", 16, 8, 20, 10, 4, 9}, {"dot", 0, 0, 5, 5, 2, 2}, {"odd", -3, 40, 7, 3, -2, -1}}};

class SpriteSheetTest : public ::testing::Test {
 protected:
  // Sheets are written under sheets/, so image names in them resolve relative to that folder.
  SpriteSheetTest() { vxtest::makeDirectory(folder / "sheets"); }

  std::string write(const std::string& name, const Bytes& bytes) {
    // Returns the full path of the written file, which the SpriteSheet constructor opens.
    return folder.write("sheets/" + name, bytes.data);
  }

  // Declared first so that it outlives the sheets and images of a test.
  lang::Ptr<gametest::LoggingContext> ctx = new gametest::LoggingContext;
  vxtest::TempFolder folder;
};

TEST_F(SpriteSheetTest, ReadsBothLayoutsWithTheImageBesideTheFile) {
  // Both layouts must give the same sheet from the same data.
  for (const Bytes& file : {reswriter::sheetFile(SHEET), reswriter::olderSheetFile(SHEET)}) {
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(ctx, write("s.sheet", file).c_str());
    // The image name "img/sheet.png" is taken relative to the sheet file's folder, not to the
    // working directory.
    EXPECT_EQ(folder / "sheets/img/sheet.png", ctx->imageFiles().back());
    ASSERT_TRUE(sheet->getImage());
    EXPECT_EQ(64, sheet->getWidth());
    EXPECT_EQ(3, sheet->getSprites().size());
    const game::Sprite* odd = sheet->getSprite("odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(sheet.ptr(), odd->getSheet());
    // Negative position and pivot values are kept exactly as written.
    EXPECT_EQ(
        (std::vector<int>{-3, 40, 7, 3, -2, -1}),
        (std::vector<int>{odd->getPositionInSheetX(), odd->getPositionInSheetY(), odd->getWidth(),
                          odd->getHeight(), odd->getPivotX(), odd->getPivotY()}));
    EXPECT_EQ(nullptr, sheet->getSprite("missing"));
    // Lookup by name is case-sensitive.
    EXPECT_EQ(nullptr, sheet->getSprite("Ship"));
  }
}

TEST_F(SpriteSheetTest, CountsAndRepeatedNames) {
  const struct {
    const char* label;
    Bytes file;
    int sprites;
    int lastWidth;
  } cases[] = {
      {"repeated name keeps the last record",
       reswriter::sheetFile({"a.png", {{"x", 0, 0, 1, 1, 0, 0}, {"x", 0, 0, 9, 1, 0, 0}}}), 1, 9},
      {"count 0", chunkFile({chunk("SPRT", Bytes().i16(1).str("a.png").i16(0))}), 0, 0},
      {"count -1 reads nothing", chunkFile({chunk("SPRT", Bytes().i16(1).str("a.png").i16(-1))}), 0,
       0},
      {"older layout, count 0x8000 reads nothing", Bytes().str("a.png").i16(0x8000), 0, 0},
  };
  // The count is a signed 16-bit field: -1 and 0x8000 (-32768) read no sprites though the image is
  // still loaded, and with a repeated name one sprite remains, with the last record's width 9.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(ctx, write("s", c.file).c_str());
    EXPECT_TRUE(sheet->getImage());
    EXPECT_EQ(c.sprites, sheet->getSprites().size());
    if (c.lastWidth) {
      EXPECT_EQ(c.lastWidth, sheet->getSprite("x")->getWidth());
    }
  }
}

// A file with no chunks, or with only a FONT chunk, opens no image at all and leaves the sheet
// empty with width and height 0.
TEST_F(SpriteSheetTest, WithoutAnAcceptedChunkTheSheetIsEmpty) {
  const Bytes files[] = {
      chunkFile({}),
      chunkFile({chunk("FONT", Bytes().i16(1).str("f.png").i16(0).i16(0).i16(0))}),
  };
  for (const Bytes& file : files) {
    lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(ctx, write("s", file).c_str());
    EXPECT_EQ(nullptr, sheet->getImage());
    EXPECT_EQ(0, sheet->getSprites().size());
    EXPECT_EQ(0, sheet->getWidth());
    EXPECT_EQ(0, sheet->getHeight());
  }
  EXPECT_TRUE(ctx->imageFiles().empty());
}

TEST_F(SpriteSheetTest, TextureCoordinatesAreTheCornersOverTheTextureSize) {
  // The image is 48 x 24 in a 64 x 32 texture: coordinates divide by the texture.
  ctx->setImageSize(folder / "sheets/img/sheet.png", {48, 24, 64, 32});
  lang::Ptr<game::SpriteSheet> sheet =
      new game::SpriteSheet(ctx, write("s", reswriter::sheetFile(SHEET)).c_str());
  // Width and height report the image, 48 x 24, not the texture.
  EXPECT_EQ(48, sheet->getWidth());
  EXPECT_EQ(24, sheet->getHeight());
  const math::float2* uv = sheet->getSprite("ship")->getUV();
  // "ship" spans x 16..36 and y 8..18, so left 0.25, right 0.5625, top 0.25, bottom 0.5625.
  const float left = 16 / 64.0f, right = 36 / 64.0f, top = 8 / 32.0f, bottom = 18 / 32.0f;
  // Corners run top-left, top-right, bottom-left, bottom-right in uv[0] to uv[3].
  EXPECT_EQ(left, uv[0].x);
  EXPECT_EQ(top, uv[0].y);
  EXPECT_EQ(right, uv[1].x);
  EXPECT_EQ(top, uv[1].y);
  EXPECT_EQ(left, uv[2].x);
  EXPECT_EQ(bottom, uv[2].y);
  EXPECT_EQ(right, uv[3].x);
  EXPECT_EQ(bottom, uv[3].y);
}

TEST_F(SpriteSheetTest, ASecondChunkReplacesTheImageAndKeepsTheFirstSprites) {
  ctx->setImageSize(folder / "sheets/one.png", {64, 64, 64, 64});
  ctx->setImageSize(folder / "sheets/two.png", {128, 128, 128, 128});
  const Bytes file = chunkFile({
      chunk("SPRT",
            Bytes().i16(1).raw(reswriter::sheetPayload({"one.png", {{"a", 32, 0, 32, 32, 0, 0}}}))),
      chunk("SPRT",
            Bytes().i16(1).raw(reswriter::sheetPayload({"two.png", {{"b", 32, 0, 32, 32, 0, 0}}}))),
  });
  lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(ctx, write("s", file).c_str());
  // The second chunk's 128-wide image replaces the first, but "a" keeps coordinates computed
  // against the 64-wide first image, 32 / 64 = 0.5, while "b" gets 32 / 128 = 0.25.
  EXPECT_EQ(128, sheet->getWidth());
  EXPECT_EQ(0.5f, sheet->getSprite("a")->getUV()[0].x);
  EXPECT_EQ(0.25f, sheet->getSprite("b")->getUV()[0].x);
}

struct Placement {
  const char* vertical;
  const char* horizontal;
  float x, y;
};

TEST_F(SpriteSheetTest, AnchorsPlaceTheSpriteByItsOwnSize) {
  lang::Ptr<game::SpriteSheet> sheet =
      new game::SpriteSheet(ctx, write("s", reswriter::sheetFile(SHEET)).c_str());
  // The 20 x 10 sprite with pivot (4, 9) drawn at (100, 50).
  const Placement cases[] = {
      {"VPIVOT", "HPIVOT", 96, 41}, {"BASELINE", "HPIVOT", 96, 41}, {"TOP", "LEFT", 100, 50},
      {"BOTTOM", "RIGHT", 80, 40},  {"VCENTER", "HCENTER", 90, 45}, {"TOP", "HPIVOT", 96, 50},
      {"BOTTOM", "LEFT", 100, 40},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(std::string(c.vertical) + " " + c.horizontal);
    game::Anchor anchor;
    // Starting from a default Anchor, one keyword sets the vertical field and the other the
    // horizontal one.
    anchor.fromString(c.vertical);
    anchor.fromString(c.horizontal);
    ctx->log.clear();
    EXPECT_TRUE(sheet->drawSprite(ctx, "ship", 100, 50, anchor));
    ASSERT_EQ(1u, ctx->log.size());
    const ImageDraw& d = ctx->log[0];
    EXPECT_EQ(c.x, d.x);
    EXPECT_EQ(c.y, d.y);
    EXPECT_EQ(20, d.width);
    EXPECT_EQ(10, d.height);
    EXPECT_TRUE(d.withUV);
    // The draw carries the sprite's own texture coordinates.
    EXPECT_EQ(sheet->getSprite("ship")->getUV()[3].x, d.uv[3].x);
  }
}

TEST_F(SpriteSheetTest, ScaledDrawsStillAnchorByTheSpritesOwnSize) {
  lang::Ptr<game::SpriteSheet> sheet =
      new game::SpriteSheet(ctx, write("s", reswriter::sheetFile(SHEET)).c_str());
  const game::Sprite* dot = sheet->getSprite("dot");
  dot->draw(ctx, 10, 10, game::Anchor(game::Anchor::TOP, game::Anchor::HCENTER));
  // Drawn 40 x 30, yet RIGHT subtracts only the dot's own width: 10 - 5 = 5.
  dot->draw(ctx, 10, 10, 40, 30, game::Anchor(game::Anchor::TOP, game::Anchor::RIGHT));
  EXPECT_TRUE(sheet->drawSprite(ctx, "dot", 10, 10, 8, 6,
                                game::Anchor(game::Anchor::VCENTER, game::Anchor::LEFT)));
  ASSERT_EQ(3u, ctx->log.size());
  // Width 5 with HCENTER moves left by 2 (5 shifted right by one).
  EXPECT_EQ(8, ctx->log[0].x);
  EXPECT_EQ(5, ctx->log[0].width);
  // Drawn 40 wide with RIGHT it still moves left by its own 5.
  EXPECT_EQ(5, ctx->log[1].x);
  EXPECT_EQ(40, ctx->log[1].width);
  EXPECT_EQ(30, ctx->log[1].height);
  // VCENTER moves up by 5 shifted right by one, 2, so y is 10 - 2 = 8, while the drawn height is
  // the requested 6.
  EXPECT_EQ(8, ctx->log[2].y);
  EXPECT_EQ(6, ctx->log[2].height);
}

TEST_F(SpriteSheetTest, AnImageWithoutTextureDrawsBySourceRectangle) {
  // A texture size of 0 x 0 makes the draw carry no UV; it uses the source rectangle in image
  // pixels instead, ship's 16, 8, 20, 10, stretched to 40 x 20.
  ctx->setImageSize(folder / "sheets/img/sheet.png", {64, 64, 0, 0});
  lang::Ptr<game::SpriteSheet> sheet =
      new game::SpriteSheet(ctx, write("s", reswriter::sheetFile(SHEET)).c_str());
  sheet->drawSprite(ctx, "ship", 100, 50, 40, 20,
                    game::Anchor(game::Anchor::TOP, game::Anchor::LEFT));
  ASSERT_EQ(1u, ctx->log.size());
  const ImageDraw& d = ctx->log[0];
  EXPECT_FALSE(d.withUV);
  EXPECT_EQ((std::vector<float>{100, 50, 40, 20}),
            (std::vector<float>{d.x, d.y, d.width, d.height}));
  EXPECT_EQ((std::vector<int>{16, 8, 20, 10}),
            (std::vector<int>{d.srcX, d.srcY, d.srcWidth, d.srcHeight}));
}

TEST_F(SpriteSheetTest, UnknownNamesDrawNothing) {
  lang::Ptr<game::SpriteSheet> sheet =
      new game::SpriteSheet(ctx, write("s", reswriter::sheetFile(SHEET)).c_str());
  // Unknown names make drawSprite return false and log nothing.
  EXPECT_FALSE(sheet->drawSprite(ctx, "nope", 0, 0, game::Anchor()));
  EXPECT_FALSE(sheet->drawSprite(ctx, "nope", 0, 0, 5, 5, game::Anchor()));
  EXPECT_TRUE(ctx->log.empty());
}

TEST_F(SpriteSheetTest, SpritesMadeInCode) {
  lang::Ptr<gr::Image> image = ctx->createImage(lang::String("x.png"));
  lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(image);
  EXPECT_EQ(image.ptr(), sheet->getImage());
  EXPECT_EQ(0, sheet->getSprites().size());
  game::Sprite* a = sheet->createSprite("a", 0, 0, 4, 4, 1, 1);
  EXPECT_EQ(a, sheet->getSprite("a"));
  // The sheet holds the only reference to the sprite it made.
  EXPECT_EQ(1, a->referenceCount());
  // Creating under an existing name replaces the entry; removing an absent name the second time
  // does nothing.
  game::Sprite* b = sheet->createSprite("a", 0, 0, 8, 8, 1, 1);
  EXPECT_EQ(b, sheet->getSprite("a"));
  sheet->removeSprite("a");
  sheet->removeSprite("a");
  EXPECT_EQ(nullptr, sheet->getSprite("a"));
}

TEST_F(SpriteSheetTest, ASheetDrawsFromRealImageFilesThroughTheBatcher) {
  // A 4 x 2 TGA file, 32 bits, rows from the top.
  vxtest::ByteBuilder tga;
  // TGA header: image type 2 is uncompressed true colour, width 4 and height 2, 32 bits per pixel,
  // and descriptor 0x28 sets 8 alpha bits and bit 5, rows from the top.
  tga.u8(0).u8(0).u8(2).zeros(5).u16le(0).u16le(0).u16le(4).u16le(2).u8(32).u8(0x28);
  for (int i = 0; i < 8; ++i) {
    // Eight opaque pixels, each stored little-endian with its index in the lowest byte.
    tga.u32le(0xFF000000u | uint32_t(i));
  }
  folder.write("sheets/real.tga", tga.bytes);
  lang::Ptr<vxtest::RecordingContext> real = new vxtest::RecordingContext(800, 600);
  lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(
      real, write("s", reswriter::sheetFile({"real.tga", {{"r", 2, 0, 2, 2, 1, 1}}})).c_str());
  EXPECT_EQ(4, sheet->getWidth());
  // Exactly one createImage call names the TGA file, so the image was loaded once.
  EXPECT_EQ(1u, real->callsStartingWith("createImage(" + folder / "sheets/real.tga").size());
  // The default anchor uses pivot (1, 1), so the sprite drawn at (400, 300) starts at (399, 299).
  sheet->drawSprite(real, "r", 400, 300, game::Anchor());
  ASSERT_EQ(1u, real->drawings().size());
  const vxtest::Drawing2D& d = real->drawings()[0];
  EXPECT_EQ(sheet->getImage(), d.image);
  // The quad's top-left corner is (399, 299) on the 800 x 600 surface; right half of the
  // 4 x 2 texture.
  EXPECT_NEAR(2 * 399 / 800.0f - 1, d.positions[0].x, 1e-6);
  EXPECT_NEAR(1 - 2 * 299 / 600.0f, d.positions[0].y, 1e-6);
  // Sprite "r" starts at x 2 of 4, so u is 0.5, and ends at the texture's right and bottom edges,
  // (1, 1).
  EXPECT_EQ(0.5f, d.uv[0].x);
  EXPECT_EQ(1.0f, d.uv[3].x);
  EXPECT_EQ(1.0f, d.uv[3].y);
}

namespace {

// A word of the given bytes, zero bytes included.
lang::String wordOf(const char* bytes, int length) {
  lang::String word;
  // assign with an explicit length keeps every byte, embedded zero bytes included.
  word.assign(bytes, length);
  return word;
}

}  // namespace

TEST(AnchorTest, KeywordsSetOneFieldEach) {
  game::Anchor anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
  anchor.fromString("BOTTOM");
  anchor.fromString("RIGHT");
  EXPECT_EQ(game::Anchor::BOTTOM, anchor.vertical);
  EXPECT_EQ(game::Anchor::RIGHT, anchor.horizontal);
  // An empty string and a null pointer leave both fields as they were.
  anchor.fromString("");
  anchor.fromString(nullptr);
  EXPECT_EQ(game::Anchor::BOTTOM, anchor.vertical);
  EXPECT_EQ(game::Anchor::RIGHT, anchor.horizontal);
  const struct {
    const char* keyword;
    int vertical, horizontal;
  } cases[] = {
      {"TOP", 0, 2},  {"VCENTER", 1, 2}, {"BOTTOM", 2, 2}, {"BASELINE", 3, 2}, {"VPIVOT", 4, 2},
      {"LEFT", 4, 0}, {"HCENTER", 4, 1}, {"RIGHT", 4, 2},  {"HPIVOT", 4, 3},
  };
  // Each case starts from VPIVOT and RIGHT, so the field a keyword does not set shows 4 or 2;
  // vertical values run TOP 0 to VPIVOT 4, horizontal LEFT 0 to HPIVOT 3.
  for (const auto& c : cases) {
    game::Anchor a(game::Anchor::VPIVOT, game::Anchor::RIGHT);
    a.fromString(c.keyword);
    EXPECT_EQ(c.vertical, int(a.vertical)) << c.keyword;
    EXPECT_EQ(c.horizontal, int(a.horizontal)) << c.keyword;
  }
  // Only exact upper-case keywords pass; the message quotes the whole word, a zero byte shown as
  // backslash and zero.
  const vxtest::FailureCase failures[] = {
      {"lower case", [] { game::Anchor().fromString("top"); }, "Exception", "Invalid anchor: top"},
      {"trailing blank", [] { game::Anchor().fromString("TOP "); }, "Exception",
       "Invalid anchor: TOP "},
      {"a pattern character", [] { game::Anchor().fromString("{0}"); }, "Exception",
       "Invalid anchor: {0}"},
      // A script's word is whole: cut at its zero byte it would pass as TOP or as nothing.
      {"a zero byte after a keyword", [] { game::Anchor().fromString(wordOf("TOP\0x", 5)); },
       "Exception", "Invalid anchor: TOP\\0x"},
      {"a zero byte alone", [] { game::Anchor().fromString(wordOf("\0", 1)); }, "Exception",
       "Invalid anchor: \\0"},
  };
  vxtest::expectFailures(failures);
  // A whole word is read as the keyword it is.
  game::Anchor whole;
  whole.fromString(wordOf("LEFT", 4));
  // An empty word of length 0 changes nothing, so LEFT stays and vertical keeps the default
  // VPIVOT.
  whole.fromString(wordOf("", 0));
  EXPECT_EQ(game::Anchor::LEFT, whole.horizontal);
  EXPECT_EQ(game::Anchor::VPIVOT, whole.vertical);
}

TEST(AnchorTest, OffsetRectMovesTheRectangleByTheAnchor) {
  const gr::Rect rect(10, 20, 31, 41);  // 21 x 21
  const struct {
    game::Anchor::Vertical v;
    game::Anchor::Horizontal h;
    gr::Rect expected;
  } cases[] = {
      {game::Anchor::TOP, game::Anchor::LEFT, gr::Rect(10, 20, 31, 41)},
      {game::Anchor::VPIVOT, game::Anchor::HPIVOT, gr::Rect(7, 15, 28, 36)},
      {game::Anchor::BASELINE, game::Anchor::HPIVOT, gr::Rect(7, 15, 28, 36)},
      {game::Anchor::BOTTOM, game::Anchor::RIGHT, gr::Rect(-11, -1, 10, 20)},
      {game::Anchor::VCENTER, game::Anchor::HCENTER, gr::Rect(0, 10, 21, 31)},
  };
  for (const auto& c : cases) {
    // The 21 x 21 rectangle with pivot (3, 5): the pivot moves it left 3 and up 5 to (7, 15, 28,
    // 36), BOTTOM and RIGHT subtract the full 21 to give (-11, -1, 10, 20), and the centres
    // subtract 21 shifted right by one, 10, to give (0, 10, 21, 31).
    EXPECT_EQ(c.expected, game::Anchor(c.v, c.h).offsetRect(rect, 3, 5));
  }
  int x = 1, y = 2;
  game::Anchor(game::Anchor::BOTTOM, game::Anchor::RIGHT).offset(x, y, 10, 10, 3);
  EXPECT_EQ(1, x);
  EXPECT_EQ(2, y);
}

}  // namespace
