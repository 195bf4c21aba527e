// Primitives, render state and view: the scripts' immediate 2D calls (rectangles, lines,
// textured rectangles, composite sprites), direct control of the context's 2D render
// state, the view the world pass uses (camera, zoom, background colour, level limits)
// and the per-object drawing settings (sprite, angle, pivot, scale, decorations).

#include "drawing/GameRenderer.h"

#include <cmath>

#include "drawing/ColorPacking.h"
#include "drawing/GameDrawing.h"
#include "drawing/Particles.h"
#include "game/CompoSprite.h"
#include "game/CompoSpriteSet.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/Debug.h"
#include "lang/Saturate.h"
#include "lua/LuaState.h"
#include "math/float4.h"
#include "world/RenderObjectData.h"

namespace {

const float TWO_PI = 6.28318530717958647692f;

// Coordinates reach the context as integers; script values outside the int range
// saturate instead of being undefined.
int pixel(float value) {
  return lang::saturatedInt(value);
}

}  // namespace

void GameRenderer::setBGColor(float r, float g, float b) {
  // Packed as an opaque colour; alpha is not taken from the script.
  m_backgroundColor = int(packOpaqueRgb(r, g, b));
}

void GameRenderer::enableAimingAid(bool enabled) {
  m_aimingAid = enabled;
}

// Wraps the angle into [0, 2pi) and writes both the script's world entry and the cached field so
// they agree. Example: -pi/2 becomes 3pi/2.
void GameRenderer::setSpriteRotation(RenderObjectData& object, float angle) {
  float a = std::fmod(angle, TWO_PI);
  if (a < 0) {
    a += TWO_PI;
  }
  object.worldEntry.setNumber("spriteAngle", a);
  object.spriteRotation = a;
}

void GameRenderer::setDecorationObjects(RenderObjectData& object, const lang::String& name) {
  // Follows the object's world entry to its block definition, then to that block's decorations
  // table.
  const lua::LuaTable entry = m_world.objectsTable().getTable("world").getTable(name);
  const lang::String definition = entry.getString("definition");
  const lua::LuaTable decorations =
      m_blockTable.getTable("blocks").getTable(definition).getTable("decorations");
  // Must exist; its contents are the script's business.
  decorations.getTable("objects");
  // The old record is freed only when the object owns it; the new one is always owned by the
  // object.
  GameDecorationData* record = new GameDecorationData;
  record->spriteName = decorations.getString("sprite");
  // The amount is first saturated to an int, then capped at MAX_DECORATIONS with a debug note.
  record->amount = lang::saturatedInt(decorations.getNumber("amount"));
  if (record->amount > MAX_DECORATIONS) {
    lang::Debug::printf("Decorations of '%s': %d cut to %d\n", definition.c_str(), record->amount,
                        MAX_DECORATIONS);
    record->amount = MAX_DECORATIONS;
  }
  record->angleIncrement = decorations.getNumber("angleIncrement");
  record->scale = decorations.getNumber("scale");
  if (object.ownsDecorations) {
    delete object.decorations;
  }
  object.decorations = record;
  object.ownsDecorations = true;
}

void GameRenderer::setPivotOffset(RenderObjectData& object, float x, float y) {
  // Like setSpriteRotation, the script's world entry and the cached fields are both written.
  object.worldEntry.setNumber("pivotOffsetX", x);
  object.worldEntry.setNumber("pivotOffsetY", y);
  object.pivotOffsetX = x;
  object.pivotOffsetY = y;
}

void GameRenderer::setScale(RenderObjectData& object, float sx, float sy) {
  object.worldEntry.setNumber("scaleX", sx);
  object.worldEntry.setNumber("scaleY", sy);
  object.xScale = sx;
  object.yScale = sy;
}

void GameRenderer::setTopLeft(float x, float y) {
  m_topLeftX = x;
  m_topLeftY = y;
}

GameView GameRenderer::view() const {
  // Built fresh on each call, so the transforms and tests see the latest camera, world scale and
  // physics scale.
  GameView view;
  view.topLeft = math::float2(m_topLeftX, m_topLeftY);
  view.worldScale = m_worldScale;
  view.physicsScale = m_world.physicsScale();
  return view;
}

math::float2 GameRenderer::screenSize() const {
  return math::float2(float(m_context->width()), float(m_context->height()));
}

math::float2 GameRenderer::worldToScreenTransform(float x, float y) const {
  return view().worldToScreenTransform(x, y);
}

math::float2 GameRenderer::physicsToWorldTransform(float x, float y) const {
  return view().physicsToWorldTransform(x, y);
}

math::float2 GameRenderer::physicsToScreenTransform(float x, float y) const {
  return view().physicsToScreenTransform(x, y);
}

bool GameRenderer::isObjectInsideScreen(float x, float y, float w, float h) const {
  return view().isObjectInsideScreen(x, y, w, h, screenSize());
}

void GameRenderer::setEditing(bool editing) {
  m_editing = editing;
  // The editor changes particle types as it goes; they are read again on the next spawn.
  m_particles->clearParticleCache();
}

