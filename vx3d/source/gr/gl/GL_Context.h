#pragma once

// The OpenGL 2.0 rendering context, the renderer the shell tries first. It checks the
// OpenGL and GLSL versions when created, keeps the 2D batcher, sends the viewport, clip
// rectangle, projection, clears and render targets to OpenGL and makes this back end's
// textures, images and palettes for the shared OpenGL core (GLCore_Context), which keeps
// the window, orientation and 2D state, the four built-in 2D shaders ("2d-vertexcolor",
// "2d-vertexcolor-alpha", "2d-sprite", "2d-sprite-alpha"), texture creation and the live
// textures. Every OpenGL state it touches goes through GL_State::sm_current, so unchanged
// settings cost no OpenGL call.
//
// Effect shaders (createShader, reloadShaders) and primitives (createPrimitive) live in
// GL_Context_effects.cpp, beside the effect reader they are built on.

#include <GL/glew.h>

#include "gr/gl/GL_Image.h"
#include "gr/gl/GL_Palette.h"
#include "gr/gl/GL_RenderBatcher.h"
#include "gr/gl/GL_Texture.h"
#include "gr/gl/GL_createContext.h"
#include "gr/glcore/GLCore_ContextOf.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GL_Context : public GLCore_ContextOf<GL_Context, GL_Texture, GL_Image, GL_Palette> {
 public:
  typedef GL_PresentCallback PresentCallback;

  // Needs a current OpenGL context. Throws gr::GraphicsException "glewInit failed!
  // Reason: {0}", "OpenGL 2.0 is not supported" or "GLSL 1.20 is not supported".
  GL_Context(int width, int height, OrientationType orientation, PresentCallback present);
  ~GL_Context() override;

  Shader* createShader(const lang::String& name, int flags) override;
  Primitive* createPrimitive(Primitive::PrimType type, const VertexFormat& format, int vertices,
                             int indices, UsageFlags usage) override;

  using GLCore_ContextOf::drawLine2D;
  void drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) override;
  void fillRect2D(uint32_t colour, int x, int y, int width, int height) override;
  void texturizeRect2D(Image*, const math::float4&, int, int, int, int) override {}

  PlatformType platform() const override { return PLATFORM_GL2; }

  void setViewport(const Rect& rect) override;
  void setClipRect(const Rect& rect) override;
  void setProjection(const math::float4x4& projection) override;
  void reloadShaders() override;
  void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
  void flipWindingOrder() override;

  GL_RenderBatcher* getBatcher() { return &m_batcher; }
  // Shaders handed out by createShader (clones included).
  int createdShaderCount() const { return m_createdShaders.size(); }

  // Whether the OpenGL context has frame buffer objects (OpenGL 3.0 or
  // ARB_framebuffer_object), checked once at creation. Without them no render target
  // can be made.
  bool hasFramebuffers() const { return m_hasFramebuffers; }

  // What triangle sorting reads: the shaders store the transforms of the primitive being
  // drawn, the primitives sort with them in the shared scratch buffer.
  lang::Array<math::float4x4>& sortBoneMatrices() { return m_sortBoneMatrices; }
  math::float4x4& sortWorldTransform() { return m_sortWorldTransform; }
  math::float4& sortCameraPosition() { return m_sortCameraPosition; }

  // The GLSL version check of creation: passes unless the version text has a major and
  // a minor number below 1.20. A null text passes.
  static bool isGLSLVersionSupported(const char* version);

 private:
  GL_Context(const GL_Context&) = delete;
  GL_Context& operator=(const GL_Context&) = delete;

  void bindFramebuffer(GLuint framebuffer) override;
  void unbindTextureUnits() override;
  // Empties the shader cache and the created shaders; the destructor calls it once the
  // batcher is reset (GL_Context_effects.cpp).
  void releaseEffects();

  lang::Array<math::float4x4> m_sortBoneMatrices;
  math::float4x4 m_sortWorldTransform;
  math::float4 m_sortCameraPosition;
  GL_RenderBatcher m_batcher;
  bool m_hasFramebuffers;
  // First shader read for each base name; every shader handed out (clones too), which
  // keeps them alive (GL_Context_effects.cpp).
  lang::Hashtable<lang::String, lang::Ptr<Shader>, lang::Hash<lang::String> > m_shaderCache;
  lang::Array<lang::Ptr<Shader> > m_createdShaders;
};

}  // namespace gr
