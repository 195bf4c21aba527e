#pragma once

// The current 2D render state of a context: where 2D drawing is clipped, how shapes are
// placed (rotation about a pivot, translation, then scale of the final position), the
// opacity multiplied into everything drawn, and the blend factors of software blitting.
// Callers change it in place through Context::getRenderState2D and restore the defaults
// by assigning a default-constructed record.

#include "gr/Rect.h"
#include "math/float2.h"

namespace gr {

class RenderState2D {
 public:
  RenderState2D();

  // Clip rectangle of 2D drawing in logical pixels; the batcher applies it per batch.
  Rect clipRect;
  // Linear part of the placement: for a rotation by angle a, cos a, sin a, -sin a, cos a.
  float rotation[4];
  math::float2 translation;
  // Multiplies the final logical position, translation included.
  math::float2 scale;
  // Point of the shape, relative to its position, about which the rotation turns.
  math::float2 pivot;
  // Set by the contexts; nothing in the renderer reads it.
  math::float2 origin;
  // Opacity multiplied into everything drawn (the shaders' ALPHA_FACTOR).
  float alpha;
  // The angle, in radians, that rotation was built from; images skip the rotation when
  // it is exactly 0.
  float angle;
  // Set by the contexts; nothing in the renderer reads it.
  bool enabled;
  // Blend factors of software blitting (0 zero, 1 one, 4 source alpha, 5 one minus
  // source alpha).
  int srcBlend;
  int dstBlend;
};

}  // namespace gr
