// The console on the recording context: UTF-8 layout, pages, images and the quads it
// draws.

#include "hgr/Console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hgr/Camera.h"
#include "support/Failures.h"
#include "support/gr/RecordingContext.h"

namespace {

// Drives hgr::Console against a 320 x 240 recording context and reads back the cells it lays out
// and the primitives it draws. put() and printf() turn UTF-8 text into cells, one code each, and
// addPage() and the image calls add textures. render() then draws one textured triangle list per
// page in use and one per image. The fixture's 128 x 256 font is page 0, with 8 x 16 cells laid
// out 1 pixel apart, so each character moves the cursor 9 pixels: "AB" at x 10 places B at 19. The
// textures vector keeps a reference to every texture a test creates.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() : context(new vxtest::RecordingContext(320, 240)) {
    // The font is created before the console because the console takes it as page 0.
    font = texture(128, 256);
    // 8 x 16 cells, 1 pixel apart.
    console = new hgr::Console(context, font, 8, 16, 1, "console");
  }

  gr::Texture* texture(int width, int height) {
    // The vector holds the reference, so the raw pointer returned stays valid for the fixture's
    // life.
    textures.push_back(context->createTexture(
        width, height, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr, 0));
    return textures.back();
  }

  // "code@x,y" of every cell.
  std::string cells() const {
    std::string text;
    for (const hgr::Console::TextChar& c : console->text()) {
      // Coordinates are truncated to int for the text. Code 0 marks white space and bytes that
      // decode to nothing.
      text += (text.empty() ? "" : " ") + std::to_string(c.code) + "@" + std::to_string(int(c.x)) +
              "," + std::to_string(int(c.y));
    }
    return text;
  }

  lang::Ptr<vxtest::RecordingContext> context;
  std::vector<lang::Ptr<gr::Texture>> textures;
  gr::Texture* font;
  lang::Ptr<hgr::Console> console;
};

TEST_F(ConsoleTest, LaysTextOutInCells) {
  struct Case {
    const char* text;
    std::string cells;
    float cursorX;
    float cursorY;
  };
  // Each case is put at (10, 20) on an empty console. A byte that starts no valid sequence adds a
  // code-0 cell without moving the cursor, so the next character lands on the same x. The cut-off
  // "\xE2\x82" gives two code-0 cells, both at 10, with the cursor left at 10.
  const Case cases[] = {
      // A line feed goes back to the x of this put, one character height down.
      {"A\nB", "65@10,20 0@19,20 66@10,36", 19, 36},
      {"AB", "65@10,20 66@19,20", 28, 20},
      // White space takes a cell with code 0.
      {"A B", "65@10,20 0@19,20 66@28,20", 37, 20},
      {"\t\r", "0@10,20 0@19,20", 28, 20},
      // Two bytes, one character: code 300.
      {"\xC4\xAC", "300@10,20", 19, 20},
      {"\xF0\x9F\x98\x80", "128512@10,20", 19, 20},
      // Bytes that start no valid sequence: one code-0 cell each, cursor unmoved.
      {"\x80"
       "A",
       "0@10,20 65@10,20", 19, 20},
      {"\xF8"
       "A",
       "0@10,20 65@10,20", 19, 20},
      {"A\xC4", "65@10,20 0@19,20", 19, 20},
      {"\xC4"
       "A",
       "0@10,20 65@10,20", 19, 20},
      {"\xE2\x82", "0@10,20 0@10,20", 10, 20},
      {"", "", 10, 20},
  };
  for (const Case& c : cases) {
    // clear() resets both the text and the cursor, so each case starts fresh at the position put()
    // is given.
    console->clear();
    console->put(10, 20, c.text);
    EXPECT_EQ(c.cells, cells()) << c.text;
    EXPECT_EQ(c.cursorX, console->cursorX()) << c.text;
    EXPECT_EQ(c.cursorY, console->cursorY()) << c.text;
  }
}

