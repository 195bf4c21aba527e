// Interface text and framed boxes: the scripts' text objects, word wrap into the table
// "clippedText", and boxes framed by up to nine sprites.

#include "drawing/GameRenderer.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "drawing/GameDrawing.h"
#include "drawing/TextWrap.h"
#include "game/Anchor.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "gr/RenderState2D.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "world/ScriptFields.h"

namespace {

// Font used when the text table has no string under "font".
const char* const DEFAULT_FONT = "FONT_BASIC_SPACE";

// The name under a box key, or empty when the key does not hold a string.
lang::String boxSprite(const lua::LuaTable& box, const char* key) {
  return scriptfields::isString(box, key) ? box.getString(key) : lang::String();
}

// A string of count UTF-16 units from first.
lang::String unitsToString(const std::vector<unsigned short>& units, int first, int count,
                           std::vector<short>& buffer) {
  // Copies the units and adds a terminating 0 for fromUTF16; first + count must not pass the end
  // of units.
  buffer.assign(units.begin() + first, units.begin() + first + count);
  buffer.push_back(0);
  return lang::String::fromUTF16(buffer.data());
}

}  // namespace

// Arguments: text table, x and y offset, an optional x and y scale that is read only when both are
// given, and an optional angle as the sixth.
int GameRenderer::drawUIText(lua::LuaState* state) {
  const int n = state->top();
  const lua::LuaTable text = state->toTable(1);
  const float ox = state->toNumber(2);
  const float oy = state->toNumber(3);
  float sx = 1;
  float sy = 1;
  if (n >= 5) {
    sx = state->toNumber(4);
    sy = state->toNumber(5);
  }
  const float angle = n >= 6 ? state->toNumber(6) : 0.0f;
  // Invisible text returns before the font or render state is touched.
  if (!scriptfields::isTrue(text, "visible")) {
    return 0;
  }
  sx *= text.getNumber("scaleX");
  sy *= text.getNumber("scaleY");
  m_resources->useFont(scriptfields::isString(text, "font") ? text.getString("font")
                                                            : lang::String(DEFAULT_FONT));
  const float x = text.getNumber("x");
  const float y = text.getNumber("y");

  // Clipped text hands each line table to its own "draw" method with the line as self and the
  // combined position, scale and angle; the loop stops at the first nil entry, and the stack is
  // restored after each call.
  if (scriptfields::isTrue(text, "clipped")) {
    const lua::LuaTable lines = text.getTable("lines");
    for (int i = 1; !lines.isNil(i); ++i) {
      const lua::LuaTable line = lines.getTable(i);
      lua::LuaStackRestore restore(state);
      line.pushMember("draw");
      lua::LuaState::pushTable(state->interpreter(), line);
      state->pushNumber(x + ox);
      state->pushNumber(y + oy);
      state->pushNumber(sx);
      state->pushNumber(sy);
      state->pushNumber(angle);
      state->call(6, 0);
    }
    return 0;
  }

  // The position is divided by the scale it is drawn with; floorCoordinates then rounds it down in
  // those scaled units.
  float px = (ox + x) / sx;
  float py = (oy + y) / sy;
  if (scriptfields::isTrue(text, "floorCoordinates")) {
    px = std::floor(px);
    py = std::floor(py);
  }
  gr::RenderState2D& renderState = m_context->getRenderState2D();
  // Alpha is set only when it is below 1 and set back to 1 after the string is drawn, so a value
  // of 1 or more leaves the render state as it was.
  const bool faded = scriptfields::isNumber(text, "alpha") && text.getNumber("alpha") < 1;
  if (faded) {
    renderState.alpha = text.getNumber("alpha");
  }
  renderState.scale = math::float2(sx, sy);
  setRotation2D(renderState, angle);
  if (scriptfields::isNumber(text, "rotationPivotX") &&
      scriptfields::isNumber(text, "rotationPivotY")) {
    renderState.pivot =
        math::float2(text.getNumber("rotationPivotX"), text.getNumber("rotationPivotY"));
  } else {
    // Without both pivot numbers the pivot goes back to the origin, so no pivot left by an earlier
    // draw carries over.
    renderState.pivot = math::float2(0, 0);
  }
  // Starts at top-left; the "hanchor" and "vanchor" strings are then passed to fromString in turn.
  game::Anchor anchor(game::Anchor::TOP, game::Anchor::LEFT);
  anchor.fromString(text.getString("hanchor"));
  anchor.fromString(text.getString("vanchor"));
  m_resources->drawString(text.getString("group"), text.getString("text"), px, py, anchor);
  if (faded) {
    m_context->getRenderState2D().alpha = 1;
  }
  return 0;
}

// Fetches the string for group and id, wraps it to width in UTF-16 units, and stores the lines
// (numbered from 1) and the widest line's width in m_clippedText.
void GameRenderer::clipText(const lang::String& group, const lang::String& id, float width) {
  const lang::String text = m_resources->getString(group, id);
  // UTF-8 never takes fewer bytes than UTF-16 takes units.
  std::vector<short> raw(size_t(text.length()) + 1);
  // Number of UTF-16 units written; only that many are kept.
  const int length = text.getUTF16(raw.data(), int(raw.size()));
  const std::vector<unsigned short> units(raw.begin(), raw.begin() + length);
  std::vector<short> buffer;
  // The font measures each distinct unit once; its tracking spaces the units. The first
  // measure comes before the tracking, so a missing font is reported as measuring fails.
  std::unordered_map<unsigned short, int> unitWidths;
  // Widths are cached per unit value, so repeated characters are measured once.
  auto unitWidth = [&](int i) {
    const auto known = unitWidths.find(units[size_t(i)]);
    if (known != unitWidths.end()) {
      return known->second;
    }
    const int w = m_resources->getStringWidth(unitsToString(units, i, 1, buffer), 0, 1);
    unitWidths.emplace(units[size_t(i)], w);
    return w;
  };
  if (length > 0) {
    unitWidth(0);
  }
  // Empty text wraps with no tracking and no font call.
  const int tracking = length > 0 ? m_resources->getFontTracking() : 0;
  const textwrap::Result wrapped = textwrap::wrap(units.data(), length, width, unitWidth, tracking);
  // A new lines table replaces the previous one on each call.
  lua::LuaTable lines(m_scripts.state());
  for (size_t i = 0; i < wrapped.lines.size(); ++i) {
    const textwrap::Line& line = wrapped.lines[i];
    lines.setString(int(i) + 1, unitsToString(units, line.first, line.count, buffer));
  }
  m_clippedText.setNumber("widestLine", float(wrapped.widest));
  m_clippedText.setTable("lines", lines);
}

