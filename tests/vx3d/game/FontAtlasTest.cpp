// The font atlas maker and the resource writer together: DejaVu Sans rendered into a
// sheet, written as a font file, read back as a bitmap font whose glyph rectangles hold
// the glyphs' ink.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "game/BitmapFont.h"
#include "support/TempFolder.h"
#include "support/gr/RecordingContext.h"

namespace {

// Opaque pixels inside the glyph's rectangle of the font's texture.
int inkOf(const game::BitmapFont& font, unsigned short code) {
  const game::Sprite* glyph = font.getGlyph(code);
  const auto* texture =
      static_cast<const vxtest::MemoryTexture*>(font.getSheet()->getImage()->getTexture());
  int ink = 0;
  for (int y = 0; y < glyph->getHeight(); ++y) {
    for (int x = 0; x < glyph->getWidth(); ++x) {
      const uint32_t argb =
          texture->pixel(glyph->getPositionInSheetX() + x, glyph->getPositionInSheetY() + y);
      ink += (argb >> 24) > 128 ? 1 : 0;
    }
  }
  return ink;
}

TEST(FontAtlasTest, DejaVuSansBecomesABitmapFont) {
  vxtest::TempFolder folder;
  const std::string tools = std::string(VX_TEST_SOURCE_DIR) + "/../tools";
  const std::string make = "/usr/bin/python3 " + tools +
                           "/fontatlas/make_font_atlas.py --size 20 --tracking 1 --out-dir " +
                           folder.path() + " --name dejavu20 > /dev/null";
  ASSERT_EQ(0, std::system(make.c_str())) << make;
  const std::string write =
      std::string(VX_RESWRITER) + " " + folder / "dejavu20.txt" + " " + folder / "dejavu20.fnt";
  ASSERT_EQ(0, std::system(write.c_str())) << write;

  lang::Ptr<vxtest::RecordingContext> ctx = new vxtest::RecordingContext(800, 600);
  lang::Ptr<game::BitmapFont> font =
      new game::BitmapFont(ctx, lang::String((folder / "dejavu20.fnt").c_str()));
  EXPECT_EQ(1, font->getTracking());
  // DejaVu Sans reaches about 0.93 em above and 0.24 em below the baseline.
  EXPECT_NEAR(19, font->getMaxAscending(), 1);
  EXPECT_NEAR(5, font->getMaxDescending(), 1);
  ASSERT_TRUE(font->getGlyph('H'));
  ASSERT_TRUE(font->getGlyph(0xE9));  // e with acute accent
  EXPECT_EQ(nullptr, font->getGlyph(0x4E2D));

  EXPECT_GT(inkOf(*font, 'H'), 30);
  EXPECT_GT(inkOf(*font, 0xE9), 20);
  EXPECT_EQ(0, inkOf(*font, ' '));
  // The width of a text is its glyphs' advances plus the tracking between them.
  EXPECT_EQ(font->getGlyph('H')->getWidth() + 1 + font->getGlyph('i')->getWidth(),
            font->getStringWidth("Hi", 0, INT_MAX));
  EXPECT_EQ("Hi ", std::string(font->filter("Hi \xE4\xB8\xAD").c_str()));
}

}  // namespace
