#pragma once

// One OpenGL 2D texture of the fixed-function back end; with USAGE_RENDERTARGET, and
// where the device has the frame-buffer-object extension, also a render target with a
// 16-bit depth buffer. Without the extension a render-target request gives an ordinary
// texture. Binding goes through the state cache GL1_State::sm_current.

#include <GL/glew.h>

#include "gr/Texture.h"
#include "gr/TextureUploads.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GL1_Context;
class GL1_Palette;

class GL1_Texture : public Texture {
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
  void deallocate();
  // Allocates again with the creation parameters and replays the recorded uploads.
  void restore();

  int width() const override { return m_width; }
  int height() const override { return m_height; }
  SurfaceFormat format() const override { return m_format; }
  Rect rect() const override { return Rect(0, 0, m_width, m_height); }
  int pitch() const { return m_format.getMemoryUsage(m_width, 1); }

  // Uploads a block given in a format OpenGL takes (see the context's file loaders).
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const SurfaceFormat& format, const void* palette,
           const SurfaceFormat& paletteFormat) override;
  void clear() override {}
  void lock(LockType) override {}
  void unlock() override {}
  void getData(void**, int*) const override {}
  const lang::String& getName() const override { return m_name; }
  void setName(const lang::String& name) override { m_name = name; }

  GLuint textureName() const { return m_textureName; }
  GLuint framebufferName() const { return m_framebufferName; }
  GLuint renderbufferName() const { return m_renderbufferName; }
  int mipLevels() const { return m_mipLevels; }
  int recordedUploads() const { return m_uploads.size(); }

 private:
  GL1_Texture(const GL1_Texture&) = delete;
  GL1_Texture& operator=(const GL1_Texture&) = delete;

  GLuint m_textureName;
  GLuint m_framebufferName;
  GLuint m_renderbufferName;
  int m_width;
  int m_height;
  SurfaceFormat m_format;
  lang::String m_name;
  GL1_Context* m_context;
  int m_mipLevels;
  int m_usage;
  TextureUploads m_uploads;
};

}  // namespace gr
