#pragma once

// Resolves sprite names while a composite sprite set is read; the resource manager
// answers from its registry of loaded sheet sprites.

#include "lang/String.h"

namespace game {

class Sprite;

class SpriteProvider {
 public:
  // The sheet sprite of that name, or null.
  virtual Sprite* getSprite(const lang::String& name) = 0;

 protected:
  ~SpriteProvider() {}
};

}  // namespace game
