#pragma once

// The shared OpenGL core as one back end's context derives from it: the creation hooks
// make the back end's own texture, image and palette classes, without a hook of their own
// in each back end. Self is the back end's context, which these classes take; its header
// includes theirs, so that every class deriving from it sees them complete.

#include "gr/glcore/GLCore_Context.h"

namespace gr {

template <class Self, class TextureT, class ImageT, class PaletteT>
class GLCore_ContextOf : public GLCore_Context {
 protected:
  using GLCore_Context::GLCore_Context;

  GLCore_Texture* newTexture(int width, int height, int mipLevels, const SurfaceFormat& format,
                             int usage) override {
    return new TextureT(self(), width, height, mipLevels, format, nullptr, usage);
  }
  Image* newImage(int width, int height, int mipLevels, const SurfaceFormat& format,
                  Palette* palette) override {
    return new ImageT(self(), width, height, mipLevels, format, palette);
  }
  Palette* newPalette(int entries) override { return new PaletteT(entries); }

 private:
  Self* self() { return static_cast<Self*>(this); }
};

}  // namespace gr
