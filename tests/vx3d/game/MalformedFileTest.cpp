// One table of malformed resource files of every kind, each with the exception it gives:
// never a crash, an overread, a hang or a silently partial resource.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/BitmapFont.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "tools/reswriter/ResWriter.h"
#include "vx3d/game/GameTestSupport.h"

namespace {

using reswriter::Bytes;
using reswriter::chunk;
using reswriter::chunkFile;

// No sprite is ever found, so any composite part fails to load, as in the "composite part not
// loaded" case.
class NoSprites : public game::SpriteProvider {
 public:
  game::Sprite* getSprite(const lang::String&) override { return nullptr; }
};

enum Kind { SHEET, FONT, COMPOSITES, TEXTS };

// Every case writes the same file, bad.res, so each one overwrites the bytes before reading them.
TEST(MalformedFileTest, EachGivesItsException) {
  lang::Ptr<gametest::LoggingContext> ctx = new gametest::LoggingContext;
  vxtest::TempFolder folder;
  const std::string path = folder / "bad.res";
  const std::string eof = "Unexpected end of file in ByteArrayInputStream.";
  const std::string malformed = "Malformed VX3D file: " + path;
  const std::string utf = "Invalid UTF-8 data in ByteArrayInputStream.";

  // Writes the bytes when the case runs, then reads them as the kind.
  const auto reading = [&](Kind kind, const Bytes& bytes) -> std::function<void()> {
    // kind and bytes are copied into the closure, because it runs after reading has returned.
    // path, ctx and the expected strings live until expectFailures ends.
    return [&, kind, bytes] {
      vxtest::writeFile(path, bytes.str());
      NoSprites provider;
      switch (kind) {
        case SHEET:
          lang::Ptr<game::SpriteSheet>(new game::SpriteSheet(ctx, path.c_str()));
          break;
        case FONT:
          lang::Ptr<game::BitmapFont>(new game::BitmapFont(ctx, path.c_str()));
          break;
        case COMPOSITES:
          lang::Ptr<game::CompoSpriteSet>(new game::CompoSpriteSet(path.c_str(), &provider));
          break;
        // Building the set is not enough. loadLocaleCodes and loadTextGroup("ALL") make the reads
        // reach the locale list and the groups, where the text cases are malformed.
        case TEXTS: {
          lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(path.c_str());
          set->loadLocaleCodes();
          set->loadTextGroup("ALL");
          break;
        }
      }
    };
  };
  // bytes is taken by value, so the original stays whole. drop must not exceed its size.
  const auto cut = [](Bytes bytes, size_t drop) {
    bytes.data.resize(bytes.size() - drop);
    return bytes;
  };
  const reswriter::Sheet sheet = {"s.png", {{"a", 0, 0, 4, 4, 2, 2}}};
  const reswriter::Font font = {"f.png", 10, 1, {{65, 0, 0, 4, 4, 3}}};
  const reswriter::TextSet texts = {{"en_EN"}, {"HI"}, {{"Hello"}}};
  // The chunks carry no file header. Cases either put one hand-written header "VX3D" with length 0
  // before them and cut the chunk, which gives an end-of-file error, or cut a whole written file,
  // which gives a malformed one.
  const Bytes sheetChunk = chunk("SPRT", Bytes().i16(1).raw(reswriter::sheetPayload(sheet)));
  const Bytes textChunk = chunk("TEXT", Bytes().i16(1).raw(reswriter::textPayload(texts)));
  const Bytes fontChunk = chunk("FONT", Bytes().i16(1).raw(reswriter::fontPayload(font)));
  const std::string missing = folder / "missing.res";

  // Each case holds a name, the action, the exception kind and the exact message. errno 2 is the
  // missing-file error.
  const vxtest::FailureCase cases[] = {
      {"missing file",
       [&] { lang::Ptr<game::SpriteSheet>(new game::SpriteSheet(ctx, missing.c_str())); },
       "IOException", "Failed to open " + missing + " with errno 2"},
      {"empty file", reading(SHEET, Bytes()), "IOException", eof},
      {"signature cut short", reading(FONT, Bytes().raw("VX3")), "IOException", eof},
      {"length one past the data", reading(SHEET, cut(reswriter::sheetFile(sheet), 1)),
       "IOException", malformed},
      {"length 0xFFFFFFFF", reading(TEXTS, Bytes().tag("VX3D").i32(0xFFFFFFFF)), "IOException",
       malformed},
      {"negative chunk size", reading(FONT, Bytes().tag("VX3D").i32(0).tag("XXXX").i32(-1)),
       "IOException", malformed},
      {"sheet record cut short", reading(SHEET, Bytes().tag("VX3D").i32(0).raw(cut(sheetChunk, 2))),
       "IOException", eof},
      {"sheet image name of negative length",
       reading(SHEET, chunkFile({chunk("SPRT", Bytes().i16(1).i16(-2))})), "IOException", utf},
      {"older sheet cut short", reading(SHEET, cut(reswriter::olderSheetFile(sheet), 1)),
       "IOException", eof},
      {"font glyph cut short", reading(FONT, Bytes().tag("VX3D").i32(0).raw(cut(fontChunk, 1))),
       "IOException", eof},
      {"older font cut short", reading(FONT, cut(reswriter::olderFontFile(font), 1)), "IOException",
       eof},
      {"second FONT chunk", reading(FONT, chunkFile({fontChunk, fontChunk})), "IOException",
       malformed},
      {"composite set without signature", reading(COMPOSITES, Bytes().i16(1).i16(0).i16(0).i16(0)),
       "IOException", malformed},
      {"composite part not loaded",
       reading(COMPOSITES, reswriter::compositeFile({1, {{"c", {{"x", 0, 0}}, {}}}})), "Exception",
       "Sprite \"x\" not loaded while loading " + path},
      {"text set cut short", reading(TEXTS, Bytes().tag("VX3D").i32(0).raw(cut(textChunk, 1))),
       "IOException", eof},
      {"texts before identifiers",
       reading(TEXTS, chunkFile({chunk("TEXT", Bytes()
                                                   .i16(1)
                                                   .raw(chunk("LDAT", Bytes().i16(1).str("en")))
                                                   .raw(chunk("TXGP", Bytes().str("x"))))})),
       "IOException", "Missing LIDS chunk before TXGP chunk in file " + path},
      {"negative sub-chunk size",
       reading(TEXTS, chunkFile({chunk("TEXT", Bytes().i16(1).tag("NOTE").i32(-6))})),
       "IOException", malformed},
      {"older text set, group offset past the end",
       reading(TEXTS, Bytes().i8(0).i32(5).i8(1).str("en").i16(1).str("ID").i32(5).str("x")),
       "IOException", malformed},
      {"older text set, negative locale block length",
       reading(TEXTS, Bytes().i8(0).i32(-5).i8(1).str("en").i16(0).i32(0)), "IOException",
       malformed},
  };
  vxtest::expectFailures(cases);
}

// The sheet names an image that does not exist. The context's failure to open it becomes the
// sheet's IOException, with the name joined to the sheet's folder.
TEST(MalformedFileTest, AnImageTheContextCannotLoadFailsTheSheet) {
  lang::Ptr<vxtest::RecordingContext> ctx = new vxtest::RecordingContext(800, 600);
  vxtest::TempFolder folder;
  const std::string path =
      folder.write("s.sheet", reswriter::sheetFile({"gone.tga", {{"a", 0, 0, 1, 1, 0, 0}}}).data);
  const vxtest::Thrown thrown = vxtest::thrownBy(
      [&] { lang::Ptr<game::SpriteSheet>(new game::SpriteSheet(ctx, path.c_str())); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Failed to open " + folder / "gone.tga" + " with errno 2", thrown.message);
}

}  // namespace
