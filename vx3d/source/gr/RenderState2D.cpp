/*
 * Sets the defaults that assigning a default-constructed 2D render state restores.
 */
#include "gr/RenderState2D.h"

namespace gr {

// Rotation starts as identity with angle 0, so images skip it, and blending starts as one and one
// minus source alpha.
RenderState2D::RenderState2D()
    : clipRect(-32000, -32000, 32000, 32000),
      rotation{1.0f, 0.0f, 0.0f, 1.0f},
      translation(0.0f, 0.0f),
      scale(1.0f, 1.0f),
      pivot(0.0f, 0.0f),
      origin(0.0f, 0.0f),
      alpha(1.0f),
      angle(0.0f),
      enabled(true),
      srcBlend(1),
      dstBlend(5) {}

}  // namespace gr
