/*
 * Supplies the non-virtual parts of the rendering context: resetting the statistics, the scene
 * bracket, platform names and the aspect ratio. It also holds the orientation maths the back ends
 * use. Logical rectangles become window rectangles, window points become logical points, and
 * projections get the rotation that setProjection puts before them.
 */
#include "gr/Context.h"

#include "lang/Math.h"
#include "math/float3x3.h"

namespace gr {

namespace {

// A pure rotation about +z by the angle: a 3x3 axis-angle rotation with zero translation.
math::float4x4 rotationAboutZ(float angle) {
  return math::float4x4(math::float3x3(math::float3(0.0f, 0.0f, 1.0f), angle),
                        math::float3(0.0f, 0.0f, 0.0f));
}

const char* const UNKNOWN_PLATFORM = "unknown";

}  // namespace

const math::float4x4 rot90 = rotationAboutZ(-lang::Math::PI / 2.0f);
const math::float4x4 rot180 = rotationAboutZ(lang::Math::PI);
const math::float4x4 rot270 = rotationAboutZ(lang::Math::PI / 2.0f);

const char* const Context::PLATFORM_NAME[PLATFORM_COUNT] = {"dx",    "egl", "psp", "sw",    "n3d",
                                                            "gles2", "gl1", "gl2", "openvg"};

const char* const Context::PLATFORM_DESC[PLATFORM_COUNT] = {
    "DirectX",       "OpenGL ES 1.1", "Playstation Portable", "Software Renderer", "Nokia N3D",
    "OpenGL ES 2.0", "OpenGL 1.4",    "OpenGL 2.0",           "OpenVG 1.1"};

void Context::Statistics::reset() {
  vertexCount = 0;
  triangleCount = 0;
  drawCount = 0;
  imageDrawCount = 0;
  imageBatchCount = 0;
  textureMemory = 0;
  textureCount = 0;
  imageMemory = 0;
  imageCount = 0;
}

Context::RenderScene::RenderScene(Context* context) : m_context(context) {
  m_context->beginScene();
}

Context::RenderScene::~RenderScene() {
  m_context->endScene();
}

Context::~Context() = default;

void Context::hibernateContext() {}

void Context::resumeContext() {}

float Context::aspect() const {
  // A zero height gives infinity, or NaN when the width is 0 as well, rather than an error.
  return float(width()) / float(height());
}

const char* Context::getString(PlatformType platform) {
  // The range check keeps values outside the enumeration, PLATFORM_COUNT among them, from indexing
  // past the tables.
  return platform >= 0 && platform < PLATFORM_COUNT ? PLATFORM_NAME[platform] : UNKNOWN_PLATFORM;
}

const char* Context::getDescription(PlatformType platform) {
  return platform >= 0 && platform < PLATFORM_COUNT ? PLATFORM_DESC[platform] : UNKNOWN_PLATFORM;
}

void Context::transformPointToScreen(int& x, int& y) const {
  // Passes the logical width and height, which for ROT90 and ROT270 are the window's height and
  // width.
  windowToLogicalPoint(x, y, orientation(), width(), height());
}

const math::float4x4& orientationRotation(Context::OrientationType orientation) {
  static const math::float4x4 identity(1.0f);
  switch (orientation) {
    case Context::ORIENTATION_ROT90:
      return rot90;
    case Context::ORIENTATION_ROT180:
      return rot180;
    case Context::ORIENTATION_ROT270:
      return rot270;
    default:
      return identity;
  }
}

Rect logicalToWindowRect(const Rect& rect, Context::OrientationType orientation, int width,
                         int height) {
  const int l = rect.left();
  const int t = rect.top();
  const int r = rect.right();
  const int b = rect.bottom();
  // Example: logical size 320 by 480 under ROT90, with left 10, top 20, right 30 and bottom 40,
  // gives left 440 (480 - 40), top 10, right 460 (480 - 20) and bottom 30.
  switch (orientation) {
    case Context::ORIENTATION_ROT90:
      return Rect(height - b, l, height - t, r);
    case Context::ORIENTATION_ROT180:
      return Rect(width - r, height - b, width - l, height - t);
    case Context::ORIENTATION_ROT270:
      return Rect(t, width - r, b, width - l);
    default:
      return rect;
  }
}

void windowToLogicalPoint(int& x, int& y, Context::OrientationType orientation, int width,
                          int height) {
  // Copied first, because x and y are overwritten in turn.
  const int wx = x;
  const int wy = y;
  switch (orientation) {
    case Context::ORIENTATION_ROT90:
      // Example: with logical height 480, window point (100, 50) becomes logical (50, 380). That
      // is the inverse of the ROT90 rectangle mapping, where 480 - 380 gives back 100.
      x = wy;
      y = height - wx;
      break;
    case Context::ORIENTATION_ROT180:
      x = width - wx;
      y = height - wy;
      break;
    case Context::ORIENTATION_ROT270:
      x = width - wy;
      y = wx;
      break;
    default:
      break;
  }
}

}  // namespace gr
