#pragma once

// What the two OpenGL contexts (gr::GL_Context, gr::GL1_Context) share: the window,
// viewport, orientation and projection bookkeeping, the 2D render state, the four built-in
// 2D shaders (under the names each back end gives them), the triangle-sorting buffer,
// texture, image and palette creation with their statistics, the list of live textures
// that hibernation releases and resumption restores, the format a texture is stored in
// and the pool of primitives lent to the 2D batcher. A back end adds its OpenGL state
// cache, its shaders and primitives and the OpenGL calls of viewport, clipping,
// projection, clearing and render targets; its texture, image and palette classes are
// made through the creation hooks, which GLCore_ContextOf implements for it.
//
// Nothing that runs per sprite goes through a virtual call of this class: images reach
// the batcher and the sprite shaders through plain members.

#include <GL/glew.h>

#include "gr/Context.h"
#include "gr/RenderBatcher.h"
#include "gr/SortBuffer.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GLCore_Texture;

class GLCore_Context : public Context {
 public:
  typedef void (*PresentCallback)();

  // How a texture's format is chosen for a picture format OpenGL has no transfer for.
  enum FormatRule {
    // Kept as it is (the fixed-function back end: such a texture shows nothing).
    KEEP_OTHER_FORMATS,
    // P4 becomes A8B8G8R8; a format the pixel conversion can write becomes 8 bits per
    // channel, with alpha when it has it; any other is refused (the OpenGL 2.0 back end).
    CONVERT_OTHER_FORMATS,
  };

  // The built-in 2D shaders' names, joined to the shader path when first used.
  struct BuiltInShaderNames {
    const char* plain;
    const char* plainAlpha;
    const char* sprite;
    const char* spriteAlpha;
  };

