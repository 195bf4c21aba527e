/*
 * A composite sprite: parts, each a sprite at a float offset from the composite's origin. Every
 * add and remove recomputes the bounding box and the origin's place in it. Drawing turns the
 * anchor into an origin, then draws each part at its own pivot, turning the offsets when the
 * render state is rotated.
 */
#include "game/CompoSprite.h"

#include <algorithm>
#include <climits>

#include "gr/Context.h"
#include "gr/RenderState2D.h"

namespace game {

namespace {

// Toward zero, saturated, NaN as 0: part positions may come from code as well as files.
int truncate(float v) {
  // NaN is the only value not equal to itself.
  if (!(v == v)) {
    return 0;
  }
  // The float 2147483647.0f rounds to 2^31, so >= catches every value int() cannot hold.
  if (v >= 2147483647.0f) {
    return INT_MAX;
  }
  if (v <= -2147483648.0f) {
    return INT_MIN;
  }
  return int(v);
}

}  // namespace

CompoSprite::CompoSprite() : m_width(0), m_height(0), m_pivotX(0), m_pivotY(0) {}

// The part's sheet is taken from its sprite, and the index goes straight to the list's add.
void CompoSprite::addSprite(int index, const lang::String& name, float x, float y, Sprite* sprite) {
  Entry entry;
  entry.name = name;
  entry.sprite = sprite;
  entry.x = x;
  entry.y = y;
  entry.sheet = sprite ? sprite->getSheet() : nullptr;
  m_parts.add(index, entry);
  calculateBounds();
}

void CompoSprite::removeSprite(int index) {
  m_parts.remove(index);
  calculateBounds();
}

// Each part covers from its truncated offset minus its sprite's pivot to that plus the sprite's
// size. A part at (10,5) whose sprite has pivot (4,4) and size 8x8 spans (6,1)-(14,9), which gives
// width 8, height 8 and pivot (-6,-1). The pivot is the origin's distance from the box's top-left.
void CompoSprite::calculateBounds() {
  if (m_parts.size() == 0) {
    m_width = m_height = m_pivotX = m_pivotY = 0;
    return;
  }
  // 64 bits: a part far out plus its sprite's size must not wrap.
  long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
  for (const Entry& part : m_parts) {
    const Sprite& s = *part.sprite;
    const long long partLeft = (long long)truncate(part.x) - s.getPivotX();
    const long long partTop = (long long)truncate(part.y) - s.getPivotY();
    left = std::min(left, partLeft);
    top = std::min(top, partTop);
    right = std::max(right, partLeft + s.getWidth());
    bottom = std::max(bottom, partTop + s.getHeight());
  }
  m_width = int(right - left);
  m_height = int(bottom - top);
  m_pivotX = int(-left);
  m_pivotY = int(-top);
}

void CompoSprite::draw(gr::Context* ctx, float x, float y, Anchor anchor) const {
  float originY = y;
  switch (anchor.vertical) {
    case Anchor::BOTTOM:
      // With pivotY -1 and height 8, BOTTOM gives an origin at y-9, one pixel above the bottom
      // edge, because the origin lies one above the top.
      originY = y + float(m_pivotY - m_height);
      break;
    case Anchor::VCENTER:
      originY = y + float(m_pivotY - (m_height >> 1));
      break;
    case Anchor::TOP:
      originY = y + float(m_pivotY);
      break;
    case Anchor::BASELINE:
    case Anchor::VPIVOT:
      break;
  }
  float originX = x;
  switch (anchor.horizontal) {
    case Anchor::RIGHT:
      originX = x + float(m_pivotX - m_width);
      break;
    case Anchor::HCENTER:
      originX = x + float(m_pivotX - (m_width >> 1));
      break;
    case Anchor::LEFT:
      originX = x + float(m_pivotX);
      break;
    case Anchor::HPIVOT:
      break;
  }

  const Anchor atPivot(Anchor::VPIVOT, Anchor::HPIVOT);
  gr::RenderState2D& state = ctx->getRenderState2D();
  if (state.angle == 0) {
    for (const Entry& part : m_parts) {
      part.sprite->draw(ctx, originX + part.x, originY + part.y, atPivot);
    }
    return;
  }
  // Rotated: the offsets turn with the render state, and each part turns about its own
  // pivot; the caller's pivot is put back afterwards.
  const math::float2 callerPivot = state.pivot;
  // rotation holds the cosine and the sine. With a quarter turn (c=0, s=1), an offset of (10,0)
  // lands at (0,10) from the origin.
  const float c = state.rotation[0];
  const float s = state.rotation[1];
  for (const Entry& part : m_parts) {
    // Each part turns about its own pivot during its draw, and the caller's pivot is restored
    // after the loop.
    state.pivot = math::float2(float(part.sprite->getPivotX()), float(part.sprite->getPivotY()));
    part.sprite->draw(ctx, originX + c * part.x - s * part.y, originY + s * part.x + c * part.y,
                      atPivot);
  }
  state.pivot = callerPivot;
}

}  // namespace game
