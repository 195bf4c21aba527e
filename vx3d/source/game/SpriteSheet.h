#pragma once

// One image holding many named sprites. Read from a sheet file ("SPRT" chunks, or the
// older layout without a signature); bitmap fonts build one from their font image. The
// resource manager enters every sprite of every cached sheet in its sprite registry.

#include "game/Anchor.h"
#include "game/Sprite.h"
#include "gr/Image.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace game {

class SpriteSheet : public lang::Object {
 public:
  typedef lang::Hashtable<lang::String, lang::Ptr<Sprite> > SpriteTable;

  // Reads a sheet file; the image file it names lies in the sheet file's folder.
  SpriteSheet(gr::Context* ctx, const lang::String& fileName);
  // A sheet of the given image and no sprites.
  explicit SpriteSheet(gr::Image* image);

  // Makes a sprite under the name, replacing one of the same name; the sheet keeps the
  // only reference.
  Sprite* createSprite(const lang::String& name, int x, int y, int width, int height, int pivotX,
                       int pivotY);
  void removeSprite(const lang::String& name);
  Sprite* getSprite(const lang::String& name) const;

  // By name: false, and nothing drawn, for a name the sheet does not hold.
  bool drawSprite(gr::Context* ctx, const lang::String& name, float x, float y,
                  Anchor anchor) const;
  bool drawSprite(gr::Context* ctx, const lang::String& name, float x, float y, float width,
                  float height, Anchor anchor) const;
  // Draws the sprite at width x height with its anchor point at (x, y).
  void drawSprite(gr::Context* ctx, const Sprite* sprite, float x, float y, float width,
                  float height, Anchor anchor) const;

  gr::Image* getImage() const { return m_image; }
  // The image's size; 0 for a sheet without an image, which has nothing to draw.
  int getWidth() const;
  int getHeight() const;
  const SpriteTable& getSprites() const { return m_sprites; }

 private:
  lang::Ptr<gr::Image> m_image;
  SpriteTable m_sprites;
};

}  // namespace game
