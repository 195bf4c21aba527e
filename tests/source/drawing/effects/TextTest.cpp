// Interface text, word wrap and framed boxes: the wrap rules on a table of texts with
// known character widths, then "clipText", "drawUITextNative" and "drawBoxNative" through
// the scripts with a bitmap font written by our resource writer.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "DrawingSupport.h"
#include "drawing/TextWrap.h"
#include "game/Anchor.h"
#include "game/Resources.h"
#include "gr/RenderState2D.h"
#include "support/Failures.h"
#include "tools/reswriter/ResWriter.h"

namespace {

using vxtest::DrawingTest;

// Character widths of the wrap table and of the test font: letters 10, space 5,
// hyphen 4, 'W' 30, anything else (the zero-width space) 0; no tracking.
int unitWidth(unsigned short unit) {
  if (unit == 'W') {
    return 30;
  }
  if (unit >= 'a' && unit <= 'z') {
    return 10;
  }
  return unit == ' ' ? 5 : unit == '-' ? 4 : 0;
}

std::vector<unsigned short> unitsOf(const std::u16string& text) {
  return std::vector<unsigned short>(text.begin(), text.end());
}

std::string narrow(const std::vector<unsigned short>& units, int first, int count) {
  std::string s;
  for (int i = first; i < first + count; ++i) {
    s += units[i] == 0x200B ? '|' : char(units[i]);
  }
  return s;
}

struct WrapCase {
  const char* label;
  std::u16string text;
  float width;
  std::vector<std::string> lines;
};

TEST(TextWrap, BreaksAsTheRulesSay) {
  const WrapCase cases[] = {
      {"two lines", u"aa bb cc", 50, {"aa bb", "cc"}},
      {"a line exactly as wide is too wide", u"aa bb cc", 45, {"aa", "bb", "cc"}},
      {"just wider", u"aa bb cc", 45.01f, {"aa bb", "cc"}},
      {"all on one line", u"aa bb cc", 71, {"aa bb cc"}},
      {"hyphen stays with its part", u"well-known", 60, {"well-", "known"}},
      {"hyphen fits only with its part", u"well-known", 44.01f, {"well-", "know", "n"}},
      {"hyphen does not fit", u"well-known", 44, {"well", "-", "know", "n"}},
      {"hyphenated word fits", u"well-known", 100, {"well-known"}},
      {"empty middle line", u"a\n\nb", 100, {"a", "", "b"}},
      {"leading spaces after a line feed stay", u"ab\n  cd", 100, {"ab", "  cd"}},
      {"spaces at a wrap point are dropped", u"aa   bb", 30, {"aa", "bb"}},
      {"zero-width space breaks", u"aa\u200Bbb", 30, {"aa", "bb"}},
      {"a long word is cut", u"abcdefgh", 35, {"abc", "def", "gh"}},
      {"a trailing line feed adds no line", u"ab\n", 100, {"ab"}},
      {"empty text", u"", 100, {}},
      // No progress by the rules: at least one character per line.
      {"a character wider than the width", u"WWW", 20, {"W", "W", "W"}},
      {"width 0", u"ab", 0, {"a", "b"}},
      {"negative width", u"a b", -5, {"a", " ", "b"}},
      {"negative width and line feeds", u"a\n\nb", -1, {"a", "", "b"}},
  };
  for (const WrapCase& c : cases) {
    const std::vector<unsigned short> units = unitsOf(c.text);
    const textwrap::Result result = textwrap::wrap(
        units.data(), int(units.size()), c.width, [&](int i) { return unitWidth(units[i]); }, 0);
    std::vector<std::string> lines;
    int widest = 0;
    for (const textwrap::Line& line : result.lines) {
      lines.push_back(narrow(units, line.first, line.count));
      widest = std::max(widest, line.width);
    }
    EXPECT_EQ(lines, c.lines) << c.label;
    EXPECT_EQ(result.widest, widest) << c.label;
  }
}

// The font's tracking spaces neighbouring units: a range is as wide as its units plus one
// spacing between each two, as the bitmap font measures it.
TEST(TextWrap, TrackingSpacesTheUnitsOfALine) {
  const std::vector<unsigned short> units = unitsOf(u"ab cd");
  // "ab" is 10 + 2 + 10 = 22 wide; "ab cd" 10 + 2 + 10 + 2 + 5 + 2 + 10 + 2 + 10 = 53.
  const struct {
    float width;
    std::vector<std::string> lines;
    int widest;
  } cases[] = {{53.01f, {"ab cd"}, 53}, {53, {"ab", "cd"}, 22}};
  for (const auto& c : cases) {
    const textwrap::Result result = textwrap::wrap(
        units.data(), int(units.size()), c.width, [&](int i) { return unitWidth(units[i]); }, 2);
    std::vector<std::string> lines;
    for (const textwrap::Line& line : result.lines) {
      lines.push_back(narrow(units, line.first, line.count));
    }
    EXPECT_EQ(c.lines, lines) << c.width;
    EXPECT_EQ(c.widest, result.widest) << c.width;
  }
}

// However long a word, each unit is measured once and each line is found from where the
// last one ended: a 100,000-letter word cut into lines of one letter (width 0) or of a
// few (width 255) takes one look-up per letter.
TEST(TextWrap, AnUnbrokenWordIsMeasuredOncePerUnit) {
  const std::vector<unsigned short> word(100000, 'a');
  for (float width : {0.0f, 255.0f}) {
    SCOPED_TRACE(width);
    int lookups = 0;
    const textwrap::Result result = textwrap::wrap(
        word.data(), int(word.size()), width,
        [&](int i) {
          ++lookups;
          return unitWidth(word[size_t(i)]);
        },
        0);
    EXPECT_EQ(int(word.size()), lookups);
    const int perLine = width > 0 ? 25 : 1;
    ASSERT_EQ(word.size() / perLine, result.lines.size());
    EXPECT_EQ(perLine, result.lines.back().count);
    EXPECT_EQ(int(word.size()) - perLine, result.lines.back().first);
  }
}

// A bitmap font "font" whose glyph widths are unitWidth's, on a small TGA of our own.
void writeTestFont(const std::string& folder) {
  std::ofstream tga(folder + "/font.tga", std::ios::binary);
  const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 16, 0, 32, 0x28};
  tga.write(reinterpret_cast<const char*>(header), sizeof header);
  const std::string pixels(32 * 16 * 4, char(0xFF));
  tga.write(pixels.data(), std::streamsize(pixels.size()));
  tga.close();
  reswriter::Font font;
  font.image = "font.tga";
  for (unsigned c = 'a'; c <= 'z'; ++c) {
    font.glyphs.push_back({c, 0, 0, 10, 12, 10});
  }
  font.glyphs.push_back({' ', 0, 0, 5, 12, 10});
  font.glyphs.push_back({'-', 0, 0, 4, 12, 10});
  font.glyphs.push_back({'W', 0, 0, 30, 12, 10});
  ASSERT_TRUE(reswriter::writeFile(folder + "/font.fnt", reswriter::fontFile(font)));
}

