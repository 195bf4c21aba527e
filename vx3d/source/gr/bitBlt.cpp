/*
 * Copies and blends pixel rectangles in plain memory for software render targets. bitBlt picks a
 * routine by the destination and source format pair, and fillRect does the same for fills. Each
 * routine first turns the render state's two blend factors into a Blend mode and returns at once
 * for a mode it does not handle. It then walks the rectangle row by row with forEachPixel,
 * applying a per-pixel lambda. Pixels are read and written through memcpy helpers, so rows need no
 * particular alignment.
 */
#include "gr/bitBlt.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gr {

namespace {

// OTHER stands for every factor pair the routines below do not implement; they leave the
// destination unchanged for it.
enum Blend { COPY, ADD, PREMULTIPLIED, ALPHA, OTHER };

Blend blendOf(const RenderState2D& state) {
  if (state.srcBlend == 1 && state.dstBlend == 0) {
    return COPY;
  }
  if (state.srcBlend == 1 && state.dstBlend == 1) {
    return ADD;
  }
  if (state.srcBlend == 1 && state.dstBlend == 5) {
    return PREMULTIPLIED;
  }
  if (state.srcBlend == 4 && state.dstBlend == 5) {
    return ALPHA;
  }
  return OTHER;
}

// memcpy reads two bytes at any address in native byte order; a plain uint16_t dereference would
// need alignment.
uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void store16(uint8_t* p, uint16_t v) {
  std::memcpy(p, &v, 2);
}

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void store32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

// Fields of an R5G6B5 pixel.
struct Fields {
  unsigned r;
  unsigned g;
  unsigned b;
};

// Red is the top 5 bits, green the middle 6 and blue the low 5: 0xF800 splits to r=31, g=0, b=0.
Fields split565(uint16_t p) {
  return {unsigned(p >> 11), unsigned((p >> 5) & 63), unsigned(p & 31)};
}

uint16_t join565(const Fields& f) {
  return uint16_t((f.r << 11) | (f.g << 5) | f.b);
}

// Clamps a field sum to the field's maximum, so an overflow cannot spill into the neighbouring
// field.
unsigned saturate(unsigned v, unsigned max) {
  return v > max ? max : v;
}

// Per-field additive blend: red 20 + 20 gives 31, not 40.
uint16_t add565(const Fields& src, uint16_t dst) {
  const Fields d = split565(dst);
  return join565({saturate(src.r + d.r, 31), saturate(src.g + d.g, 63), saturate(src.b + d.b, 31)});
}

// Narrowed source fields from 8-bit red, green and blue.
Fields narrow(unsigned r, unsigned g, unsigned b) {
  // Keeps the high bits of each channel: r=200, g=200, b=200 give 25, 50, 25.
  return {r >> 3, g >> 2, b >> 3};
}

// One destination pixel from narrowed source fields with source alpha a, by blend mode.
uint16_t blend565(Blend blend, const Fields& src, unsigned a, uint16_t dst) {
  switch (blend) {
    case COPY:
      return join565(src);
    case ADD:
      return add565(src, dst);
    case PREMULTIPLIED:
    case ALPHA: {
      if (a == 255) {
        return join565(src);
      }
      // A fully transparent source leaves the destination pixel as it is.
      if (a == 0) {
        return dst;
      }
      const Fields d = split565(dst);
      if (blend == PREMULTIPLIED) {
        // Saturated: a source brighter than its alpha would carry into the next field.
        return join565({saturate(src.r + d.r * (255 - a) / 256, 31),
                        saturate(src.g + d.g * (255 - a) / 256, 63),
                        saturate(src.b + d.b * (255 - a) / 256, 31)});
      }
      // Weights are a/256 and (255-a)/256, so the result is slightly darker than exact: src.r=31,
      // d.r=0, a=128 gives 3968/256 = 15.
      return join565({(src.r * a + d.r * (255 - a)) / 256, (src.g * a + d.g * (255 - a)) / 256,
                      (src.b * a + d.b * (255 - a)) / 256});
    }
    // Reached only for OTHER, which callers have already filtered out.
    default:
      return dst;
  }
}

// Runs pixel(dstPixel, srcPixel) over every pixel of the rectangle.
template <class Pixel>
void forEachPixel(void* dst, int dstPitch, int dstBytes, const void* src, int srcPitch,
                  int srcBytes, int width, int height, Pixel pixel) {
  for (int y = 0; y < height; ++y) {
    // The row offset is computed in ptrdiff_t so a large row index times pitch does not overflow
    // int.
    uint8_t* d = static_cast<uint8_t*>(dst) + ptrdiff_t(y) * dstPitch;
    const uint8_t* s = static_cast<const uint8_t*>(src) + ptrdiff_t(y) * srcPitch;
    for (int x = 0; x < width; ++x) {
      pixel(d + x * dstBytes, s + x * srcBytes);
    }
  }
}

}  // namespace

