/*
 * Holds the OpenGL work shared by the concrete contexts: window size and orientation, choice of
 * texture formats, resource creation, hibernation and the built-in 2D shaders. Textures are built
 * through newTexture and kept in m_textures, so that hibernateContext and resumeContext can free
 * and restore every one of them. Shaders and dynamic primitives are created on first request and
 * reused until releaseCoreResources drops them. Render target, orientation and size changes each
 * end in setViewport, and steps that change output flush the 2D batcher first, so queued drawing
 * lands under the old state.
 */
#include "gr/glcore/GLCore_Context.h"

#include <algorithm>

#include "gr/DIPrimitive.h"
#include "gr/DeviceRect.h"
#include "gr/Draw2D.h"
#include "gr/ResourceFile.h"
#include "gr/glcore/GLCore_Formats.h"
#include "gr/glcore/GLCore_Texture.h"
#include "io/PathName.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

const char* glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  // glGetString can return null, and the fallback keeps printf from getting a null %s argument.
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Formats the pixel conversion can write, which OpenGL then takes as direct colour.
bool isConvertible(const SurfaceFormat& format) {
  const SurfaceFormat::SurfaceFormatType type = format.type();
  // The float formats R16F through A32B32G32R32F are accepted whole by this range test.
  if (type >= SurfaceFormat::R16F && type <= SurfaceFormat::A32B32G32R32F) {
    return true;
  }
  if (format.compressed() || format.bitsPerPixel() <= 0) {
    return false;
  }
  for (int channel = 0; channel < 4; ++channel) {
    // Any channel with a nonzero mask is enough for a direct-colour format.
    if (format.getChannelMask(channel) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

GLCore_Context::GLCore_Context(int width, int height, OrientationType orientation,
                               PresentCallback present, RenderBatcher* batcher,
                               const BuiltInShaderNames& shaderNames, FormatRule formatRule)
    : m_projection(1.0f),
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
      m_batcher2D(batcher),
      m_shaderNames(shaderNames),
      m_formatRule(formatRule),
      m_present(present) {}

GLCore_Context::~GLCore_Context() = default;

void GLCore_Context::initGLEW() {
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
}

int GLCore_Context::width() const {
  // A 90 or 270 degree rotation swaps the window sides: a 480x800 window reports width 800 and
  // height 480.
  const bool sideways = m_orientation == ORIENTATION_ROT90 || m_orientation == ORIENTATION_ROT270;
  return sideways ? m_windowHeight : m_windowWidth;
}

int GLCore_Context::height() const {
  const bool sideways = m_orientation == ORIENTATION_ROT90 || m_orientation == ORIENTATION_ROT270;
  return sideways ? m_windowWidth : m_windowHeight;
}

void GLCore_Context::getColorF(uint32_t colour, float* rgba) {
  gr::getColorF(colour, rgba);
}

// Resources

SurfaceFormat GLCore_Context::textureFormat(const SurfaceFormat& format, FormatRule rule) {
  // These rewrites apply under every rule, before KEEP_OTHER_FORMATS is checked.
  switch (format.type()) {
    case SurfaceFormat::R8G8B8:
      return SurfaceFormat::B8G8R8;
    case SurfaceFormat::A8R8G8B8:
    case SurfaceFormat::P8:
      return SurfaceFormat::A8B8G8R8;
    // Block-compressed pictures are decoded by the pixel conversion when they are
    // written; no compressed format reaches OpenGL (PVRTC cannot be decoded).
    case SurfaceFormat::DXT1:
    case SurfaceFormat::DXT3:
    case SurfaceFormat::DXT5:
    case SurfaceFormat::ETC1_RGB_4BPP:
      return SurfaceFormat::A8B8G8R8;
    default:
      break;
  }
  if (rule == KEEP_OTHER_FORMATS) {
    return format;
  }
  // P4 is not in the switch, so it is only widened when the rule is not KEEP_OTHER_FORMATS.
  if (format.type() == SurfaceFormat::P4) {
    return SurfaceFormat::A8B8G8R8;
  }
  GLenum glFormat = 0;
  GLenum glType = 0;
  // A format OpenGL can already transfer is kept unchanged.
  if (getGLFormat(format, &glFormat, &glType)) {
    return format;
  }
  // Formats the image readers deliver but OpenGL has no transfer for (X8R8G8B8, R5G5B5,
  // A1R5G5B5, A8, ...) become 8 bits per channel, with alpha when they have it.
  if (isConvertible(format)) {
    // The two float formats with alpha are named explicitly besides hasAlpha; R16F, for example,
    // becomes B8G8R8.
    const bool alpha = format.hasAlpha() || format.type() == SurfaceFormat::A16B16G16R16F ||
                       format.type() == SurfaceFormat::A32B32G32R32F;
    return alpha ? SurfaceFormat::A8B8G8R8 : SurfaceFormat::B8G8R8;
  }
  // Formats that are neither transferable nor convertible throw, and the caller gets no texture.
  lang::throwError(
      GraphicsException(lang::Format("Unsupported texture format: {0}", format.toString())));
}

Palette* GLCore_Context::createPalette(int entries) {
  return newPalette(entries);
}

Texture* GLCore_Context::createTexture(int width, int height, int mipLevels,
                                       const SurfaceFormat& format, Palette*, int usage) {
  // The palette argument is ignored, and the texture is counted under its chosen format, not the
  // requested one.
  GLCore_Texture* texture =
      newTexture(width, height, mipLevels, textureFormat(format, m_formatRule), usage);
  countTexture(&statistics, texture->format(), width, height);
  m_textures.add(texture);
  return texture;
}

Texture* GLCore_Context::createTexture(const lang::String& filename) {
  return readTextureFile(this, filename);
}

CubeTexture* GLCore_Context::createCubeTexture(const lang::String&) {
  lang::throwError(GraphicsException(lang::Format("Cube textures not supported")));
}

Image* GLCore_Context::createImage(int width, int height, int mipLevels,
                                   const SurfaceFormat& format, Palette* palette) {
  // The image's texture comes from createTexture, which chooses the same format again.
  Image* image = newImage(width, height, mipLevels, textureFormat(format, m_formatRule), palette);
  countImage(&statistics, image->format(), width, height);
  return image;
}

Image* GLCore_Context::createImage(const lang::String& filename) {
  return readImageFile(this, filename);
}

void GLCore_Context::removeTexture(Texture* texture) {
  // Walking backwards keeps indices valid after a removal, and every copy of the pointer is
  // removed.
  for (int i = m_textures.size() - 1; i >= 0; --i) {
    if (m_textures[i] == texture) {
      m_textures.remove(i);
    }
  }
}

void GLCore_Context::hibernateContext() {
  lang::Debug::printf("Before release:\n");
  // Without texture shadowing the textures keep their OpenGL objects across hibernation.
  if (isTextureShadowingEnabled()) {
    // Units are unbound before the names are deleted.
    unbindTextureUnits();
    for (GLCore_Texture* texture : m_textures) {
      texture->deallocate();
    }
    glFinish();
  }
  lang::Debug::printf("After release:\n");
}

void GLCore_Context::resumeContext() {
  lang::Debug::printf("resumeContext\n");
  if (isTextureShadowingEnabled()) {
    // restore is the counterpart of deallocate and rebuilds each listed texture.
    for (GLCore_Texture* texture : m_textures) {
      texture->restore();
    }
    glFinish();
  }
}

// Built-in 2D shaders

Shader* GLCore_Context::builtInShader(lang::Ptr<Shader>& shader, const char* name) {
  // Created on the first request and kept in the member passed by reference; later calls return
  // the same shader.
  if (!shader) {
    shader = createShader(io::PathName(m_shaderPath, name).toString(), 0);
  }
  return shader;
}

Shader* GLCore_Context::getPlainShader() {
  return builtInShader(m_plainShader, m_shaderNames.plain);
}
Shader* GLCore_Context::getPlainAlphaShader() {
  return builtInShader(m_plainAlphaShader, m_shaderNames.plainAlpha);
}
Shader* GLCore_Context::getSpriteShader() {
  return builtInShader(m_spriteShader, m_shaderNames.sprite);
}
Shader* GLCore_Context::getSpriteAlphaShader() {
  return builtInShader(m_spriteAlphaShader, m_shaderNames.spriteAlpha);
}

void GLCore_Context::releaseCoreResources() {
  // Dropping the references makes the next getter call create the shader again.
  m_plainShader = nullptr;
  m_plainAlphaShader = nullptr;
  m_spriteShader = nullptr;
  m_spriteAlphaShader = nullptr;
  m_dynamicPrimitives.clear();
}

// Primitives

Primitive* GLCore_Context::getDynamicPrimitive(Primitive::PrimType type, const VertexFormat& format,
                                               int vertices, int indices) {
  // The first pooled primitive with the same format and type and enough room is reused, even if it
  // is much larger.
  for (const lang::Ptr<Primitive>& primitive : m_dynamicPrimitives) {
    if (primitive->vertexFormat() == format && primitive->type() == type &&
        primitive->vertices() >= vertices && primitive->indices() >= indices) {
      return primitive;
    }
  }
  // Room is rounded up so that close sizes share a primitive, but never past what a
  // primitive can hold: a request at the limit must not become a refused size.
  const int vertexRoom =
      std::min((vertices + 31) / 32 * 32, std::max(vertices, DIPrimitive::MAX_VERTICES));
  const int indexRoom =
      std::min((indices + 31) / 32 * 32, std::max(indices, DIPrimitive::MAX_INDICES));
  Primitive* primitive = createPrimitive(type, format, vertexRoom, indexRoom, USAGE_DYNAMIC);
  m_dynamicPrimitives.add(lang::Ptr<Primitive>(primitive));
  return primitive;
}

// Viewport, render target, projection

Rect GLCore_Context::toDeviceRect(const Rect& rect) const {
  return gr::toDeviceRect(rect, m_renderTarget, m_orientation, width(), height(), m_windowHeight);
}

void GLCore_Context::setRenderTarget(Texture* target) {
  // Queued 2D drawing is flushed first so it lands in the previous target.
  m_batcher2D->flush();
  m_renderTarget = target;
  const GLCore_Texture* texture = static_cast<const GLCore_Texture*>(target);
  bindFramebuffer(texture ? texture->framebufferName() : 0);
  // With no target the viewport covers the rotated window size.
  setViewport(target ? Rect(target->width(), target->height()) : Rect(width(), height()));
}

void GLCore_Context::setOrientation(OrientationType orientation) {
  if (orientation == m_orientation) {
    return;
  }
  m_orientation = orientation;
  setViewport(Rect(width(), height()));
}

void GLCore_Context::reset(int width, int height) {
  // An unchanged size keeps the current viewport.
  if (width == m_windowWidth && height == m_windowHeight) {
    return;
  }
  m_windowWidth = width;
  m_windowHeight = height;
  setViewport(Rect(this->width(), this->height()));
}

void GLCore_Context::setOrthographicProjection() {
  // An identity projection: coordinates are taken as already in clip space.
  setProjection(math::float4x4(1.0f));
}

void GLCore_Context::setPerspectiveProjection(float horizontalFov, float front, float back,
                                              float aspect) {
  math::float4x4 projection;
  projection.setPerspectiveProjection(horizontalFov, front, back, aspect);
  setProjection(projection);
}

// Frame

GLbitfield GLCore_Context::beginClear(uint32_t colour, bool clearColour, bool clearDepth,
                                      bool clearStencil, float* rgba) {
  // Flushing first keeps queued 2D drawing from landing after the clear.
  m_batcher2D->flush();
  // Reapplying the clip rectangle is done before the clear, so the current clip rectangle can
  // limit what is cleared.
  setClipRect(m_renderState.clipRect);
  getColorF(colour, rgba);
  GLbitfield mask = 0;
  if (clearColour) {
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (clearDepth) {
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (clearStencil) {
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  return mask;
}

void GLCore_Context::present() {
  m_batcher2D->flush();
  // With no callback, present only flushes.
  if (m_present) {
    m_present();
  }
}

}  // namespace gr