class TextTest : public DrawingTest {
 protected:
  TextTest() {
    writeTestFont(fixture.dataFolder());
    fixture.resources().createBitmapFont("font.fnt", false);
  }

  std::vector<std::string> clippedLines() {
    std::vector<std::string> lines;
    run("_clipped = {} for i, line in _G.ipairs(clippedText.lines) do _clipped[i] = line end");
    const lua::LuaTable table = game().getTable("_clipped");
    for (int i = 1; !table.isNil(i); ++i) {
      lines.push_back(table.getString(i).c_str());
    }
    return lines;
  }

  // The screen rectangle (left, top, right, bottom) of a recorded quad.
  static std::vector<float> rectOf(const vxtest::Drawing2D& quad) {
    const math::float2 a = vxtest::pointInQuad(quad, 0, 0);
    const math::float2 b = vxtest::pointInQuad(quad, 1, 1);
    return {a.x, a.y, b.x, b.y};
  }

  // The quads of the recorded drawings, with the sprite each shows.
  std::vector<std::pair<std::string, std::vector<float> > > drawnRects() {
    std::vector<std::pair<std::string, std::vector<float> > > rects;
    for (const vxtest::Drawing2D& d : context().drawings()) {
      rects.emplace_back(d.kind == gr::RenderBatcher::TYPE_IMAGE ? vxtest::spriteOf(d) : "rect",
                         d.kind == gr::RenderBatcher::TYPE_IMAGE
                             ? rectOf(d)
                             : std::vector<float>{vxtest::toScreen(d.positions[0]).x,
                                                  vxtest::toScreen(d.positions[0]).y});
    }
    return rects;
  }
};

