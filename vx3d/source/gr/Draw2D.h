#pragma once

// The placement, visibility, colour and line-width rules that every 2D drawing
// operation of every back end applies before it hands a shape to the 2D batcher. One
// copy here, so the OpenGL back ends and the test context place shapes identically.

#include <cstdint>

#include "gr/RenderBatcher.h"
#include "gr/RenderState2D.h"
#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"

namespace gr {

class Context;
class Image;
class Shader;

// Depth of every 2D vertex in clip space.
extern const float DEPTH_2D;

// Places shape points given as offsets from (x, y) with the full rule (rotation about
// the pivot, translation, then the scale of the final position) into clip space on a
// width x height logical surface.
void place2D(const RenderState2D& state, int width, int height, float x, float y,
             const math::float2* offsets, int count, math::float3* out);

// False when the points lie wholly outside the clip square: largest x or y below -1, or
// smallest x or y at 1 or more.
bool isVisible2D(const math::float3* points, int count);

// The four corners (top-left, top-right, bottom-left, bottom-right) of an image quad of
// width x height at (x, y): the full rule when the state's angle is not exactly 0 (NaN
// counts as not 0), the short unrotated form otherwise. False when the quad is dropped.
bool placeImageQuad(const RenderState2D& state, int contextWidth, int contextHeight, float x,
                    float y, float width, float height, math::float3* corners);

// Red, green, blue and alpha of a 0xAARRGGBB colour in 0..1.
void getColorF(uint32_t colour, float* rgba);
// The same scaled to 0..255: the form vertex colours travel to the batcher in.
math::float4 vertexColor2D(uint32_t colour);

// The drawn width of a line from (x0, y0) to (x1, y1): width * (sy * nx^2 + sx * ny^2)
// for the unit direction (nx, ny) and the state's scale, truncated (saturating) and at
// least 1.
int lineWidth2D(const RenderState2D& state, int x0, int y0, int x1, int y1, int width);

// The shared drawLine2D and fillRect2D of the back ends: placement, visibility, colours,
// shader choice (plain when the colour's alpha and the state's alpha are both exactly
// 1, plainAlpha otherwise) and the hand-over to the batcher.
void drawLine2D(Context* context, RenderBatcher* batcher, Shader* plain, Shader* plainAlpha,
                uint32_t colour, int x0, int y0, int x1, int y1, int width);
void fillRect2D(Context* context, RenderBatcher* batcher, Shader* plain, Shader* plainAlpha,
                uint32_t colour, int x, int y, int width, int height);

// The shared draw of an image quad: placement and visibility by placeImageQuad, then
// the batcher gets the four corners with uv, no colours and line width 1. The shader is
// spriteAlpha when the texture's format has alpha or the state's alpha is below 1.
void drawImage2D(Context* context, RenderBatcher* batcher, Shader* sprite, Shader* spriteAlpha,
                 Image* image, float x, float y, float width, float height, const math::float2* uv);
// Texture coordinates of the source rectangle of an image, divided by the size of its
// texture (textureWidth x textureHeight), corners in quad order.
void sourceRectUV(int srcX, int srcY, int srcWidth, int srcHeight, int textureWidth,
                  int textureHeight, math::float2* uv);

}  // namespace gr
