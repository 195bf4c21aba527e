/*
 * Stores texture creation parameters, leaves the context's live list on destruction, restores by
 * allocating again and replaying recorded uploads, and prepares each uploaded block by recording
 * it and converting it into the texture's format when needed.
 */
#include "gr/glcore/GLCore_Texture.h"

#include "gr/glcore/GLCore_Context.h"

namespace gr {

bool isBlockCompressed(const SurfaceFormat& format) {
  const int type = format.type();
  // Relies on the block-compressed types lying together in the enum, from DXT1 to ETC1_RGB_4BPP.
  return type >= SurfaceFormat::DXT1 && type <= SurfaceFormat::ETC1_RGB_4BPP;
}

GLCore_Texture::GLCore_Texture(GLCore_Context* context, int width, int height, int mipLevels,
                               const SurfaceFormat& format, int usage)
    : m_textureName(0),
      m_framebufferName(0),
      m_width(width),
      m_height(height),
      m_format(format),
      m_context(context),
      m_mipLevels(mipLevels),
      m_usage(usage) {}

GLCore_Texture::~GLCore_Texture() {
  m_context->removeTexture(this);
}

void GLCore_Texture::restore() {
  // Allocation comes first, as the replayed uploads need the OpenGL texture that deallocate
  // deleted.
  allocateAgain();
  m_uploads.replay(this);
}

bool GLCore_Texture::acceptBlock(int x, int y, const void** pixels, int pitch, int mipLevel,
                                 int width, int height, const SurfaceFormat& format,
                                 const void* palette, const SurfaceFormat& paletteFormat,
                                 lang::Array<unsigned char>* converted) {
  // Recorded before any conversion, so the block's own pixels and format are kept.
  m_uploads.record(m_context->isTextureShadowingEnabled(), x, y, *pixels, pitch, mipLevel, width,
                   height, format, paletteFormat);
  if (isBlockCompressed(m_format) ||
      (format == m_format && pitch == m_format.getMemoryUsage(width, 1))) {
    return false;
  }
  const int rowBytes = m_format.getMemoryUsage(width, 1);
  // Sized for width x height in the texture's format, rows packed at rowBytes.
  converted->resize(m_format.getMemoryUsage(width, height), 0);
  m_format.copyPixels(converted->data(), rowBytes, SurfaceFormat(), nullptr, format, *pixels, pitch,
                      paletteFormat, palette, width, height);
  *pixels = converted->data();
  return true;
}

}  // namespace gr