TEST_F(TextTest, ClipTextFillsTheClippedTextTable) {
  fixture.resources().useFont("font");
  run("clipText('no such group', 'aa bb cc', 50)");
  EXPECT_EQ(clippedLines(), (std::vector<std::string>{"aa bb", "cc"}));
  EXPECT_FLOAT_EQ(game().getTable("clippedText").getNumber("widestLine"), 45);
  // Each call makes a new lines table.
  run("_old = clippedText.lines clipText('no such group', 'a\\n\\nbbb', 100)");
  EXPECT_EQ(clippedLines(), (std::vector<std::string>{"a", "", "bbb"}));
  EXPECT_FLOAT_EQ(game().getTable("clippedText").getNumber("widestLine"), 30);
  run("_G.assert(_old[2] == 'cc' and _old ~= clippedText.lines)");
  // Characters beyond ASCII survive the round trip through UTF-16.
  run("clipText('no such group', '\\195\\169t\\195\\169', 100)");
  EXPECT_EQ(clippedLines(), (std::vector<std::string>{"\xC3\xA9t\xC3\xA9"}));
}

TEST_F(TextTest, ClipTextWithoutAFontRaises) {
  EXPECT_EQ(fixture.runError("clipText('g', 'ab', 50)"),
            "No font is set while trying to get string width");
}

TEST_F(TextTest, TextObjectsDrawLikeDrawStringAtTheirPosition) {
  struct Case {
    const char* label;
    const char* object;
    const char* args;
    // Where the same text lands when drawn directly at (x, y) with the anchor words.
    float x, y;
    const char* h;
    const char* v;
    float sx, sy;
  } const cases[] = {
      {"plain", "x = 10, y = 20", "5, 6", 15, 26, "", "", 1, 1},
      {"anchors", "x = 10, y = 20, hanchor = 'RIGHT', vanchor = 'BOTTOM'", "0, 0", 10, 20, "RIGHT",
       "BOTTOM", 1, 1},
      {"kinds swapped", "x = 10, y = 20, hanchor = 'VCENTER', vanchor = 'HCENTER'", "0, 0", 10, 20,
       "HCENTER", "VCENTER", 1, 1},
      {"scaled", "x = 10, y = 20, scaleX = 2, scaleY = 4", "10, 20, 0.5, 0.5", 20, 20, "", "", 1,
       2},
      {"floored", "x = 10.7, y = 20.2, floorCoordinates = true", "0, 0", 10, 20, "", "", 1, 1},
      {"not floored", "x = 10.5, y = 20.25", "0, 0", 10.5f, 20.25f, "", "", 1, 1},
  };
  for (const Case& c : cases) {
    context().setRenderState2D(gr::RenderState2D());
    context().clearRecords();
    const std::string object = std::string(
                                   "{visible = true, scaleX = 1, scaleY = 1, font = 'font',"
                                   " group = 'g', text = 'ab', ") +
                               c.object + "}";
    run("drawUITextNative(" + object + ", " + c.args + ")");
    std::vector<std::vector<float> > scripted;
    for (const vxtest::Drawing2D& d : context().drawings()) {
      scripted.push_back(rectOf(d));
    }
    const gr::RenderState2D after = context().getRenderState2D();
    EXPECT_FLOAT_EQ(after.scale.x, c.sx) << c.label;
    EXPECT_FLOAT_EQ(after.scale.y, c.sy) << c.label;

    context().clearRecords();
    game::Anchor anchor(game::Anchor::TOP, game::Anchor::LEFT);
    anchor.fromString(c.h);
    anchor.fromString(c.v);
    fixture.resources().drawString("g", "ab", c.x, c.y, anchor);
    std::vector<std::vector<float> > direct;
    for (const vxtest::Drawing2D& d : context().drawings()) {
      direct.push_back(rectOf(d));
    }
    ASSERT_EQ(scripted.size(), 2u) << c.label;
    EXPECT_EQ(scripted, direct) << c.label;
  }
}

