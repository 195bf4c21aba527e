// Primitives, render state and view: the scripts' immediate 2D calls (rectangles, lines,
// textured rectangles, composite sprites), direct control of the context's 2D render
// state, the view the world pass uses (camera, zoom, background colour, level limits)
// and the per-object drawing settings (sprite, visibility, angle, pivot, scale,
// decorations).

#include <cmath>

#include "app/GameApp.h"
#include "drawing/AimStream.h"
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
#include "lang/Saturate.h"
#include "lua/LuaState.h"
#include "math/float4.h"
#include "scripting/GameLua.h"
#include "scripting/GameLuaRecords.h"

namespace {

const float TWO_PI = 6.28318530717958647692f;

// Coordinates reach the context as integers; script values outside the int range
// saturate instead of being undefined.
int pixel(float value) {
  return lang::saturatedInt(value);
}

}  // namespace

void GameLua::setBGColor(float r, float g, float b) {
  // Kept as the int of packOpaqueRgb's result.
  m_backgroundColor = int(packOpaqueRgb(r, g, b));
}

void GameLua::enableAimingAid(bool enabled) {
  m_aimingAid = enabled;
}

void GameLua::setSpriteRotation(const lang::String& name, float angle) {
  RenderObjectData* object = getObjectRecord(name, "setSpriteRotation");
  // Wrapped into [0, 2pi). For example, -1 becomes about 5.283.
  float a = std::fmod(angle, TWO_PI);
  if (a < 0) {
    a += TWO_PI;
  }
  // Both the script's world entry and the record get the value, so scripts reading spriteAngle see
  // what is drawn.
  object->worldEntry.setNumber("spriteAngle", a);
  object->spriteRotation = a;
}

void GameLua::setDecorationObjects(const lang::String& name) {
  RenderObjectData* object = getObjectRecord(name, "setDecorationObjects");
  // The object's definition name, read from objects.world, selects blocks.<definition>.decorations
  // in the block table.
  const lua::LuaTable entry = objectsTable().getTable("world").getTable(name);
  const lang::String definition = entry.getString("definition");
  const lua::LuaTable decorations =
      m_blockTable.getTable("blocks").getTable(definition).getTable("decorations");
  // Must exist; its contents are the script's business.
  decorations.getTable("objects");
  GameDecorationData* record = new GameDecorationData;
  record->spriteName = decorations.getString("sprite");
  // Saturated to the int range.
  record->amount = lang::saturatedInt(decorations.getNumber("amount"));
  record->angleIncrement = decorations.getNumber("angleIncrement");
  record->scale = decorations.getNumber("scale");
  // A decoration record the object does not own is left alone. Only an owned record is freed
  // before it is replaced.
  if (object->ownsDecorations) {
    delete object->decorations;
  }
  object->decorations = record;
  object->ownsDecorations = true;
}

void GameLua::setPivotOffset(const lang::String& name, float x, float y) {
  RenderObjectData* object = getObjectRecord(name, "setPivotOffset");
  // Written to both the script's entry and the record, as in setSpriteRotation.
  object->worldEntry.setNumber("pivotOffsetX", x);
  object->worldEntry.setNumber("pivotOffsetY", y);
  object->pivotOffsetX = x;
  object->pivotOffsetY = y;
}

void GameLua::setScale(const lang::String& name, float sx, float sy) {
  RenderObjectData* object = getObjectRecord(name, "setScale");
  object->worldEntry.setNumber("scaleX", sx);
  object->worldEntry.setNumber("scaleY", sy);
  object->xScale = sx;
  // Zero is accepted here. The world draws skip any object that has a zero scale component.
  object->yScale = sy;
}

void GameLua::setTopLeft(float x, float y) {
  // The camera's top-left in world units, subtracted before the world scale in every world draw
  // and in the textured rectangle's mapping.
  m_topLeftX = x;
  m_topLeftY = y;
}

void GameLua::setMaxWorldScale(float scale) {
  // Forwarded only when m_app is a GameApp. Otherwise nothing changes.
  if (GameApp* app = GameApp::of(m_app)) {
    app->setMaxZoom(scale);
  }
}

void GameLua::setEditing(bool editing) {
  m_editing = editing;
  // The editor changes particle types as it goes; they are read again on the next spawn.
  if (m_particles) {
    m_particles->clearParticleCache();
  }
}

void GameLua::setWorldScale(float scale) {
  // The draw scale changes even when there is no game app to tell.
  m_worldScale = scale;
  if (GameApp* app = GameApp::of(m_app)) {
    app->setZoom(scale);
  }
}

void GameLua::resetMouseWheelScale(float scale) {
  if (GameApp* app = GameApp::of(m_app)) {
    app->resetMouseWheelZoom(scale);
  }
}

