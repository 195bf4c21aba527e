#pragma once

// The blocks written into a texture while texture shadowing is on, kept so that the
// texture can be rebuilt after the device released it: what both OpenGL back ends'
// textures record and replay.

#include "gr/ShadowingSurfaceData.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "surface/SurfaceFormat.h"

namespace gr {

class Texture;

class TextureUploads {
 public:
  TextureUploads() : m_replaying(false) {}

  // Keeps a copy of the block of a blt call when shadowing is on, except while the
  // recorded blocks are being replayed.
  void record(bool shadowing, int x, int y, const void* pixels, int pitch, int mipLevel, int width,
              int height, const SurfaceFormat& format, const SurfaceFormat& paletteFormat);
  // Writes every recorded block into texture again through its blt, in recorded order.
  void replay(Texture* texture);
  int size() const { return m_blocks.size(); }

 private:
  lang::Array<lang::Ptr<ShadowingSurfaceData> > m_blocks;
  bool m_replaying;
};

}  // namespace gr
