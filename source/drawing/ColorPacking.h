#pragma once

// Packing of script colour components into the 0xAARRGGBB integers the graphics context
// takes. Scripts hand colours in as floats; a component outside 0..255 (or NaN) would
// spill into its neighbours or be undefined behaviour when converted, so every
// component is brought into one byte first. In-range values pack exactly as plain
// truncation and shifting would.

#include <cstdint>

// A component in 0..255, truncated toward zero; below 0 (and NaN) gives 0, above 255
// gives 255.
inline uint32_t clampColorByte(float component) {
  if (!(component > 0.0f)) {
    return 0;
  }
  if (component >= 255.0f) {
    return 255;
  }
  return uint32_t(component);
}

// Components in 0..255 into 0xAARRGGBB.
inline uint32_t packColor(float r, float g, float b, float a) {
  return clampColorByte(a) << 24 | clampColorByte(r) << 16 | clampColorByte(g) << 8 |
         clampColorByte(b);
}

// Components in 0..1, each multiplied by 255 before packing.
inline uint32_t packUnitColor(float r, float g, float b, float a) {
  return packColor(r * 255.0f, g * 255.0f, b * 255.0f, a * 255.0f);
}

// Components in 0..255 into 0x00RRGGBB (no alpha).
inline uint32_t packOpaqueRgb(float r, float g, float b) {
  return clampColorByte(r) << 16 | clampColorByte(g) << 8 | clampColorByte(b);
}
