#pragma once

// A 2D image of the fixed-function back end: a picture of any size kept in a texture
// whose sides are the next powers of two, drawn as quads through the context's 2D
// batcher with its "sprite" or "sprite-alpha" shader.

#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/Ptr.h"

namespace gr {

class GL1_Context;
class Palette;

class GL1_Image : public Image {
 public:
  // The texture comes from the context's createTexture (next powers of two of the sides,
  // usage 0), so its format rule, limits and statistics apply.
  GL1_Image(GL1_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
            Palette* palette);
  // Draws a pending batch that uses this image before the texture goes.
  ~GL1_Image() override;

  // Texture coordinates divide by the texture's (power-of-two) size.
  void draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
            float width, float height) override;
  void draw(Context* context, float x, float y, float width, float height,
            const math::float2* uv) override;
  // Into the top-left width x height of the texture.
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const SurfaceFormat& format, const void* palette,
           const SurfaceFormat& paletteFormat) override;
  void clear() override {}
  int width() const override { return m_width; }
  int height() const override { return m_height; }
  SurfaceFormat format() const override { return m_texture->format(); }
  void getData(void**, int*) const override {}
  Texture* getTexture() const override { return m_texture; }

  // v itself when it is a power of two (or 0), else the next power of two above it.
  // Throws gr::GraphicsException "Image is too large: {0} pixels" beyond 2^30.
  static int nextPowerOfTwo(int v);

 private:
  GL1_Context* m_context;
  lang::Ptr<Texture> m_texture;
  int m_width;
  int m_height;
};

}  // namespace gr
