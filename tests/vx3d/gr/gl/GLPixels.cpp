#include "vx3d/gr/gl/GLPixels.h"

#include <GL/glew.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vxtest {

namespace {

std::string outputFolder() {
  if (const char* folder = std::getenv("TEST_OUTPUT_DIR")) {
    return folder;
  }
  // Kept after the run, unlike a test's temporary folder, so the images can be looked at.
  static std::string made;
  if (made.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vx-gl-pixels-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    made = mkdtemp(buffer.data()) ? buffer.data() : ".";
  }
  return made;
}

std::string safeName(const std::string& name) {
  std::string safe;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    safe += plain ? c : '-';
  }
  return safe;
}

}  // namespace

Rgb rgb(unsigned colour) {
  return Rgb{int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
}

::testing::AssertionResult pixelsMatch(const std::string& name, int x, int y, int width, int height,
                                       const std::function<Rgb(int, int)>& expected,
                                       int tolerance) {
  std::vector<unsigned char> got(size_t(width) * size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
  std::vector<Rgb> wanted;
  int mismatches = 0;
  std::ostringstream first;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const Rgb e = expected(x + column, y + row);
      wanted.push_back(e);
      const unsigned char* g = &got[(size_t(row) * size_t(width) + size_t(column)) * 4];
      if (std::abs(g[0] - e.r) > tolerance || std::abs(g[1] - e.g) > tolerance ||
          std::abs(g[2] - e.b) > tolerance) {
        if (mismatches++ == 0) {
          first << "(" << x + column << ", " << y + row << ") is (" << int(g[0]) << ", "
                << int(g[1]) << ", " << int(g[2]) << "), expected (" << e.r << ", " << e.g << ", "
                << e.b << ")";
        }
      }
    }
  }
  if (mismatches == 0) {
    return ::testing::AssertionSuccess();
  }
  // One picture, top row first: what was read on the left, what was expected on the right.
  const std::string file = outputFolder() + "/" + safeName(name) + "-got-expected.ppm";
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << width * 2 << " " << height << "\n255\n";
  for (int row = height - 1; row >= 0; --row) {
    for (int column = 0; column < width; ++column) {
      const unsigned char* g = &got[(size_t(row) * size_t(width) + size_t(column)) * 4];
      out.put(char(g[0])).put(char(g[1])).put(char(g[2]));
    }
    for (int column = 0; column < width; ++column) {
      const Rgb& e = wanted[size_t(row) * size_t(width) + size_t(column)];
      out.put(char(e.r)).put(char(e.g)).put(char(e.b));
    }
  }
  return ::testing::AssertionFailure()
         << name << ": " << mismatches << " of " << width * height << " pixels differ by more than "
         << tolerance << "; first " << first.str() << "; images in " << file;
}

std::string demoShaderFolder() {
  // The test programs' source folder is absolute, where __FILE__ may be relative to the
  // build folder (a compiler cache with a base folder rewrites it so) and so depend on
  // the working folder.
  return std::string(VX_TEST_SOURCE_DIR) + "/../data/shadersOSX";
}

}  // namespace vxtest
