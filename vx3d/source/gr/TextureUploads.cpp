/*
 * Keeps copies of blt blocks while shadowing is on and writes them back into a texture on replay,
 * in the order they arrived.
 */
#include "gr/TextureUploads.h"

#include "gr/Texture.h"

namespace gr {

void TextureUploads::record(bool shadowing, int x, int y, const void* pixels, int pitch,
                            int mipLevel, int width, int height, const SurfaceFormat& format,
                            const SurfaceFormat& paletteFormat) {
  // While replay runs, arriving blocks are not kept, so a blt that records into this same object
  // does not grow m_blocks during the walk.
  if (shadowing && !m_replaying) {
    m_blocks.add(new ShadowingSurfaceData(x, y, pixels, pitch, mipLevel, width, height, format,
                                          paletteFormat));
  }
}

void TextureUploads::replay(Texture* texture) {
  m_replaying = true;
  for (const lang::Ptr<ShadowingSurfaceData>& block : m_blocks) {
    // A block keeps no palette, so replay passes null for it.
    texture->blt(block->x, block->y, block->pixels.data(), block->pitch, block->mipLevel,
                 block->width, block->height, block->format, nullptr, block->paletteFormat);
  }
  m_replaying = false;
}

}  // namespace gr
