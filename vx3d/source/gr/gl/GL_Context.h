#pragma once

// The OpenGL 2.0 rendering context, the renderer the shell tries first. It checks the
// OpenGL and GLSL versions when created, keeps the 2D render state and the 2D batcher,
// maps the logical viewport and clip rectangle through the display orientation onto the
// window, rotates projections by the orientation, creates textures, images, palettes and
// render targets, keeps the four built-in 2D shaders and presents frames through the
// shell's callback. Every OpenGL state it touches goes through GL_State::sm_current, so
// unchanged settings cost no OpenGL call.
//
// Effect shaders (createShader, reloadShaders) and primitives (createPrimitive,
// getDynamicPrimitive) live in GL_Context_effects.cpp, beside the effect reader they are
// built on.

#include <GL/glew.h>

#include "gr/Context.h"
#include "gr/SortBuffer.h"
#include "gr/gl/GL_RenderBatcher.h"
#include "gr/gl/GL_createContext.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GL_Texture;

class GL_Context : public Context {
 public:
  typedef GL_PresentCallback PresentCallback;

  // Needs a current OpenGL context. Throws gr::GraphicsException "glewInit failed!
  // Reason: {0}", "OpenGL 2.0 is not supported" or "GLSL 1.20 is not supported".
  GL_Context(int width, int height, OrientationType orientation, PresentCallback present);
  ~GL_Context() override;

  Shader* createShader(const lang::String& name, int flags) override;
  Palette* createPalette(int entries) override;
  Texture* createTexture(const lang::String& filename) override;
  Texture* createTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
                         Palette* palette, int usage) override;
  CubeTexture* createCubeTexture(const lang::String& filename) override;
  Image* createImage(const lang::String& filename) override;
  Image* createImage(int width, int height, int mipLevels, const SurfaceFormat& format,
                     Palette* palette) override;
  Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                             int indices, UsageFlags usage) override;
  Primitive* getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                                 int indices) override;

  void begin2D() override {}
  void end2D() override {}
  void drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) override;
  void drawLine2D(uint32_t, int*, int, int) override {}
  void drawCircle2D(uint32_t, int, int, int, int) override {}
  void fillTriangle2D(uint32_t, int, int, int, int, int, int) override {}
  void fillRect2D(uint32_t colour, int x, int y, int width, int height) override;
  void fillCircle2D(uint32_t, int, int, int) override {}
  void texturizeTriangle2D(Image*, const math::float4&, int, int, int, int, int, int) override {}
  void texturizeRect2D(Image*, const math::float4&, int, int, int, int) override {}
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
  PlatformType platform() const override { return PLATFORM_GL2; }
  OrientationType orientation() const override { return m_orientation; }
  bool ready() const override { return true; }
  const lang::String& shaderPath() const override { return m_shaderPath; }

  void setRenderState2D(const RenderState2D& state) override { m_renderState = state; }
  void setViewport(const Rect& rect) override;
  void setClipRect(const Rect& rect) override;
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
  void setProjection(const math::float4x4& projection) override;
  void setTime(float time) override { m_time = time; }
  void setShaderPath(const lang::String& path) override { m_shaderPath = path; }
  void reset(int width, int height) override;
  void setNativeSize(int width, int height) override {
    m_nativeWidth = width;
    m_nativeHeight = height;
  }
  void beginScene() override {}
  void endScene() override {}
  void reloadShaders() override;
  void present() override;
  void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
  void capture(const lang::String&) override {}
  void flipWindingOrder() override;
  void hibernateContext() override;
  void resumeContext() override;

  GL_RenderBatcher* getBatcher() { return &m_batcher; }
  // Drops every entry of the live-texture list that is texture; textures call it when
  // they go.
  void removeTexture(Texture* texture);
  int liveTextureCount() const { return m_textures.size(); }
  // Shaders handed out by createShader (clones included) and primitives in the pool
  // of getDynamicPrimitive.
  int createdShaderCount() const { return m_createdShaders.size(); }
  int dynamicPrimitiveCount() const { return m_dynamicPrimitives.size(); }

  // The built-in 2D shaders, made on first use and kept for the life of the context.
  Shader* getPlainShader();
  Shader* getPlainAlphaShader();
  Shader* getSpriteShader();
  Shader* getSpriteAlphaShader();

  // Red, green, blue and alpha in 0..1 of a 0xAARRGGBB colour.
  static void getColorF(uint32_t colour, float* out);

  // Whether the OpenGL context has frame buffer objects (OpenGL 3.0 or
  // ARB_framebuffer_object), checked once at creation. Without them no render target
  // can be made.
  bool hasFramebuffers() const { return m_hasFramebuffers; }
  // The current render target; null is the window.
  Texture* renderTarget() const { return m_renderTarget; }
  GLenum frontFace() const { return m_frontFace; }

  // What triangle sorting reads: the shaders store the transforms of the primitive being
  // drawn, the primitives sort with them in the shared scratch buffer.
  lang::Array<math::float4x4>& sortBoneMatrices() { return m_sortBoneMatrices; }
  math::float4x4& sortWorldTransform() { return m_sortWorldTransform; }
  math::float4& sortCameraPosition() { return m_sortCameraPosition; }
  SortBuffer& sortBuffer() { return m_sortBuffer; }

  void createBackBuffer() {}
  void releaseBackBuffer() {}
  void printGPUMemoryStatistics() {}

  // The GLSL version check of creation: passes unless the version text has a major and
  // a minor number below 1.20. A null text passes.
  static bool isGLSLVersionSupported(const char* version);

 private:
  GL_Context(const GL_Context&) = delete;
  GL_Context& operator=(const GL_Context&) = delete;

  // A logical rectangle as OpenGL's bottom-up window rectangle (x, y, x + w, y + h),
  // through the orientation unless a render target is set.
  Rect toDeviceRect(const Rect& rect) const;
  Shader* builtInShader(lang::Ptr<Shader>& shader, const char* name);
  // Empties the shader cache, the created shaders and the primitive pool; the
  // destructor calls it once the batcher is reset (GL_Context_effects.cpp).
  void releaseEffects();
  // The format a texture of format is made in: one OpenGL takes byte for byte.
  static SurfaceFormat textureFormat(const SurfaceFormat& format);
  template <class Resource, class Create>
  Resource* loadFromFile(const lang::String& filename, Create create);

  lang::Array<math::float4x4> m_sortBoneMatrices;
  math::float4x4 m_sortWorldTransform;
  math::float4 m_sortCameraPosition;
  SortBuffer m_sortBuffer;
  GL_RenderBatcher m_batcher;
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
  lang::Ptr<Shader> m_plainShader;
  lang::Ptr<Shader> m_plainAlphaShader;
  lang::Ptr<Shader> m_spriteShader;
  lang::Ptr<Shader> m_spriteAlphaShader;
  lang::Array<GL_Texture*> m_textures;
  PresentCallback m_present;
  bool m_hasFramebuffers;
  // First shader read for each base name; every shader handed out (clones too), which
  // keeps them alive; primitives lent to the 2D batcher (GL_Context_effects.cpp).
  lang::Hashtable<lang::String, lang::Ptr<Shader>, lang::Hash<lang::String> > m_shaderCache;
  lang::Array<lang::Ptr<Shader> > m_createdShaders;
  lang::Array<lang::Ptr<Primitive> > m_dynamicPrimitives;
};

}  // namespace gr
