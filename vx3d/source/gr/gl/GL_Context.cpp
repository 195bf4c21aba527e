/*
 * Implements the OpenGL 2.0 context on top of the shared GLCore_ContextOf base. The constructor
 * refuses drivers below OpenGL 2.0 or GLSL 1.20 and records once whether frame buffer objects
 * exist. Later calls that change viewport or winding flush the 2D batcher first, so queued drawing
 * uses the settings it was queued under. State changes go through GL_State, whose cached values
 * must stay in step with what OpenGL really has bound.
 */
#include "gr/gl/GL_Context.h"

#include <cstdlib>

#include "gr/Draw2D.h"
#include "gr/gl/GL_State.h"
#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

[[noreturn]] void fail(const char* message) {
  lang::throwError(GraphicsException(lang::Format(message)));
}

const GLCore_Context::BuiltInShaderNames kBuiltInShaders = {
    "2d-vertexcolor", "2d-vertexcolor-alpha", "2d-sprite", "2d-sprite-alpha"};

}  // namespace

GL_Context::GL_Context(int width, int height, OrientationType orientation, PresentCallback present)
    : GLCore_ContextOf(width, height, orientation, present, &m_batcher, kBuiltInShaders,
                       CONVERT_OTHER_FORMATS),
      m_sortWorldTransform(1.0f),
      m_sortCameraPosition(0, 0, 0, 0),
      m_batcher(this),
      m_hasFramebuffers(false) {
  // GLEW must be initialised before any version flag or extension entry point below is read.
  initGLEW();
  if (!GLEW_VERSION_2_0) {
    fail("OpenGL 2.0 is not supported");
  }
  if (!isGLSLVersionSupported(
          reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)))) {
    fail("GLSL 1.20 is not supported");
  }
  // Frame buffer objects are core only from OpenGL 3.0; an OpenGL 2.x driver may lack them,
  // and then their entry points are null.
  m_hasFramebuffers = GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object;
  glFrontFace(GL_CW);
  // Brings the cached OpenGL state into a known starting point after the winding has been set.
  GL_State().begin(true);
}

// The batcher is reset first, so no queued 2D drawing reaches the shaders and resources released
// after it.
GL_Context::~GL_Context() {
  // Pending 2D drawing is dropped, not drawn.
  m_batcher.reset();
  releaseCoreResources();
  releaseEffects();
}

bool GL_Context::isGLSLVersionSupported(const char* version) {
  if (!version) {
    return true;
  }
  const lang::Array<lang::String> parts = lang::String(version).split(".");
  // Text without a dot cannot be judged and passes.
  if (parts.size() < 2) {
    return true;
  }
  const int major = std::atoi(parts[0].c_str());
  const int minor = std::atoi(parts[1].c_str());
  // atoi stops at the first non-digit, so "4.60 NVIDIA" reads as 4 and 60 and passes; "1.10"
  // fails, and a major that parses as 0 or is non-numeric fails.
  return major > 0 && !(major == 1 && minor <= 19);
}

// Resources

void GL_Context::unbindTextureUnits() {
  for (int unit = 0; unit < GL_State::TEXTURE_UNITS; ++unit) {
    GL_State::setActiveTexture(GL_TEXTURE0 + GLenum(unit));
    // The cache is zeroed along with the real binding, so a later bind of the same texture is not
    // skipped as unchanged.
    GL_State::sm_current.boundTexture[unit] = 0;
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Unit 0 is left active when the loop ends.
  GL_State::setActiveTexture(GL_TEXTURE0);
}

// 2D drawing

void GL_Context::drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) {
  gr::drawLine2D(this, &m_batcher, getPlainShader(), getPlainAlphaShader(), colour, x0, y0, x1, y1,
                 width);
}

void GL_Context::fillRect2D(uint32_t colour, int x, int y, int width, int height) {
  gr::fillRect2D(this, &m_batcher, getPlainShader(), getPlainAlphaShader(), colour, x, y, width,
                 height);
}

// Viewport, clipping, projection

void GL_Context::setViewport(const Rect& rect) {
  // Flushed first so batched 2D drawing is rendered under the previous viewport.
  m_batcher.flush();
  m_viewport = rect;
  GL_State::setViewport(toDeviceRect(rect));
}

void GL_Context::setClipRect(const Rect& rect) {
  glEnable(GL_SCISSOR_TEST);
  Rect device = toDeviceRect(rect);
  // OpenGL refuses negative scissor sizes: an inverted rectangle clips everything.
  if (device.right() < device.left()) {
    // Example: a device left of 10 with a right of 5 becomes a zero-width rectangle at 10.
    device.setRight(device.left());
  }
  if (device.bottom() < device.top()) {
    device.setBottom(device.top());
  }
  GL_State::setScissor(device);
}

void GL_Context::bindFramebuffer(GLuint framebuffer) {
  if (m_hasFramebuffers) {
    // Without frame buffer objects the entry point may be null, so nothing is called.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  }
}

void GL_Context::setProjection(const math::float4x4& projection) {
  // Render targets made without USAGE_RENDERTARGET_NOROTATE turn with the window.
  const bool rotated = !m_renderTarget || static_cast<const GL_Texture*>(m_renderTarget)->rotated();
  if (rotated && m_orientation != ORIENTATION_NONE) {
    // The orientation rotation is applied after the caller's projection, turning the picture with
    // the window.
    m_projection = orientationRotation(m_orientation) * projection;
  } else {
    m_projection = projection;
  }
}

// Frame

void GL_Context::clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) {
  float rgba[4];
  const GLbitfield mask = beginClear(colour, clearColour, clearDepth, clearStencil, rgba);
  if (clearColour) {
    // The clear colour is stored even when the mask turns out empty.
    GL_State::setClearColor(rgba);
  }
  if (!mask) {
    return;
  }
  // Depth is cleared only while it may be written; afterwards writing stays off until a
  // pass turns it on.
  GL_State::setDepthWrite(true);
  glClear(mask);
  GL_State::setDepthWrite(false);
}

void GL_Context::flipWindingOrder() {
  // Flushed first so batched geometry is drawn with the winding it was queued under.
  m_batcher.flush();
  m_frontFace = m_frontFace == GL_CCW ? GL_CW : GL_CCW;
  glFrontFace(m_frontFace);
}

Context* GL_createContext(int width, int height, Context::OrientationType orientation,
                          GL_PresentCallback present) {
  // Constructor exceptions propagate; on success the caller receives the new context.
  return new GL_Context(width, height, orientation, present);
}

}  // namespace gr
