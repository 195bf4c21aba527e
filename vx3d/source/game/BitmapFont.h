#pragma once

// A font whose glyphs are rectangles of one image, kept as sprites of a sheet the font
// builds and owns, and found by UTF-16 code unit. Read from a font file ("FONT" chunk, or
// the older layout without a signature).

#include "game/IFont.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"

namespace game {

class ChunkFile;

class BitmapFont : public IFont {
 public:
  // The font image lies in the font file's folder. A file with a second accepted "FONT"
  // chunk is refused (io::IOException "Malformed VX3D file: {0}").
  BitmapFont(gr::Context* ctx, const lang::String& fileName);

  void drawString(gr::Context* ctx, const lang::String& text, float x, float y,
                  Anchor anchor) const override;
  void drawString(gr::Context* ctx, const lang::String& text, int first, int count, float x,
                  float y, Anchor anchor) const override;
  lang::String filter(const lang::String& text) const override;
  int getStringWidth(const lang::String& text, int first, int count) const override;
  int getMaxAscending() const override { return m_maxAscending; }
  int getMaxDescending() const override { return m_maxDescending; }
  int getLeading() const override { return m_leading; }
  int getTracking() const override { return m_tracking; }

  // The same on UTF-16 code units; first .. first + count - 1 must be valid indices.
  void drawString(gr::Context* ctx, const unsigned short* units, int first, int count, float x,
                  float y, Anchor anchor) const;
  int getStringWidth(const unsigned short* units, int first, int count) const;

  // The glyph sprite of a code unit, or null.
  Sprite* getGlyph(unsigned short code) const { return m_glyphs.get(code); }
  SpriteSheet* getSheet() const { return m_sheet; }

 private:
  void readFontPayload(gr::Context* ctx, ChunkFile& file);

  lang::Hashtable<unsigned short, Sprite*> m_glyphs;
  lang::Ptr<SpriteSheet> m_sheet;
  int m_tracking;
  int m_maxAscending;
  int m_maxDescending;
  int m_leading;
};

}  // namespace game