void GameLua::drawRect(float r, float g, float b, float a, float x0, float y0, float x1, float y1,
                       bool keepState) {
  // Without keepState, the 2D state is reset to its defaults first. With keepState, the current
  // transform and alpha apply to the rectangle.
  if (!keepState) {
    m_context->setRenderState2D(gr::RenderState2D());
  }
  // Width and height come from the corners. For example, x0 10 and x1 30 give a width of 20.
  m_context->fillRect2D(packUnitColor(r, g, b, a), pixel(x0), pixel(y0), pixel(x1 - x0),
                        pixel(y1 - y0));
}

void GameLua::drawTexturedRect(const lang::String& spriteName, float x0, float y0, float x1,
                               float y1, bool) {
  // Always drawn in a default state, whatever setRenderState or setAlpha left.
  m_context->setRenderState2D(gr::RenderState2D());
  game::SpriteSheet* sheet = m_resources->findSpriteSheet(spriteName);
  game::Sprite* sprite = sheet ? sheet->getSprite(spriteName) : nullptr;
  gr::Image* image = sheet ? sheet->getImage() : nullptr;
  // Only a sheet sprite has a texture to tile; anything else draws nothing.
  if (!sprite || !image) {
    return;
  }
  const gr::Texture* texture = image->getTexture();
  // Uses the texture's size if the image has a texture, otherwise the image's own size.
  const float textureWidth = float(texture ? texture->width() : image->width());
  const float textureHeight = float(texture ? texture->height() : image->height());
  // The offset is the camera's top-left less the sprite's position in its sheet, so the mapping
  // changes as the camera moves.
  const math::float4 mapping(textureWidth, textureHeight,
                             m_topLeftX - float(sprite->getPositionInSheetX()),
                             m_topLeftY - float(sprite->getPositionInSheetY()));
  m_context->texturizeRect2D(image, mapping, pixel(x0), pixel(y0), pixel(x1 - x0), pixel(y1 - y0));
}

int GameLua::setRenderState(lua::LuaState* state) {
  // Arguments are tx, ty, then optionally sx, sy, angle, pivot x and pivot y. Fewer than two
  // changes nothing. Three sets only the translation, and six sets everything except the pivot. No
  // Lua values are returned.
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

void GameLua::setSprite(const lang::String& name, const lang::String& spriteName) {
  RenderObjectData* object = getObjectRecord(name, "setSprite");
  // A composite set with this name wins over a plain sprite. Switching kind leaves the other
  // pointer as it was.
  if (game::CompoSpriteSet* set = m_resources->findCompoSpriteSet(spriteName)) {
    object->useCompoSprite = true;
    object->compoSprite = set->getCompoSprite(spriteName);
  } else {
    object->useCompoSprite = false;
    object->sprite = m_resources->getSprite(spriteName);
  }
}

void GameLua::setVisible(const lang::String& name, bool visible) {
  getObjectRecord(name, "setVisible")->visible = visible;
}

void GameLua::drawLine2D(float x0, float y0, float x1, float y1, float width, float r, float g,
                         float b, float a) {
  // The width saturates in the same way as the coordinates.
  m_context->drawLine2D(packColor(r, g, b, a), pixel(x0), pixel(y0), pixel(x1), pixel(y1),
                        pixel(width));
}

void GameLua::drawRectLines(float x0, float y0, float x1, float y1, float width, float r, float g,
                            float b, float a) {
  const uint32_t colour = packColor(r, g, b, a);
  const int left = pixel(x0);
  const int top = pixel(y0);
  const int right = pixel(x1);
  const int bottom = pixel(y1);
  const int w = pixel(width);
  // Four full-length lines (top, left, bottom, right), so the corners are drawn twice.
  m_context->drawLine2D(colour, left, top, right, top, w);
  m_context->drawLine2D(colour, left, top, left, bottom, w);
  m_context->drawLine2D(colour, left, bottom, right, bottom, w);
  m_context->drawLine2D(colour, right, top, right, bottom, w);
}

void GameLua::drawCompoSpriteLua(const lang::String& name, float x, float y) {
  game::CompoSpriteSet* set = m_resources->findCompoSpriteSet(name);
  game::CompoSprite* compo = set ? set->getCompoSprite(name) : nullptr;
  if (compo) {
    // Drawn in whatever render state is current. An unknown name draws nothing.
    drawCompoEntries(m_context, *compo, x, y);
  }
}

void GameLua::setLevelLimits(float minX, float minY, float maxX, float maxY) {
  // Stored as saturated ints.
  m_levelMinX = lang::saturatedInt(minX);
  m_levelMinY = lang::saturatedInt(minY);
  m_levelMaxX = lang::saturatedInt(maxX);
  m_levelMaxY = lang::saturatedInt(maxY);
}

void GameLua::setStartingCameraValue(bool value) {
  m_startingCamera = value;
}

void GameLua::setAlpha(float alpha) {
  // Stays on the shared state until something changes it. drawRect without keepState and
  // drawTexturedRect reset it to the default.
  m_context->getRenderState2D().alpha = alpha;
}
