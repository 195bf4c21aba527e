#pragma once

// The full-screen quad of post-processing: the render pipes of the scene library and the
// game's compositor draw their effects with it.

#include "gr/Primitive.h"
#include "lang/Ptr.h"

namespace gr {

class Context;
class Shader;
class Texture;

// A triangle strip of four vertices covering clip space at depth 0.001, its texture
// coordinates running up the target; on the dx platform they are offset by half a texel
// of a width x height target and run down it.
lang::Ptr<Primitive> createOverlayPrimitive(Context* context, int width, int height);

// Draws the quad with the shader in every pass, the texture (when not null) bound as
// "BASEMAP".
void renderOverlay(Primitive* quad, Shader* shader, Texture* texture);

}  // namespace gr
