// Bitmap fonts: metrics, widths, where each glyph is drawn, UTF-16 ranges with both ends
// clamped, surrogate pairs, filtering, and the font file's layouts.

#include "game/BitmapFont.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/Failures.h"
#include "support/TempFolder.h"
#include "tools/reswriter/ResWriter.h"
#include "vx3d/game/GameTestSupport.h"

namespace {

using reswriter::Bytes;
using reswriter::chunk;
using reswriter::chunkFile;

// A (65): 10 x 12, baseline 10; g (103): 8 x 12, baseline 7; and the two halves of
// U+1F600 as glyphs of their own.
const reswriter::Font FONT = {"glyphs/font.png",
                              16,
                              1,
                              {{65, 0, 0, 10, 12, 10},
                               {103, 10, 0, 8, 12, 7},
                               {0xD83D, 20, 0, 6, 6, 6},
                               {0xDE00, 26, 0, 5, 6, 6}}};

// The four UTF-8 bytes become two UTF-16 units, 0xD83D then 0xDE00, and FONT has a glyph for each,
// so widths and draws count them as two separate glyphs.
const char* const SMILE = "\xF0\x9F\x98\x80";  // U+1F600

class BitmapFontTest : public ::testing::Test {
 protected:
  // Every call writes the same font.fnt, so each read replaces the file the previous one came
  // from; the font loads its image through ctx, which is why ctx->imageFiles() can be checked
  // afterwards.
  lang::Ptr<game::BitmapFont> read(const Bytes& file) {
    return new game::BitmapFont(ctx, folder.write("font.fnt", file.data).c_str());
  }

  // Returns the i-th logged draw's top-left as a vector, so one EXPECT_EQ checks and prints both
  // coordinates.
  std::vector<float> drawnAt(size_t i) const { return {ctx->log[i].x, ctx->log[i].y}; }

