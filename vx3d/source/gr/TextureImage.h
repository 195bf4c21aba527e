#pragma once

// An image kept in a texture whose sides are the next powers of two of the image's: what
// both OpenGL back ends' images share. A back end adds the draw of a quad with texture
// coordinates through its own batcher and shaders.

#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/Ptr.h"

namespace gr {

class TextureImage : public Image {
 public:
  // Texture coordinates divide by the texture's (power-of-two) size.
  void draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
            float width, float height) override;
  using Image::draw;
  // Into the top-left width x height of the texture.
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const SurfaceFormat& format, const void* palette,
           const SurfaceFormat& paletteFormat) override;
  void clear() override {}
  // The size asked for, not the texture's.
  int width() const override { return m_width; }
  int height() const override { return m_height; }
  SurfaceFormat format() const override { return m_texture->format(); }
  void getData(void**, int*) const override {}
  Texture* getTexture() const override { return m_texture; }

  // v itself when it is a power of two (or 0), else the next power of two above it.
  // Throws gr::GraphicsException "Image is too large: {0} pixels" beyond 2^30.
  static int nextPowerOfTwo(int v);

 protected:
  // Takes a reference to texture, which holds the width x height picture at its top left.
  TextureImage(Texture* texture, int width, int height);

 private:
  lang::Ptr<Texture> m_texture;
  int m_width;
  int m_height;
};

}  // namespace gr
