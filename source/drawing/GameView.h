#pragma once

// The view the game world is drawn through: the camera's top left corner in world units,
// the world scale (screen pixels per world unit) and the physics simulation scale (world
// units per physics unit). The renderer makes one from what the scripts set; the world
// pass, the aiming stream and the particles draw through it.

#include "math/float2.h"

struct GameView {
  math::float2 topLeft{0, 0};
  float worldScale = 1;
  float physicsScale = 1;

  math::float2 worldToScreenTransform(float x, float y) const;
  math::float2 physicsToWorldTransform(float x, float y) const;
  math::float2 physicsToScreenTransform(float x, float y) const;

  // Whether a box of half-size w x h about the screen point (x, y) overlaps a screen of
  // the given size enlarged by a tenth on each side; w or h 0 takes the screen's size.
  static bool isScreenBoxOnScreen(float x, float y, float w, float h,
                                  const math::float2& screenSize);
  // The same test for a box about a physics position.
  bool isObjectInsideScreen(float x, float y, float w, float h,
                            const math::float2& screenSize) const;
  // The same test for a theme sprite's layer position: layer units scaled by the physics
  // simulation scale are world units.
  bool isLayerPointOnScreen(float x, float y, float w, float h,
                            const math::float2& screenSize) const;
};
