#pragma once

// Small drawing steps that the world pass, the script primitives and the aiming stream
// share: turning the context's 2D render state, and composite sprites drawn entry by
// entry so that all entries turn about the composite's own point.

namespace game {
class CompoSprite;
}
namespace gr {
class Context;
class RenderState2D;
}  // namespace gr

// Sets the render state's rotation angle and its matrix (cos, sin, -sin, cos).
void setRotation2D(gr::RenderState2D& state, float angle);

// Draws every entry that has a sprite with the composite's point at (x, y); each entry's
// pivot is set to the composite's point as seen from that entry's sprite.
void drawCompoEntries(gr::Context* context, const game::CompoSprite& compo, float x, float y);
