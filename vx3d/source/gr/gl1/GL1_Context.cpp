/*
 * Implements the OpenGL 1.3 fixed-function context on top of GLCore_ContextOf. State changes go
 * through the GL1_State cache, and 2D shapes and images are queued in m_batcher. Shaders are
 * clones of registered templates, found by base name. World and view matrices are stored
 * separately, multiplied lazily when marked dirty, and loaded with a per-draw scale and bias.
 * Calls that change how queued geometry would draw (viewport, winding) flush the batcher first.
 */
#include "gr/gl1/GL1_Context.h"

#include "gr/Draw2D.h"
#include "gr/gl1/GL1_Primitive.h"
#include "gr/gl1/GL1_State.h"
#include "io/PathName.h"
#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

[[noreturn]] void fail(const char* message) {
  lang::throwError(GraphicsException(lang::Format(message)));
}

const GLCore_Context::BuiltInShaderNames kBuiltInShaders = {"sprite-plain", "sprite-alphaplain",
                                                            "sprite", "sprite-alpha"};

}  // namespace

GL1_Context::GL1_Context(int width, int height, OrientationType orientation,
                         PresentCallback present)
    : GLCore_ContextOf(width, height, orientation, present, &m_batcher, kBuiltInShaders,
                       KEEP_OTHER_FORMATS),
      m_cameraPosition(0, 0, 0, 0),
      m_batcher(this),
      m_world(1.0f),
      m_view(1.0f),
      m_modelView(1.0f),
      m_modelViewDirty(false) {
  // GLEW must be initialised before the version flag below can be read.
  initGLEW();
  if (!GLEW_VERSION_1_3) {
    fail("OpenGL 1.3 is not supported");
  }
  // Front faces are clockwise at start; flipWindingOrder toggles between GL_CW and GL_CCW.
  GL1_State::setFrontFace(GL_CW);
  GL1_State::enable(GL_DEPTH_TEST);
}

GL1_Context::~GL1_Context() {
  // Pending 2D drawing is dropped, not drawn.
  m_batcher.reset();
  // The queued 2D drawing is dropped first, then core resources and shader templates are released,
  // and the state cache is released last.
  releaseCoreResources();
  m_shaderTemplates.clear();
  GL1_State::release();
}

bool GL1_Context::hasFramebuffers() {
  return GLEW_EXT_framebuffer_object;
}

bool GL1_Context::hasBufferObjects() {
  return GLEW_ARB_vertex_buffer_object;
}

// Shaders

void GL1_Context::addShaderTemplate(Shader* shader) {
  m_shaderTemplates.add(shader);
}

Shader* GL1_Context::createShader(const lang::String& name, int) {
  // Only the base name is compared, and the first template with that name is cloned. The error
  // message reports the full name as given.
  const lang::String base = io::PathName(name).basename();
  for (const lang::Ptr<Shader>& shader : m_shaderTemplates) {
    if (shader->name() == base) {
      return shader->clone();
    }
  }
  lang::throwError(GraphicsException(lang::Format("Shader template {0} not found", name)));
}

// Resources

void GL1_Context::unbindTextureUnits() {
  // Every cached unit is cleared, and unit 0 is left active.
  for (int unit = 0; unit < GL1_State::TEXTURE_UNITS; ++unit) {
    GL1_State::setActiveTexture(GL_TEXTURE0 + GLenum(unit));
    GL1_State::bindTexture(0);
  }
  GL1_State::setActiveTexture(GL_TEXTURE0);
}

Primitive* GL1_Context::createPrimitive(Primitive::PrimType type, const VertexFormat& format,
                                        int vertices, int indices, UsageFlags usage) {
  return new GL1_Primitive(this, type, format, vertices, indices, usage);
}

// 2D drawing

// Vertex colours replace the current colour, which carries the shader's alpha factor, so
// lines and rectangles take the 2D alpha into their own colour's alpha instead: faded
// shapes fade as they do on the OpenGL 2.0 back end.
uint32_t GL1_Context::fadedColour(uint32_t colour) const {
  const float alpha = m_renderState.alpha;
  // An alpha of 1 or more, or NaN, leaves the colour unchanged. A negative alpha is treated as 0.
  if (!(alpha < 1.0f)) {
    return colour;
  }
  // Example: colour 0x80ff0000 with alpha 0.5 gives 128 * 0.5 = 64, rounded by + 0.5, so the
  // result is 0x40ff0000. The RGB bits are kept unchanged.
  const float faded = float(colour >> 24) * (alpha > 0.0f ? alpha : 0.0f);
  return (colour & 0x00ffffffu) | (uint32_t(faded + 0.5f) << 24);
}

void GL1_Context::drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) {
  gr::drawLine2D(this, &m_batcher, getPlainShader(), getPlainAlphaShader(), fadedColour(colour), x0,
                 y0, x1, y1, width);
}

void GL1_Context::fillRect2D(uint32_t colour, int x, int y, int width, int height) {
  gr::fillRect2D(this, &m_batcher, getPlainShader(), getPlainAlphaShader(), fadedColour(colour), x,
                 y, width, height);
}

