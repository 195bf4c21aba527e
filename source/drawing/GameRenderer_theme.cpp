// Theme layers and theme sprites: loading a theme from the block table, the script
// functions that place and change theme sprites, and the per-frame drift of both.

#include "drawing/GameRenderer.h"

#include <cmath>

#include "drawing/GameView.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "lang/Format.h"
#include "lang/Math.h"
#include "lua/LuaException.h"
#include "world/ScriptFields.h"

namespace {

constexpr float kTwoPi = 2 * lang::Math::PI;

// A wrapped sprite that is still on screen moves on by whole screen widths; a bounded
// number of moves, so a tiny zoom or a huge screen cannot hang the frame.
constexpr int kMaxWrapMoves = 16;

// Reads the r, g and b numbers of the sub-table under key into rgb[0..2]; rgb must have room for
// three floats.
void readColor(const lua::LuaTable& theme, const char* key, float* rgb) {
  lua::LuaTable color = theme.getTable(key);
  rgb[0] = color.getNumber("r");
  rgb[1] = color.getNumber("g");
  rgb[2] = color.getNumber("b");
}

// Grows both scales by speed x dt, unless the x scale would reach 0 or below.
void growSprite(GameRenderer::ThemeSpriteData& sprite, float dt) {
  // Only the x scale is tested. Example: xScale 0.5, scaleSpeed -2, dt 0.3 gives -0.1, so neither
  // scale changes that frame.
  const float grown = sprite.xScale + sprite.scaleSpeed * dt;
  if (grown > 0) {
    sprite.xScale = grown;
    sprite.yScale += sprite.scaleSpeed * dt;
  }
}

}  // namespace

// Replaces the sky and ground colours and both layer lists from themes[name] in the block table.
// Both lists are cleared first, so sprites that scripts added to the old layers are gone
// afterwards.
void GameRenderer::setTheme(const lang::String& name) {
  lua::LuaTable theme = m_blockTable.getTable("themes").getTable(name);
  readColor(theme, "skyColor", m_skyColor);
  readColor(theme, "groundColor", m_groundColor);
  m_backgroundLayers.clear();
  m_foregroundLayers.clear();

  lua::LuaTable background = theme.getTable("bgLayers");
  // Lua arrays start at 1, and reading stops at the first index that holds no table, so a gap ends
  // the list. Background layers come first in the combined numbering that themeLayer uses.
  for (int i = 1; background.isTable(i); ++i)
    m_backgroundLayers.add(readThemeLayer(background.getTable(i), true));
  lua::LuaTable foreground = theme.getTable("fgLayers");
  for (int i = 1; foreground.isTable(i); ++i)
    m_foregroundLayers.add(readThemeLayer(foreground.getTable(i), false));
}

// Entries 1 and 2 give the name and sprite; entries 3, 4 and 5 give parallax, scale and scroll
// speed, defaulting to 1, 1 and 0. The rest are named fields. The sprite's size and pivot are
// looked up once here and narrowed to int16_t.
GameRenderer::ThemeLayerData GameRenderer::readThemeLayer(const lua::LuaTable& table,
                                                          bool background) {
  ThemeLayerData layer;
  layer.name = table.getString(1);
  layer.sprite = table.getString(2);
  layer.spriteWidth = int16_t(m_resources->getSpriteWidth(layer.sprite));
  layer.spriteHeight = int16_t(m_resources->getSpriteHeight(layer.sprite));
  layer.spritePivotX = int16_t(m_resources->getSpritePivotX(layer.sprite));
  layer.spritePivotY = int16_t(m_resources->getSpritePivotY(layer.sprite));
  layer.parallax = scriptfields::numberOr(table, 3, 1.0f);
  layer.scale = scriptfields::numberOr(table, 4, 1.0f);
  layer.scrollSpeed = scriptfields::numberOr(table, 5, 0.0f);
  layer.bgLayer = scriptfields::isTrue(table, "bgLayer");
  layer.horizontalRepetition = scriptfields::isTrue(table, "horizontalRepetition");
  layer.verticalRepetition = scriptfields::isTrue(table, "verticalRepetition");
  layer.velX = scriptfields::numberOr(table, "velX", 0.0f);
  layer.velY = scriptfields::numberOr(table, "velY", 0.0f);
  layer.posX = scriptfields::numberOr(table, "posX", 0.0f);
  layer.posY = scriptfields::numberOr(table, "posY", 0.0f);
  layer.offsetX = scriptfields::numberOr(table, "offsetX", 0.0f);
  layer.offsetY = scriptfields::numberOr(table, "offsetY", 0.0f);
  layer.scaleSpeed = scriptfields::numberOr(table, "scaleSpeed", 1.0f);
  // The scroll offset always starts at 0, whatever the table holds.
  layer.scrollOffset = 0;
  // Only background layers set noSprite here, true when the sprite name is empty; foreground
  // layers leave it untouched.
  if (background)
    layer.noSprite = layer.sprite.length() == 0;
  return layer;
}

