// The chunked resource files on arbitrary bytes: sprite sheets, composite sprite sets,
// bitmap fonts and text sets, read from a file of this process's own as the resource
// manager reads them. The first byte picks the kind; a composite set resolves its part
// names against a fixed sheet of four sprites. Beside the file lie "img.png" (8 x 8) and
// "bad.png" (not an image), so sheets and fonts can name a real image as well as a broken
// or missing one. What was read is then used: every sprite and composite drawn, a string
// drawn and measured in the font, every text of every locale looked up.

#include <vector>

#include "FuzzSupport.h"
#include "game/BitmapFont.h"
#include "game/CompoSprite.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroup.h"
#include "game/TextGroupSet.h"
#include "support/gr/RecordingContext.h"
#include "tools/reswriter/ResWriter.h"

namespace {

std::string g_file;

// Resolves part names against the fixed sheet.
class SheetProvider : public game::SpriteProvider {
 public:
  explicit SheetProvider(game::SpriteSheet* sheet) : m_sheet(sheet) {}
  game::Sprite* getSprite(const lang::String& name) override { return m_sheet->getSprite(name); }

 private:
  game::SpriteSheet* m_sheet;
};

// An 8 x 8 PNG: the smallest file the recording context reads as an image.
std::string pngBytes() {
  static const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00,
      0x00, 0xE1, 0x64, 0xE1, 0x57, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78,
      0x9C, 0x63, 0x60, 0xA0, 0x0E, 0x00, 0x00, 0x00, 0x48, 0x00, 0x01, 0x2E, 0xB8, 0x3C,
      0x7E, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(png), sizeof(png));
}

const game::Anchor kAnchor(game::Anchor::VCENTER, game::Anchor::HCENTER);

void readSheet(gr::Context* ctx) {
  lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(ctx, g_file.c_str());
  for (auto it = sheet->getSprites().getIterator(); it; ++it) {
    sheet->drawSprite(ctx, it.key(), 10, 10, kAnchor);
    sheet->drawSprite(ctx, it.value(), 1, 2, 300, 200, game::Anchor());
  }
}

void readComposites(gr::Context* ctx, game::SpriteSheet* parts) {
  SheetProvider provider(parts);
  lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet(g_file.c_str(), &provider);
  for (auto it = set->getCompoSprites().getIterator(); it; ++it) {
    it.value()->draw(ctx, 5, 5, kAnchor);
    it.value()->draw(ctx, 5, 5, game::Anchor());
  }
}

void readFont(gr::Context* ctx) {
  lang::Ptr<game::BitmapFont> font = new game::BitmapFont(ctx, g_file.c_str());
  const lang::String text("Ag 09\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n!");
  font->drawString(ctx, text, 3, 4, kAnchor);
  font->drawString(ctx, text, 2, 5, 0, 0,
                   game::Anchor(game::Anchor::BASELINE, game::Anchor::RIGHT));
  (void)font->getStringWidth(text, 0, text.length());
  (void)font->filter(text);
}

void readTexts() {
  lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(g_file.c_str());
  set->loadLocaleCodes();
  const lang::Array<lang::String> locales = set->getLocales();
  set->loadTextGroup("ALL");
  for (int i = 0; i < locales.size(); ++i) {
    game::TextGroup* group = set->getTextGroup(locales[i]);
    if (!group) {
      group = set->loadTextGroup(locales[i]);
    }
    if (group) {
      lang::Array<lang::String> ids;
      group->getIDs(ids);
      for (int k = 0; k < ids.size(); ++k) {
        (void)group->get(ids[k]);
      }
      (void)group->get("no such text");
    }
    set->releaseTextGroup(locales[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& folder = vxfuzz::privateFolder();
  vxfuzz::writeFile(folder + "/img.png", pngBytes());
  vxfuzz::writeFile(folder + "/bad.png", std::string("not an image"));
  reswriter::Sheet parts;
  parts.image = "img.png";
  parts.sprites = {{"a", 0, 0, 4, 4, 2, 2},
                   {"b", 4, 0, 4, 4, 0, 0},
                   {"c", 0, 4, 8, 4, 4, 4},
                   {"d", 7, 7, 1, 1, 0, 0}};
  reswriter::writeFile(folder + "/parts.spr", reswriter::sheetFile(parts));
  g_file = folder + "/input.res";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  vxfuzz::writeFile(g_file, data + 1, size - 1);
  // One context for every run: the sheet of part names keeps its image in it.
  static lang::Ptr<vxtest::RecordingContext> ctx = new vxtest::RecordingContext(64, 64);
  static lang::Ptr<game::SpriteSheet> parts =
      new game::SpriteSheet(ctx, (vxfuzz::privateFolder() + "/parts.spr").c_str());
  ctx->clearRecords();
  vxfuzz::expectEngineErrorsOnly([&] {
    switch (data[0] % 4) {
      case 0:
        readSheet(ctx);
        break;
      case 1:
        readComposites(ctx, parts);
        break;
      case 2:
        readFont(ctx);
        break;
      default:
        readTexts();
        break;
    }
  });
  return 0;
}
