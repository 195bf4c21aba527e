#pragma once

// One OpenGL 2D texture of the OpenGL 2.0 back end, optionally with a frame buffer and a
// 16-bit depth buffer so that it can be a render target. Only GL_Context::createTexture
// makes them, in a format OpenGL takes byte for byte. Binding goes through the texture
// unit cache of GL_State::sm_current.

#include <GL/glew.h>

#include "gr/glcore/GLCore_Formats.h"
#include "gr/glcore/GLCore_Texture.h"

namespace gr {

class GL_Context;
class GL_Palette;

class GL_Texture : public GLCore_Texture {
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
  void deallocate() override;

  // Uploads a block. Blocks in the texture's format with tightly packed rows go to OpenGL
  // as they are; any other block (another format, a palette, rows with gaps) is first
  // converted into the texture's format, so OpenGL never reads it under a wrong layout.
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const SurfaceFormat& format, const void* palette,
           const SurfaceFormat& paletteFormat) override;

  // Render targets made with USAGE_RENDERTARGET alone: projections set while it is the
  // target are rotated by the orientation.
  bool rotated() const { return m_rotated; }

 protected:
  void allocateAgain() override;

 private:
  GL_Context* context() const;
  void createFramebuffer(int width, int height);
  void upload(int x, int y, const void* pixels, int mipLevel, int width, int height);

  GLuint m_depthbufferName;
  bool m_rotated;
};

}  // namespace gr