// Maps a script's layer number onto one of the two lists: 0 to backgrounds-1 are background layers
// and the rest are foreground. Example: with 3 background and 2 foreground layers, 4.7 truncates
// to 4 and gives m_foregroundLayers[1].
GameRenderer::ThemeLayerData& GameRenderer::themeLayer(float index, const char* function) {
  const float layer = std::trunc(index);
  const int backgrounds = m_backgroundLayers.size();
  const int total = backgrounds + m_foregroundLayers.size();
  // The negated test also rejects NaN, which fails every comparison. -0.5 truncates to -0 and
  // passes as layer 0. The error names the calling script function and the index as given.
  if (!(layer >= 0 && layer < float(total))) {
    lang::throwError(
        lua::LuaException(lang::Format("{0}: no theme layer {1} (the theme has {2})",
                                       lang::String(function), double(index), double(total))));
  }
  const int n = int(layer);
  return n < backgrounds ? m_backgroundLayers[n] : m_foregroundLayers[n - backgrounds];
}

// A linear search where, with duplicate ids, the first match wins; it returns null when no sprite
// has the id.
GameRenderer::ThemeSpriteData* GameRenderer::findThemeSprite(ThemeLayerData& layer,
                                                             const lang::String& id) {
  for (ThemeSpriteData& sprite : layer.sprites) {
    if (sprite.id == id)
      return &sprite;
  }
  return nullptr;
}

// An out-of-range layer throws through themeLayer before anything is built. The start position
// saved here is the anchor that the per-frame wrap measures from, and the angular speed starts at
// 0. Ids are not checked, so a repeated id adds a second sprite.
void GameRenderer::createThemeSprite(const lang::String& id, const lang::String& spriteName,
                                     float x, float y, float xScale, float yScale, float angle,
                                     float layer, float scaleSpeed, bool mirrored, float velX,
                                     float velY) {
  ThemeLayerData& target = themeLayer(layer, "createThemeSprite");
  ThemeSpriteData sprite;
  sprite.spriteRef = m_resources->getSprite(spriteName);
  sprite.x = x;
  sprite.y = y;
  sprite.xScale = xScale;
  sprite.yScale = yScale;
  sprite.angle = angle;
  sprite.angularSpeed = 0;
  sprite.mirrored = mirrored;
  sprite.id = id;
  sprite.spriteName = spriteName;
  sprite.velX = velX;
  sprite.velY = velY;
  sprite.scaleSpeed = scaleSpeed;
  sprite.startX = x;
  sprite.startY = y;
  target.sprites.add(sprite);
}

// Only the first sprite with the id is removed, and an unknown id is ignored; an out-of-range
// layer still throws.
void GameRenderer::removeThemeSprite(const lang::String& id, float layer) {
  ThemeLayerData& target = themeLayer(layer, "removeThemeSprite");
  for (int i = 0; i < target.sprites.size(); ++i) {
    if (target.sprites[i].id == id) {
      target.sprites.remove(i);
      return;
    }
  }
}

// Start position, velocities and scale speed keep their values, so the wrap still measures from
// where the sprite was created. An unknown id changes nothing.
void GameRenderer::modifyThemeSprite(const lang::String& id, float x, float y, float xScale,
                                     float yScale, float angle, float layer) {
  if (ThemeSpriteData* sprite = findThemeSprite(themeLayer(layer, "modifyThemeSprite"), id)) {
    sprite->x = x;
    sprite->y = y;
    sprite->xScale = xScale;
    sprite->yScale = yScale;
    sprite->angle = angle;
  }
}

// The name is stored along with the reference because moveBackgroundSprite looks up the sprite's
// size by name each frame.
void GameRenderer::setThemeSprite(const lang::String& id, const lang::String& spriteName,
                                  float layer) {
  if (ThemeSpriteData* sprite = findThemeSprite(themeLayer(layer, "setThemeSprite"), id)) {
    sprite->spriteRef = m_resources->getSprite(spriteName);
    sprite->spriteName = spriteName;
  }
}

