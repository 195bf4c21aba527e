/*
 * Creates, fills and deletes the OpenGL objects behind a fixed-function texture, always going
 * through the GL1_State cache for bindings. The constructor and allocateAgain both call allocate,
 * which first calls deallocate, so a texture can be rebuilt after hibernation without leaking
 * names. Both allocate and blt work on texture unit 0 and bind 0 again when done, except on the
 * render-target path without frame buffers. Render targets also get a frame buffer and depth
 * render buffer, created and cleared while bound, then unbound.
 */
#include "gr/gl1/GL1_Texture.h"

#include "gr/Context.h"
#include "gr/TextureSize.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_State.h"
#include "gr/glcore/GLCore_Formats.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

// The OpenGL pixel format and type of a surface format (also the internal format);
// both 0, with a diagnostic line, for a format OpenGL has no transfer for.
void getTransfer(const SurfaceFormat& surfaceFormat, GLenum* format, GLenum* type) {
  if (findGLTransfer(surfaceFormat, format, type)) {
    return;
  }
  // The caller then passes 0 as both format and type to OpenGL.
  lang::Debug::printf("Trying to create texture with undefined color format: %s\n",
                      surfaceFormat.toString());
  *format = 0;
  *type = 0;
}

}  // namespace

GL1_Texture::GL1_Texture(GL1_Context* context, int width, int height, int mipLevels,
                         const SurfaceFormat& format, GL1_Palette* palette, int usage)
    : GLCore_Texture(context, width, height, mipLevels, format, usage), m_renderbufferName(0) {
  allocate(context, width, height, mipLevels, format, palette, usage);
}

GL1_Texture::~GL1_Texture() {
  deallocate();
}

void GL1_Texture::allocate(GL1_Context*, int width, int height, int mipLevels, const SurfaceFormat&,
                           GL1_Palette*, int usage) {
  // Frees any earlier objects so that allocateAgain can rebuild in place.
  deallocate();
  const int fullMips = fullMipCount(m_width, m_height);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // The size check runs before any name is generated, so a rejected size leaves no OpenGL object
  // behind.
  checkTextureSize(m_width, m_height, maxSize);
  glGenTextures(1, &m_textureName);
  // Unit 0 is made active so that the bind below is recorded in unit 0's cache entry.
  GL1_State::setActiveTexture(GL_TEXTURE0);
  GL1_State::bindTexture(m_textureName);
  GLenum glFormat = 0;
  GLenum glType = 0;
  getTransfer(m_format, &glFormat, &glType);
  // Only a full chain of levels gets a mipmapping minification filter; any shorter chain is
  // sampled from level 0 with GL_LINEAR.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipLevels == fullMips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (!isBlockCompressed(m_format)) {
    // Levels 0 through mipLevels inclusive get storage only (null data); blt fills them later.
    for (int level = 0; level <= mipLevels; ++level) {
      glTexImage2D(GL_TEXTURE_2D, level, GLint(glFormat), mipLevelSide(width, level),
                   mipLevelSide(height, level), 0, glFormat, glType, nullptr);
    }
  }
  if (usage & Context::USAGE_RENDERTARGET) {
    if (!GL1_Context::hasFramebuffers()) {
      // An ordinary texture, left bound on unit 0.
      return;
    }
    // The frame buffer takes the texture's level 0 as colour and a 16-bit depth render buffer as
    // depth, both at the full width and height.
    glGenFramebuffersEXT(1, &m_framebufferName);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_framebufferName);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                              m_textureName, 0);
    glGenRenderbuffersEXT(1, &m_renderbufferName);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_renderbufferName);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT16, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 m_renderbufferName);
    glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    // These parameters go to the texture still bound on unit 0, not to the frame buffer.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A new target starts out opaque magenta with depth 1.
    GL1_State::setDepthMask(true);
    GL1_State::setClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GL1_State::setDepthMask(false);
    // Unbinding returns drawing to the default frame buffer.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }
  GL1_State::bindTexture(0);
}

void GL1_Texture::deallocate() {
  if (m_textureName) {
    // Clears the binding on the active unit only; the loop below handles entries cached for other
    // units.
    GL1_State::bindTexture(0);
    // Other units may still hold the name in the cache; OpenGL hands deleted names out
    // again, and a stale entry would then skip a needed bind.
    for (int unit = 0; unit < GL1_State::TEXTURE_UNITS; ++unit) {
      if (GL1_State::sm_current.m_bindedTexture[unit] == m_textureName) {
        GL1_State::sm_current.m_bindedTexture[unit] = 0;
      }
    }
    glDeleteTextures(1, &m_textureName);
    m_textureName = 0;
  }
  // Frame-buffer and render-buffer names exist only where the extension does, so they are freed
  // only then.
  if (GL1_Context::hasFramebuffers()) {
    if (m_renderbufferName) {
      glDeleteRenderbuffersEXT(1, &m_renderbufferName);
      m_renderbufferName = 0;
    }
    if (m_framebufferName) {
      glDeleteFramebuffersEXT(1, &m_framebufferName);
      m_framebufferName = 0;
    }
  }
}

void GL1_Texture::allocateAgain() {
  // No palette is passed again; the context argument is unused by allocate.
  allocate(static_cast<GL1_Context*>(m_context), m_width, m_height, m_mipLevels, m_format, nullptr,
           m_usage);
}

void GL1_Texture::blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                      int height, const SurfaceFormat& format, const void* palette,
                      const SurfaceFormat& paletteFormat) {
  // Holds converted pixels when acceptBlock converts; pixels may then point into it, so it must
  // outlive the upload below.
  lang::Array<unsigned char> converted;
  const bool wasConverted = acceptBlock(x, y, &pixels, pitch, mipLevel, width, height, format,
                                        palette, paletteFormat, &converted);
  // Converted data is already in the texture's own format; unconverted data keeps the caller's
  // format.
  const SurfaceFormat source = wasConverted ? m_format : format;
  GL1_State::setActiveTexture(GL_TEXTURE0);
  GL1_State::bindTexture(m_textureName);
  GLenum glFormat = 0;
  GLenum glType = 0;
  getTransfer(source, &glFormat, &glType);
  if (isBlockCompressed(source)) {
    glCompressedTexImage2D(GL_TEXTURE_2D, mipLevel, glFormat, width, height, 0,
                           source.getMemoryUsage(width, height), pixels);
  } else {
    // Rows are read with 1-byte alignment, so a 3-pixel B8G8R8 row of 9 bytes needs no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, glFormat, glType, pixels);
  }
  glFlush();
  // Leaves unit 0 bound to 0, matching the state allocate leaves behind.
  GL1_State::bindTexture(0);
}

}  // namespace gr
