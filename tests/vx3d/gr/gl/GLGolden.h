#pragma once

// Pixels of the OpenGL tests' window in screen coordinates (y counted downward) and golden
// images: a binary PPM under a folder of the test's, which a missing or differing picture
// writes beside what it expected in a folder of the working directory; VX_UPDATE_GOLDEN=1
// writes a missing golden image instead of failing.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vx3d/gr/gl/GLTest.h"

namespace vxtest {

// The window's pixel at screen (x, y), y counted downward as the game does.
Pixel screenPixel(int x, int y);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// The width x height pixels from (left, top), or every step-th pixel of that area.
Picture readWindow(int left, int top, int width, int height, int step = 1);

// Whether the picture matches the golden image goldenFolder/name.ppm: at most
// maxDifferentPixels pixels with a channel off by more than 8.
::testing::AssertionResult matchesGolden(const std::string& goldenFolder,
                                         const std::string& failureFolder, const std::string& name,
                                         const Picture& actual, int maxDifferentPixels = 0);

}  // namespace vxtest
