#pragma once

// The records of the theme: parallax layers and the sprites placed on them.

#include <cstdint>

#include "lang/Array.h"
#include "lang/String.h"

namespace game {
class Sprite;
}

struct GameThemeSpriteData {
  game::Sprite* spriteRef = nullptr;  // may be null
  float x = 0, y = 0;                 // layer units
  float xScale = 1, yScale = 1;
  float angle = 0;  // radians, kept in 0..2 pi
  float angularSpeed = 0;
  bool mirrored = false;
  lang::String id;  // the name scripts address it by
  lang::String spriteName;
  float velX = 0, velY = 0;
  float scaleSpeed = 0;
  float startX = 0, startY = 0;  // where it was created; the wrap-around measures from here
};

struct GameThemeLayerData {
  lang::String name;
  lang::String sprite;  // repeated across the layer
  int16_t spriteHeight = 0;
  int16_t spriteWidth = 0;
  int16_t spritePivotX = 0;
  int16_t spritePivotY = 0;
  float parallax = 1;
  float scrollSpeed = 0;
  float scale = 1;
  float scrollOffset = 0;
  bool bgLayer = false;
  bool verticalRepetition = false;
  bool horizontalRepetition = false;
  float velX = 0, velY = 0;
  float posX = 0, posY = 0;
  float offsetX = 0, offsetY = 0;
  float scaleSpeed = 1;
  bool noSprite = false;
  lang::Array<GameThemeSpriteData> sprites;
};
