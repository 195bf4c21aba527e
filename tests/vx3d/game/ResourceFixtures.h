#pragma once

// Files for the resource manager and `res` tests, written by our resource writer into a
// temporary folder: two sheets that both define the sprite "s", a composite set over
// the first sheet, a bitmap font, a text set of two locales, a WAV clip and a file that
// is no resource at all. Images need not exist: the logging context makes them.

#include <cstdlib>
#include <string>

#include "support/ByteBuilder.h"
#include "support/TempFolder.h"
#include "tools/reswriter/ResWriter.h"

namespace restest {

// Sprite "a" is 40 x 20 with its pivot at (10, 5): the numbers of the edge cases.
inline reswriter::Sheet spritesSheet() {
  return {"sprites.png",
          {{"a", 0, 0, 40, 20, 10, 5}, {"b", 40, 0, 16, 16, 8, 8}, {"s", 0, 20, 8, 8, 0, 0}}};
}

inline reswriter::Sheet otherSheet() {
  return {"other.png", {{"s", 8, 20, 10, 12, 1, 2}, {"d", 20, 20, 6, 6, 3, 3}}};
}

inline reswriter::CompositeSet compositeSet() {
  reswriter::CompositeSet set;
  set.composites = {{"c", {{"a", 0, 0}, {"b", 30, -20}}, {}}};
  return set;
}

inline reswriter::Font font(int tracking) {
  return {"font.png", 2, tracking, {{72, 0, 0, 10, 12, 10}, {105, 10, 0, 4, 12, 10}}};
}

inline reswriter::TextSet textSet() {
  return {{"en_EN", "de_DE"}, {"HELLO", "BYE"}, {{"Hi", "Bye"}, {"Hallo", "Tschuess"}}};
}

// 16-bit mono PCM at 8000 Hz; the data chunk claims declaredBytes and holds dataBytes.
inline vxtest::Bytes wavFile(uint32_t declaredBytes, int dataBytes) {
  vxtest::ByteBuilder b;
  b.text("RIFF").u32le(uint32_t(36 + dataBytes)).text("WAVE");
  b.text("fmt ").u32le(16).u16le(1).u16le(1).u32le(8000).u32le(16000).u16le(2).u16le(16);
  b.text("data").u32le(declaredBytes);
  for (int i = 0; i < dataBytes; ++i) {
    b.u8(unsigned(i * 7));
  }
  return b.bytes;
}

struct ResourceFiles {
  ResourceFiles() {
    vxtest::makeDirectory(folder / "a");
    vxtest::makeDirectory(folder / "b");
    reswriter::writeFile(folder / "a/sprites.sht", reswriter::sheetFile(spritesSheet()));
    reswriter::writeFile(folder / "b/other.sht", reswriter::sheetFile(otherSheet()));
    // The same base name in another folder and with another extension.
    reswriter::writeFile(folder / "b/sprites.x", reswriter::sheetFile(otherSheet()));
    reswriter::writeFile(folder / "compos.cmp", reswriter::compositeFile(compositeSet()));
    reswriter::writeFile(folder / "font.fnt", reswriter::fontFile(font(1)));
    reswriter::writeFile(folder / "b/font.fnt", reswriter::fontFile(font(5)));
    reswriter::writeFile(folder / "texts.txt", reswriter::textFile(textSet()));
    folder.write("tone.wav", wavFile(2000, 2000));
    folder.write("broken.sht", std::string("not a resource file"));
  }

  vxtest::TempFolder folder;
};

}  // namespace restest
