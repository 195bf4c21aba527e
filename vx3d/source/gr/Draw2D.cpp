/*
 * Turns 2D drawing calls into clip-space vertices and hands them to a RenderBatcher. place2D maps
 * logical points through the context's RenderState2D into clip space. isVisible2D, or the shorter
 * test in placeImageQuad, drops shapes that lie outside the clip square. vertexColor2D and
 * lineWidth2D supply the vertex colours and the drawn width. drawLine2D, fillRect2D and
 * drawImage2D each run that sequence, pick a shader by alpha and call batcher->render. Nothing
 * here keeps state: each call reads the render state afresh.
 */
#include "gr/Draw2D.h"

#include <cmath>

#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/Saturate.h"
#include "surface/SurfaceFormat.h"

namespace gr {

const float DEPTH_2D = 0.001f;

void place2D(const RenderState2D& state, int width, int height, float x, float y,
             const math::float2* offsets, int count, math::float3* out) {
  const float* r = state.rotation;
  const float px = state.pivot.x;
  const float py = state.pivot.y;
  // Maps logical pixels to clip units: x runs from 0..width onto -1..1, and y is negated so that
  // logical row 0 lands at clip +1. Example: width 640 and scale 1 turn X 320 into 320 * 2 / 640 -
  // 1 = 0, the centre.
  const float scaleX = 2.0f * state.scale.x / float(width);
  const float scaleY = -2.0f * state.scale.y / float(height);
  for (int i = 0; i < count; ++i) {
    // Each offset is taken relative to the pivot, multiplied by the 2x2 rotation (r[0], r[1] first
    // column; r[2], r[3] second), then moved back and translated.
    const float u = offsets[i].x - px;
    const float v = offsets[i].y - py;
    const float X = x + px + state.translation.x + r[0] * u + r[2] * v;
    const float Y = y + py + state.translation.y + r[1] * u + r[3] * v;
    out[i] = math::float3(X * scaleX - 1.0f, Y * scaleY + 1.0f, DEPTH_2D);
  }
}

// Needs count of at least 1, because points[0] seeds the bounds. Only the bounding box is tested,
// so a rotated shape whose box reaches the clip square counts as visible.
bool isVisible2D(const math::float3* points, int count) {
  float minX = points[0].x;
  float maxX = points[0].x;
  float minY = points[0].y;
  float maxY = points[0].y;
  for (int i = 1; i < count; ++i) {
    minX = std::fmin(minX, points[i].x);
    maxX = std::fmax(maxX, points[i].x);
    minY = std::fmin(minY, points[i].y);
    maxY = std::fmax(maxY, points[i].y);
  }
  return !(maxX < -1.0f || maxY < -1.0f || minX >= 1.0f || minY >= 1.0f);
}

bool placeImageQuad(const RenderState2D& state, int contextWidth, int contextHeight, float x,
                    float y, float width, float height, math::float3* corners) {
  // Written as a negated equality so that a NaN angle also takes the full rule.
  if (!(state.angle == 0.0f)) {
    const math::float2 offsets[4] = {math::float2(0.0f, 0.0f), math::float2(width, 0.0f),
                                     math::float2(0.0f, height), math::float2(width, height)};
    place2D(state, contextWidth, contextHeight, x, y, offsets, 4, corners);
    return isVisible2D(corners, 4);
  }
  // Rotation and pivot are not read on this path: only translation and scale place the edges.
  const float sx = state.scale.x;
  const float sy = state.scale.y;
  const float ax = 2.0f * sx / float(contextWidth);
  const float ay = -2.0f * sy / float(contextHeight);
  const float left = (x + state.translation.x) * ax - 1.0f;
  const float right = (x + state.translation.x + width) * ax - 1.0f;
  const float top = (y + state.translation.y) * ay + 1.0f;
  const float bottom = (y + state.translation.y + height) * ay + 1.0f;
  // A negative scale mirrors the quad, so the edges swap roles in the test.
  const float lowX = sx >= 0.0f ? left : right;
  const float highX = sx >= 0.0f ? right : left;
  const float highY = sy >= 0.0f ? top : bottom;
  const float lowY = sy >= 0.0f ? bottom : top;
  // Drops the quad when it lies wholly beyond one side. Example: scale 1 on a 640-wide context
  // with x 700 gives left = 700 * 2 / 640 - 1 ≈ 1.19, so lowX >= 1 and the quad is dropped.
  if (highX < -1.0f || lowX >= 1.0f || lowY > 1.0f || highY <= -1.0f) {
    return false;
  }
  corners[0] = math::float3(left, top, DEPTH_2D);
  corners[1] = math::float3(right, top, DEPTH_2D);
  corners[2] = math::float3(left, bottom, DEPTH_2D);
  corners[3] = math::float3(right, bottom, DEPTH_2D);
  return true;
}

void getColorF(uint32_t colour, float* rgba) {
  const SurfaceFormat floats(SurfaceFormat::A32B32G32R32F);
  floats.copyPixels(rgba, SurfaceFormat(), nullptr, SurfaceFormat(SurfaceFormat::A8R8G8B8), &colour,
                    SurfaceFormat(), nullptr, 1);
}

// Example: 0x80FF0000 gives red 1 and alpha 128/255, so the result is (255, 0, 0, 128).
math::float4 vertexColor2D(uint32_t colour) {
  float rgba[4];
  getColorF(colour, rgba);
  return math::float4(rgba[0] * 255.0f, rgba[1] * 255.0f, rgba[2] * 255.0f, rgba[3] * 255.0f);
}

// Example: width 3 and scale (2, 0.5). A horizontal line (nx 1, ny 0) gives 3 * 0.5 = 1.5,
// truncated to 1. A vertical line gives 3 * 2 = 6.
int lineWidth2D(const RenderState2D& state, int x0, int y0, int x1, int y1, int width) {
  // In double: the difference of two ints may not fit an int.
  const double dx = double(x1) - double(x0);
  const double dy = double(y1) - double(y0);
  const double length = std::sqrt(dx * dx + dy * dy);
  const double nx = dx / length;
  const double ny = dy / length;
  const float drawn =
      float(width) * (state.scale.y * float(nx * nx) + state.scale.x * float(ny * ny));
  const int result = lang::saturatedInt(drawn);
  // A line never vanishes: a width below 1, including one from a zero or negative scale, becomes
  // 1.
  return result < 1 ? 1 : result;
}

namespace {

Shader* plainShaderFor(const RenderState2D& state, uint32_t colour, Shader* plain,
                       Shader* plainAlpha) {
  // The colour's alpha is its top byte. plain is chosen only when both that byte and the state's
  // alpha are fully opaque.
  return (colour >> 24) == 0xFF && state.alpha == 1.0f ? plain : plainAlpha;
}

}  // namespace

void drawLine2D(Context* context, RenderBatcher* batcher, Shader* plain, Shader* plainAlpha,
                uint32_t colour, int x0, int y0, int x1, int y1, int width) {
  // Zero-length lines draw nothing. This also keeps lineWidth2D from dividing by a zero length.
  if (x0 == x1 && y0 == y1) {
    return;
  }
  const RenderState2D& state = context->getRenderState2D();
  const math::float2 offsets[2] = {
      math::float2(0.0f, 0.0f),
      math::float2(float(double(x1) - double(x0)), float(double(y1) - double(y0)))};
  math::float3 points[2];
  place2D(state, context->width(), context->height(), float(x0), float(y0), offsets, 2, points);
  if (!isVisible2D(points, 2)) {
    return;
  }
  const math::float4 c = vertexColor2D(colour);
  const math::float4 colours[2] = {c, c};
  batcher->render(RenderBatcher::TYPE_LINE, plainShaderFor(state, colour, plain, plainAlpha),
                  points, nullptr, colours, nullptr, lineWidth2D(state, x0, y0, x1, y1, width));
}

void fillRect2D(Context* context, RenderBatcher* batcher, Shader* plain, Shader* plainAlpha,
                uint32_t colour, int x, int y, int width, int height) {
  const RenderState2D& state = context->getRenderState2D();
  const float w = float(width);
  const float h = float(height);
  const math::float2 offsets[4] = {math::float2(0.0f, 0.0f), math::float2(w, 0.0f),
                                   math::float2(0.0f, h), math::float2(w, h)};
  math::float3 corners[4];
  // Rectangles always take the full rule, even when unrotated, unlike images.
  place2D(state, context->width(), context->height(), float(x), float(y), offsets, 4, corners);
  if (!isVisible2D(corners, 4)) {
    return;
  }
  const math::float4 c = vertexColor2D(colour);
  const math::float4 colours[4] = {c, c, c, c};
  batcher->render(RenderBatcher::TYPE_RECT, plainShaderFor(state, colour, plain, plainAlpha),
                  corners, nullptr, colours, nullptr, 1);
}

void drawImage2D(Context* context, RenderBatcher* batcher, Shader* sprite, Shader* spriteAlpha,
                 Image* image, float x, float y, float width, float height,
                 const math::float2* uv) {
  const RenderState2D& state = context->getRenderState2D();
  math::float3 corners[4];
  if (!placeImageQuad(state, context->width(), context->height(), x, y, width, height, corners)) {
    return;
  }
  const Texture* texture = image->getTexture();
  const bool alpha =
      (texture ? texture->format() : image->format()).hasAlpha() || state.alpha < 1.0f;
  // No colours are passed, so the batcher appends no diffuse values for this quad.
  batcher->render(RenderBatcher::TYPE_IMAGE, alpha ? spriteAlpha : sprite, corners, uv, nullptr,
                  image, 1);
}

void sourceRectUV(int srcX, int srcY, int srcWidth, int srcHeight, int textureWidth,
                  int textureHeight, math::float2* uv) {
  const float tw = float(textureWidth);
  const float th = float(textureHeight);
  const float left = float(srcX) / tw;
  const float top = float(srcY) / th;
  // The sum is taken in double so that large values do not overflow int. Example: source 16, 0, 16
  // x 16 on a 64 x 64 texture gives u 0.25..0.5 and v 0..0.25.
  const float right = float(double(srcX) + srcWidth) / tw;
  const float bottom = float(double(srcY) + srcHeight) / th;
  uv[0] = math::float2(left, top);
  uv[1] = math::float2(right, top);
  uv[2] = math::float2(left, bottom);
  uv[3] = math::float2(right, bottom);
}

}  // namespace gr