TEST_F(TextTest, VisibilityScaleAlphaPivotAndBadAnchors) {
  const std::string base =
      "{visible = true, scaleX = 1, scaleY = 1, font = 'font', group = 'g', text = 'ab', ";
  run("drawUITextNative({visible = 1, scaleX = 1, scaleY = 1, text = 'ab'}, 0, 0)");
  EXPECT_TRUE(context().drawings().empty());

  // Without "scaleX" the x scale is 0: nothing visible.
  run("drawUITextNative({visible = true, scaleY = 1, font = 'font', text = 'ab'}, 0, 0)");
  EXPECT_EQ(context().getRenderState2D().scale.x, 0);

  // Alpha below 1 is drawn and then reset to 1; 1 leaves the state alone.
  context().setRenderState2D(gr::RenderState2D());
  context().clearRecords();
  run("drawUITextNative(" + base + "alpha = 0.5}, 0, 0)");
  ASSERT_FALSE(context().drawings().empty());
  EXPECT_FLOAT_EQ(context().drawings()[0].alpha, 0.5f);
  EXPECT_FLOAT_EQ(context().getRenderState2D().alpha, 1);
  context().getRenderState2D().alpha = 0.7f;
  context().clearRecords();
  run("drawUITextNative(" + base + "alpha = 1}, 0, 0)");
  EXPECT_FLOAT_EQ(context().drawings()[0].alpha, 0.7f);
  EXPECT_FLOAT_EQ(context().getRenderState2D().alpha, 0.7f);

  // The rotation pivot needs both numbers; the angle argument turns the state.
  run("drawUITextNative(" + base + "rotationPivotX = 3, rotationPivotY = 4}, 0, 0, 1, 1, 0.5)");
  EXPECT_FLOAT_EQ(context().getRenderState2D().pivot.x, 3);
  EXPECT_FLOAT_EQ(context().getRenderState2D().pivot.y, 4);
  EXPECT_FLOAT_EQ(context().getRenderState2D().angle, 0.5f);
  EXPECT_FLOAT_EQ(context().getRenderState2D().rotation[1], std::sin(0.5f));
  run("drawUITextNative(" + base + "rotationPivotX = 3, rotationPivotY = '4'}, 0, 0)");
  EXPECT_FLOAT_EQ(context().getRenderState2D().pivot.x, 0);
  EXPECT_FLOAT_EQ(context().getRenderState2D().angle, 0);

  EXPECT_EQ(fixture.runError("drawUITextNative(" + base + "hanchor = 'MIDDLE'}, 0, 0)"),
            "Invalid anchor: MIDDLE");
  EXPECT_EQ(fixture.runError("drawUITextNative(" + base + "hanchor = 'RIGHT\\0x'}, 0, 0)"),
            "Invalid anchor: RIGHT\\0x");
  EXPECT_EQ(fixture.runError("drawUITextNative(" + base + "vanchor = 'TOP\\0'}, 0, 0)"),
            "Invalid anchor: TOP\\0");
  // A font key that is no string asks for the default font; none is loaded under that
  // name here, so the current font stays.
  run("drawUITextNative(" + base + "font = 3}, 0, 0)");
  EXPECT_EQ(std::string(fixture.resources().getFontName().c_str()), "font");
}