  lang::Ptr<gametest::LoggingContext> ctx = new gametest::LoggingContext;
  vxtest::TempFolder folder;
};

TEST_F(BitmapFontTest, ReadsMetricsAndGlyphsFromBothLayouts) {
  // Both writers must give the same font, so every check in the loop runs once per layout.
  for (const Bytes& file : {reswriter::fontFile(FONT), reswriter::olderFontFile(FONT)}) {
    lang::Ptr<game::BitmapFont> font = read(file);
    // The image path in the font is relative, and it resolves against the folder that holds
    // font.fnt.
    EXPECT_EQ(folder / "glyphs/font.png", ctx->imageFiles().back());
    // The largest baseline wins: A's 10 beats g's 7.
    EXPECT_EQ(10, font->getMaxAscending());
    // Descending is height minus baseline, taken at its maximum: g gives 12 - 7 = 5 and A only 12
    // - 10 = 2.
    EXPECT_EQ(5, font->getMaxDescending());
    EXPECT_EQ(16, font->getLeading());
    EXPECT_EQ(1, font->getTracking());
    // Glyphs are sprites of the font's own sheet, named by their code in decimal and
    // pivoted on their baseline.
    const game::Sprite* g = font->getSheet()->getSprite("103");
    ASSERT_TRUE(g);
    EXPECT_EQ(g, font->getGlyph(103));
    EXPECT_EQ(0, g->getPivotX());
    EXPECT_EQ(7, g->getPivotY());
    // 55357 is 0xD83D written in decimal, the high half of SMILE, which the font keeps as a glyph
    // of its own.
    EXPECT_TRUE(font->getSheet()->getSprite("55357"));
    // B (66) has no entry in FONT.
    EXPECT_EQ(nullptr, font->getGlyph(66));
  }
}

TEST_F(BitmapFontTest, MetricsStayAtLeastZero) {
  // A glyph entirely below the baseline, and one entirely above it.
  lang::Ptr<game::BitmapFont> font =
      read(reswriter::fontFile({"f.png", 0, -2, {{1, 0, 0, 4, 4, -3}, {2, 0, 0, 4, 4, 9}}}));
  EXPECT_EQ(9, font->getMaxAscending());
  EXPECT_EQ(7, font->getMaxDescending());
  EXPECT_EQ(-2, font->getTracking());
  // With no glyphs at all, both metrics stay at 0.
  lang::Ptr<game::BitmapFont> empty = read(reswriter::fontFile({"f.png", 0, 0, {}}));
  EXPECT_EQ(0, empty->getMaxAscending());
  EXPECT_EQ(0, empty->getMaxDescending());
}

TEST_F(BitmapFontTest, ARepeatedCodeReplacesTheEarlierGlyph) {
  lang::Ptr<game::BitmapFont> font =
      read(reswriter::fontFile({"f.png", 0, 0, {{65, 0, 0, 10, 12, 10}, {65, 50, 0, 3, 4, 2}}}));
  EXPECT_EQ(3, font->getGlyph(65)->getWidth());
  EXPECT_EQ(font->getGlyph(65), font->getSheet()->getSprite("65"));
  // The sheet ends up holding one sprite, not two.
  EXPECT_EQ(1, font->getSheet()->getSprites().size());
  // The replaced glyph still counts for the metrics.
  EXPECT_EQ(10, font->getMaxAscending());
}

TEST_F(BitmapFontTest, WidthsOfRanges) {
  lang::Ptr<game::BitmapFont> font = read(reswriter::fontFile(FONT));
  // The width is the sum of the glyph widths plus one tracking after every unit, minus one
  // tracking: "Ag" gives 10 + 1 + 8 = 19. An empty range therefore yields -1, but empty text
  // yields 0. A range starting at 1 with count INT_MAX must clamp without overflow: g, 1, and A
  // give 19. SMILE gives 6 + 1 + 5 = 12.
  const struct {
    const char* label;
    const char* text;
    int first, count, width;
  } cases[] = {
      {"A and g with tracking 1", "Ag", 0, INT_MAX, 19},
      {"a unit without glyph adds only tracking", "Axg", 0, INT_MAX, 20},
      {"empty text", "", 0, INT_MAX, 0},
      {"empty text, any range", "", 5, -5, 0},
      {"count 0 gives minus the tracking", "Ag", 0, 0, -1},
      {"first unit only", "Ag", 0, 1, 10},
      {"last unit only", "Ag", 1, 1, 8},
      {"count past the end is clamped", "Ag", 1, 5, 8},
      {"count 0x7FFFFFFF from first 1 reaches the last unit", "AgA", 1, INT_MAX, 19},
      {"first at the end", "Ag", 2, 1, -1},
      {"first past the end", "Ag", 3, 1, -1},
      {"first INT_MAX", "Ag", INT_MAX, INT_MAX, -1},
      {"negative first reads nothing", "Ag", -1, 2, -1},
      {"first INT_MIN reads nothing", "Ag", INT_MIN, INT_MAX, -1},
      {"negative count reads nothing", "Ag", 0, -1, -1},
      {"count INT_MIN reads nothing", "Ag", 1, INT_MIN, -1},
      {"a surrogate pair is two units", SMILE, 0, INT_MAX, 12},
      {"half of a surrogate pair", SMILE, 1, 1, 5},
      {"invalid UTF-8 bytes are dropped", "A\xFFg", 0, INT_MAX, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.width, font->getStringWidth(c.text, c.first, c.count));
  }
}

TEST_F(BitmapFontTest, DrawsEachGlyphOnTheBaseline) {
  lang::Ptr<game::BitmapFont> font = read(reswriter::fontFile(FONT));
  // TOP puts the baseline at y plus ascending, 50 + 10.
  font->drawString(ctx, "Ag", 100, 50, game::Anchor(game::Anchor::TOP, game::Anchor::LEFT));
  ASSERT_EQ(2u, ctx->log.size());
  // Baseline at 60: A's top-left at (100, 50), g's at (111, 53).
  EXPECT_EQ((std::vector<float>{100, 50}), drawnAt(0));
  EXPECT_EQ((std::vector<float>{111, 53}), drawnAt(1));
  // The logged size is the glyph's rectangle from the file: A is 10 wide and g is 12 tall.
  EXPECT_EQ(10, ctx->log[0].width);
  EXPECT_EQ(12, ctx->log[1].height);

  // A unit without glyph: the pen moves by 11 after A and 9 after g, nothing between.
  ctx->log.clear();
  font->drawString(ctx, "AxgA", 0, 20, game::Anchor(game::Anchor::BASELINE, game::Anchor::LEFT));
  // x draws nothing, so only A, g and A are logged.
  ASSERT_EQ(3u, ctx->log.size());
  EXPECT_EQ(0, ctx->log[0].x);
  EXPECT_EQ(11, ctx->log[1].x);
  EXPECT_EQ(20, ctx->log[2].x);
}

TEST_F(BitmapFontTest, AnchorsMoveToTheBaselineAndTheLineStart) {
  lang::Ptr<game::BitmapFont> font = read(reswriter::fontFile(FONT));
  // Width of "Ag" is 19; ascending 10, descending 5. The A glyph's top-left is
  // (x, baseline - 10).
  const struct {
    game::Anchor::Vertical v;
    game::Anchor::Horizontal h;
    float x, baseline;
  } cases[] = {
      {game::Anchor::TOP, game::Anchor::LEFT, 100, 60},
      {game::Anchor::VCENTER, game::Anchor::HCENTER, 100 - 9, 53},
      {game::Anchor::BOTTOM, game::Anchor::RIGHT, 100 - 19, 45},
      {game::Anchor::BASELINE, game::Anchor::HPIVOT, 100, 50},
      {game::Anchor::VPIVOT, game::Anchor::LEFT, 100, 50},
  };
  for (const auto& c : cases) {
    // The enums are traced by their numeric values.
    SCOPED_TRACE(std::to_string(c.v) + " " + std::to_string(c.h));
    ctx->log.clear();
    font->drawString(ctx, "Ag", 100, 50, game::Anchor(c.v, c.h));
    ASSERT_EQ(2u, ctx->log.size());
    EXPECT_EQ((std::vector<float>{c.x, c.baseline - 10}), drawnAt(0));
  }
}

TEST_F(BitmapFontTest, RangesDrawOnlyTheirUnits) {
  lang::Ptr<game::BitmapFont> font = read(reswriter::fontFile(FONT));
  const struct {
    const char* label;
    int first, count;
    size_t glyphs;
  } cases[] = {
      {"whole", 0, INT_MAX, 3},     {"middle", 1, 1, 1},          {"past the end", 3, 1, 0},
      {"negative first", -1, 3, 0}, {"negative count", 1, -2, 0}, {"count 0", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ctx->log.clear();
    font->drawString(ctx, "AgA", c.first, c.count, 0, 0, game::Anchor());
    EXPECT_EQ(c.glyphs, ctx->log.size());
  }
  // A range that starts in the middle starts the pen at x.
  ctx->log.clear();
  font->drawString(ctx, "AgA", 1, 2, 0, 0, game::Anchor());
  ASSERT_EQ(2u, ctx->log.size());
  EXPECT_EQ(0, ctx->log[0].x);
  // g is 8 wide, plus tracking 1, so the A after it starts at 9.
  EXPECT_EQ(9, ctx->log[1].x);
}

TEST_F(BitmapFontTest, CharactersAboveTheBasicPlaneNeedBothSurrogates) {
  lang::Ptr<game::BitmapFont> both = read(reswriter::fontFile(FONT));
  both->drawString(ctx, SMILE, 0, 0, game::Anchor(game::Anchor::BASELINE, game::Anchor::LEFT));
  ASSERT_EQ(2u, ctx->log.size());
  EXPECT_EQ(0, ctx->log[0].x);
  // The high half is 6 wide, so with tracking 1 the low half starts at 7.
  EXPECT_EQ(7, ctx->log[1].x);
  EXPECT_EQ(SMILE, std::string(both->filter(SMILE).c_str()));

  lang::Ptr<game::BitmapFont> none =
      read(reswriter::fontFile({"f.png", 0, 0, {{65, 0, 0, 1, 1, 1}}}));
  ctx->log.clear();
  none->drawString(ctx, SMILE, 0, 0, game::Anchor());
  EXPECT_TRUE(ctx->log.empty());
  // Both units of the pair are dropped together, so filter returns empty text.
  EXPECT_EQ("", std::string(none->filter(SMILE).c_str()));
}

TEST_F(BitmapFontTest, FilterKeepsWhatTheFontCanDraw) {
  lang::Ptr<game::BitmapFont> font = read(reswriter::fontFile(FONT));
  const struct {
    const char* text;
    const char* kept;
  } cases[] = {
      {"Ag", "Ag"}, {"xAyzg!", "Ag"}, {"xyz", ""}, {"", ""}, {"A\xFFg", "Ag"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.kept, std::string(font->filter(c.text).c_str())) << c.text;
  }
}

TEST_F(BitmapFontTest, OtherChunksAreSkippedEitherWay) {
  // A FONT chunk followed by a SPRT chunk is a font file and a sheet file at once.
  const Bytes file = chunkFile({
      chunk("FONT", Bytes().i16(1).raw(reswriter::fontPayload(FONT))),
      chunk("SPRT",
            Bytes().i16(1).raw(reswriter::sheetPayload({"s.png", {{"s", 0, 0, 1, 1, 0, 0}}}))),
  });
  lang::Ptr<game::BitmapFont> font = read(file);
  // The font reads only the FONT chunk, so it holds the four glyphs of FONT.
  EXPECT_EQ(4, font->getSheet()->getSprites().size());
  // The same file read as a sheet takes only the SPRT chunk and its single sprite "s".
  lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(ctx, (folder / "font.fnt").c_str());
  EXPECT_EQ(1, sheet->getSprites().size());
  EXPECT_TRUE(sheet->getSprite("s"));
}

TEST_F(BitmapFontTest, ASecondFontChunkIsRefused) {
  // Its sheet would replace the one the first chunk's glyphs point into.
  const Bytes chunkOne = chunk("FONT", Bytes().i16(1).raw(reswriter::fontPayload(FONT)));
  const std::string path = folder / "font.fnt";
  const auto reading = [&](const Bytes& bytes) {
    return [this, path, bytes] {
      vxtest::writeFile(path, bytes.str());
      // The font is built on the stack, so reading is all the case does, and any exception comes
      // from the constructor.
      game::BitmapFont font(ctx, path.c_str());
    };
  };
  const vxtest::FailureCase cases[] = {
      {"two FONT chunks", reading(chunkFile({chunkOne, chunkOne})), "IOException",
       "Malformed VX3D file: " + path},
      {"a FONT chunk of another version before it is no second chunk",
       reading(chunkFile({chunk("FONT", Bytes().i16(2)), chunkOne})), "none", ""},
  };
  vxtest::expectFailures(cases);
}

TEST_F(BitmapFontTest, WithoutAFontChunkNothingIsDrawn) {
  lang::Ptr<game::BitmapFont> font = read(chunkFile({}));
  EXPECT_EQ(nullptr, font->getSheet());
  // With no sheet, the width is 0 rather than minus the tracking.
  EXPECT_EQ(0, font->getStringWidth("Ag", 0, INT_MAX));
  font->drawString(ctx, "Ag", 0, 0, game::Anchor());
  EXPECT_TRUE(ctx->log.empty());
}

}  // namespace
