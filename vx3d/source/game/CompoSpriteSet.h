#pragma once

// Named composite sprites read from a composite set file ("COMP" chunks). Part names are
// resolved through a sprite provider while reading, so the sheets must be loaded first;
// each part then keeps its sheet alive.

#include "game/CompoSprite.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace game {

class SpriteProvider;

class CompoSpriteSet : public lang::Object {
 public:
  typedef lang::Hashtable<lang::String, lang::Ptr<CompoSprite> > CompoSpriteTable;

  // The provider is used only while reading.
  CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider);
  CompoSpriteSet();

  // Stores the composite under the name, replacing an earlier one.
  void add(const lang::String& name, CompoSprite* sprite);
  CompoSprite* getCompoSprite(const lang::String& name) const;
  void removeSprite(const lang::String& name);
  const CompoSpriteTable& getCompoSprites() const { return m_sprites; }

 private:
  CompoSpriteTable m_sprites;
};

}  // namespace game