void GameRenderer::drawRect(float r, float g, float b, float a, float x0, float y0, float x1,
                            float y1, bool keepState) {
  // Without keepState the render state is reset, so translation or scale set through
  // setRenderState applies only when keepState is true.
  if (!keepState) {
    m_context->setRenderState2D(gr::RenderState2D());
  }
  // The corners become an origin and a size; x1 < x0 gives a negative width, which is passed on as
  // is.
  m_context->fillRect2D(packUnitColor(r, g, b, a), pixel(x0), pixel(y0), pixel(x1 - x0),
                        pixel(y1 - y0));
}

void GameRenderer::drawTexturedRect(const lang::String& spriteName, float x0, float y0, float x1,
                                    float y1, bool) {
  // The final flag is unused, so the state is always reset here.
  m_context->setRenderState2D(gr::RenderState2D());
  game::SpriteSheet* sheet = m_resources->findSpriteSheet(spriteName);
  game::Sprite* sprite = sheet ? sheet->getSprite(spriteName) : nullptr;
  gr::Image* image = sheet ? sheet->getImage() : nullptr;
  // Only a sheet sprite has a texture to tile; anything else draws nothing.
  if (!sprite || !image) {
    return;
  }
  const gr::Texture* texture = image->getTexture();
  // Falls back to the image's own size when there is no texture object.
  const float textureWidth = float(texture ? texture->width() : image->width());
  const float textureHeight = float(texture ? texture->height() : image->height());
  // The mapping offset is the camera's top left minus the sprite's place in its sheet.
  const math::float4 mapping(textureWidth, textureHeight,
                             m_topLeftX - float(sprite->getPositionInSheetX()),
                             m_topLeftY - float(sprite->getPositionInSheetY()));
  m_context->texturizeRect2D(image, mapping, pixel(x0), pixel(y0), pixel(x1 - x0), pixel(y1 - y0));
}

// Arguments are read by count: fewer than 2 changes nothing, 2 set the translation, 4 add the
// scale, 5 the rotation and 7 the pivot. Counts in between use the lower group, so 6 arguments set
// everything except the pivot. The live state is changed in place, and 0 results return to Lua.
int GameRenderer::setRenderState(lua::LuaState* state) {
  const int n = state->top();
  if (n < 2) {
    return 0;
  }
  gr::RenderState2D& renderState = m_context->getRenderState2D();
  renderState.translation = math::float2(state->toNumber(1), state->toNumber(2));
  if (n >= 4) {
    renderState.scale = math::float2(state->toNumber(3), state->toNumber(4));
  }
  if (n >= 5) {
    setRotation2D(renderState, state->toNumber(5));
  }
  if (n >= 7) {
    renderState.pivot = math::float2(state->toNumber(6), state->toNumber(7));
  }
  return 0;
}

void GameRenderer::setSprite(RenderObjectData& object, const lang::String& spriteName) {
  // A composite sprite set with this name wins over a plain sprite; only the chosen pointer is
  // written, and the other keeps its old value.
  if (game::CompoSpriteSet* set = m_resources->findCompoSpriteSet(spriteName)) {
    object.useCompoSprite = true;
    object.compoSprite = set->getCompoSprite(spriteName);
  } else {
    object.useCompoSprite = false;
    object.sprite = m_resources->getSprite(spriteName);
  }
}

void GameRenderer::drawLine2D(float x0, float y0, float x1, float y1, float width, float r, float g,
                              float b, float a) {
  m_context->drawLine2D(packColor(r, g, b, a), pixel(x0), pixel(y0), pixel(x1), pixel(y1),
                        pixel(width));
}

void GameRenderer::drawRectLines(float x0, float y0, float x1, float y1, float width, float r,
                                 float g, float b, float a) {
  const uint32_t colour = packColor(r, g, b, a);
  const int left = pixel(x0);
  const int top = pixel(y0);
  const int right = pixel(x1);
  const int bottom = pixel(y1);
  const int w = pixel(width);
  // Each edge is its own line, so corners are drawn twice.
  m_context->drawLine2D(colour, left, top, right, top, w);
  m_context->drawLine2D(colour, left, top, left, bottom, w);
  m_context->drawLine2D(colour, left, bottom, right, bottom, w);
  m_context->drawLine2D(colour, right, top, right, bottom, w);
}

void GameRenderer::drawCompoSpriteLua(const lang::String& name, float x, float y) {
  game::CompoSpriteSet* set = m_resources->findCompoSpriteSet(name);
  game::CompoSprite* compo = set ? set->getCompoSprite(name) : nullptr;
  // An unknown name draws nothing.
  if (compo) {
    drawCompoEntries(m_context, *compo, x, y);
  }
}

void GameRenderer::setLevelLimits(float minX, float minY, float maxX, float maxY) {
  // Script values outside the int range saturate, as in pixel.
  m_levelMinX = lang::saturatedInt(minX);
  m_levelMinY = lang::saturatedInt(minY);
  m_levelMaxX = lang::saturatedInt(maxX);
  m_levelMaxY = lang::saturatedInt(maxY);
}

// limits must have room for four ints: min x, min y, max x, max y.
void GameRenderer::getLevelLimits(int* limits) const {
  limits[0] = m_levelMinX;
  limits[1] = m_levelMinY;
  limits[2] = m_levelMaxX;
  limits[3] = m_levelMaxY;
}

void GameRenderer::setStartingCameraValue(bool value) {
  m_startingCamera = value;
}

void GameRenderer::setAlpha(float alpha) {
  // Sets alpha on the live state; later 2D draws and the image batches read it from there.
  m_context->getRenderState2D().alpha = alpha;
}
