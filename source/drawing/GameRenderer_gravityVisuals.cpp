// Gravity-field visuals: rings of sprites around circular fields and slices across box
// fields, from the entries the scripts keep in the sensor's table.

#include "drawing/GameRenderer.h"

#include <cmath>

#include "drawing/GameDrawing.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "gr/RenderState2D.h"
#include "lang/Math.h"
#include "lua/LuaState.h"
#include "world/ScriptFields.h"

namespace {

constexpr float kPi = lang::Math::PI;
constexpr float kWorldPerPhysics = 20;
const char* const kBoxSlice = "THEME_1_GRAVITY_SLICE_BOX_FADED";

// The eight copies of a ring entry: the four quarter turns first, then the diagonals.
const float kRingAngles[8] = {0,       kPi / 2,     kPi,         3 * kPi / 2,
                              kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4};

}  // namespace

int GameRenderer::renderGravityVisuals(lua::LuaState* lua) {
  if (!lua->isTable(1))
    return 0;
  lua::LuaTable sensor = lua->toTable(1);
  const float screenX = lua->toNumber(2);
  const float screenY = lua->toNumber(3);
  const float zoom = lua->toNumber(4);
  if (!scriptfields::isString(sensor, "sensorType") ||
      !scriptfields::isNumber(sensor, "addVisualTimer") ||
      !scriptfields::isBoolean(sensor, "active") || !scriptfields::isString(sensor, "definition"))
    return 0;

  lua::LuaTable definition =
      m_blockTable.getTable("blocks").getTable(sensor.getString("definition"));
  const lang::String type = definition.getString("type");
  if (type == "circle")
    drawGravityRing(sensor, screenX, screenY, zoom);
  else if (type == "box")
    drawGravitySlices(sensor, screenX, screenY, zoom);
  return 0;
}

void GameRenderer::drawGravityRing(const lua::LuaTable& sensor, float screenX, float screenY,
                                   float zoom) {
  lua::LuaTable visuals = sensor.getTable("gravityVisuals");
  const float k = sensor.getNumber("radius") * 3 * zoom * 0.019f;
  gr::RenderState2D& state = m_context->getRenderState2D();
  for (int i = 1; visuals.isTable(i); ++i) {
    lua::LuaTable entry = visuals.getTable(i);
    const float scale = entry.getNumber("scale") * k;
    // A scale of 0 draws the entry invisibly; dividing by it would send infinities on.
    if (scale == 0 || !std::isfinite(scale))
      continue;
    const lang::String sprite = entry.getString("sprite");
    state.translation = math::float2(screenX / scale, screenY / scale);
    state.scale = math::float2(scale, scale);
    state.pivot = math::float2(float(m_resources->getSpritePivotX(sprite)),
                               float(m_resources->getSpritePivotY(sprite)));
    const float x = entry.getNumber("x");
    const float y = entry.getNumber("y");
    // Each copy turns with its offset, so the eight copies circle the field's centre (the
    // render state turns a sprite about its own pivot, not about the origin).
    for (float angle : kRingAngles) {
      setRotation2D(state, angle);
      const float c = std::cos(angle);
      const float s = std::sin(angle);
      m_resources->drawSprite(sprite, x * c - y * s, x * s + y * c, game::Anchor());
    }
  }
}

void GameRenderer::drawGravitySlices(const lua::LuaTable& sensor, float screenX, float screenY,
                                     float zoom) {
  lua::LuaTable visuals = sensor.getTable("gravityVisuals");
  const float w = sensor.getNumber("width");
  const float h = sensor.getNumber("height");
  const float a = sensor.getNumber("angle");
  const float sliceHeight = float(m_resources->getSpriteHeight(kBoxSlice));
  const float hh = h * kWorldPerPhysics * 0.5f;
  const float k = w * kWorldPerPhysics / sliceHeight;
  const float scale = zoom * k;
  if (k == 0 || !std::isfinite(k) || scale == 0)
    return;

  gr::RenderState2D& state = m_context->getRenderState2D();
  state.translation = math::float2(screenX / scale, screenY / scale);
  state.scale = math::float2(scale, scale);
  setRotation2D(state, kPi / 2 + a);
  state.pivot = math::float2(float(m_resources->getSpritePivotX(kBoxSlice)),
                             float(m_resources->getSpritePivotY(kBoxSlice)));
  const math::float2 start(-hh * std::sin(a), hh * std::cos(a));
  const math::float2 span(2 * hh * std::sin(a), -2 * hh * std::cos(a));
  for (int i = 1; visuals.isTable(i); ++i) {
    lua::LuaTable entry = visuals.getTable(i);
    const float pos = entry.getNumber("pos");
    m_resources->drawSprite(entry.getString("sprite"), (start.x + pos * span.x) / k,
                            (start.y + pos * span.y) / k, game::Anchor());
  }
}
