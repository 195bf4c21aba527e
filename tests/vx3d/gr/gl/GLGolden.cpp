/*
 * Reads and writes golden pictures as binary PPM files and compares them pixel by pixel.
 * readWindow samples the window through screenPixel, which turns downward screen rows into
 * OpenGL's upward ones. matchesGolden loads the golden file with readPpm and counts differing
 * pixels with differentPixels. On failure it writes the actual picture, and the expected one when
 * it exists, into the failure folder.
 */
#include "vx3d/gr/gl/GLGolden.h"

#include <cstdlib>
#include <fstream>

#include "support/TempFolder.h"

namespace vxtest {

namespace {

// Accepts only a P6 header with maximum 255 and sides from 1 to 4096, and reads exactly width x
// height x 3 bytes after it.
bool readPpm(const std::string& path, Picture* picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> picture->width >> picture->height >> maximum) || magic != "P6" ||
      maximum != 255 || picture->width <= 0 || picture->height <= 0 || picture->width > 4096 ||
      picture->height > 4096) {
    return false;
  }
  // Skips the one whitespace byte that ends the header, so the pixel bytes start right after it.
  in.get();
  picture->rgb.resize(size_t(picture->width) * size_t(picture->height) * 3);
  return bool(
      in.read(reinterpret_cast<char*>(picture->rgb.data()), std::streamsize(picture->rgb.size())));
}

void writePpm(const std::string& path, const Picture& picture) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
}

int differentPixels(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) {
    // Pictures of different sizes count as wholly different: every pixel of a.
    return a.width * a.height;
  }
  int different = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    for (size_t c = 0; c < 3; ++c) {
      // A pixel differs when any channel is off by more than 8, and the break counts it once:
      // (100, 50, 50) against (110, 60, 50) is one different pixel, not two.
      if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > 8) {
        ++different;
        break;
      }
    }
  }
  return different;
}

}  // namespace

Pixel screenPixel(int x, int y) {
  // Screen row 0 is window row 599, and screen row 599 is window row 0.
  return readPixel(x, GL_WINDOW_HEIGHT - 1 - y);
}

Picture readWindow(int left, int top, int width, int height, int step) {
  Picture picture;
  picture.width = width / step;
  picture.height = height / step;
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      // Samples the centre of each step x step cell. With step 4 and left 0, the columns read are
      // 2, 6, 10 and so on, and a width not divisible by step drops the remainder.
      const Pixel p = screenPixel(left + column * step + step / 2, top + row * step + step / 2);
      picture.rgb.push_back(uint8_t(p.r));
      picture.rgb.push_back(uint8_t(p.g));
      picture.rgb.push_back(uint8_t(p.b));
    }
  }
  return picture;
}

::testing::AssertionResult matchesGolden(const std::string& goldenFolder,
                                         const std::string& failureFolder, const std::string& name,
                                         const Picture& actual, int maxDifferentPixels) {
  const std::string golden = goldenFolder + "/" + name + ".ppm";
  Picture expected;
  const bool found = readPpm(golden, &expected);
  // Any value of VX_UPDATE_GOLDEN writes a missing golden image, while an existing golden image
  // that differs still fails.
  if (!found && std::getenv("VX_UPDATE_GOLDEN")) {
    writePpm(golden, actual);
    return ::testing::AssertionSuccess() << "wrote " << golden;
  }
  const int different = found ? differentPixels(actual, expected) : -1;
  if (found && different <= maxDifferentPixels) {
    return ::testing::AssertionSuccess();
  }
  makeDirectory(failureFolder);
  writePpm(failureFolder + "/" + name + ".actual.ppm", actual);
  if (!found) {
    return ::testing::AssertionFailure()
           << "no golden image " << golden << " (VX_UPDATE_GOLDEN=1 writes it)";
  }
  writePpm(failureFolder + "/" + name + ".expected.ppm", expected);
  return ::testing::AssertionFailure()
         << name << ": " << different << " of " << actual.width * actual.height
         << " pixels differ; see " << failureFolder << "/" << name << ".actual.ppm";
}

}  // namespace vxtest
