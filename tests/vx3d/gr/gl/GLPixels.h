#pragma once

// Pixel checks of whole blocks for the drawing tests: a block of the frame buffer read
// back and compared with what is expected of each pixel within a tolerance. On failure
// the block that was read and the expected one are written side by side as one image
// (got on the left, expected on the right) into $TEST_OUTPUT_DIR, or a temporary
// folder when that is not set, and the message names the file.

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vxtest {

struct Rgb {
  int r;
  int g;
  int b;
};

// The colour of a 0xRRGGBB value.
Rgb rgb(unsigned colour);

// Reads the width x height block whose bottom-left pixel is (x, y) in OpenGL's bottom-up
// window coordinates; expected gets the same coordinates.
::testing::AssertionResult pixelsMatch(const std::string& name, int x, int y, int width, int height,
                                       const std::function<Rgb(int, int)>& expected, int tolerance);

// The engine's shader folder of the demo data (data/shadersOSX of the source tree).
std::string demoShaderFolder();

}  // namespace vxtest
