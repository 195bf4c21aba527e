#include "gr/gl1/GL1_Context.h"

#include "gr/DeviceRect.h"
#include "gr/Draw2D.h"
#include "gr/ResourceFile.h"
#include "gr/gl1/GL1_Image.h"
#include "gr/gl1/GL1_Palette.h"
#include "gr/gl1/GL1_Primitive.h"
#include "gr/gl1/GL1_State.h"
#include "gr/gl1/GL1_Texture.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

const char* glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "";
}

[[noreturn]] void fail(const char* message) {
  lang::throwError(GraphicsException(lang::Format(message)));
}

// The formats textures of this back end store pictures in: byte orders OpenGL reads
// directly. Block-compressed pictures that the pixel conversion can decode (DXT, ETC1)
// are kept decoded, as on the OpenGL 2.0 back end, since no compressed format reaches
// OpenGL here; PVRTC stays as it is and shows nothing.
SurfaceFormat compatibleFormat(const SurfaceFormat& format) {
  switch (format.type()) {
    case SurfaceFormat::R8G8B8:
      return SurfaceFormat::B8G8R8;
    case SurfaceFormat::A8R8G8B8:
    case SurfaceFormat::P8:
    case SurfaceFormat::DXT1:
    case SurfaceFormat::DXT3:
    case SurfaceFormat::DXT5:
    case SurfaceFormat::ETC1_RGB_4BPP:
      return SurfaceFormat::A8B8G8R8;
    default:
      return format;
  }
}

}  // namespace

GL1_Context::GL1_Context(int width, int height, OrientationType orientation,
                         PresentCallback present)
    : m_cameraPosition(0, 0, 0, 0),
      m_batcher(this),
      m_world(1.0f),
      m_view(1.0f),
      m_projection(1.0f),
      m_modelView(1.0f),
      m_customModelTransform(1.0f),
      m_viewport(-32000, -32000, 32000, 32000),
      m_windowWidth(width),
      m_windowHeight(height),
      m_nativeWidth(0),
      m_nativeHeight(0),
      m_frontFace(GL_CW),
      m_customModelTransformEnabled(false),
      m_modelViewDirty(false),
      m_orientation(orientation),
      m_renderTarget(nullptr),
      m_time(0),
      m_fovScaleBias(1, 0),
      m_present(present) {
  lang::Debug::printf("Vendor: %s\nRenderer: %s\nVersion: %s\n", glText(GL_VENDOR),
                      glText(GL_RENDERER), glText(GL_VERSION));
  const GLenum result = glewInit();
  // Without GLX (an EGL context) GLEW reports the missing GLX display, yet it has loaded
  // every OpenGL entry point: that counts as success.
  if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY) {
    lang::throwError(
        GraphicsException(lang::Format("glewInit failed! Reason: {0}",
                                       reinterpret_cast<const char*>(glewGetErrorString(result)))));
  }
  if (!GLEW_VERSION_1_3) {
    fail("OpenGL 1.3 is not supported");
  }
  GL1_State::setFrontFace(GL_CW);
  GL1_State::enable(GL_DEPTH_TEST);
}

GL1_Context::~GL1_Context() {
  // Pending 2D drawing is dropped, not drawn.
  m_batcher.reset();
  m_plainShader = nullptr;
  m_plainAlphaShader = nullptr;
  m_spriteShader = nullptr;
  m_spriteAlphaShader = nullptr;
  m_dynamicPrimitives.clear();
  m_shaderTemplates.clear();
  GL1_State::release();
}

bool GL1_Context::hasFramebuffers() {
  return GLEW_EXT_framebuffer_object;
}

bool GL1_Context::hasBufferObjects() {
  return GLEW_ARB_vertex_buffer_object;
}

int GL1_Context::width() const {
  const bool sideways = m_orientation == ORIENTATION_ROT90 || m_orientation == ORIENTATION_ROT270;
  return sideways ? m_windowHeight : m_windowWidth;
}

int GL1_Context::height() const {
  const bool sideways = m_orientation == ORIENTATION_ROT90 || m_orientation == ORIENTATION_ROT270;
  return sideways ? m_windowWidth : m_windowHeight;
}

void GL1_Context::getColorF(uint32_t colour, float* rgba) {
  gr::getColorF(colour, rgba);
}

// Shaders

void GL1_Context::addShaderTemplate(Shader* shader) {
  m_shaderTemplates.add(shader);
}

