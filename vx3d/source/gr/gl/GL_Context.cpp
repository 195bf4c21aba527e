#include "gr/gl/GL_Context.h"

#include <cstdlib>

#include "gr/DeviceRect.h"
#include "gr/Draw2D.h"
#include "gr/ResourceFile.h"
#include "gr/gl/GL_Image.h"
#include "gr/gl/GL_Palette.h"
#include "gr/gl/GL_State.h"
#include "gr/gl/GL_Texture.h"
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

// Formats the pixel conversion can write, which OpenGL then takes as direct colour.
bool isConvertible(const SurfaceFormat& format) {
  const SurfaceFormat::SurfaceFormatType type = format.type();
  if (type >= SurfaceFormat::R16F && type <= SurfaceFormat::A32B32G32R32F) {
    return true;
  }
  if (format.compressed() || format.bitsPerPixel() <= 0) {
    return false;
  }
  for (int channel = 0; channel < 4; ++channel) {
    if (format.getChannelMask(channel) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

GL_Context::GL_Context(int width, int height, OrientationType orientation, PresentCallback present)
    : m_sortWorldTransform(1.0f),
      m_sortCameraPosition(0, 0, 0, 0),
      m_batcher(this),
      m_projection(1.0f),
      m_customModelTransform(1.0f),
      m_viewport(-32000, -32000, 32000, 32000),
      m_windowWidth(width),
      m_windowHeight(height),
      m_nativeWidth(0),
      m_nativeHeight(0),
      m_frontFace(GL_CW),
      m_customModelTransformEnabled(false),
      m_orientation(orientation),
      m_renderTarget(nullptr),
      m_time(0),
      m_fovScaleBias(1, 0),
      m_present(present),
      m_hasFramebuffers(false) {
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
  GL_State().begin(true);
}

GL_Context::~GL_Context() {
  // Pending 2D drawing is dropped, not drawn.
  m_batcher.reset();
  m_plainShader = nullptr;
  m_plainAlphaShader = nullptr;
  m_spriteShader = nullptr;
  m_spriteAlphaShader = nullptr;
  releaseEffects();
}

bool GL_Context::isGLSLVersionSupported(const char* version) {
  if (!version) {
    return true;
  }
  const lang::Array<lang::String> parts = lang::String(version).split(".");
  if (parts.size() < 2) {
    return true;
  }
  const int major = std::atoi(parts[0].c_str());
  const int minor = std::atoi(parts[1].c_str());
  return major > 0 && !(major == 1 && minor <= 19);
}

int GL_Context::width() const {
  const bool sideways = m_orientation == ORIENTATION_ROT90 || m_orientation == ORIENTATION_ROT270;
  return sideways ? m_windowHeight : m_windowWidth;
}

int GL_Context::height() const {
  const bool sideways = m_orientation == ORIENTATION_ROT90 || m_orientation == ORIENTATION_ROT270;
  return sideways ? m_windowWidth : m_windowHeight;
}

void GL_Context::getColorF(uint32_t colour, float* out) {
  gr::getColorF(colour, out);
}

// Resources

SurfaceFormat GL_Context::textureFormat(const SurfaceFormat& format) {
  GLenum glFormat = 0;
  GLenum glType = 0;
  switch (format.type()) {
    case SurfaceFormat::R8G8B8:
      return SurfaceFormat::B8G8R8;
    case SurfaceFormat::A8R8G8B8:
    case SurfaceFormat::P4:
    case SurfaceFormat::P8:
      return SurfaceFormat::A8B8G8R8;
    // Block-compressed pictures are decoded by the pixel conversion when they are
    // written (PVRTC cannot be, and is refused below).
    case SurfaceFormat::DXT1:
    case SurfaceFormat::DXT3:
    case SurfaceFormat::DXT5:
    case SurfaceFormat::ETC1_RGB_4BPP:
      return SurfaceFormat::A8B8G8R8;
    default:
      break;
  }
  if (getGLFormat(format, &glFormat, &glType)) {
    return format;
  }
  // Formats the image readers deliver but OpenGL has no transfer for (X8R8G8B8, R5G5B5,
  // A1R5G5B5, A8, ...) become 8 bits per channel, with alpha when they have it.
  if (isConvertible(format)) {
    const bool alpha = format.hasAlpha() || format.type() == SurfaceFormat::A16B16G16R16F ||
                       format.type() == SurfaceFormat::A32B32G32R32F;
    return alpha ? SurfaceFormat::A8B8G8R8 : SurfaceFormat::B8G8R8;
  }
  lang::throwError(
      GraphicsException(lang::Format("Unsupported texture format: {0}", format.toString())));
}

Palette* GL_Context::createPalette(int entries) {
  return new GL_Palette(entries);
}

Texture* GL_Context::createTexture(int width, int height, int mipLevels,
                                   const SurfaceFormat& format, Palette*, int usage) {
  // The palette is not kept: palettised pictures become direct colour.
  GL_Texture* texture =
      new GL_Texture(this, width, height, mipLevels, textureFormat(format), nullptr, usage);
  countTexture(&statistics, texture->format(), width, height);
  m_textures.add(texture);
  return texture;
}

Texture* GL_Context::createTexture(const lang::String& filename) {
  return readTextureFile(this, filename);
}

CubeTexture* GL_Context::createCubeTexture(const lang::String&) {
  fail("Cube textures not supported");
}

Image* GL_Context::createImage(int width, int height, int mipLevels, const SurfaceFormat& format,
                               Palette* palette) {
  GL_Image* image = new GL_Image(this, width, height, mipLevels, format, palette);
  countImage(&statistics, image->format(), width, height);
  return image;
}

Image* GL_Context::createImage(const lang::String& filename) {
  return readImageFile(this, filename);
}

void GL_Context::removeTexture(Texture* texture) {
  for (int i = m_textures.size() - 1; i >= 0; --i) {
    if (m_textures[i] == texture) {
      m_textures.remove(i);
    }
  }
}

void GL_Context::hibernateContext() {
  lang::Debug::printf("Before release:\n");
  if (isTextureShadowingEnabled()) {
    for (int unit = 0; unit < GL_State::TEXTURE_UNITS; ++unit) {
      GL_State::setActiveTexture(GL_TEXTURE0 + GLenum(unit));
      GL_State::sm_current.boundTexture[unit] = 0;
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    GL_State::setActiveTexture(GL_TEXTURE0);
    for (GL_Texture* texture : m_textures) {
      texture->deallocate();
    }
    glFinish();
  }
  lang::Debug::printf("After release:\n");
}

void GL_Context::resumeContext() {
  lang::Debug::printf("resumeContext\n");
  if (isTextureShadowingEnabled()) {
    for (GL_Texture* texture : m_textures) {
      texture->restore();
    }
    glFinish();
  }
}

// Built-in 2D shaders

Shader* GL_Context::builtInShader(lang::Ptr<Shader>& shader, const char* name) {
  if (!shader) {
    shader = createShader(io::PathName(m_shaderPath, name).toString(), 0);
  }
  return shader;
}

Shader* GL_Context::getPlainShader() {
  return builtInShader(m_plainShader, "2d-vertexcolor");
}
Shader* GL_Context::getPlainAlphaShader() {
  return builtInShader(m_plainAlphaShader, "2d-vertexcolor-alpha");
}
Shader* GL_Context::getSpriteShader() {
  return builtInShader(m_spriteShader, "2d-sprite");
}
Shader* GL_Context::getSpriteAlphaShader() {
  return builtInShader(m_spriteAlphaShader, "2d-sprite-alpha");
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

Rect GL_Context::toDeviceRect(const Rect& rect) const {
  return gr::toDeviceRect(rect, m_renderTarget, m_orientation, width(), height(), m_windowHeight);
}

void GL_Context::setViewport(const Rect& rect) {
  m_batcher.flush();
  m_viewport = rect;
  GL_State::setViewport(toDeviceRect(rect));
}

void GL_Context::setClipRect(const Rect& rect) {
  glEnable(GL_SCISSOR_TEST);
  Rect device = toDeviceRect(rect);
  // OpenGL refuses negative scissor sizes: an inverted rectangle clips everything.
  if (device.right() < device.left()) {
    device.setRight(device.left());
  }
  if (device.bottom() < device.top()) {
    device.setBottom(device.top());
  }
  GL_State::setScissor(device);
}

void GL_Context::setRenderTarget(Texture* target) {
  m_batcher.flush();
  m_renderTarget = target;
  if (m_hasFramebuffers) {
    const GL_Texture* texture = static_cast<const GL_Texture*>(target);
    glBindFramebuffer(GL_FRAMEBUFFER, texture ? texture->framebufferName() : 0);
  }
  setViewport(target ? Rect(target->width(), target->height()) : Rect(width(), height()));
}

void GL_Context::setOrientation(OrientationType orientation) {
  if (orientation == m_orientation) {
    return;
  }
  m_orientation = orientation;
  setViewport(Rect(width(), height()));
}

void GL_Context::reset(int width, int height) {
  if (width == m_windowWidth && height == m_windowHeight) {
    return;
  }
  m_windowWidth = width;
  m_windowHeight = height;
  setViewport(Rect(this->width(), this->height()));
}

void GL_Context::setProjection(const math::float4x4& projection) {
  // Render targets made without USAGE_RENDERTARGET_NOROTATE turn with the window.
  const bool rotated = !m_renderTarget || static_cast<const GL_Texture*>(m_renderTarget)->rotated();
  if (rotated && m_orientation != ORIENTATION_NONE) {
    m_projection = orientationRotation(m_orientation) * projection;
  } else {
    m_projection = projection;
  }
}

void GL_Context::setOrthographicProjection() {
  setProjection(math::float4x4(1.0f));
}

void GL_Context::setPerspectiveProjection(float horizontalFov, float front, float back,
                                          float aspect) {
  math::float4x4 projection;
  projection.setPerspectiveProjection(horizontalFov, front, back, aspect);
  setProjection(projection);
}

// Frame

void GL_Context::clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) {
  m_batcher.flush();
  setClipRect(m_renderState.clipRect);
  GLbitfield mask = 0;
  if (clearColour) {
    float rgba[4];
    getColorF(colour, rgba);
    GL_State::setClearColor(rgba);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (clearDepth) {
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (clearStencil) {
    mask |= GL_STENCIL_BUFFER_BIT;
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

void GL_Context::present() {
  m_batcher.flush();
  if (m_present) {
    m_present();
  }
}

void GL_Context::flipWindingOrder() {
  m_batcher.flush();
  m_frontFace = m_frontFace == GL_CCW ? GL_CW : GL_CCW;
  glFrontFace(m_frontFace);
}

Context* GL_createContext(int width, int height, Context::OrientationType orientation,
                          GL_PresentCallback present) {
  return new GL_Context(width, height, orientation, present);
}

}  // namespace gr
