#pragma once

// One OpenGL 2D texture of the OpenGL 2.0 back end, optionally with a frame buffer and a
// 16-bit depth buffer so that it can be a render target. Only GL_Context::createTexture
// makes them, in a format OpenGL takes byte for byte. Binding goes through the texture
// unit cache of GL_State::sm_current.

#include <GL/glew.h>

#include "gr/Texture.h"
#include "gr/TextureUploads.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GL_Context;
class GL_Palette;

// The OpenGL pixel transfer format and type of a surface format; false (and a diagnostic
// line) for a format OpenGL cannot take, leaving both outputs as they were.
bool getGLFormat(const SurfaceFormat& surfaceFormat, GLenum* format, GLenum* type);

class GL_Texture : public Texture {
 public:
  // Allocates the OpenGL objects (see allocate). mipLevels is the index of the last level.
  GL_Texture(GL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
             GL_Palette* palette, int usage);
  ~GL_Texture() override;

  // Creates the texture (and for render targets the frame buffer and depth buffer).
  // Throws gr::GraphicsException when the size exceeds GL_MAX_TEXTURE_SIZE, when the
  // format has no OpenGL pixel transfer, when a render target is asked of a context
  // without frame buffer objects, and when the frame buffer is not complete; nothing is
  // left allocated then.
  void allocate(GL_Context* context, int width, int height, int mipLevels,
                const SurfaceFormat& format, GL_Palette* palette, int usage);
  // Deletes the OpenGL objects, unbinding the texture from every unit first.
  void deallocate();

  int width() const override { return m_width; }
  int height() const override { return m_height; }
  SurfaceFormat format() const override { return m_format; }
  Rect rect() const override { return Rect(0, 0, m_width, m_height); }
  int pitch() const { return m_format.getMemoryUsage(m_width, 1); }

  // Uploads a block. Blocks in the texture's format with tightly packed rows go to OpenGL
  // as they are; any other block (another format, a palette, rows with gaps) is first
  // converted into the texture's format, so OpenGL never reads it under a wrong layout.
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const SurfaceFormat& format, const void* palette,
           const SurfaceFormat& paletteFormat) override;
  void clear() override {}
  void getData(void**, int*) const override {}
  const lang::String& getName() const override { return m_name; }
  void setName(const lang::String& name) override { m_name = name; }

  GLuint textureName() const { return m_textureName; }
  GLuint framebufferName() const { return m_framebufferName; }
  // Render targets made with USAGE_RENDERTARGET alone: projections set while it is the
  // target are rotated by the orientation.
  bool rotated() const { return m_rotated; }
  int mipLevels() const { return m_mipLevels; }

  // Allocates again with the creation parameters and writes the shadow copies back.
  void restore();

 private:
  GL_Texture(const GL_Texture&) = delete;
  GL_Texture& operator=(const GL_Texture&) = delete;

  void createFramebuffer(int width, int height);
  void upload(int x, int y, const void* pixels, int mipLevel, int width, int height);

  GLuint m_textureName;
  GLuint m_framebufferName;
  GLuint m_depthbufferName;
  int m_width;
  int m_height;
  SurfaceFormat m_format;
  lang::String m_name;
  bool m_rotated;
  GL_Context* m_context;
  int m_mipLevels;
  int m_usage;
  TextureUploads m_shadows;
};

}  // namespace gr
