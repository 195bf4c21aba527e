#pragma once

// Writes the engine's chunked resource files: sprite sheets, composite sprite sets,
// bitmap fonts and text sets, in the chunked layout ("VX3D", length, chunks) or the older
// layout without a signature. Test code builds its fixtures with it, byte for byte; the
// command-line program reads a text description (see main.cpp).
//
// The building blocks are public so that tests can assemble malformed files too:
//
//   reswriter::Bytes file = reswriter::chunkFile({reswriter::chunk("SPRT",
//       reswriter::Bytes().i16(1).raw(reswriter::sheetPayload(sheet)))});

#include <cstdint>
#include <string>
#include <vector>

namespace reswriter {

// Big-endian fields. Values are cut to the field's width, so any bit pattern can be
// written.
class Bytes {
 public:
  Bytes& i8(int v);
  Bytes& i16(int v);
  Bytes& i32(int64_t v);
  // A string: int16 byte count, then the UTF-8 bytes.
  Bytes& str(const std::string& text);
  // The four ASCII characters of a tag, in reading order.
  Bytes& tag(const std::string& fourChars);
  Bytes& raw(const Bytes& more);
  Bytes& raw(const std::string& more);

  size_t size() const { return data.size(); }
  std::string str() const { return std::string(data.begin(), data.end()); }

  std::vector<uint8_t> data;
};

struct SpriteRecord {
  std::string name;
  int x, y, width, height, pivotX, pivotY;
};

struct Sheet {
  std::string image;
  std::vector<SpriteRecord> sprites;
};

struct Part {
  std::string sprite;
  int x, y;
};

struct Extra {
  std::string name;
  int a, b;
};

struct Composite {
  std::string name;
  std::vector<Part> parts;
  // Written by version 2 only.
  std::vector<Extra> extras;
};

struct CompositeSet {
  int version = 1;
  std::vector<Composite> composites;
};

struct Glyph {
  unsigned code;
  int x, y, width, height, baseline;
};

struct Font {
  std::string image;
  int leading = 0;
  int tracking = 0;
  std::vector<Glyph> glyphs;
};

struct TextSet {
  std::vector<std::string> locales;
  std::vector<std::string> ids;
  // texts[k][i]: the text of ids[i] in locales[k].
  std::vector<std::vector<std::string> > texts;
};

// A chunk: tag, int32 size of data, data.
Bytes chunk(const std::string& tag, const Bytes& data);
// "VX3D", int32 length of the rest, then the chunks.
Bytes chunkFile(const std::vector<Bytes>& chunks);

// Payloads, without the version field.
Bytes sheetPayload(const Sheet& sheet);
Bytes compositePayload(const CompositeSet& set);
Bytes fontPayload(const Font& font);
// The sub-chunks "LDAT", "LIDS" and one "TXGP" per locale.
Bytes textPayload(const TextSet& set);

// Whole files in the chunked layout.
Bytes sheetFile(const Sheet& sheet);
Bytes compositeFile(const CompositeSet& set);
Bytes fontFile(const Font& font);
Bytes textFile(const TextSet& set);

// Whole files in the older layout without a signature (composite sets have none).
Bytes olderSheetFile(const Sheet& sheet);
Bytes olderFontFile(const Font& font);
Bytes olderTextFile(const TextSet& set);

// Writes the bytes to a file; false when it cannot.
bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace reswriter