Shader* GL1_Context::createShader(const lang::String& name, int) {
  const lang::String base = io::PathName(name).basename();
  for (const lang::Ptr<Shader>& shader : m_shaderTemplates) {
    if (shader->name() == base) {
      return shader->clone();
    }
  }
  lang::throwError(GraphicsException(lang::Format("Shader template {0} not found", name)));
}

Shader* GL1_Context::builtInShader(lang::Ptr<Shader>& shader, const char* name) {
  if (!shader) {
    shader = createShader(io::PathName(m_shaderPath, name).toString(), 0);
  }
  return shader;
}

Shader* GL1_Context::getPlainShader() {
  return builtInShader(m_plainShader, "sprite-plain");
}
Shader* GL1_Context::getPlainAlphaShader() {
  return builtInShader(m_plainAlphaShader, "sprite-alphaplain");
}
Shader* GL1_Context::getSpriteShader() {
  return builtInShader(m_spriteShader, "sprite");
}
Shader* GL1_Context::getSpriteAlphaShader() {
  return builtInShader(m_spriteAlphaShader, "sprite-alpha");
}

// Resources

Palette* GL1_Context::createPalette(int entries) {
  return new GL1_Palette(entries);
}

Texture* GL1_Context::createTexture(int width, int height, int mipLevels,
                                    const SurfaceFormat& format, Palette*, int usage) {
  GL1_Texture* texture =
      new GL1_Texture(this, width, height, mipLevels, compatibleFormat(format), nullptr, usage);
  countTexture(&statistics, texture->format(), width, height);
  m_textures.add(texture);
  return texture;
}

Texture* GL1_Context::createTexture(const lang::String& filename) {
  return readTextureFile(this, filename);
}

CubeTexture* GL1_Context::createCubeTexture(const lang::String&) {
  fail("Cube textures not supported");
}

Image* GL1_Context::createImage(int width, int height, int mipLevels, const SurfaceFormat& format,
                                Palette* palette) {
  GL1_Image* image =
      new GL1_Image(this, width, height, mipLevels, compatibleFormat(format), palette);
  countImage(&statistics, image->format(), width, height);
  return image;
}

Image* GL1_Context::createImage(const lang::String& filename) {
  return readImageFile(this, filename);
}

void GL1_Context::removeTexture(Texture* texture) {
  for (int i = m_textures.size() - 1; i >= 0; --i) {
    if (m_textures[i] == texture) {
      m_textures.remove(i);
    }
  }
}

void GL1_Context::hibernateContext() {
  lang::Debug::printf("Before release:\n");
  if (isTextureShadowingEnabled()) {
    for (int unit = 0; unit < GL1_State::TEXTURE_UNITS; ++unit) {
      GL1_State::setActiveTexture(GL_TEXTURE0 + GLenum(unit));
      GL1_State::bindTexture(0);
    }
    GL1_State::setActiveTexture(GL_TEXTURE0);
    for (GL1_Texture* texture : m_textures) {
      texture->deallocate();
    }
    glFinish();
  }
  lang::Debug::printf("After release:\n");
}

void GL1_Context::resumeContext() {
  lang::Debug::printf("resumeContext\n");
  if (isTextureShadowingEnabled()) {
    for (GL1_Texture* texture : m_textures) {
      texture->restore();
    }
    glFinish();
  }
}

Primitive* GL1_Context::createPrimitive(Primitive::PrimType type, const VertexFormat& format,
                                        int vertices, int indices, UsageFlags usage) {
  return new GL1_Primitive(this, type, format, vertices, indices, usage);
}

Primitive* GL1_Context::getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format,
                                            int vertices, int indices) {
  for (const lang::Ptr<GL1_Primitive>& primitive : m_dynamicPrimitives) {
    if (primitive->vertexFormat() == format && primitive->type() == type &&
        primitive->vertices() >= vertices && primitive->indices() >= indices) {
      return primitive;
    }
  }
  // Room rounded up to multiples of 32, so slightly larger batches reuse the primitive.
  const int vertexRoom = (vertices + 31) / 32 * 32;
  const int indexRoom = (indices + 31) / 32 * 32;
  GL1_Primitive* primitive =
      new GL1_Primitive(this, type, format, vertexRoom, indexRoom, USAGE_DYNAMIC);
  m_dynamicPrimitives.add(primitive);
  return primitive;
}

// 2D drawing

