/*
 * Writes the context's shared 2D render state for other drawing code. One helper sets a rotation
 * angle together with its 2x2 matrix. The other draws a composite sprite entry by entry, setting
 * each entry's pivot so that every entry turns about the same point.
 */
#include "drawing/GameDrawing.h"

#include <cmath>

#include "game/Anchor.h"
#include "game/CompoSprite.h"
#include "game/Sprite.h"
#include "gr/Context.h"
#include "gr/RenderState2D.h"

void setRotation2D(gr::RenderState2D& state, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  state.angle = angle;
  state.rotation[0] = c;
  state.rotation[1] = s;
  state.rotation[2] = -s;
  state.rotation[3] = c;
}

void drawCompoEntries(gr::Context* context, const game::CompoSprite& compo, float x, float y) {
  gr::RenderState2D& state = context->getRenderState2D();
  for (int i = 0; i < compo.getSpriteCount(); ++i) {
    const game::CompoSprite::Entry& entry = compo.getSpriteEntry(i);
    if (!entry.sprite) {
      continue;
    }
    // The pivot is the sprite's pivot less the entry's offset. For example, a sprite pivot of (10,
    // 5) with the entry at (4, 2) gives (6, 3). This holds for every entry's rotation within the
    // one state.
    state.pivot = math::float2(float(entry.sprite->getPivotX()) - entry.x,
                               float(entry.sprite->getPivotY()) - entry.y);
    entry.sprite->draw(context, entry.x + x, entry.y + y, game::Anchor());
  }
}
