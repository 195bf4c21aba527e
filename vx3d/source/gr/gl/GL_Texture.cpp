#include "gr/gl/GL_Texture.h"

#include "gr/TextureSize.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_State.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

struct GLTransfer {
  SurfaceFormat::SurfaceFormatType surface;
  GLenum format;
  GLenum type;
};

const GLTransfer kTransfers[] = {
    {SurfaceFormat::R8G8B8, GL_RGB, GL_UNSIGNED_BYTE},
    {SurfaceFormat::B8G8R8, GL_RGB, GL_UNSIGNED_BYTE},
    {SurfaceFormat::A8R8G8B8, GL_RGBA, GL_UNSIGNED_BYTE},
    {SurfaceFormat::A8B8G8R8, GL_RGBA, GL_UNSIGNED_BYTE},
    {SurfaceFormat::R5G6B5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {SurfaceFormat::P8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {SurfaceFormat::L8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {SurfaceFormat::A8L8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {SurfaceFormat::R4G4B4A4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {SurfaceFormat::R5G5B5A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
};

void unbindTexture() {
  GL_State::bindTexture(0);
}

}  // namespace

bool getGLFormat(const SurfaceFormat& surfaceFormat, GLenum* format, GLenum* type) {
  for (const GLTransfer& transfer : kTransfers) {
    if (transfer.surface == surfaceFormat.type()) {
      *format = transfer.format;
      *type = transfer.type;
      return true;
    }
  }
  lang::Debug::printf("Trying to create texture with unsupported color format: %s\n",
                      surfaceFormat.toString());
  return false;
}

GL_Texture::GL_Texture(GL_Context* context, int width, int height, int mipLevels,
                       const SurfaceFormat& format, GL_Palette* palette, int usage)
    : m_textureName(0),
      m_framebufferName(0),
      m_depthbufferName(0),
      m_width(width),
      m_height(height),
      m_format(format),
      m_rotated(false),
      m_context(context),
      m_mipLevels(mipLevels),
      m_usage(usage) {
  allocate(context, width, height, mipLevels, format, palette, usage);
}

GL_Texture::~GL_Texture() {
  m_context->removeTexture(this);
  deallocate();
}

void GL_Texture::allocate(GL_Context*, int width, int height, int mipLevels,
                          const SurfaceFormat& format, GL_Palette*, int usage) {
  deallocate();
  const int fullMips = fullMipCount(width, height);
  // Sizes beyond what the pixel conversion handles are refused like those beyond OpenGL's.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (maxSize > SurfaceFormat::MAX_SURFACE_SIZE) {
    maxSize = SurfaceFormat::MAX_SURFACE_SIZE;
  }
  checkTextureSize(width, height, maxSize);
  GLenum glFormat = 0;
  GLenum glType = 0;
  if (!getGLFormat(format, &glFormat, &glType)) {
    lang::throwError(
        GraphicsException(lang::Format("Unsupported texture format: {0}", format.toString())));
  }
  const bool renderTarget =
      (usage & (Context::USAGE_RENDERTARGET | Context::USAGE_RENDERTARGET_NOROTATE)) != 0;
  if (renderTarget) {
    if (!m_context->hasFramebuffers()) {
      lang::throwError(GraphicsException(
          lang::Format("Render targets are not supported: the OpenGL context has no frame "
                       "buffer objects")));
    }
    m_rotated = (usage & Context::USAGE_RENDERTARGET_NOROTATE) == 0;
  }

  glGenTextures(1, &m_textureName);
  GL_State::setActiveTexture(GL_TEXTURE0);
  GL_State::bindTexture(m_textureName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipLevels == fullMips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (int level = 0; level <= mipLevels; ++level) {
    glTexImage2D(GL_TEXTURE_2D, level, GLint(glFormat), mipLevelSide(width, level),
                 mipLevelSide(height, level), 0, glFormat, glType, nullptr);
  }
  if (renderTarget) {
    createFramebuffer(width, height);
  }
  unbindTexture();
}

void GL_Texture::createFramebuffer(int width, int height) {
  glGenFramebuffers(1, &m_framebufferName);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebufferName);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_textureName, 0);
  glGenRenderbuffers(1, &m_depthbufferName);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depthbufferName);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                            m_depthbufferName);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new target starts out magenta with a cleared depth buffer.
    static const float kMagenta[4] = {1, 0, 1, 0};
    GL_State::setDepthWrite(true);
    GL_State::setClearColor(kMagenta);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GL_State::setDepthWrite(false);
  }
  // The window's frame buffer is current again either way.
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    // A target that draws nothing would fail silently later: refuse it now.
    const lang::String format = m_format.toString();
    unbindTexture();
    deallocate();
    lang::throwError(GraphicsException(
        lang::Format("Render target frame buffer is not complete: {0}x{1} {2}, status 0x{3,x}",
                     width, height, format, double(status))));
  }
}

void GL_Texture::deallocate() {
  if (m_textureName) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    if (units > GL_State::TEXTURE_UNITS) {
      units = GL_State::TEXTURE_UNITS;
    }
    // Unbinding from every unit that holds it keeps the cache from naming a texture that
    // OpenGL may hand out again.
    for (int unit = units - 1; unit >= 0; --unit) {
      if (GL_State::sm_current.boundTexture[unit] == m_textureName) {
        GL_State::setActiveTexture(GL_TEXTURE0 + GLenum(unit));
        unbindTexture();
      }
    }
    GL_State::setActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &m_textureName);
    m_textureName = 0;
  }
  if (m_depthbufferName) {
    glDeleteRenderbuffers(1, &m_depthbufferName);
    m_depthbufferName = 0;
  }
  if (m_framebufferName) {
    glDeleteFramebuffers(1, &m_framebufferName);
    m_framebufferName = 0;
  }
}

void GL_Texture::blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                     int height, const SurfaceFormat& format, const void* palette,
                     const SurfaceFormat& paletteFormat) {
  m_shadows.record(m_context->isTextureShadowingEnabled(), x, y, pixels, pitch, mipLevel, width,
                   height, format, paletteFormat);
  if (format == m_format && pitch == m_format.getMemoryUsage(width, 1)) {
    upload(x, y, pixels, mipLevel, width, height);
    return;
  }
  lang::Array<unsigned char> converted(m_format.getMemoryUsage(width, height));
  m_format.copyPixels(converted.data(), m_format.getMemoryUsage(width, 1), SurfaceFormat(), nullptr,
                      format, pixels, pitch, paletteFormat, palette, width, height);
  upload(x, y, converted.data(), mipLevel, width, height);
}

void GL_Texture::upload(int x, int y, const void* pixels, int mipLevel, int width, int height) {
  GLenum glFormat = 0;
  GLenum glType = 0;
  getGLFormat(m_format, &glFormat, &glType);
  GL_State::setActiveTexture(GL_TEXTURE0);
  GL_State::bindTexture(m_textureName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, glType, pixels);
  glFlush();
  unbindTexture();
}

void GL_Texture::restore() {
  allocate(m_context, m_width, m_height, m_mipLevels, m_format, nullptr, m_usage);
  m_shadows.replay(this);
}

}  // namespace gr