// Keeps each angle in [0, 2pi): fmod keeps the sign of its first argument, so a result of -1
// becomes -1 + 2pi = 5.28.
void GameRenderer::rotateThemeSprites(float t) {
  for (lang::Array<ThemeLayerData>* layers : {&m_backgroundLayers, &m_foregroundLayers}) {
    for (ThemeLayerData& layer : *layers) {
      for (ThemeSpriteData& sprite : layer.sprites) {
        float angle = std::fmod(sprite.angle + sprite.angularSpeed * t, kTwoPi);
        if (angle < 0)
          angle += kTwoPi;
        sprite.angle = angle;
      }
    }
  }
}

bool GameRenderer::isLayerPointOnScreen(float x, float y, float w, float h) const {
  // Theme sprites are drawn at their layer position times the physics simulation scale,
  // in world units; the camera and the world scale take that to the screen.
  return view().isLayerPointOnScreen(x, y, w, h, screenSize());
}

// Each layer drifts by its own velocity before its sprites move, so background sprites are tested
// against this frame's layer position.
void GameRenderer::moveLayerSprites(float dt) {
  for (ThemeLayerData& layer : m_backgroundLayers) {
    layer.posX += layer.velX * dt;
    layer.posY += layer.velY * dt;
    for (ThemeSpriteData& sprite : layer.sprites)
      moveBackgroundSprite(layer, sprite, dt);
  }
  for (ThemeLayerData& layer : m_foregroundLayers) {
    layer.posX += layer.velX * dt;
    layer.posY += layer.velY * dt;
    for (ThemeSpriteData& sprite : layer.sprites)
      moveForegroundSprite(sprite, dt);
  }
}

// The on-screen test uses twice the sprite's size as the half-size, looked up by name each frame.
// Only a sprite found off screen is wrapped.
void GameRenderer::moveBackgroundSprite(const ThemeLayerData& layer, ThemeSpriteData& sprite,
                                        float dt) {
  sprite.x += sprite.velX * dt;
  sprite.y += sprite.velY * dt;
  const float w = float(m_resources->getSpriteWidth(sprite.spriteName));
  const float h = float(m_resources->getSpriteHeight(sprite.spriteName));
  // A scale of 0 would put the screen's width at infinity: the sprite then stays put.
  if (m_world.physicsScale() != 0 &&
      !isLayerPointOnScreen(sprite.x + layer.posX, sprite.y + layer.posY, 2 * w, 2 * h)) {
    const float screenWidth = float(m_context->width()) / m_world.physicsScale();
    // A sprite more than 4 screen widths from its start is put 4 widths on the side it moves away
    // from. Example: an 800-pixel screen at physics scale 40 gives a width of 20; with start 0,
    // velX 5 and x 81, x becomes -80.
    if (std::fabs(sprite.x - sprite.startX) > 4 * screenWidth)
      sprite.x =
          sprite.velX > 0 ? sprite.startX - 4 * screenWidth : sprite.startX + 4 * screenWidth;
    // The sprite then steps by whole screen widths while the test still finds it on screen, at
    // most kMaxWrapMoves times. Steps are negative when velY is positive and positive otherwise.
    const float step = sprite.velY > 0 ? -screenWidth : screenWidth;
    for (int moves = 0;
         moves < kMaxWrapMoves && isLayerPointOnScreen(sprite.x, sprite.y, 2 * w, 2 * h); ++moves)
      sprite.x += step;
  }
  // Scaling runs after the move, including for sprites left in place at a physics scale of 0.
  growSprite(sprite, dt);
}

// Foreground sprites wrap by distance alone, with no screen test.
void GameRenderer::moveForegroundSprite(ThemeSpriteData& sprite, float dt) {
  sprite.x += sprite.velX * dt;
  sprite.y += sprite.velY * dt;
  if (m_world.physicsScale() != 0) {
    const float screenWidth = float(m_context->width()) / m_world.physicsScale();
    const float screenHeight = float(m_context->height()) / m_world.physicsScale();
    // Past 4 screen widths from the start in x, a sprite is put 2.5 widths on the side it moves
    // away from.
    if (std::fabs(sprite.x - sprite.startX) > 4 * screenWidth)
      sprite.x =
          sprite.velX > 0 ? sprite.startX - 2.5f * screenWidth : sprite.startX + 2.5f * screenWidth;
    // Example: screen height 15, startY 0, velY 2, y 15.5 gives y -15.
    if (std::fabs(sprite.y - sprite.startY) > screenHeight)
      sprite.y = sprite.velY > 0 ? sprite.startY - screenHeight : sprite.startY + screenHeight;
  }
  growSprite(sprite, dt);
}