void bitBltR5G6B5toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src,
                          int srcPitch, int width, int height) {
  const Blend blend = blendOf(state);
  // A non-positive width or height returns before the memmove paths, whose size_t arithmetic would
  // otherwise wrap.
  if (blend == OTHER || width <= 0 || height <= 0) {
    return;
  }
  // The source has no alpha, so COPY, PREMULTIPLIED and ALPHA all reduce to a straight copy of the
  // rows.
  if (blend != ADD) {
    const size_t row = size_t(width) * 2;
    // When both rows are tightly packed the whole rectangle is one contiguous block, so a single
    // move suffices; memmove tolerates overlapping source and destination.
    if (dstPitch == 2 * width && srcPitch == 2 * width) {
      std::memmove(dst, src, row * size_t(height));
      return;
    }
    for (int y = 0; y < height; ++y) {
      std::memmove(static_cast<uint8_t*>(dst) + ptrdiff_t(y) * dstPitch,
                   static_cast<const uint8_t*>(src) + ptrdiff_t(y) * srcPitch, row);
    }
    return;
  }
  forEachPixel(dst, dstPitch, 2, src, srcPitch, 2, width, height, [](uint8_t* d, const uint8_t* s) {
    store16(d, add565(split565(load16(s)), load16(d)));
  });
}

void bitBltB8G8R8toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src,
                          int srcPitch, int width, int height) {
  const Blend blend = blendOf(state);
  if (blend == OTHER) {
    return;
  }
  forEachPixel(dst, dstPitch, 2, src, srcPitch, 3, width, height,
               [blend](uint8_t* d, const uint8_t* s) {
                 // Three bytes red, green, blue; opaque.
                 const Fields f = narrow(s[0], s[1], s[2]);
                 // Without a source alpha, every mode except ADD writes the narrowed source pixel
                 // as is.
                 store16(d, blend == ADD ? add565(f, load16(d)) : join565(f));
               });
}