// Arguments: frame table, x, y, width, height, horizontal and vertical anchor names, and an
// optional fill colour table as the eighth.
int GameRenderer::drawBox(lua::LuaState* state) {
  const int n = state->top();
  const lua::LuaTable box = state->toTable(1);
  const float x = state->toNumber(2);
  const float y = state->toNumber(3);
  const float w = state->toNumber(4);
  const float h = state->toNumber(5);
  const lang::String hanchor = state->toWholeString(6);
  const lang::String vanchor = state->toWholeString(7);
  const bool filled = n >= 8 && state->isTable(8);

  const lang::String topLeft = boxSprite(box, "topLeft");
  const lang::String topMiddle = boxSprite(box, "topMiddle");
  const lang::String topRight = boxSprite(box, "topRight");
  const lang::String left = boxSprite(box, "left");
  const lang::String center = boxSprite(box, "center");
  const lang::String right = boxSprite(box, "right");
  const lang::String bottomLeft = boxSprite(box, "bottomLeft");
  const lang::String bottomMiddle = boxSprite(box, "bottomMiddle");
  const lang::String bottomRight = boxSprite(box, "bottomRight");
  // A key without a sprite name measures 0 and is not drawn, so any of the nine pieces may be left
  // out.
  auto heightOf = [this](const lang::String& name) {
    return name.length() > 0 ? float(m_resources->getSpriteHeight(name)) : 0.0f;
  };
  auto widthOf = [this](const lang::String& name) {
    return name.length() > 0 ? float(m_resources->getSpriteWidth(name)) : 0.0f;
  };
  const float tH = heightOf(topMiddle);
  const float bH = heightOf(bottomMiddle);
  const float lW = widthOf(left);
  const float rW = widthOf(right);
  // HCENTER moves the box left by half its width and RIGHT by all of it; any other name keeps x as
  // the left edge: w=100 with HCENTER gives -50. The vertical anchor works the same way.
  const float ax = hanchor == "HCENTER" ? -w / 2 : hanchor == "RIGHT" ? -w : 0.0f;
  const float ay = vanchor == "VCENTER" ? -h / 2 : vanchor == "BOTTOM" ? -h : 0.0f;
  // Skips the box only when it lies wholly above or below the screen, top and bottom borders
  // included; it is never culled horizontally.
  if (!(std::floor(y - tH + ay) < float(m_context->height()) && std::floor(y + h + ay + bH) >= 0)) {
    return 0;
  }
  const float bx = x + ax;
  const float by = y + ay;
  const game::Anchor topLeftAnchor(game::Anchor::TOP, game::Anchor::LEFT);
  // Draws a piece stretched over a rectangle from its top-left corner, with every value rounded
  // down.
  auto stretch = [&](const lang::String& name, float sx, float sy, float sw, float sh) {
    if (name.length() > 0) {
      m_resources->drawSprite(name, std::floor(sx), std::floor(sy), std::floor(sw), std::floor(sh),
                              topLeftAnchor);
    }
  };
  // Corners are anchored at the box's own corners on the side facing away from it, so each one
  // sits outside the interior.
  auto corner = [&](const lang::String& name, float cx, float cy, game::Anchor anchor) {
    if (name.length() > 0) {
      m_resources->drawSprite(name, std::floor(cx), std::floor(cy), anchor);
    }
  };
  // The four edges lie outside the w by h interior: the top above it, the bottom below, the sides
  // to left and right.
  stretch(topMiddle, bx, by - tH, w, tH);
  stretch(bottomMiddle, bx, by + h, w, bH);
  stretch(left, bx - lW, by, lW, h);
  stretch(right, bx + w, by, rW, h);
  corner(topLeft, bx, by, game::Anchor(game::Anchor::BOTTOM, game::Anchor::RIGHT));
  corner(topRight, bx + w, by, game::Anchor(game::Anchor::BOTTOM, game::Anchor::LEFT));
  corner(bottomLeft, bx, by + h, game::Anchor(game::Anchor::TOP, game::Anchor::RIGHT));
  corner(bottomRight, bx + w, by + h, game::Anchor(game::Anchor::TOP, game::Anchor::LEFT));
  // Missing colour components default to 1; the rectangle's corners are inclusive, hence the -1.
  // With a fill the centre sprite is not drawn.
  if (filled) {
    const lua::LuaTable colour = state->toTable(8);
    auto component = [&colour](const char* key) {
      return colour.isNil(key) ? 1.0f : colour.getNumber(key);
    };
    drawRect(component("red"), component("green"), component("blue"), component("alpha"),
             std::floor(bx), std::floor(by), std::floor(bx + w - 1), std::floor(by + h - 1), false);
  } else {
    stretch(center, bx, by, w, h);
  }
  return 0;
}
