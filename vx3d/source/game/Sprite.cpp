/*
 * Builds one sprite from pixel coordinates in its sheet and, when the sheet's image has a texture,
 * works out the corner texture coordinates once. Both draw calls hand the sprite back to its
 * sheet, which applies the anchor and picks between the texture-coordinate path and the
 * pixel-rectangle path.
 */
#include "game/Sprite.h"

#include "game/SpriteSheet.h"
#include "gr/Texture.h"

namespace game {

// Each coordinate and size is narrowed to a short as it is stored.
Sprite::Sprite(SpriteSheet* sheet, int x, int y, int width, int height, int pivotX, int pivotY)
    : m_sheet(sheet),
      m_positionInSheetX(short(x)),
      m_positionInSheetY(short(y)),
      m_width(short(width)),
      m_height(short(height)),
      m_pivotX(short(pivotX)),
      m_pivotY(short(pivotY)) {
  const gr::Image* image = sheet ? sheet->getImage() : nullptr;
  const gr::Texture* texture = image ? image->getTexture() : nullptr;
  // Without a texture m_uv is not filled in; the sheet checks the same texture when drawing and
  // then uses the pixel rectangle instead.
  if (!texture) {
    return;
  }
  const float tw = float(texture->width());
  const float th = float(texture->height());
  // For example, x 64 and width 32 on a 256-wide texture give left 0.25 and right 0.375.
  const float left = float(m_positionInSheetX) / tw;
  const float right = float(m_positionInSheetX + m_width) / tw;
  const float top = float(m_positionInSheetY) / th;
  const float bottom = float(m_positionInSheetY + m_height) / th;
  m_uv[0] = math::float2(left, top);
  m_uv[1] = math::float2(right, top);
  m_uv[2] = math::float2(left, bottom);
  m_uv[3] = math::float2(right, bottom);
}

void Sprite::draw(gr::Context* ctx, float x, float y, Anchor anchor) const {
  // Passes the sprite's own size as the target size, so nothing is scaled.
  m_sheet->drawSprite(ctx, this, x, y, float(m_width), float(m_height), anchor);
}

void Sprite::draw(gr::Context* ctx, float x, float y, float width, float height,
                  Anchor anchor) const {
  m_sheet->drawSprite(ctx, this, x, y, width, height, anchor);
}

}  // namespace game
