#pragma once

// What the textures of both OpenGL back ends share: the creation parameters, the OpenGL
// names, the uploads recorded for resumption with the conversion of blocks into the
// texture's format, and membership of the context's live-texture list. A back end adds
// the OpenGL calls of allocation, deletion and upload through its own state cache.

#include <GL/glew.h>

#include "gr/Texture.h"
#include "gr/TextureUploads.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace gr {

class GLCore_Context;

class GLCore_Texture : public Texture {
 public:
  // Leaves the context's live-texture list.
  ~GLCore_Texture() override;

  int width() const override { return m_width; }
  int height() const override { return m_height; }
  SurfaceFormat format() const override { return m_format; }
  Rect rect() const override { return Rect(0, 0, m_width, m_height); }
  int pitch() const { return m_format.getMemoryUsage(m_width, 1); }

  void clear() override {}
  void getData(void**, int*) const override {}
  const lang::String& getName() const override { return m_name; }
  void setName(const lang::String& name) override { m_name = name; }

  GLuint textureName() const { return m_textureName; }
  GLuint framebufferName() const { return m_framebufferName; }
  int mipLevels() const { return m_mipLevels; }

  // Deletes the OpenGL objects; the recorded uploads stay.
  virtual void deallocate() = 0;
  // Allocates again with the creation parameters and replays the recorded uploads.
  void restore();

 protected:
  // Stores the creation parameters; the back end's constructor allocates.
  GLCore_Texture(GLCore_Context* context, int width, int height, int mipLevels,
                 const SurfaceFormat& format, int usage);

  // The back end's allocation with the creation parameters.
  virtual void allocateAgain() = 0;

  // The start of every blt: records the block for resumption when the context shadows
  // textures; then, unless the block is in the texture's format with tightly packed rows
  // or the texture's own format is block-compressed (which takes blocks as they come),
  // converts it into converted, points pixels there and returns true: OpenGL would read it
  // under the wrong layout, swapping channels or shearing rows.
  bool acceptBlock(int x, int y, const void** pixels, int pitch, int mipLevel, int width,
                   int height, const SurfaceFormat& format, const void* palette,
                   const SurfaceFormat& paletteFormat, lang::Array<unsigned char>* converted);

  GLuint m_textureName;
  GLuint m_framebufferName;
  int m_width;
  int m_height;
  SurfaceFormat m_format;
  GLCore_Context* m_context;
  int m_mipLevels;
  int m_usage;
  TextureUploads m_uploads;

 private:
  GLCore_Texture(const GLCore_Texture&) = delete;
  GLCore_Texture& operator=(const GLCore_Texture&) = delete;

  lang::String m_name;
};

// Block-compressed formats (DXT, PVRTC, ETC1).
bool isBlockCompressed(const SurfaceFormat& format);

}  // namespace gr