TEST_F(ConsoleTest, PrintfContinuesAtTheCursorAndCutsLongText) {
  console->printf(0, 0, "%s", "ab");
  // This form takes no position and continues at the cursor: after "ab" at 0 and 9, "7" lands at
  // 18.
  console->printf("%d", 7);
  EXPECT_EQ("97@0,0 98@9,0 55@18,0", cells());
  console->clear();
  EXPECT_EQ(0.f, console->cursorX());
  const std::string longText(2100, 'x');
  console->printf(0, 0, "%s", longText.c_str());
  // 2100 characters are cut to FORMAT_BUFFER_SIZE - 1 cells, while 1999 come through whole. The
  // cut therefore lies between 1999 and 2100.
  EXPECT_EQ(hgr::Console::FORMAT_BUFFER_SIZE - 1, console->text().size());
  console->clear();
  console->printf("%s", std::string(1999, 'y').c_str());
  EXPECT_EQ(1999, console->text().size());
}

TEST_F(ConsoleTest, PagesGrowToTheirIndexWithinTheUnicodeRange) {
  gr::Texture* page = texture(16, 16);
  console->addPage(page, 3);
  // Adding page 3 grows the list to four entries. Pages 1 and 2 stay null.
  ASSERT_EQ(4, console->pages());
  EXPECT_EQ(font, console->getPage(0));
  EXPECT_EQ(nullptr, console->getPage(1));
  EXPECT_EQ(page, console->getPage(3));
  console->addPage(page, hgr::Console::MAX_PAGE);
  // Pages hold 256 codes each: 4352 × 256 = 0x110000, one past the last Unicode code point.
  EXPECT_EQ(4352, console->pages());
  const vxtest::FailureCase cases[] = {
      {"negative", [&] { console->addPage(page, -1); }, "Exception",
       "Console page -1 is outside 0..4351"},
      {"past the last code point", [&] { console->addPage(page, 4352); }, "Exception",
       "Console page 4352 is outside 0..4351"},
      {"null image", [&] { console->drawImage(0, 0, nullptr); }, "Exception",
       "Console image without a texture"},
      {"null stretched image",
       [&] { console->stretchImage(0, 0, 4, 4, gr::Rect(0, 0, 1, 1), nullptr); }, "Exception",
       "Console image without a texture"},
      {"no context", [&] { hgr::Console none(nullptr, font, 8, 8, 0, "console"); }, "Exception",
       "Console \"console\" needs a context"},
  };
  vxtest::expectFailures(cases);
  // None of the refused image calls added an image.
  EXPECT_EQ(0, console->images().size());
}

TEST_F(ConsoleTest, DrawsEachPageWithItsTextureAndTheCellsCoordinates) {
  gr::Texture* second = texture(256, 128);
  console->addPage(second, 1);
  // 'A' on page 0; code 300 on page 1 (column 12, row 2); code 600 on page 2, missing.
  console->put(10, 20, "A\xC4\xAC\xC9\x98");
  console->render(context);
  const std::vector<vxtest::DrawnPrimitive>& drawn = context->primitives();
  // Page 2 has no texture, so code 600 is not drawn and only two primitives are recorded.
  ASSERT_EQ(2u, drawn.size());
  EXPECT_EQ(font, drawn[0].texture);
  EXPECT_EQ(second, drawn[1].texture);
  // Six coordinates per primitive: two triangles for the one cell on each page.
  ASSERT_EQ(6u, drawn[0].uv.size());
  ASSERT_EQ(6u, drawn[1].uv.size());
  // 'A' = 65: column 1, row 4 of 8 x 16 cells in a 128 x 256 page.
  EXPECT_FLOAT_EQ(8.f / 128, drawn[0].uv[0].x);
  EXPECT_FLOAT_EQ(64.f / 256, drawn[0].uv[0].y);
  // Code 300: column 12, row 2 in a 256 x 128 page.
  EXPECT_FLOAT_EQ(96.f / 256, drawn[1].uv[0].x);
  EXPECT_FLOAT_EQ(32.f / 128, drawn[1].uv[0].y);
  float maxU = 0;
  float maxV = 0;
  for (const math::float4& uv : drawn[1].uv) {
    maxU = std::max(maxU, uv.x);
    maxV = std::max(maxV, uv.y);
  }
  // The cell's far corner is 96 + 8 = 104 across and 32 + 16 = 48 down.
  EXPECT_FLOAT_EQ(104.f / 256, maxU);
  EXPECT_FLOAT_EQ(48.f / 128, maxV);
  EXPECT_EQ(gr::Primitive::PRIM_TRI, drawn[1].type);
  // Drawn again on every render until clear.
  context->clearRecords();
  console->render(context);
  EXPECT_EQ(2u, context->primitives().size());
  console->clear();
  context->clearRecords();
  console->render(context);
  EXPECT_TRUE(context->primitives().empty());
}

