/*
 * Converts points between physics, world and screen space: a physics value times physicsScale is
 * in world units, and a world value minus the camera's top left, times worldScale, is in screen
 * pixels. Each on-screen test ends in one box check done in screen pixels.
 */
#include "drawing/GameView.h"

math::float2 GameView::worldToScreenTransform(float x, float y) const {
  return math::float2((x - topLeft.x) * worldScale, (y - topLeft.y) * worldScale);
}

math::float2 GameView::physicsToWorldTransform(float x, float y) const {
  return math::float2(x * physicsScale, y * physicsScale);
}

math::float2 GameView::physicsToScreenTransform(float x, float y) const {
  const math::float2 world = physicsToWorldTransform(x, y);
  return worldToScreenTransform(world.x, world.y);
}

bool GameView::isScreenBoxOnScreen(float x, float y, float w, float h,
                                   const math::float2& screenSize) {
  const float width = screenSize.x;
  const float height = screenSize.y;
  if (w == 0 || h == 0) {
    w = width;
    h = height;
  }
  // The box must lie wholly inside the enlarged screen. Example: on a screen 800 wide, x 840 with
  // w 30 passes because 870 < 880, but w 40 fails because 880 is not < 880.
  return x - w > -1.1f * width && x + w < 1.1f * width && y - h > -1.1f * height &&
         y + h < 1.1f * height;
}

bool GameView::isObjectInsideScreen(float x, float y, float w, float h,
                                    const math::float2& screenSize) const {
  const math::float2 screen = physicsToScreenTransform(x, y);
  return isScreenBoxOnScreen(screen.x, screen.y, w, h, screenSize);
}

bool GameView::isLayerPointOnScreen(float x, float y, float w, float h,
                                    const math::float2& screenSize) const {
  return isScreenBoxOnScreen((x * physicsScale - topLeft.x) * worldScale,
                             (y * physicsScale - topLeft.y) * worldScale, w, h, screenSize);
}