  Palette* createPalette(int entries) override;
  Texture* createTexture(const lang::String& filename) override;
  // The format is chosen by textureFormat; the palette is not kept, as palettised
  // pictures become direct colour. Counted in the statistics and kept in the live list.
  Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
                         Palette* palette, int usage) override;
  // Throws gr::GraphicsException "Cube textures not supported".
  CubeTexture* createCubeTexture(const lang::String& filename) override;
  Image* createImage(const lang::String& filename) override;
  // The format is chosen by textureFormat; counted in the statistics.
  Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format,
                     Palette* palette) override;

  // The first pooled primitive of this type and vertex format with room for vertices and
  // indices; else a new one from createPrimitive (usage USAGE_DYNAMIC) with both rounded
  // up to multiples of 32, so slightly larger batches reuse it, added to the pool. The
  // pool keeps its primitives for the life of the context.
  Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                 int indices) override;

  void begin2D() override {}
  void end2D() override {}
  void drawLine2D(uint32_t, int*, int, int) override {}
  void drawCircle2D(uint32_t, int, int, int, int) override {}
  void fillTriangle2D(uint32_t, int, int, int, int, int, int) override {}
  void fillCircle2D(uint32_t, int, int, int) override {}
  void texturizeTriangle2D(Image*, const math::float4&, int, int, int, int, int, int) override {}
  void texturizeCircle2D(Image*, const math::float4&, int, int, int) override {}

  RenderState2D& getRenderState2D() override { return m_renderState; }
  const Rect& viewport() const override { return m_viewport; }
  SurfaceFormat surfaceFormat() const override { return SurfaceFormat::R5G6B5; }
  int width() const override;
  int height() const override;
  int nativeWidth() const override { return m_nativeWidth; }
  int nativeHeight() const override { return m_nativeHeight; }
  float time() const override { return m_time; }
  const math::float3x4& customModelTransform() const override { return m_customModelTransform; }
  bool customModelTransformEnabled() const override { return m_customModelTransformEnabled; }
  const math::float4x4& projectionTransform() const override { return m_projection; }
  const math::float2& getFovScaleBias() const override { return m_fovScaleBias; }
  OrientationType orientation() const override { return m_orientation; }
  bool ready() const override { return true; }
  const lang::String& shaderPath() const override { return m_shaderPath; }

  void setRenderState2D(const RenderState2D& state) override { m_renderState = state; }
  // Flushes the 2D batch, binds the target's frame buffer (the window's for null) where
  // the back end has frame buffers, and sets the viewport to the whole target.
  void setRenderTarget(Texture* target) override;
  void setWireframeEnabled(bool) override {}
  void setOrientation(OrientationType orientation) override;
  void setFovScaleBias(const math::float2& fovScaleBias) override { m_fovScaleBias = fovScaleBias; }
  void setCustomModelTransform(const math::float3x4& transform) override {
    m_customModelTransform = transform;
  }
  void setCustomModelTransformEnabled(bool enabled) override {
    m_customModelTransformEnabled = enabled;
  }
  void setPerspectiveProjection(float horizontalFov, float front, float back,
                                float aspect) override;
  void setOrthographicProjection() override;
  void setTime(float time) override { m_time = time; }
  void setShaderPath(const lang::String& path) override { m_shaderPath = path; }
  void reset(int width, int height) override;
  void setNativeSize(int width, int height) override {
    m_nativeWidth = width;
    m_nativeHeight = height;
  }
  void beginScene() override {}
  void endScene() override {}
  void present() override;
  void capture(const lang::String&) override {}
  // With texture shadowing on: unbinds every texture unit and deletes the OpenGL objects
  // of every live texture, keeping their recorded uploads.
  void hibernateContext() override;
  // With texture shadowing on: allocates every live texture again and replays its uploads.
  void resumeContext() override;

  // Drops every entry of the live-texture list that is texture; textures call it when
  // they go.
  void removeTexture(Texture* texture);
  int liveTextureCount() const { return m_textures.size(); }
  int dynamicPrimitiveCount() const { return m_dynamicPrimitives.size(); }

  // The built-in 2D shaders, made by createShader on first use and kept for the life of
  // the context.
  Shader* getPlainShader();
  Shader* getPlainAlphaShader();
  Shader* getSpriteShader();
  Shader* getSpriteAlphaShader();

  // The 2D batcher, as the shared 2D drawing sees it.
  RenderBatcher* batcher2D() const { return m_batcher2D; }

  // Red, green, blue and alpha in 0..1 of a 0xAARRGGBB colour.
  static void getColorF(uint32_t colour, float* rgba);

  // The format a texture of format is stored in: R8G8B8 as B8G8R8; A8R8G8B8, P8 and the
  // block-compressed formats the pixel conversion decodes (DXT1, DXT3, DXT5, ETC1) as
  // A8B8G8R8; a format OpenGL takes byte for byte as it is; any other by rule. Throws
  // gr::GraphicsException "Unsupported texture format: {0}" for a format rule refuses.
  static SurfaceFormat textureFormat(const SurfaceFormat& format, FormatRule rule);

  // The current render target; null is the window.
  Texture* renderTarget() const { return m_renderTarget; }
  GLenum frontFace() const { return m_frontFace; }
  SortBuffer& sortBuffer() { return m_sortBuffer; }

  void printGPUMemoryStatistics() {}
  void createBackBuffer() {}
  void releaseBackBuffer() {}

 protected:
  // batcher is the back end's own 2D batcher, which may still be unconstructed: it is
  // only stored here. Makes no OpenGL call.
  GLCore_Context(int width, int height, OrientationType orientation, PresentCallback present,
                 RenderBatcher* batcher, const BuiltInShaderNames& shaderNames,
                 FormatRule formatRule);
  ~GLCore_Context() override;

  // Prints the OpenGL vendor, renderer and version and loads the OpenGL entry points.
  // Throws gr::GraphicsException "glewInit failed! Reason: {0}".
  static void initGLEW();

  // The objects of the back end, with the format already chosen by textureFormat.
  virtual GLCore_Texture* newTexture(int width, int height, int mipLevels,
                                     const SurfaceFormat& format, int usage) = 0;
  virtual Image* newImage(int width, int height, int mipLevels, const SurfaceFormat& format,
                          Palette* palette) = 0;
  virtual Palette* newPalette(int entries) = 0;
  // Binds the frame buffer framebuffer (0: the window's) where the back end can.
  virtual void bindFramebuffer(GLuint framebuffer) = 0;
  // Binds no texture on every unit of the back end's state cache, ending on unit 0.
  virtual void unbindTextureUnits() = 0;

  // The start of clear: flushes the 2D batch, clips to the 2D clip rectangle and returns
  // the OpenGL buffer bits to clear; rgba gets the colour in 0..1.
  GLbitfield beginClear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil,
                        float* rgba);
  // A logical rectangle as OpenGL's bottom-up window rectangle (x, y, x + w, y + h),
  // through the orientation unless a render target is set.
  Rect toDeviceRect(const Rect& rect) const;
  // Drops the built-in shaders and the pooled primitives; the back end's destructor calls
  // it once its batcher is reset, before it releases its own shaders.
  void releaseCoreResources();

  SortBuffer m_sortBuffer;
  RenderState2D m_renderState;
  math::float4x4 m_projection;
  math::float3x4 m_customModelTransform;
  Rect m_viewport;
  int m_windowWidth;
  int m_windowHeight;
  int m_nativeWidth;
  int m_nativeHeight;
  GLenum m_frontFace;
  bool m_customModelTransformEnabled;
  OrientationType m_orientation;
  Texture* m_renderTarget;
  float m_time;
  math::float2 m_fovScaleBias;
  lang::String m_shaderPath;

 private:
  GLCore_Context(const GLCore_Context&) = delete;
  GLCore_Context& operator=(const GLCore_Context&) = delete;

  Shader* builtInShader(lang::Ptr<Shader>& shader, const char* name);

  RenderBatcher* m_batcher2D;
  BuiltInShaderNames m_shaderNames;
  FormatRule m_formatRule;
  lang::Ptr<Shader> m_plainShader;
  lang::Ptr<Shader> m_plainAlphaShader;
  lang::Ptr<Shader> m_spriteShader;
  lang::Ptr<Shader> m_spriteAlphaShader;
  lang::Array<GLCore_Texture*> m_textures;
  lang::Array<lang::Ptr<Primitive> > m_dynamicPrimitives;
  PresentCallback m_present;
};

}  // namespace gr