TEST_F(TextTest, ClippedTextCallsEachLinesDraw) {
  run("_calls = {}\n"
      "local function draw(self, x, y, sx, sy, angle)\n"
      "  _calls[#_calls + 1] = self.name .. ' ' .. x .. ' ' .. y .. ' ' .. sx .. ' ' .. sy .."
      "    ' ' .. angle\n"
      "end\n"
      "drawUITextNative({visible = true, clipped = true, scaleX = 2, scaleY = 3, x = 1, y = 2,"
      "  lines = {{name = 'one', draw = draw}, {name = 'two', draw = draw}, nil,"
      "           {name = 'four', draw = draw}}}, 10, 20, 1, 1, 0.25)\n"
      "_n = #_calls _first = _calls[1] _second = _calls[2]");
  EXPECT_EQ(game().getNumber("_n"), 2);
  EXPECT_EQ(game().getString("_first"), "one 11 22 2 3 0.25");
  EXPECT_EQ(game().getString("_second"), "two 11 22 2 3 0.25");
  EXPECT_NE(fixture.runError("drawUITextNative({visible = true, clipped = true}, 0, 0)"), "");
  const std::string failed = fixture.runError(
      "drawUITextNative({visible = true, clipped = true,"
      " lines = {{draw = function() _G.error('line failed') end}}}, 0, 0)");
  EXPECT_NE(failed.find("line failed"), std::string::npos) << failed;
}

const char* const kBox =
    "_box = {topMiddle = 'block', bottomMiddle = 'quib', left = 'trail', right = 'puff',"
    " topLeft = 'deco', topRight = 'part', bottomLeft = 'other', bottomRight = 'aim',"
    " center = 'block'}";

TEST_F(TextTest, BoxAnchoredRightAndBottom) {
  run(kBox);
  run("drawBoxNative(_box, 100, 100, 40, 20, 'RIGHT', 'BOTTOM')");
  typedef std::vector<float> R;
  // block 10x6, quib 8x8, trail 4x4, puff 6x6; corners at their anchors.
  const std::vector<std::pair<std::string, R> > expected = {
      {"block", R{60, 74, 100, 80}},   // top edge, tH = 6
      {"quib", R{60, 100, 100, 108}},  // bottom edge, bH = 8
      {"trail", R{56, 80, 60, 100}},   // left edge, lW = 4
      {"puff", R{100, 80, 106, 100}},  // right edge, rW = 6
      {"deco", R{54, 76, 60, 80}},     // 6x4, bottom-right at (60, 80)
      {"part", R{100, 76, 108, 80}},   // 8x4, bottom-left at (100, 80)
      {"other", R{48, 100, 60, 108}},  // 12x8, top-right at (60, 100)
      {"aim", R{100, 100, 120, 120}},  // 20x20, top-left at (100, 100)
      {"block", R{60, 80, 100, 100}},  // the content
  };
  const auto rects = drawnRects();
  ASSERT_EQ(rects.size(), expected.size());
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].first, expected[i].first) << i;
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(rects[i].second[k], expected[i].second[k], 0.01) << rects[i].first << " " << k;
    }
  }
}

// The text functions under the game object's names: clipText wraps and drawBox draws as
// the script functions do (drawBox reading its arguments from the stack as a script call
// leaves them); drawUIText and renderGravityVisuals keep the same raw form.
TEST_F(TextTest, TheGameObjectForwardsTheTextOperations) {
  fixture.resources().useFont("font");
  game().clipText("no such group", "aa bb cc", 50);
  EXPECT_EQ(clippedLines(), (std::vector<std::string>{"aa bb", "cc"}));

  run(kBox);
  run("drawBoxNative(_box, 100, 100, 40, 20, 'RIGHT', 'BOTTOM')");
  const auto throughScripts = drawnRects();
  context().clearRecords();
  lua::LuaState& lua = fixture.lua();
  ASSERT_EQ(0, lua.top());
  lua::LuaState::pushTable(lua.interpreter(), game().getTable("_box"));
  for (float value : {100.0f, 100.0f, 40.0f, 20.0f}) {
    lua.pushNumber(value);
  }
  lua.pushString("RIGHT");
  lua.pushString("BOTTOM");
  EXPECT_EQ(0, game().drawBox(&lua));
  lua.setTop(0);
  EXPECT_EQ(throughScripts, drawnRects());

  static_assert(
      std::is_same<decltype(&GameLua::drawUIText), int (GameLua::*)(lua::LuaState*)>::value,
      "drawUIText keeps its raw form");
  static_assert(std::is_same<decltype(&GameLua::renderGravityVisuals),
                             int (GameLua::*)(lua::LuaState*)>::value,
                "renderGravityVisuals keeps its raw form");
}

