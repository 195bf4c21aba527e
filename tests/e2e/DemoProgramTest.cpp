// The engine's program on the demo game, started as the README's run command starts it
// (the repository as its resource folder) on a virtual display of its own: after a few
// seconds the test sends SIGTERM, and the program must shut down, write its saves and
// exit with status 0. A screenshot of its window, kept beside the test program as an
// artefact, must show the first level: the planet, the blocks and the quib where the
// level puts them.

#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/game/GameFixture.h"

namespace {

// The repository's root, from this file's place in it.
std::string repositoryRoot() {
  const std::string file = __FILE__;
  return file.substr(0, file.rfind("/tests/e2e/"));
}

// Single-quoted for the shell.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

#if defined(__SANITIZE_ADDRESS__)
int findAsan(struct dl_phdr_info* info, size_t, void* out) {
  const std::string name = info->dlpi_name ? info->dlpi_name : "";
  if (name.find("libasan.so") != std::string::npos) {
    *static_cast<std::string*>(out) = name;
    return 1;
  }
  return 0;
}
#endif

// What the program needs preloaded in a sanitizer build. Mesa's software driver is
// unloaded at exit, and the blocks it keeps while it compiles drawing code would then be
// reported as leaks of an unknown module; kept loaded, they are not reported at all.
std::string preload() {
#if defined(__SANITIZE_ADDRESS__)
  std::string asan;
  dl_iterate_phdr(findAsan, &asan);
  const std::string driver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";
  if (!asan.empty() && vxtest::exists(driver)) {
    return asan + ":" + driver;
  }
#endif
  return "";
}

struct Window {
  int x = -1, y = -1, width = 0, height = 0;
};

// The window's place on the screen, from xwininfo's report.
Window parseWindow(const std::string& report) {
  Window window;
  std::istringstream lines(report);
  std::string line;
  auto field = [&](const char* label, int& value) {
    const size_t at = line.find(label);
    if (at != std::string::npos) {
      value = std::atoi(line.c_str() + at + std::string(label).size());
    }
  };
  while (std::getline(lines, line)) {
    field("Absolute upper-left X:", window.x);
    field("Absolute upper-left Y:", window.y);
    field("Width:", window.width);
    field("Height:", window.height);
  }
  return window;
}

// The screenshot as raw RGB bytes, one row after another.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;

  bool near(int x, int y, int r, int g, int b, int tolerance) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      return false;
    }
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
    const int got[3] = {uint8_t(rgb[at]), uint8_t(rgb[at + 1]), uint8_t(rgb[at + 2])};
    const int want[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
      if (std::abs(got[i] - want[i]) > tolerance) {
        return false;
      }
    }
    return true;
  }
  std::string at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
      return "outside";
    }
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return std::to_string(uint8_t(rgb[i])) + "," + std::to_string(uint8_t(rgb[i + 1])) + "," +
           std::to_string(uint8_t(rgb[i + 2]));
  }
};

TEST(DemoProgram, PlaysTheFirstLevelAndShutsDownCleanlyOnSigterm) {
  vxtest::TempFolder folder;
  const std::string home = folder / "home";
  vxtest::makeDirectory(home);
  const std::string script = folder / "session.sh";
  // Started the way scripts/run.sh starts it; the display and the screenshot tools come
  // from the virtual display's session, the preload only to the program.
  std::ofstream(script) << "cd " << quoted(folder.path()) << "\n"
                        << "VX_RESOURCE_DIR=" << quoted(repositoryRoot())
                        << " XDG_DATA_HOME=" << quoted(home)
                        << " ALSOFT_DRIVERS=null LD_PRELOAD=" << quoted(preload()) << " "
                        << quoted(VX_DEMO_PROGRAM) << " > out.txt 2> err.txt &\n"
                        << "pid=$!\n"
                        << "sleep 4\n"
                        << "xwininfo -name vx-program > window.txt 2>&1\n"
                        << "import -window root root.png\n"
                        << "kill -TERM $pid\n"
                        << "wait $pid\n"
                        << "echo $? > status.txt\n";
  const std::string command = "timeout 120 xvfb-run -a -s '-screen 0 1280x720x24' sh " +
                              quoted(script) + " > " + quoted(folder / "session.txt") + " 2>&1";
  ASSERT_EQ(0, std::system(command.c_str())) << vxtest::readFile(folder / "session.txt");

  // The shutdown sequence ran to its end.
  EXPECT_EQ("0\n", vxtest::readFile(folder / "status.txt")) << vxtest::readFile(folder / "err.txt");
  EXPECT_EQ("", vxtest::readFile(folder / "out.txt"));
  // The saves, written at shutdown into the per-user folder, enciphered.
  for (const char* save : {"settings.lua", "highscores.lua"}) {
    const std::string text = vxtest::GameFixture::readUserFile(home + "/vx-program/" + save);
    EXPECT_NE("<missing>", text) << save;
    EXPECT_NE("<undecipherable>", text) << save;
  }

  const Window window = parseWindow(vxtest::readFile(folder / "window.txt"));
  ASSERT_GT(window.width, 0) << vxtest::readFile(folder / "window.txt");
  ASSERT_GT(window.height, 0);
  // The window alone, kept beside the test program; and its pixels for the probes.
  const std::string geometry = std::to_string(window.width) + "x" + std::to_string(window.height) +
                               "+" + std::to_string(window.x) + "+" + std::to_string(window.y);
  const std::string artefact = "demo-e2e-window.png";
  const std::string crop = "convert " + quoted(folder / "root.png") + " -crop " + geometry +
                           " +repage " + quoted(artefact) + " && convert " + quoted(artefact) +
                           " -depth 8 " + quoted("rgb:" + folder / "window.rgb");
  ASSERT_EQ(0, std::system(crop.c_str()));
  Picture picture;
  picture.width = window.width;
  picture.height = window.height;
  picture.rgb = vxtest::readFile(folder / "window.rgb");
  ASSERT_EQ(size_t(window.width) * size_t(window.height) * 3, picture.rgb.size());

  // The first level at world scale 1 with the camera at the origin: a world position is a
  // window pixel. The colours are the sprites' flat fills (tools/demo/make_demo_sprites.py);
  // the blocks may have settled by a pixel or two, so each probe allows a small area.
  struct Probe {
    const char* what;
    int x, y;
    int r, g, b;
  };
  const Probe probes[] = {
      {"planet", 540, 340, 52, 120, 200},       {"planet, left", 480, 340, 52, 120, 200},
      {"near glass", 388, 340, 120, 220, 235},  {"near wood", 429, 340, 170, 105, 40},
      {"tower wood", 540, 229, 170, 105, 40},   {"tower stone", 530, 198, 128, 128, 136},
      {"tower glass", 540, 147, 120, 220, 235}, {"quib", 120, 340, 225, 40, 40},
  };
  for (const Probe& p : probes) {
    bool found = false;
    for (int dy = -3; dy <= 3 && !found; ++dy) {
      for (int dx = -3; dx <= 3 && !found; ++dx) {
        found = picture.near(p.x + dx, p.y + dy, p.r, p.g, p.b, 16);
      }
    }
    EXPECT_TRUE(found) << p.what << " at " << p.x << "," << p.y << " is " << picture.at(p.x, p.y);
  }
  // Between the quib and the blocks there is only the sky: none of the probed colours.
  EXPECT_FALSE(picture.near(250, 340, 225, 40, 40, 40));
  EXPECT_FALSE(picture.near(250, 340, 170, 105, 40, 40));
  EXPECT_FALSE(picture.near(250, 340, 52, 120, 200, 40));
}

}  // namespace