TEST_F(ConsoleTest, FourPagesDrawTheLastOneAndSkipCodesOfThePageAfterIt) {
  gr::Texture* last = texture(128, 256);
  console->addPage(last, 3);
  ASSERT_EQ(4, console->pages());
  // Code 0x3C1 lies on page 3, the last; code 0x441 on page 4, one past the list.
  console->put(0, 0, "\xCF\x81\xD1\x81");
  ASSERT_EQ(2, console->text().size());
  console->render(context);
  // Page 0 holds no text, so it draws nothing, and the code on page 4 is skipped.
  ASSERT_EQ(1u, context->primitives().size());
  const vxtest::DrawnPrimitive& drawn = context->primitives()[0];
  EXPECT_EQ(last, drawn.texture);
  ASSERT_EQ(6u, drawn.uv.size());
  // Column 1, row 12 of 8 x 16 cells in a 128 x 256 page.
  EXPECT_FLOAT_EQ(8.f / 128, drawn.uv[0].x);
  EXPECT_FLOAT_EQ(192.f / 256, drawn.uv[0].y);
}

TEST_F(ConsoleTest, DrawsImagesWithTheirSourceRectangles) {
  gr::Texture* picture = texture(64, 32);
  console->drawImage(5, 6, picture);
  // The rectangle reads as left, top, right and bottom: 48 - 16 gives width 32 and 24 - 8 gives
  // height 16.
  console->drawImage(0, 0, gr::Rect(16, 8, 48, 24), picture);
  console->stretchImage(1, 2, 100, 50, picture);
  ASSERT_EQ(3, console->images().size());
  const hgr::Console::Image& whole = console->images()[0];
  EXPECT_EQ(64.f, whole.width);
  EXPECT_EQ(32.f, whole.height);
  EXPECT_EQ(64.f, whole.right);
  const hgr::Console::Image& part = console->images()[1];
  EXPECT_EQ(32.f, part.width);
  EXPECT_EQ(16.f, part.height);
  console->render(context);
  ASSERT_EQ(3u, context->primitives().size());
  const vxtest::DrawnPrimitive& cut = context->primitives()[1];
  EXPECT_EQ(picture, cut.texture);
  // The cut's corners in texture space: 16 / 64 = 0.25 and 8 / 32 = 0.25 at uv[0], 48 / 64 = 0.75
  // and 24 / 32 = 0.75 at uv[4].
  EXPECT_FLOAT_EQ(0.25f, cut.uv[0].x);
  EXPECT_FLOAT_EQ(0.25f, cut.uv[0].y);
  EXPECT_FLOAT_EQ(0.75f, cut.uv[4].x);
  EXPECT_FLOAT_EQ(0.75f, cut.uv[4].y);
}

TEST_F(ConsoleTest, TheCameraDrawsTheConsoleOfItsScene) {
  lang::Ptr<hgr::Node> scene = new hgr::Node();
  lang::Ptr<hgr::Camera> camera = new hgr::Camera();
  camera->linkTo(scene);
  console->linkTo(scene);
  console->computeBound();
  // Being unbounded keeps the console from being culled by the camera.
  EXPECT_TRUE(console->isUnbounded());
  EXPECT_EQ(hgr::Node::NODE_CONSOLE, console->classId());
  console->put(0, 0, "Hi");
  camera->render(context);
  // "Hi" lies on one page, so the camera's render records one primitive.
  EXPECT_EQ(1u, context->primitives().size());
  context->clearRecords();
  console->render(context, camera, 1);
  // Called directly at priority 1, the console draws nothing.
  EXPECT_TRUE(context->primitives().empty());
}

TEST_F(ConsoleTest, ACopySharesShaderAndPages) {
  console->put(3, 4, "x");
  lang::Ptr<hgr::Node> copy = console->clone();
  const hgr::Console* copied = dynamic_cast<const hgr::Console*>(copy.ptr());
  ASSERT_NE(nullptr, copied);
  EXPECT_EQ(console->shader(), copied->shader());
  EXPECT_EQ(font, copied->getPage(0));
  EXPECT_EQ(1, copied->text().size());
  // The copy keeps the cursor: x 3 plus one 9-pixel advance is 12.
  EXPECT_EQ(12.f, copied->cursorX());
}

}  // namespace
