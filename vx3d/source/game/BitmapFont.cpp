/*
 * Loads a bitmap font and draws or measures text with it. The constructor reads a font file either
 * as an older layout with no signature, where the whole file is one payload, or as "FONT" chunks
 * of version 1. Each payload gives an image path, leading, tracking and glyph rectangles, which
 * become sprites keyed by code unit and named by that code in decimal. The text methods convert to
 * UTF-16 units through Units, clamp the range, and then work on those units with the anchor
 * adjustments based on the largest ascent and descent.
 */
#include "game/BitmapFont.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/ChunkFile.h"
#include "game/ResourcePath.h"
#include "gr/Context.h"

namespace game {

namespace {

// A text as UTF-16 code units: invalid UTF-8 bytes are dropped, characters above U+FFFF
// become surrogate pairs, looked up unit by unit.
class Units {
 public:
  explicit Units(const lang::String& text) : m_units(size_t(text.length()) + 1, 0) {
    // m_count is the number of units the conversion wrote, which may be fewer than the buffer
    // holds.
    m_count = text.getUTF16(reinterpret_cast<short*>(m_units.data()), int(m_units.size()));
  }

  const unsigned short* data() const { return m_units.data(); }
  int count() const { return m_count; }

  // The number of units of the range first .. first + count - 1 that exist. Both ends
  // are clamped: a negative first or count selects nothing, never units before the text.
  int clamp(int first, int count) const {
    // With 5 units, first=3 and count=10 give 2. first=5 gives 0.
    if (first < 0 || count < 0 || first >= m_count) {
      return 0;
    }
    return std::min(count, m_count - first);
  }

 private:
  std::vector<unsigned short> m_units;
  int m_count;
};

}  // namespace

BitmapFont::BitmapFont(gr::Context* ctx, const lang::String& fileName)
    : m_tracking(0), m_maxAscending(0), m_maxDescending(0), m_leading(0) {
  ChunkFile file(fileName);
  // No signature means the older layout: the payload starts at byte 0, with no chunk header and no
  // version.
  if (!file.readSignature()) {
    readFontPayload(ctx, file);
    return;
  }
  file.readChunks(
      ChunkFile::FONT, [](int version) { return version == 1; },
      [&](int) {
        // A second sheet would free the image that the first chunk's glyphs draw from.
        if (m_sheet) {
          file.malformed();
        }
        readFontPayload(ctx, file);
        return true;
      });
}

void BitmapFont::readFontPayload(gr::Context* ctx, ChunkFile& file) {
  io::DataInputStream& in = file.in();
  // The image name stored in the file is resolved in the font file's folder.
  lang::Ptr<gr::Image> image = ctx->createImage(imagePathBeside(file.fileName(), in.readUTF()));
  m_sheet = new SpriteSheet(image);
  m_leading = in.readShort();
  m_tracking = in.readShort();
  const int count = in.readShort();
  for (int i = 0; i < count; ++i) {
    const unsigned short code = (unsigned short)(in.readShort());
    const int x = in.readShort();
    const int y = in.readShort();
    const int width = in.readShort();
    const int height = in.readShort();
    const int baseline = in.readShort();
    // The ascent is the baseline's distance from the glyph top, and the descent is the rest. A
    // glyph of height 12 with baseline 9 gives ascent 9 and descent 3.
    m_maxAscending = std::max(m_maxAscending, baseline);
    m_maxDescending = std::max(m_maxDescending, height - baseline);
    // A code unit has at most five decimal digits (65535), so eight bytes hold it and the zero.
    char name[8];
    std::snprintf(name, sizeof name, "%u", unsigned(code));
    // drawString draws every glyph at VPIVOT/HPIVOT, so the last two arguments decide where each
    // glyph meets the pen and the baseline.
    m_glyphs.put(code, m_sheet->createSprite(name, x, y, width, height, 0, baseline));
  }
}

void BitmapFont::drawString(gr::Context* ctx, const lang::String& text, float x, float y,
                            Anchor anchor) const {
  // INT_MAX asks for everything: clamp cuts it to the units from first to the end.
  drawString(ctx, text, 0, INT_MAX, x, y, anchor);
}

void BitmapFont::drawString(gr::Context* ctx, const lang::String& text, int first, int count,
                            float x, float y, Anchor anchor) const {
  if (text.length() == 0) {
    return;
  }
  const Units units(text);
  // A zero count from clamp leaves the drawing loop empty, even when first is out of range.
  drawString(ctx, units.data(), first, units.clamp(first, count), x, y, anchor);
}

lang::String BitmapFont::filter(const lang::String& text) const {
  if (text.length() == 0) {
    return lang::String();
  }
  const Units units(text);
  std::vector<short> kept;
  kept.reserve(size_t(units.count()) + 1);
  for (int i = 0; i < units.count(); ++i) {
    if (m_glyphs.get(units.data()[i])) {
      kept.push_back(short(units.data()[i]));
    }
  }
  // fromUTF16 reads up to a zero unit, so one is appended after the kept units.
  kept.push_back(0);
  return lang::String::fromUTF16(kept.data());
}

int BitmapFont::getStringWidth(const lang::String& text, int first, int count) const {
  if (text.length() == 0) {
    return 0;
  }
  const Units units(text);
  return getStringWidth(units.data(), first, units.clamp(first, count));
}

int BitmapFont::getStringWidth(const unsigned short* units, int first, int count) const {
  // 64 bits: a long text of wide glyphs must not wrap.
  int64_t width = int64_t(count - 1) * m_tracking;
  for (int i = first; i < first + count; ++i) {
    const Sprite* glyph = m_glyphs.get(units[i]);
    if (glyph) {
      width += glyph->getWidth();
    }
  }
  return int(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, width)));
}

void BitmapFont::drawString(gr::Context* ctx, const unsigned short* units, int first, int count,
                            float x, float y, Anchor anchor) const {
  // y is the baseline from here on. TOP lowers it by the largest ascent, and BOTTOM raises it by
  // the largest descent. VCENTER with ascent 9 and descent 3 puts the baseline 9 - 6 = 3 below y.
  switch (anchor.vertical) {
    case Anchor::TOP:
      y += float(m_maxAscending);
      break;
    case Anchor::VCENTER:
      y += float(m_maxAscending - ((m_maxAscending + m_maxDescending) >> 1));
      break;
    case Anchor::BOTTOM:
      y -= float(m_maxDescending);
      break;
    case Anchor::BASELINE:
    case Anchor::VPIVOT:
      break;
  }
  switch (anchor.horizontal) {
    case Anchor::HCENTER:
      x -= float(getStringWidth(units, first, count) >> 1);
      break;
    case Anchor::RIGHT:
      x -= float(getStringWidth(units, first, count));
      break;
    case Anchor::LEFT:
    case Anchor::HPIVOT:
      break;
  }
  const Anchor atPivot(Anchor::VPIVOT, Anchor::HPIVOT);
  // Each found glyph moves the pen by its width plus the tracking. Units without a glyph are
  // skipped and do not move the pen.
  for (int i = first; i < first + count; ++i) {
    const Sprite* glyph = m_glyphs.get(units[i]);
    if (glyph) {
      glyph->draw(ctx, x, y, atPivot);
      x += float(glyph->getWidth() + m_tracking);
    }
  }
}

}  // namespace game
