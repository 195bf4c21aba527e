#pragma once

// One OpenGL 2D texture of the fixed-function back end; with USAGE_RENDERTARGET, and
// where the device has the frame-buffer-object extension, also a render target with a
// 16-bit depth buffer. Without the extension a render-target request gives an ordinary
// texture. Binding goes through the state cache GL1_State::sm_current.

#include <GL/glew.h>

#include "gr/glcore/GLCore_Texture.h"

namespace gr {

class GL1_Context;
class GL1_Palette;

class GL1_Texture : public GLCore_Texture {
 public:
  // Allocates the OpenGL objects (see allocate). mipLevels is the index of the last level.
  GL1_Texture(GL1_Context* context, int width, int height, int mipLevels,
              const SurfaceFormat& format, GL1_Palette* palette, int usage);
  ~GL1_Texture() override;

  // Creates the texture, its levels (not for compressed formats, which get theirs from
  // blt) and for render targets the frame buffer and depth buffer, cleared to opaque
  // magenta and depth 1. Throws gr::GraphicsException "Texture is too large: {0}x{1},
  // maximum supported size: {2}x{3}". The context and palette arguments are not used.
  void allocate(GL1_Context* context, int width, int height, int mipLevels,
                const SurfaceFormat& format, GL1_Palette* palette, int usage);
  // Deletes the OpenGL objects; the recorded uploads stay.
  void deallocate() override;

  // Uploads a block given in a format OpenGL takes (see the context's file loaders).
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const SurfaceFormat& format, const void* palette,
           const SurfaceFormat& paletteFormat) override;
  void lock(LockType) override {}
  void unlock() override {}

  GLuint renderbufferName() const { return m_renderbufferName; }
  int recordedUploads() const { return m_uploads.size(); }

 protected:
  void allocateAgain() override;

 private:
  GLuint m_renderbufferName;
};

}  // namespace gr
