#pragma once

// Uncompressed 32-bit TGA files for tests that need a texture on disk:
//
//   folder.write("wall.tga", vxtest::tgaFile(2, 2, 0xFF808080u));
//   folder.write("ramp.tga", vxtest::tgaFile(4, 4, [](int i) { return 0xFF000000u | i; }));

#include <cstdint>

#include "support/ByteBuilder.h"

namespace vxtest {

// A width x height TGA file, top-left origin with 8 bits of alpha, whose pixel i (row by
// row) is pixel(i) as 0xAARRGGBB.
template <typename Pixel>
Bytes tgaFile(int width, int height, Pixel pixel) {
  ByteBuilder tga;
  tga.u8(0).u8(0).u8(2).zeros(5).u16le(0).u16le(0).u16le(unsigned(width)).u16le(unsigned(height));
  tga.u8(32).u8(0x28);
  for (int i = 0; i < width * height; ++i) {
    tga.u32le(uint32_t(pixel(i)));
  }
  return tga.bytes;
}

// A width x height TGA file of one colour, 0xAARRGGBB.
inline Bytes tgaFile(int width, int height, uint32_t color) {
  return tgaFile(width, height, [color](int) { return color; });
}

}  // namespace vxtest