TEST_F(TextTest, BoxAnchorsFillAndCulling) {
  run(kBox);
  struct Case {
    const char* label;
    const char* call;
    int drawings;
    float contentLeft, contentTop;
  } const cases[] = {
      {"left top", "drawBoxNative(_box, 100, 100, 40, 20, 'LEFT', 'TOP')", 9, 100, 100},
      {"centred", "drawBoxNative(_box, 100, 100, 40, 20, 'HCENTER', 'VCENTER')", 9, 80, 90},
      {"words are case-sensitive", "drawBoxNative(_box, 100, 100, 40, 20, 'right', 'bottom')", 9,
       100, 100},
      // Read whole: a word that only starts with an anchor's name is no anchor.
      {"words with a zero byte", "drawBoxNative(_box, 100, 100, 40, 20, 'RIGHT\\0', 'BOTTOM\\0x')",
       9, 100, 100},
      {"rounded down", "drawBoxNative(_box, 100.7, 100.2, 40, 20, 'LEFT', 'TOP')", 9, 100, 100},
      // The top border (tH = 6) starts at y - 6: on the last row 599, or just below.
      // -1: drawn, but only the parts on the screen reach the batcher.
      {"top border on the last row", "drawBoxNative(_box, 0, 605.9, 40, 20, 'LEFT', 'TOP')", -1, 0,
       599},
      {"top border below the screen", "drawBoxNative(_box, 0, 606, 40, 20, 'LEFT', 'TOP')", 0, 0,
       0},
      // The bottom border (bH = 8) ends at y + h + 8.
      {"bottom border ends at 0", "drawBoxNative(_box, 0, -28, 40, 20, 'LEFT', 'TOP')", -1, 0, -28},
      {"bottom border above the screen", "drawBoxNative(_box, 0, -28.5, 40, 20, 'LEFT', 'TOP')", 0,
       0, 0},
  };
  for (const Case& c : cases) {
    context().clearRecords();
    run(c.call);
    const auto rects = drawnRects();
    if (c.drawings < 0) {
      EXPECT_GT(rects.size(), 0u) << c.label;
      continue;
    }
    ASSERT_EQ(int(rects.size()), c.drawings) << c.label;
    if (c.drawings > 0) {
      EXPECT_NEAR(rects.back().second[0], c.contentLeft, 0.01) << c.label;
      EXPECT_NEAR(rects.back().second[1], c.contentTop, 0.01) << c.label;
    }
  }

  // A fill colour replaces the centre sprite with a rectangle, from the render state's
  // initial state; missing components are 1.
  context().getRenderState2D().scale = math::float2(2, 2);
  context().clearRecords();
  run("drawBoxNative(_box, 100, 100, 40, 20, 'LEFT', 'TOP', {red = 1, green = 0, blue = 0.5})");
  ASSERT_EQ(context().drawings().size(), 9u);
  const vxtest::Drawing2D& fill = context().drawings().back();
  EXPECT_EQ(fill.kind, gr::RenderBatcher::TYPE_RECT);
  EXPECT_TRUE(vxtest::near(vxtest::toScreen(fill.positions[0]), math::float2(100, 100)));
  // Colours are recorded 0..255 per channel.
  EXPECT_FLOAT_EQ(fill.colours[0].x, 255);
  EXPECT_FLOAT_EQ(fill.colours[0].y, 0);
  EXPECT_FLOAT_EQ(fill.colours[0].w, 255);
  EXPECT_FLOAT_EQ(context().getRenderState2D().scale.x, 1);

  // Only string keys count; no keys at all draws nothing visible.
  context().clearRecords();
  run("drawBoxNative({topMiddle = 3, center = 'block'}, 0, 0, 40, 20, 'LEFT', 'TOP')");
  ASSERT_EQ(context().drawings().size(), 1u);
  const std::vector<float> centre = rectOf(context().drawings()[0]);
  EXPECT_NEAR(centre[2], 40, 0.01);
  EXPECT_NEAR(centre[3], 20, 0.01);
}

}  // namespace
