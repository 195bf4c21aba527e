/*
 * Reads a sprite sheet, either from a chunk file or from the older layout without a signature.
 * Both hold the same payload: the name of an image file beside the sheet, then a count and one
 * record per sprite. Each record becomes a sprite stored by name. Drawing looks a sprite up by
 * name, shifts the position by the anchor using the sprite's own size, and draws either through
 * precomputed texture coordinates or through the pixel rectangle.
 */
#include "game/SpriteSheet.h"

#include "game/ChunkFile.h"
#include "game/ResourcePath.h"
#include "gr/Context.h"

namespace game {

namespace {

// One "SPRT" version 1 payload, which is also the whole of the older layout.
void readSheetPayload(ChunkFile& file, gr::Context* ctx, SpriteSheet& sheet,
                      lang::Ptr<gr::Image>& image) {
  io::DataInputStream& in = file.in();
  // image is the sheet's own m_image, so it is set before any sprite is made; each Sprite
  // constructor reads the sheet's image to get its texture coordinates.
  image = ctx->createImage(imagePathBeside(file.fileName(), in.readUTF()));
  // The count is read as a short; zero or a negative count makes no sprites.
  const int count = in.readShort();
  for (int i = 0; i < count; ++i) {
    const lang::String name = in.readUTF();
    const int x = in.readShort();
    const int y = in.readShort();
    const int width = in.readShort();
    const int height = in.readShort();
    const int pivotX = in.readShort();
    const int pivotY = in.readShort();
    sheet.createSprite(name, x, y, width, height, pivotX, pivotY);
  }
}

}  // namespace

SpriteSheet::SpriteSheet(gr::Context* ctx, const lang::String& fileName) {
  ChunkFile file(fileName);
  // No signature means the older layout, where the whole file is a single payload.
  if (!file.readSignature()) {
    readSheetPayload(file, ctx, *this, m_image);
    return;
  }
  // Only SPRT chunks of version 1 pass the filter, and each one is read with the same payload
  // reader as the older layout.
  file.readChunks(
      ChunkFile::SPRT, [](int version) { return version == 1; },
      [&](int) {
        readSheetPayload(file, ctx, *this, m_image);
        return true;
      });
}

SpriteSheet::SpriteSheet(gr::Image* image) : m_image(image) {}

Sprite* SpriteSheet::createSprite(const lang::String& name, int x, int y, int width, int height,
                                  int pivotX, int pivotY) {
  // The sprite keeps a plain pointer back to this sheet, while the sheet's table holds the counted
  // reference.
  lang::Ptr<Sprite> sprite = new Sprite(this, x, y, width, height, pivotX, pivotY);
  m_sprites.put(name, sprite);
  return sprite.ptr();
}

void SpriteSheet::removeSprite(const lang::String& name) {
  m_sprites.remove(name);
}

Sprite* SpriteSheet::getSprite(const lang::String& name) const {
  return m_sprites.get(name).ptr();
}

bool SpriteSheet::drawSprite(gr::Context* ctx, const lang::String& name, float x, float y,
                             Anchor anchor) const {
  const Sprite* sprite = getSprite(name);
  if (!sprite) {
    return false;
  }
  // Unknown names return false; known ones are drawn at their own size.
  drawSprite(ctx, sprite, x, y, float(sprite->getWidth()), float(sprite->getHeight()), anchor);
  return true;
}

bool SpriteSheet::drawSprite(gr::Context* ctx, const lang::String& name, float x, float y,
                             float width, float height, Anchor anchor) const {
  const Sprite* sprite = getSprite(name);
  if (!sprite) {
    return false;
  }
  drawSprite(ctx, sprite, x, y, width, height, anchor);
  return true;
}

void SpriteSheet::drawSprite(gr::Context* ctx, const Sprite* sprite, float x, float y, float width,
                             float height, Anchor anchor) const {
  // Without an image, nothing is drawn.
  if (!m_image) {
    return;
  }
  // The anchor measures the sprite's own size, whatever size it is drawn at.
  switch (anchor.vertical) {
    // For VCENTER, a height of 21 shifts y up by 10, because the shift rounds down.
    case Anchor::BASELINE:
    case Anchor::VPIVOT:
      y -= float(sprite->getPivotY());
      break;
    case Anchor::BOTTOM:
      y -= float(sprite->getHeight());
      break;
    case Anchor::VCENTER:
      y -= float(sprite->getHeight() >> 1);
      break;
    case Anchor::TOP:
      break;
  }
  switch (anchor.horizontal) {
    case Anchor::HPIVOT:
      x -= float(sprite->getPivotX());
      break;
    case Anchor::RIGHT:
      x -= float(sprite->getWidth());
      break;
    case Anchor::HCENTER:
      x -= float(sprite->getWidth() >> 1);
      break;
    case Anchor::LEFT:
      break;
  }
  // With a texture, the precomputed corner coordinates are stretched over width by height.
  // Otherwise the source pixel rectangle is drawn scaled to that size.
  if (m_image->getTexture()) {
    m_image->draw(ctx, x, y, width, height, sprite->getUV());
  } else {
    m_image->draw(ctx, x, y, sprite->getPositionInSheetX(), sprite->getPositionInSheetY(),
                  sprite->getWidth(), sprite->getHeight(), width, height);
  }
}

int SpriteSheet::getWidth() const {
  // A sheet without an image reports 0.
  return m_image ? m_image->width() : 0;
}

int SpriteSheet::getHeight() const {
  return m_image ? m_image->height() : 0;
}

}  // namespace game
