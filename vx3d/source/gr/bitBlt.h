#pragma once

// Copying and blending rectangles of pixels in memory, without a graphics device, for
// software render targets. Only the blend factors of the 2D render state are used
// (copy 1/0, add 1/1, premultiplied blend 1/5, alpha blend 4/5). Pitches are bytes
// between rows; integer colours are 0xAARRGGBB.

#include "gr/RenderState2D.h"
#include "surface/SurfaceFormat.h"

namespace gr {

// A specialised routine for the format pairs below, otherwise the destination format's
// rectangle conversion, which ignores the blend state.
void bitBlt(const RenderState2D& state, const SurfaceFormat& dstFormat, void* dst, int dstPitch,
            const SurfaceFormat& srcFormat, const void* src, int srcPitch, int width, int height);

// Only R5G6B5 destinations are filled; any other format is left unchanged.
void fillRect(const RenderState2D& state, const SurfaceFormat& format, void* dst, int pitch,
              unsigned colour, int width, int height);

void bitBltR5G6B5toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src,
                          int srcPitch, int width, int height);
void bitBltB8G8R8toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src,
                          int srcPitch, int width, int height);
void bitBltA8B8G8R8toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src,
                            int srcPitch, int width, int height);
void bitBltA8R8G8B8toA8B8G8R8(const RenderState2D& state, void* dst, int dstPitch, const void* src,
                              int srcPitch, int width, int height);
void fillRectR5G6B5(const RenderState2D& state, void* dst, int pitch, unsigned colour, int width,
                    int height);

}  // namespace gr
