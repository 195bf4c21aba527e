#pragma once

// A picture assembled from sheet sprites, each placed by its pivot at an offset from the
// composite's origin; drawn and measured like one sprite. The bounding box and pivot are
// recomputed whenever a part is added or removed.

#include "game/Anchor.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace game {

class CompoSprite : public lang::Object {
 public:
  struct Entry {
    Entry() : sprite(nullptr), x(0), y(0) {}

    lang::String name;
    Sprite* sprite;
    // Position of the part's pivot relative to the composite's origin.
    float x;
    float y;
    // A sprite holds no reference to its sheet; this one keeps the sheet, and with it the
    // sprite, alive for as long as the part exists.
    lang::Ptr<SpriteSheet> sheet;
  };

  CompoSprite();

  // Inserts a part before index (0 to the part count) and recomputes the bounds.
  void addSprite(int index, const lang::String& name, float x, float y, Sprite* sprite);
  void removeSprite(int index);
  void calculateBounds();

  // Draws the parts in order, first part first, with the anchor point at (x, y). A
  // rotated 2D render state turns the parts' offsets and each part about its own pivot.
  void draw(gr::Context* ctx, float x, float y, Anchor anchor) const;

  int getSpriteCount() const { return m_parts.size(); }
  // No bound test: index must lie in 0 .. count - 1.
  const Entry& getSpriteEntry(int index) const { return m_parts[index]; }
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }
  int getPivotX() const { return m_pivotX; }
  int getPivotY() const { return m_pivotY; }

 private:
  lang::Array<Entry> m_parts;
  int m_width;
  int m_height;
  int m_pivotX;
  int m_pivotY;
};

}  // namespace game