// Vertex colours replace the current colour, which carries the shader's alpha factor, so
// lines and rectangles take the 2D alpha into their own colour's alpha instead: faded
// shapes fade as they do on the OpenGL 2.0 back end.
uint32_t GL1_Context::fadedColour(uint32_t colour) const {
  const float alpha = m_renderState.alpha;
  if (!(alpha < 1.0f)) {
    return colour;
  }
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
  const float scaleX = 2.0f * state.scale.x / float(this->width());
  const float scaleY = -2.0f * state.scale.y / float(this->height());
  const Texture* texture = image->getTexture();
  const float repeatWidth = mapping.x * float(image->width()) / float(texture->width());
  const float repeatHeight = mapping.y * float(image->height()) / float(texture->height());
  math::float3 corners[4];
  math::float2 uv[4];
  for (int i = 0; i < 4; ++i) {
    // The logical position before the scale, as the 2D placement computes it.
    const float u = offsets[i].x - state.pivot.x;
    const float v = offsets[i].y - state.pivot.y;
    const float X = float(x) + state.pivot.x + state.translation.x + r[0] * u + r[2] * v;
    const float Y = float(y) + state.pivot.y + state.translation.y + r[1] * u + r[3] * v;
    corners[i] = math::float3(X * scaleX - 1.0f, Y * scaleY + 1.0f, DEPTH_2D);
    uv[i] = math::float2((X + mapping.z) / repeatWidth, (Y + mapping.w) / repeatHeight);
  }
  if (!isVisible2D(corners, 4)) {
    return;
  }
  const bool alpha = texture->format().hasAlpha() || state.alpha < 1.0f;
  m_batcher.render(RenderBatcher::TYPE_IMAGE, alpha ? getSpriteAlphaShader() : getSpriteShader(),
                   corners, uv, nullptr, image, 1);
}

// Viewport, clipping, projection, matrices

Rect GL1_Context::toDeviceRect(const Rect& rect) const {
  return gr::toDeviceRect(rect, m_renderTarget, m_orientation, width(), height(), m_windowHeight);
}

void GL1_Context::setViewport(const Rect& rect) {
  m_batcher.flush();
  m_viewport = rect;
  const Rect device = toDeviceRect(rect);
  GL1_State::setViewport(device.left(), device.top(), device.width(), device.height());
}

void GL1_Context::setClipRect(const Rect& rect) {
  GL1_State::enable(GL_SCISSOR_TEST);
  const Rect device = toDeviceRect(rect);
  GL1_State::setScissor(device.left(), device.top(), device.width(), device.height());
}

void GL1_Context::setRenderTarget(Texture* target) {
  m_batcher.flush();
  m_renderTarget = target;
  if (hasFramebuffers()) {
    const GL1_Texture* texture = static_cast<const GL1_Texture*>(target);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, texture ? texture->framebufferName() : 0);
  }
  setViewport(target ? Rect(target->width(), target->height()) : Rect(width(), height()));
}

void GL1_Context::setOrientation(OrientationType orientation) {
  if (orientation == m_orientation) {
    return;
  }
  m_orientation = orientation;
  setViewport(Rect(width(), height()));
}

void GL1_Context::reset(int width, int height) {
  if (width == m_windowWidth && height == m_windowHeight) {
    return;
  }
  m_windowWidth = width;
  m_windowHeight = height;
  setViewport(Rect(this->width(), this->height()));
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

void GL1_Context::setOrthographicProjection() {
  setProjection(math::float4x4(1.0f));
}

void GL1_Context::setPerspectiveProjection(float horizontalFov, float front, float back,
                                           float aspect) {
  math::float4x4 projection;
  projection.setPerspectiveProjection(horizontalFov, front, back, aspect);
  setProjection(projection);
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
  m_batcher.flush();
  setClipRect(m_renderState.clipRect);
  GLbitfield mask = 0;
  if (clearColour) {
    float rgba[4];
    getColorF(colour, rgba);
    GL1_State::setClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (clearDepth) {
    GL1_State::setDepthMask(true);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (clearStencil) {
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  if (mask) {
    glClear(mask);
  }
  if (clearDepth) {
    GL1_State::setDepthMask(false);
  }
}

void GL1_Context::present() {
  m_batcher.flush();
  if (m_present) {
    m_present();
  }
}

void GL1_Context::flipWindingOrder() {
  m_batcher.flush();
  m_frontFace = m_frontFace == GL_CCW ? GL_CW : GL_CCW;
  GL1_State::setFrontFace(m_frontFace);
}

}  // namespace gr