void bitBltA8B8G8R8toR5G6B5(const RenderState2D& state, void* dst, int dstPitch, const void* src,
                            int srcPitch, int width, int height) {
  const Blend blend = blendOf(state);
  if (blend == OTHER) {
    return;
  }
  forEachPixel(dst, dstPitch, 2, src, srcPitch, 4, width, height,
               [blend](uint8_t* d, const uint8_t* s) {
                 // Little-endian 0xAABBGGRR.
                 const uint32_t p = load32(s);
                 const Fields f = narrow(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
                 // The top byte is the source alpha that blend565 weighs against the destination.
                 store16(d, blend565(blend, f, p >> 24, load16(d)));
               });
}

void bitBltA8R8G8B8toA8B8G8R8(const RenderState2D& state, void* dst, int dstPitch, const void* src,
                              int srcPitch, int width, int height) {
  const Blend blend = blendOf(state);
  // COPY and ADD are not implemented for this pair and leave the destination untouched.
  if (blend != PREMULTIPLIED && blend != ALPHA) {
    return;
  }
  forEachPixel(dst, dstPitch, 4, src, srcPitch, 4, width, height,
               [blend](uint8_t* d, const uint8_t* s) {
                 const uint32_t p = load32(s);
                 const unsigned a = p >> 24;
                 if (a == 0) {
                   return;
                 }
                 const unsigned sr = (p >> 16) & 0xFF;
                 const unsigned sg = (p >> 8) & 0xFF;
                 const unsigned sb = p & 0xFF;
                 if (a == 255) {
                   // An opaque pixel only swaps the red and blue bytes, keeping alpha and green in
                   // place: 0xFF112233 is stored as 0xFF332211.
                   store32(d, (p & 0xFF00FF00u) | (sb << 16) | sr);
                   return;
                 }
                 const uint32_t q = load32(d);
                 const unsigned dr = q & 0xFF;
                 const unsigned dg = (q >> 8) & 0xFF;
                 const unsigned db = (q >> 16) & 0xFF;
                 unsigned r, g, b, outA;
                 // Premultiplied output keeps the source alpha; alpha blending writes 255, an
                 // opaque result. Both divide by 255, unlike blend565.
                 if (blend == PREMULTIPLIED) {
                   // Saturated: a source brighter than its alpha would carry into the
                   // next byte.
                   r = saturate(sr + dr * (255 - a) / 255, 255);
                   g = saturate(sg + dg * (255 - a) / 255, 255);
                   b = saturate(sb + db * (255 - a) / 255, 255);
                   outA = a;
                 } else {
                   r = (sr * a + dr * (255 - a)) / 255;
                   g = (sg * a + dg * (255 - a)) / 255;
                   b = (sb * a + db * (255 - a)) / 255;
                   outA = 255;
                 }
                 store32(d, (outA << 24) | (b << 16) | (g << 8) | r);
               });
}

void fillRectR5G6B5(const RenderState2D&, void* dst, int pitch, unsigned colour, int width,
                    int height) {
  // The render state is not consulted: colour is 0xAARRGGBB, and its alpha alone decides whether
  // the fill overwrites or blends.
  const unsigned a = colour >> 24;
  if (a == 0) {
    return;
  }
  const Fields c = narrow((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
  // dst is passed as the source too; the lambda ignores that argument.
  forEachPixel(dst, pitch, 2, dst, pitch, 2, width, height, [a, c](uint8_t* d, const uint8_t*) {
    if (a == 255) {
      store16(d, join565(c));
      return;
    }
    const Fields f = split565(load16(d));
    // The blend divides by 256 through a shift; with a=128 and c.r=31 over f.r=0 this gives 15.
    store16(d, join565({(c.r * a + f.r * (255 - a)) >> 8, (c.g * a + f.g * (255 - a)) >> 8,
                        (c.b * a + f.b * (255 - a)) >> 8}));
  });
}

void bitBlt(const RenderState2D& state, const SurfaceFormat& dstFormat, void* dst, int dstPitch,
            const SurfaceFormat& srcFormat, const void* src, int srcPitch, int width, int height) {
  const SurfaceFormat::SurfaceFormatType d = dstFormat.type();
  const SurfaceFormat::SurfaceFormatType s = srcFormat.type();
  if (d == SurfaceFormat::R5G6B5 && s == SurfaceFormat::R5G6B5) {
    bitBltR5G6B5toR5G6B5(state, dst, dstPitch, src, srcPitch, width, height);
  } else if (d == SurfaceFormat::R5G6B5 && s == SurfaceFormat::B8G8R8) {
    bitBltB8G8R8toR5G6B5(state, dst, dstPitch, src, srcPitch, width, height);
  } else if (d == SurfaceFormat::R5G6B5 && s == SurfaceFormat::A8B8G8R8) {
    bitBltA8B8G8R8toR5G6B5(state, dst, dstPitch, src, srcPitch, width, height);
  } else if (d == SurfaceFormat::A8B8G8R8 && s == SurfaceFormat::A8R8G8B8) {
    bitBltA8R8G8B8toA8B8G8R8(state, dst, dstPitch, src, srcPitch, width, height);
  } else {
    // Any other format pair uses the destination format's general conversion, so blend factors
    // have no effect on it.
    dstFormat.copyPixels(dst, dstPitch, SurfaceFormat(), nullptr, srcFormat, src, srcPitch,
                         SurfaceFormat(), nullptr, width, height);
  }
}

void fillRect(const RenderState2D& state, const SurfaceFormat& format, void* dst, int pitch,
              unsigned colour, int width, int height) {
  // Fills into any other format are silently skipped.
  if (format.type() == SurfaceFormat::R5G6B5) {
    fillRectR5G6B5(state, dst, pitch, colour, width, height);
  }
}

}  // namespace gr
