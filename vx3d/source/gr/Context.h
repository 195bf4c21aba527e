#pragma once

// The abstract rendering device. Everything that draws goes through one context: the
// resource factories, the immediate 2D drawing operations and their render state, the
// viewport, clip rectangle, render target, projection and display orientation, clearing
// and presenting. The OpenGL back ends (gr::GL_Context, gr::GL1_Context) implement it;
// tests use a recording context that logs what it is asked to draw.
//
// Logical coordinates are those of all drawing: x to the right and y downward from the
// top-left corner of the surface as rotated by the orientation, width() by height().
// Colours of the 2D operations and of clear are 0xAARRGGBB.

#include <cstdint>

#include "gr/Primitive.h"
#include "gr/Rect.h"
#include "gr/RenderState2D.h"
#include "gr/VertexFormat.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float2.h"
#include "math/float4.h"
#include "math/std/float3x4.h"
#include "math/std/float4x4.h"
#include "surface/SurfaceFormat.h"

namespace gr {

class CubeTexture;
class Image;
class Palette;
class Shader;
class Texture;

class Context : public lang::Object {
 public:
  // Work done since the last reset; the game resets it once per frame after present.
  class Statistics {
   public:
    Statistics() { reset(); }
    void reset();

    // Primitive draws: vertices of the drawn range, triangles, draw calls.
    int vertexCount;
    int triangleCount;
    int drawCount;
    // Image quads handed to the 2D batcher, and batches of them it drew.
    int imageDrawCount;
    int imageBatchCount;
    // Bytes and number of textures and images created.
    int textureMemory;
    int textureCount;
    int imageMemory;
    int imageCount;
  };

  // Rotation of the drawing surface against the window.
  enum OrientationType : int {
    ORIENTATION_NONE = 0,
    // Logical width and height are the window's height and width.
    ORIENTATION_ROT90 = 1,
    ORIENTATION_ROT180 = 2,
    ORIENTATION_ROT270 = 3,
  };

  enum PlatformType : int {
    PLATFORM_DX = 0,
    PLATFORM_EGL,
    PLATFORM_PSP,
    PLATFORM_SW,
    PLATFORM_N3D,
    PLATFORM_GLES2,
    PLATFORM_GL1,
    PLATFORM_GL2,
    PLATFORM_OPENVG,
    PLATFORM_COUNT
  };

  // Short names ("gl2") and descriptions ("OpenGL 2.0") by PlatformType.
  static const char* const PLATFORM_NAME[PLATFORM_COUNT];
  static const char* const PLATFORM_DESC[PLATFORM_COUNT];

  // Bits passed when creating textures and primitives.
  enum UsageFlags {
    USAGE_STATIC = 0x02,
    // Client memory: the pooled primitives of getDynamicPrimitive.
    USAGE_DYNAMIC = 0x04,
    // A texture with a frame buffer and depth buffer; projections set while it is the
    // target are rotated by the orientation.
    USAGE_RENDERTARGET = 0x08,
    // A render target whose projections are used unrotated.
    USAGE_RENDERTARGET_NOROTATE = 0x10,
  };

  // The scene bracket: holds a reference to the context, calls beginScene now and
  // endScene when it goes out of scope.
  class RenderScene {
   public:
    explicit RenderScene(Context* context);
    ~RenderScene();

    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

   private:
    lang::Ptr<Context> m_context;
  };

  Statistics statistics;

  Context() : m_textureShadowing(false) {}
  ~Context() override;

