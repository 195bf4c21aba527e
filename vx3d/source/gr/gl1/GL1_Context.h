#pragma once

// The fixed-function rendering context: the renderer the shell falls back to when OpenGL
// 2.0 is missing. It needs OpenGL 1.3, draws through the fixed-function pipeline with
// shaders cloned from twelve built-in templates, loads its matrices into OpenGL's
// model-view, projection and texture matrices, keeps primitives in buffer objects and
// makes render targets only where the device's extensions allow, and sends every state
// change through the state cache GL1_State::sm_current.

#include <GL/glew.h>

#include "gr/Context.h"
#include "gr/SortBuffer.h"
#include "gr/gl1/GL1_RenderBatcher.h"
#include "gr/gl1/GL1_createContext.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GL1_Primitive;
class GL1_Texture;

class GL1_Context : public Context {
 public:
  typedef GL1_PresentCallback PresentCallback;

  // Needs a current OpenGL context. Throws gr::GraphicsException "glewInit failed!
  // Reason: {0}" or "OpenGL 1.3 is not supported". Sets the front face GL_CW and enables
  // the depth test through the cache.
  GL1_Context(int width, int height, OrientationType orientation, PresentCallback present);
  // Textures must have gone before their context.
  ~GL1_Context() override;

  // A new clone of the template named by the base name of name; throws
  // gr::GraphicsException "Shader template {0} not found".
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
  // The rectangle filled with the image repeated: texture coordinates are the corners'
  // logical positions plus (mapping.z, mapping.w), divided by mapping.x and mapping.y
  // times the share of the texture the image fills. For an image that fills its texture,
  // mapping.x by mapping.y logical pixels show the image once; the pattern is anchored
  // at the logical origin, not at the rectangle.
  void texturizeRect2D(Image* image, const math::float4& mapping, int x, int y, int width,
                       int height) override;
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
  PlatformType platform() const override { return PLATFORM_GL1; }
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
  // Stored rotated by the orientation unless a render target is set, and loaded into
  // OpenGL's projection matrix through the cache.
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
  void reloadShaders() override {}
  void present() override;
  // A depth clear leaves depth writes off until a shader pass turns them on.
  void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
  void capture(const lang::String&) override {}
  void flipWindingOrder() override;
  void hibernateContext() override;
  void resumeContext() override;

  // Matrices of the shader passes: model-view = view x world, recomputed when either
  // changed.
  void setWorldMatrix(const math::float4x4& world);
  void setViewMatrix(const math::float4x4& view);
  const math::float4x4& worldMatrix() const { return m_world; }
  const math::float4x4& viewMatrix() const { return m_view; }
  // Loads model-view . (s . (p + b)) for scaleBias (s, bx, by, bz) as OpenGL's model-view.
  void applyModelViewMatrix(const math::float4& scaleBias);
  // Loads the view matrix alone (lights are positioned in view space).
  void applyViewMatrix();

  GL1_RenderBatcher* getBatcher() { return &m_batcher; }
  void removeTexture(Texture* texture);
  int liveTextureCount() const { return m_textures.size(); }
  // Whether the device has the frame-buffer-object and vertex-buffer-object extensions.
  static bool hasFramebuffers();
  static bool hasBufferObjects();

  // The built-in 2D shaders ("sprite-plain", "sprite-alphaplain", "sprite",
  // "sprite-alpha"), made on first use and kept for the life of the context.
  Shader* getPlainShader();
  Shader* getPlainAlphaShader();
  Shader* getSpriteShader();
  Shader* getSpriteAlphaShader();

  // Templates of createShader, in the order they were added.
  void addShaderTemplate(Shader* shader);
  int shaderTemplateCount() const { return m_shaderTemplates.size(); }

  // Red, green, blue and alpha in 0..1 of a 0xAARRGGBB colour.
  static void getColorF(uint32_t colour, float* rgba);

  Texture* renderTarget() const { return m_renderTarget; }
  GLenum frontFace() const { return m_frontFace; }
  const math::float4& cameraPosition() const { return m_cameraPosition; }
  void setCameraPosition(const math::float4& position) { m_cameraPosition = position; }
  lang::Array<math::float4x4>& boneMatrices() { return m_boneMatrices; }
  SortBuffer& sortBuffer() { return m_sortBuffer; }

  void printGPUMemoryStatistics() {}
  void createBackBuffer() {}
  void releaseBackBuffer() {}

 private:
  GL1_Context(const GL1_Context&) = delete;
  GL1_Context& operator=(const GL1_Context&) = delete;

  // A logical rectangle as OpenGL's bottom-up window rectangle (x, y, x + w, y + h).
  Rect toDeviceRect(const Rect& rect) const;
  Shader* builtInShader(lang::Ptr<Shader>& shader, const char* name);
  // colour with its alpha multiplied by the 2D alpha when that is below 1.
  uint32_t fadedColour(uint32_t colour) const;

  lang::Array<math::float4x4> m_boneMatrices;
  math::float4 m_cameraPosition;
  SortBuffer m_sortBuffer;
  GL1_RenderBatcher m_batcher;
  RenderState2D m_renderState;
  math::float4x4 m_world;
  math::float4x4 m_view;
  math::float4x4 m_projection;
  math::float4x4 m_modelView;
  math::float3x4 m_customModelTransform;
  Rect m_viewport;
  int m_windowWidth;
  int m_windowHeight;
  int m_nativeWidth;
  int m_nativeHeight;
  GLenum m_frontFace;
  bool m_customModelTransformEnabled;
  bool m_modelViewDirty;
  OrientationType m_orientation;
  Texture* m_renderTarget;
  float m_time;
  math::float2 m_fovScaleBias;
  lang::String m_shaderPath;
  lang::Ptr<Shader> m_plainShader;
  lang::Ptr<Shader> m_plainAlphaShader;
  lang::Ptr<Shader> m_spriteShader;
  lang::Ptr<Shader> m_spriteAlphaShader;
  lang::Array<GL1_Texture*> m_textures;
  PresentCallback m_present;
  lang::Array<lang::Ptr<GL1_Primitive> > m_dynamicPrimitives;
  lang::Array<lang::Ptr<Shader> > m_shaderTemplates;
};

}  // namespace gr