void GL1_Context::texturizeRect2D(Image* image, const math::float4& mapping, int x, int y,
                                  int width, int height) {
  const RenderState2D& state = m_renderState;
  const float w = float(width);
  const float h = float(height);
  const math::float2 offsets[4] = {math::float2(0.0f, 0.0f), math::float2(w, 0.0f),
                                   math::float2(0.0f, h), math::float2(w, h)};
  const float* r = state.rotation;
  // These scales map pixels to clip space. With scale 1 and width 800, X = 0 maps to -1 and X =
  // 400 maps to 0. Y is negated so the top row maps to +1.
  const float scaleX = 2.0f * state.scale.x / float(this->width());
  const float scaleY = -2.0f * state.scale.y / float(this->height());
  const Texture* texture = image->getTexture();
  // The repeat size is measured in texture pixels scaled by mapping.x and mapping.y. uv below
  // divides the placed position, shifted by mapping.z and mapping.w, by this size.
  const float repeatWidth = mapping.x * float(image->width()) / float(texture->width());
  const float repeatHeight = mapping.y * float(image->height()) / float(texture->height());
  math::float3 corners[4];
  math::float2 uv[4];
  for (int i = 0; i < 4; ++i) {
    // The logical position before the scale, as the 2D placement computes it.
    const float u = offsets[i].x - state.pivot.x;
    const float v = offsets[i].y - state.pivot.y;
    // The corner is rotated about the pivot by the 2x2 matrix r, then moved by the translation and
    // by (x, y).
    const float X = float(x) + state.pivot.x + state.translation.x + r[0] * u + r[2] * v;
    const float Y = float(y) + state.pivot.y + state.translation.y + r[1] * u + r[3] * v;
    corners[i] = math::float3(X * scaleX - 1.0f, Y * scaleY + 1.0f, DEPTH_2D);
    uv[i] = math::float2((X + mapping.z) / repeatWidth, (Y + mapping.w) / repeatHeight);
  }
  // Fully off-screen rectangles are never queued.
  if (!isVisible2D(corners, 4)) {
    return;
  }
  // The alpha sprite shader is used when the texture has alpha or the 2D alpha fades it.
  const bool alpha = texture->format().hasAlpha() || state.alpha < 1.0f;
  m_batcher.render(RenderBatcher::TYPE_IMAGE, alpha ? getSpriteAlphaShader() : getSpriteShader(),
                   corners, uv, nullptr, image, 1);
}

// Viewport, clipping, projection, matrices

void GL1_Context::setViewport(const Rect& rect) {
  // Geometry already queued was placed for the old viewport, so it is drawn before the change.
  m_batcher.flush();
  m_viewport = rect;
  const Rect device = toDeviceRect(rect);
  GL1_State::setViewport(device.left(), device.top(), device.width(), device.height());
}

void GL1_Context::setClipRect(const Rect& rect) {
  // Scissoring is enabled by every call; the rectangle is converted to device coordinates like the
  // viewport.
  GL1_State::enable(GL_SCISSOR_TEST);
  const Rect device = toDeviceRect(rect);
  GL1_State::setScissor(device.left(), device.top(), device.width(), device.height());
}

void GL1_Context::bindFramebuffer(GLuint framebuffer) {
  // Without frame buffer object support, the call does nothing.
  if (hasFramebuffers()) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
  }
}

void GL1_Context::setProjection(const math::float4x4& projection) {
  GL1_State::proposeMatrixMode(GL_PROJECTION);
  // No render target of this back end turns with the display.
  if (m_renderTarget || m_orientation == ORIENTATION_NONE) {
    m_projection = projection;
  } else {
    m_projection = orientationRotation(m_orientation) * projection;
  }
  GL1_State::loadMatrixf(&m_projection.m[0][0]);
}

void GL1_Context::setWorldMatrix(const math::float4x4& world) {
  m_world = world;
  m_modelViewDirty = true;
}

void GL1_Context::setViewMatrix(const math::float4x4& view) {
  m_view = view;
  m_modelViewDirty = true;
}

void GL1_Context::applyModelViewMatrix(const math::float4& scaleBias) {
  if (m_modelViewDirty) {
    // The view-world product is rebuilt only after setWorldMatrix or setViewMatrix changed one of
    // them.
    m_modelView = m_view * m_world;
    m_modelViewDirty = false;
  }
  // M . (s . (p + b)): the rotation columns scaled by s, the translation column moved by
  // the scaled columns applied to b.
  math::float4x4 loaded = m_modelView;
  const float s = scaleBias.x;
  if (s != 1.0f) {
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) {
        loaded.m[row][column] *= s;
      }
    }
  }
  // Example: with s = 2 and b = (1, 0, 0), column 3 becomes twice column 0 of m_modelView plus its
  // own column 3. The unscaled m_modelView is read for the last term.
  for (int row = 0; row < 4; ++row) {
    loaded.m[row][3] = loaded.m[row][0] * scaleBias.y + loaded.m[row][1] * scaleBias.z +
                       loaded.m[row][2] * scaleBias.w + m_modelView.m[row][3];
  }
  GL1_State::proposeMatrixMode(GL_MODELVIEW);
  GL1_State::loadMatrixf(&loaded.m[0][0]);
}

void GL1_Context::applyViewMatrix() {
  GL1_State::proposeMatrixMode(GL_MODELVIEW);
  GL1_State::loadMatrixf(&m_view.m[0][0]);
}

// Frame

void GL1_Context::clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) {
  float rgba[4];
  // beginClear supplies the mask and the colour as floats; the steps below only set the state the
  // clear needs.
  const GLbitfield mask = beginClear(colour, clearColour, clearDepth, clearStencil, rgba);
  if (clearColour) {
    GL1_State::setClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  }
  if (clearDepth) {
    // glClear writes depth only while the depth mask is on, so it is turned on just for this clear
    // and off again afterwards.
    GL1_State::setDepthMask(true);
  }
  // A zero mask skips glClear.
  if (mask) {
    glClear(mask);
  }
  if (clearDepth) {
    GL1_State::setDepthMask(false);
  }
}

void GL1_Context::flipWindingOrder() {
  // Queued triangles are drawn with the old winding before the front face changes.
  m_batcher.flush();
  m_frontFace = m_frontFace == GL_CCW ? GL_CW : GL_CCW;
  GL1_State::setFrontFace(m_frontFace);
}

}  // namespace gr
