/*
 * Serialises sprite sheets, composite sets, fonts and text sets into big-endian byte strings.
 * Bytes is an append-only buffer whose writers return *this, so a record is built as one chained
 * expression. Each payload function turns one header struct into bytes. The chunked files wrap a
 * payload in a version field, then a tagged chunk, then the "VX3D" envelope. The older* functions
 * emit their own layout without signature or version, and writeFile puts the finished buffer on
 * disk.
 */
#include "tools/reswriter/ResWriter.h"

#include <fstream>
#include <stdexcept>

namespace reswriter {

Bytes& Bytes::i8(int v) {
  data.push_back(uint8_t(v));
  return *this;
}

Bytes& Bytes::i16(int v) {
  // High byte first: 0x1234 gives 0x12 then 0x34. i8 keeps only the low 8 bits, so -1 gives 0xFF
  // 0xFF.
  return i8(v >> 8).i8(v);
}

Bytes& Bytes::i32(int64_t v) {
  // Two int16 halves, high half first: 0x01020304 gives 01 02 03 04.
  return i16(int(v >> 16)).i16(int(v));
}

Bytes& Bytes::str(const std::string& text) {
  // 32767 is the largest count a signed int16 holds.
  if (text.size() > 32767) {
    throw std::length_error("string longer than 32767 bytes: " + text.substr(0, 40) + "...");
  }
  i16(int(text.size()));
  return raw(text);
}

Bytes& Bytes::tag(const std::string& fourChars) {
  if (fourChars.size() != 4) {
    throw std::invalid_argument("a tag has four characters: " + fourChars);
  }
  return raw(fourChars);
}

Bytes& Bytes::raw(const Bytes& more) {
  data.insert(data.end(), more.data.begin(), more.data.end());
  return *this;
}

Bytes& Bytes::raw(const std::string& more) {
  data.insert(data.end(), more.begin(), more.end());
  return *this;
}

Bytes chunk(const std::string& tag, const Bytes& data) {
  // The size counts only the data, not the 4-byte tag or the 4-byte size itself: a 10-byte payload
  // makes an 18-byte chunk whose size field reads 10.
  return Bytes().tag(tag).i32(int64_t(data.size())).raw(data);
}

Bytes chunkFile(const std::vector<Bytes>& chunks) {
  Bytes body;
  for (const Bytes& c : chunks) {
    body.raw(c);
  }
  // The length covers the concatenated chunks but not the signature or the length field.
  return Bytes().tag("VX3D").i32(int64_t(body.size())).raw(body);
}

namespace {

Bytes versioned(int version, const Bytes& payload) {
  return Bytes().i16(version).raw(payload);
}

Bytes strings(const std::vector<std::string>& list) {
  Bytes b;
  b.i16(int(list.size()));
  for (const std::string& s : list) {
    b.str(s);
  }
  return b;
}

}  // namespace

Bytes sheetPayload(const Sheet& sheet) {
  Bytes b;
  b.str(sheet.image).i16(int(sheet.sprites.size()));
  for (const SpriteRecord& s : sheet.sprites) {
    b.str(s.name).i16(s.x).i16(s.y).i16(s.width).i16(s.height).i16(s.pivotX).i16(s.pivotY);
  }
  return b;
}

Bytes compositePayload(const CompositeSet& set) {
  Bytes b;
  b.i16(int(set.composites.size()));
  for (const Composite& c : set.composites) {
    b.str(c.name).i16(int(c.parts.size()));
    for (const Part& p : c.parts) {
      b.str(p.sprite).i16(p.x).i16(p.y);
    }
    // Versions other than 2 write the parts only, and each composite's extras are dropped.
    if (set.version == 2) {
      b.i16(int(c.extras.size()));
      for (const Extra& e : c.extras) {
        b.str(e.name).i16(e.a).i16(e.b);
      }
    }
  }
  return b;
}

Bytes fontPayload(const Font& font) {
  Bytes b;
  b.str(font.image).i16(font.leading).i16(font.tracking).i16(int(font.glyphs.size()));
  for (const Glyph& g : font.glyphs) {
    b.i16(int(g.code)).i16(g.x).i16(g.y).i16(g.width).i16(g.height).i16(g.baseline);
  }
  return b;
}

Bytes textPayload(const TextSet& set) {
  Bytes b;
  // The text payload is itself a sequence of chunks: locale codes, ids, then one group of texts
  // per entry of set.texts.
  b.raw(chunk("LDAT", strings(set.locales))).raw(chunk("LIDS", strings(set.ids)));
  for (const std::vector<std::string>& texts : set.texts) {
    Bytes group;
    for (const std::string& t : texts) {
      group.str(t);
    }
    b.raw(chunk("TXGP", group));
  }
  return b;
}

Bytes sheetFile(const Sheet& sheet) {
  return chunkFile({chunk("SPRT", versioned(1, sheetPayload(sheet)))});
}

Bytes compositeFile(const CompositeSet& set) {
  return chunkFile({chunk("COMP", versioned(set.version, compositePayload(set)))});
}

Bytes fontFile(const Font& font) {
  return chunkFile({chunk("FONT", versioned(1, fontPayload(font)))});
}

Bytes textFile(const TextSet& set) {
  return chunkFile({chunk("TEXT", versioned(1, textPayload(set)))});
}

Bytes olderSheetFile(const Sheet& sheet) {
  // The older sheet is the bare payload, with no version field in front.
  return sheetPayload(sheet);
}

Bytes olderFontFile(const Font& font) {
  return fontPayload(font);
}

Bytes olderTextFile(const TextSet& set) {
  Bytes locales;
  locales.i8(int(set.locales.size()));
  for (const std::string& l : set.locales) {
    locales.str(l);
  }
  Bytes b;
  // Header of the older text layout: a zero byte, the int32 byte length of the locale block, then
  // that block (an int8 count and strings), then the ids.
  b.i8(0).i32(int64_t(locales.size())).raw(locales).raw(strings(set.ids));
  // Each offset counts from the end of its own field to the first text of its group:
  // past the offsets that follow it and the groups before it.
  std::vector<Bytes> groups;
  for (const std::vector<std::string>& texts : set.texts) {
    Bytes group;
    for (const std::string& t : texts) {
      group.str(t);
    }
    groups.push_back(group);
  }
  // Worked example with groups of 10, 20 and 30 bytes. Offset 0 is 8 (two offsets follow). Offset
  // 1 is 4+10=14 (one offset, then group 0). Offset 2 is 0+30=30, which is the bytes of groups 0
  // and 1.
  int64_t before = 0;
  for (size_t k = 0; k < groups.size(); ++k) {
    const int64_t offsetsAfter = 4 * int64_t(groups.size() - 1 - k);
    b.i32(offsetsAfter + before);
    before += int64_t(groups[k].size());
  }
  for (const Bytes& group : groups) {
    b.raw(group);
  }
  return b;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  // trunc replaces any existing contents. Checking the stream after close reports a failed open,
  // write or close alike.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data.data()), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

}  // namespace reswriter
