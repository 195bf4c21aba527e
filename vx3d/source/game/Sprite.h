#pragma once

// One named rectangle of a sprite sheet's image with its pivot point. Made only by its
// sheet, which owns it; a sprite holds no reference to its sheet, so whoever keeps a
// sprite pointer keeps the sheet alive.

#include "game/Anchor.h"
#include "lang/Object.h"
#include "math/float2.h"

namespace gr {
class Context;
}

namespace game {

class SpriteSheet;

class Sprite : public lang::Object {
 public:
  // Computes the texture coordinates of the corners when the sheet's image has a texture.
  Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY);

  // At the sprite's own size.
  void draw(gr::Context* ctx, float x, float y, Anchor anchor) const;
  // Scaled to width x height; the anchor still measures the sprite's own size.
  void draw(gr::Context* ctx, float x, float y, float width, float height, Anchor anchor) const;

  SpriteSheet* getSheet() const { return m_sheet; }
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  int getPivotX() const { return m_pivotX; }
  int getPivotY() const { return m_pivotY; }
  int getPositionInSheetX() const { return m_positionInSheetX; }
  int getPositionInSheetY() const { return m_positionInSheetY; }
  // Top-left, top-right, bottom-left, bottom-right; meaningful only with a texture.
  const math::float2* getUV() const { return m_uv; }

 private:
  SpriteSheet* m_sheet;
  short m_positionInSheetX;
  short m_positionInSheetY;
  short m_width;
  short m_height;
  short m_pivotX;
  short m_pivotY;
  math::float2 m_uv[4];
};

}  // namespace game
