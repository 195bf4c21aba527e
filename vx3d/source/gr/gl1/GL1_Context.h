#pragma once

// The fixed-function rendering context: the renderer the shell falls back to when OpenGL
// 2.0 is missing. It needs OpenGL 1.3, draws through the fixed-function pipeline with
// shaders cloned from twelve built-in templates, loads its matrices into OpenGL's
// model-view, projection and texture matrices, keeps primitives in buffer objects and
// makes render targets only where the device's extensions allow, and sends every state
// change through the state cache GL1_State::sm_current. The shared OpenGL core
// (GLCore_Context) keeps the window, orientation and 2D state, the built-in 2D shaders
// ("sprite-plain", "sprite-alphaplain", "sprite", "sprite-alpha"), texture creation and
// the live textures.

#include <GL/glew.h>

#include "gr/gl1/GL1_Image.h"
#include "gr/gl1/GL1_Palette.h"
#include "gr/gl1/GL1_RenderBatcher.h"
#include "gr/gl1/GL1_Texture.h"
#include "gr/gl1/GL1_createContext.h"
#include "gr/glcore/GLCore_ContextOf.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GL1_Context : public GLCore_ContextOf<GL1_Context, GL1_Texture, GL1_Image, GL1_Palette> {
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
  Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                             int indices, UsageFlags usage) override;

  using GLCore_ContextOf::drawLine2D;
  void drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) override;
  void fillRect2D(uint32_t colour, int x, int y, int width, int height) override;
  // The rectangle filled with the image repeated: texture coordinates are the corners'
  // logical positions plus (mapping.z, mapping.w), divided by mapping.x and mapping.y
  // times the share of the texture the image fills. For an image that fills its texture,
  // mapping.x by mapping.y logical pixels show the image once; the pattern is anchored
  // at the logical origin, not at the rectangle.
  void texturizeRect2D(Image* image, const math::float4& mapping, int x, int y, int width,
                       int height) override;

  PlatformType platform() const override { return PLATFORM_GL1; }

  void setViewport(const Rect& rect) override;
  void setClipRect(const Rect& rect) override;
  // Stored rotated by the orientation unless a render target is set, and loaded into
  // OpenGL's projection matrix through the cache.
  void setProjection(const math::float4x4& projection) override;
  void reloadShaders() override {}
  // A depth clear leaves depth writes off until a shader pass turns them on.
  void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
  void flipWindingOrder() override;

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
  // Whether the device has the frame-buffer-object and vertex-buffer-object extensions.
  static bool hasFramebuffers();
  static bool hasBufferObjects();

  // Templates of createShader, in the order they were added.
  void addShaderTemplate(Shader* shader);
  // Empties the list: createShader then finds no template.
  void removeShaderTemplates() { m_shaderTemplates.clear(); }
  int shaderTemplateCount() const { return m_shaderTemplates.size(); }

  const math::float4& cameraPosition() const { return m_cameraPosition; }
  void setCameraPosition(const math::float4& position) { m_cameraPosition = position; }
  lang::Array<math::float4x4>& boneMatrices() { return m_boneMatrices; }

 private:
  GL1_Context(const GL1_Context&) = delete;
  GL1_Context& operator=(const GL1_Context&) = delete;

  void bindFramebuffer(GLuint framebuffer) override;
  void unbindTextureUnits() override;
  // colour with its alpha multiplied by the 2D alpha when that is below 1.
  uint32_t fadedColour(uint32_t colour) const;

  lang::Array<math::float4x4> m_boneMatrices;
  math::float4 m_cameraPosition;
  GL1_RenderBatcher m_batcher;
  math::float4x4 m_world;
  math::float4x4 m_view;
  math::float4x4 m_modelView;
  bool m_modelViewDirty;
  lang::Array<lang::Ptr<Shader> > m_shaderTemplates;
};

}  // namespace gr
