/*
 * Creates and destroys one OpenGL 2D texture and, for render targets, its frame buffer and 16-bit
 * depth renderbuffer. allocate checks the size, format and frame buffer support first, then
 * generates and sizes every mip level. Each bind and unit switch goes through GL_State, so the
 * texture-unit cache stays in step with OpenGL. blt converts a block if needed and upload writes
 * it with glTexSubImage2D. deallocate clears every cached binding of the texture before deleting
 * it, and allocate or a failed frame buffer calls it so that no object outlives an error.
 */
#include "gr/gl/GL_Texture.h"

#include "gr/TextureSize.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_State.h"
#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

// Binds 0 to the active unit through the cache, so the cache records the unit as empty.
void unbindTexture() {
  GL_State::bindTexture(0);
}

}  // namespace

GL_Texture::GL_Texture(GL_Context* context, int width, int height, int mipLevels,
                       const SurfaceFormat& format, GL_Palette* palette, int usage)
    : GLCore_Texture(context, width, height, mipLevels, format, usage),
      m_depthbufferName(0),
      m_rotated(false) {
  allocate(context, width, height, mipLevels, format, palette, usage);
}

GL_Texture::~GL_Texture() {
  deallocate();
}

GL_Context* GL_Texture::context() const {
  return static_cast<GL_Context*>(m_context);
}

void GL_Texture::allocate(GL_Context*, int width, int height, int mipLevels,
                          const SurfaceFormat& format, GL_Palette*, int usage) {
  // Releases any earlier objects first, so allocateAgain can rebuild a texture in place.
  deallocate();
  const int fullMips = fullMipCount(width, height);
  // Sizes beyond what the pixel conversion handles are refused like those beyond OpenGL's.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // The limit is the smaller of OpenGL's maximum and SurfaceFormat::MAX_SURFACE_SIZE.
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
    if (!context()->hasFramebuffers()) {
      lang::throwError(GraphicsException(
          lang::Format("Render targets are not supported: the OpenGL context has no frame "
                       "buffer objects")));
    }
    // Set only for render targets: true unless USAGE_RENDERTARGET_NOROTATE is among the flags.
    m_rotated = (usage & Context::USAGE_RENDERTARGET_NOROTATE) == 0;
  }

  glGenTextures(1, &m_textureName);
  // Unit 0 is made active so the bind below lands in unit 0's cache slot.
  GL_State::setActiveTexture(GL_TEXTURE0);
  GL_State::bindTexture(m_textureName);
  // Only a texture whose mipLevels equals the full mip count gets mipmapped minification; any
  // other texture samples level 0 with GL_LINEAR.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipLevels == fullMips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // mipLevels is the index of the last level, so this allocates mipLevels + 1 images. The null
  // data pointer reserves storage without uploading any pixels.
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
  // The depth buffer has the same size as the colour texture, so the frame buffer's attachments
  // agree.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                            m_depthbufferName);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new target starts out magenta with a cleared depth buffer.
    static const float kMagenta[4] = {1, 0, 1, 0};
    // glClear only clears depth while the depth mask is on. Both changes go through GL_State, so
    // the mirror matches OpenGL after the mask is turned off again.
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
    // Only the units the cache has slots for can be checked, so the count is capped at
    // TEXTURE_UNITS.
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
    // Unit 0 is left active and the texture name is zeroed, so a second deallocate skips this
    // block.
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
  lang::Array<unsigned char> converted;
  // acceptBlock receives pixels by address together with the converted buffer, and upload reads
  // whatever pixels points at afterwards. converted is declared here so it lives until upload
  // returns.
  acceptBlock(x, y, &pixels, pitch, mipLevel, width, height, format, palette, paletteFormat,
              &converted);
  upload(x, y, pixels, mipLevel, width, height);
}

void GL_Texture::upload(int x, int y, const void* pixels, int mipLevel, int width, int height) {
  GLenum glFormat = 0;
  GLenum glType = 0;
  // The OpenGL format comes from m_format, the texture's own format, because any block in another
  // format was already converted by blt.
  getGLFormat(m_format, &glFormat, &glType);
  GL_State::setActiveTexture(GL_TEXTURE0);
  GL_State::bindTexture(m_textureName);
  // Rows are read with no padding; for example, a 5-pixel row of 3-byte pixels is 15 bytes, not
  // 16.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, glType, pixels);
  glFlush();
  unbindTexture();
}

void GL_Texture::allocateAgain() {
  // The size, mips, format and usage stored at creation are reused; no palette is passed.
  allocate(context(), m_width, m_height, m_mipLevels, m_format, nullptr, m_usage);
}

}  // namespace gr