  virtual Shader* createShader(const lang::String& name, int flags) = 0;
  virtual Palette* createPalette(int entries) = 0;
  // Loads an image file with all its mip levels into a texture named after the file.
  virtual Texture* createTexture(const lang::String& filename) = 0;
  // mipLevels is the index of the last level (0: the top level only).
  virtual Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
                                 Palette* palette, int usage) = 0;
  virtual CubeTexture* createCubeTexture(const lang::String& filename) = 0;
  virtual Image* createImage(const lang::String& filename) = 0;
  virtual Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format,
                             Palette* palette) = 0;
  virtual Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format,
                                     int vertices, int indices, UsageFlags usage) = 0;
  // A pooled primitive with at least this room, owned by the context and reused by later
  // calls: fill and draw it at once and keep no reference.
  virtual Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format,
                                         int vertices, int indices) = 0;
  virtual void begin2D() = 0;
  virtual void end2D() = 0;
  // A line of the given width in logical pixels, placed by the 2D render state.
  virtual void drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) = 0;
  virtual void drawLine2D(uint32_t colour, int* points, int count, int width) = 0;
  virtual void drawCircle2D(uint32_t colour, int x, int y, int radius, int width) = 0;
  virtual void fillTriangle2D(uint32_t colour, int x0, int y0, int x1, int y1, int x2, int y2) = 0;
  virtual void fillRect2D(uint32_t colour, int x, int y, int width, int height) = 0;
  virtual void fillCircle2D(uint32_t colour, int x, int y, int radius) = 0;
  virtual void texturizeTriangle2D(Image* image, const math::float4& mapping, int x0, int y0,
                                   int x1, int y1, int x2, int y2) = 0;
  virtual void texturizeRect2D(Image* image, const math::float4& mapping, int x, int y, int width,
                               int height) = 0;
  virtual void texturizeCircle2D(Image* image, const math::float4& mapping, int x, int y,
                                 int radius) = 0;
  // For reading and changing in place.
  virtual RenderState2D& getRenderState2D() = 0;
  // The rectangle last given to setViewport, in logical pixels.
  virtual const Rect& viewport() const = 0;
  virtual SurfaceFormat surfaceFormat() const = 0;
  // Logical sizes: the window's height and width for orientations 1 and 3.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual int nativeWidth() const = 0;
  virtual int nativeHeight() const = 0;
  virtual float time() const = 0;
  virtual const math::float3x4& customModelTransform() const = 0;
  virtual bool customModelTransformEnabled() const = 0;
  // The projection in force, orientation rotation included.
  virtual const math::float4x4& projectionTransform() const = 0;
  virtual const math::float2& getFovScaleBias() const = 0;
  virtual PlatformType platform() const = 0;
  virtual OrientationType orientation() const = 0;
  virtual bool ready() const = 0;
  // Folder that built-in shaders are looked up in.
  virtual const lang::String& shaderPath() const = 0;
  virtual void setRenderState2D(const RenderState2D& state) = 0;
  virtual void setViewport(const Rect& rect) = 0;
  // Logical scissor rectangle; scissoring is on from the first call.
  virtual void setClipRect(const Rect& rect) = 0;
  // Null returns to the window. Sets the viewport to the whole target.
  virtual void setRenderTarget(Texture* target) = 0;
  virtual void setWireframeEnabled(bool enabled) = 0;
  // Resets the viewport to the whole logical surface when the orientation changes.
  virtual void setOrientation(OrientationType orientation) = 0;
  virtual void setFovScaleBias(const math::float2& fovScaleBias) = 0;
  virtual void setCustomModelTransform(const math::float3x4& transform) = 0;
  virtual void setCustomModelTransformEnabled(bool enabled) = 0;
  virtual void setPerspectiveProjection(float horizontalFov, float front, float back,
                                        float aspect) = 0;
  // The identity: 2D drawing produces clip-space positions already.
  virtual void setOrthographicProjection() = 0;
  // Stored pre-rotated by the orientation.
  virtual void setProjection(const math::float4x4& projection) = 0;
  virtual void setTime(float time) = 0;
  virtual void setShaderPath(const lang::String& path) = 0;
  // The window size changed: stores it and resets the viewport, unless it is the same.
  virtual void reset(int width, int height) = 0;
  virtual void setNativeSize(int width, int height) = 0;
  virtual void beginScene() = 0;
  virtual void endScene() = 0;
  virtual void reloadShaders() = 0;
  // Draws whatever the 2D batcher still holds and shows the frame.
  virtual void present() = 0;
  // Clears the chosen buffers inside the current 2D clip rectangle.
  virtual void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) = 0;
  virtual void capture(const lang::String& filename) = 0;
  virtual void flipWindingOrder() = 0;
  // Empty here.
  virtual void hibernateContext();
  // Empty here.
  virtual void resumeContext();

  // width() / height() as floats.
  float aspect() const;
  // The PLATFORM_NAME and PLATFORM_DESC entries; values outside 0..8 give "unknown".
  static const char* getString(PlatformType platform);
  static const char* getDescription(PlatformType platform);
  const char* platformString() const { return getString(platform()); }

  // A point in window pixels (top-left origin, y downward) into logical coordinates,
  // in place.
  void transformPointToScreen(int& x, int& y) const;

  // While set, textures keep a copy of every block written so that resumeContext can
  // rebuild them.
  void enableTextureShadowing(bool enabled) { m_textureShadowing = enabled; }
  bool isTextureShadowingEnabled() const { return m_textureShadowing; }

 private:
  bool m_textureShadowing;
};

// The projection pre-rotations of the orientations: about the z axis by -pi/2 (90),
// pi (180) and +pi/2 (270), no translation.
extern const math::float4x4 rot90;
extern const math::float4x4 rot180;
extern const math::float4x4 rot270;

// The rotation setProjection puts before a projection for an orientation; the identity
// for ORIENTATION_NONE (and for values outside the enumeration).
const math::float4x4& orientationRotation(Context::OrientationType orientation);

// A logical rectangle as the window rectangle under the orientation; width and height
// are the logical sizes. The back ends map viewports and clip rectangles with it.
Rect logicalToWindowRect(const Rect& rect, Context::OrientationType orientation, int width,
                         int height);

// A window point into logical coordinates (the inverse of the rectangle mapping).
void windowToLogicalPoint(int& x, int& y, Context::OrientationType orientation, int width,
                          int height);

}  // namespace gr
