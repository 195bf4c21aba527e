// vx-reswriter: writes a sprite sheet, composite sprite set, bitmap font or text set
// file from a text description.
//
//   vx-reswriter <description.txt> <output file>
//
// One record per line, fields separated by blanks, '#' starts a comment line:
//
//   kind sheet | composites | font | texts      (first record, required)
//   layout chunked | older                     (default chunked; not for composites)
//   version 1 | 2                              (composite sets; default 1)
//   image <file>                               (sheets and fonts, beside the output)
//   sprite <name> <x> <y> <width> <height> <pivotX> <pivotY>
//   composite <name>
//   part <sprite name> <x> <y>                 (a part of the latest composite)
//   extra <name> <a> <b>                       (version 2 record of the latest composite)
//   leading <n>
//   tracking <n>
//   glyph <code> <x> <y> <width> <height> <baseline>
//   locales <code> <code> ...
//   text <locale> <id> <the text, to the end of the line>
//
// Identifiers of a text set are taken in the order they first appear; a text missing
// for a locale is written empty.

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/reswriter/ResWriter.h"

namespace {

struct Description {
  std::string kind;
  bool older = false;
  reswriter::Sheet sheet;
  reswriter::CompositeSet composites;
  reswriter::Font font;
  reswriter::TextSet texts;
};

int toInt(const std::string& field) {
  size_t used = 0;
  const long value = std::stol(field, &used, 0);
  if (used != field.size()) {
    throw std::invalid_argument("not a number: " + field);
  }
  return int(value);
}

// Fields after the keyword, exactly count of them.
std::vector<std::string> fields(std::istringstream& line, size_t count) {
  std::vector<std::string> out;
  std::string f;
  while (line >> f) {
    out.push_back(f);
  }
  if (out.size() != count) {
    throw std::invalid_argument("expected " + std::to_string(count) + " fields");
  }
  return out;
}

void addText(reswriter::TextSet& set, const std::string& locale, const std::string& id,
             const std::string& text) {
  size_t k = 0;
  while (k < set.locales.size() && set.locales[k] != locale) {
    ++k;
  }
  if (k == set.locales.size()) {
    throw std::invalid_argument("locale not in the locales record: " + locale);
  }
  size_t i = 0;
  while (i < set.ids.size() && set.ids[i] != id) {
    ++i;
  }
  if (i == set.ids.size()) {
    set.ids.push_back(id);
    for (std::vector<std::string>& group : set.texts) {
      group.push_back(std::string());
    }
  }
  set.texts[k][i] = text;
}

void parseRecord(Description& d, const std::string& keyword, std::istringstream& line) {
  if (keyword == "kind") {
    d.kind = fields(line, 1)[0];
    return;
  }
  if (keyword == "layout") {
    d.older = fields(line, 1)[0] == "older";
  } else if (keyword == "version") {
    d.composites.version = toInt(fields(line, 1)[0]);
  } else if (keyword == "image") {
    d.sheet.image = d.font.image = fields(line, 1)[0];
  } else if (keyword == "sprite") {
    const auto f = fields(line, 7);
    d.sheet.sprites.push_back(
        {f[0], toInt(f[1]), toInt(f[2]), toInt(f[3]), toInt(f[4]), toInt(f[5]), toInt(f[6])});
  } else if (keyword == "composite") {
    d.composites.composites.push_back({fields(line, 1)[0], {}, {}});
  } else if (keyword == "part" || keyword == "extra") {
    const auto f = fields(line, 3);
    if (d.composites.composites.empty()) {
      throw std::invalid_argument(keyword + " before any composite");
    }
    reswriter::Composite& c = d.composites.composites.back();
    if (keyword == "part") {
      c.parts.push_back({f[0], toInt(f[1]), toInt(f[2])});
    } else {
      c.extras.push_back({f[0], toInt(f[1]), toInt(f[2])});
    }
  } else if (keyword == "leading") {
    d.font.leading = toInt(fields(line, 1)[0]);
  } else if (keyword == "tracking") {
    d.font.tracking = toInt(fields(line, 1)[0]);
  } else if (keyword == "glyph") {
    const auto f = fields(line, 6);
    d.font.glyphs.push_back(
        {unsigned(toInt(f[0])), toInt(f[1]), toInt(f[2]), toInt(f[3]), toInt(f[4]), toInt(f[5])});
  } else if (keyword == "locales") {
    std::string code;
    while (line >> code) {
      d.texts.locales.push_back(code);
      d.texts.texts.push_back(std::vector<std::string>(d.texts.ids.size()));
    }
  } else if (keyword == "text") {
    std::string locale, id, text;
    line >> locale >> id;
    std::getline(line >> std::ws, text);
    addText(d.texts, locale, id, text);
  } else {
    throw std::invalid_argument("unknown record: " + keyword);
  }
}

reswriter::Bytes build(const Description& d) {
  if (d.kind == "sheet") {
    return d.older ? reswriter::olderSheetFile(d.sheet) : reswriter::sheetFile(d.sheet);
  }
  if (d.kind == "composites") {
    if (d.older) {
      throw std::invalid_argument("composite sets have no older layout");
    }
    return reswriter::compositeFile(d.composites);
  }
  if (d.kind == "font") {
    return d.older ? reswriter::olderFontFile(d.font) : reswriter::fontFile(d.font);
  }
  if (d.kind == "texts") {
    return d.older ? reswriter::olderTextFile(d.texts) : reswriter::textFile(d.texts);
  }
  throw std::invalid_argument(
      "the description needs a kind record: sheet, composites, font "
      "or texts");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <description.txt> <output file>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
    return 1;
  }
  Description d;
  std::string text;
  int number = 0;
  try {
    while (std::getline(in, text)) {
      ++number;
      std::istringstream line(text);
      std::string keyword;
      if (!(line >> keyword) || keyword[0] == '#') {
        continue;
      }
      parseRecord(d, keyword, line);
    }
    if (!reswriter::writeFile(argv[2], build(d))) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, e.what());
    return 1;
  }
  return 0;
}
