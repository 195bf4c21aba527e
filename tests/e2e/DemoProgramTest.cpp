// The engine's program on the demo game, started as the README's run command starts it
// (the repository as its resource folder) on a virtual display of its own, and played
// with the real mouse through the X server (xdotool): a drag from the quib shows the
// predicted path, the release launches it into the near blocks. Then the test sends
// SIGTERM, and the program must shut down, write its saves and exit with status 0.
// Screenshots of its window, kept beside the test program as artefacts, must show the
// first level (the planet, the blocks and the quib where the level puts them), the
// aiming dots, and the glass block gone after the shot.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RepositoryRoot.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/game/GameFixture.h"
#include "support/leaks/LeakOptions.h"

namespace {

using vxtest::shellQuoted;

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

// A screenshot as raw RGB bytes, one row after another.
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

// The window's part of a screenshot of the whole screen, kept as artefact and read back.
Picture windowPicture(const vxtest::TempFolder& folder, const std::string& screenshot,
                      const Window& window, const std::string& artefact) {
  const std::string geometry = std::to_string(window.width) + "x" + std::to_string(window.height) +
                               "+" + std::to_string(window.x) + "+" + std::to_string(window.y);
  const std::string raw = folder / (artefact + ".rgb");
  const std::string crop = "convert " + shellQuoted(folder / screenshot) + " -crop " + geometry +
                           " +repage " + shellQuoted(artefact) + " && convert " +
                           shellQuoted(artefact) + " -depth 8 " + shellQuoted("rgb:" + raw);
  Picture picture;
  if (std::system(crop.c_str()) == 0) {
    picture.width = window.width;
    picture.height = window.height;
    picture.rgb = vxtest::readFile(raw);
  }
  return picture;
}

// Whether a pixel within radius of (x, y) has the colour.
bool nearby(const Picture& picture, int x, int y, int radius, int r, int g, int b, int tolerance) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      if (picture.near(x + dx, y + dy, r, g, b, tolerance)) {
        return true;
      }
    }
  }
  return false;
}

// Flat sprite colours (tools/demo/make_demo_sprites.py).
const int kPlanet[3] = {52, 120, 200};
const int kWood[3] = {170, 105, 40};
const int kStone[3] = {128, 128, 136};
const int kGlass[3] = {120, 220, 235};
const int kQuib[3] = {225, 40, 40};
const int kWhite[3] = {255, 255, 255};

bool shows(const Picture& picture, int x, int y, const int (&colour)[3]) {
  return nearby(picture, x, y, 3, colour[0], colour[1], colour[2], 16);
}

// White aiming dots on the line from the quib to the near blocks, counted in 4-pixel steps.
int aimingDots(const Picture& picture) {
  int dots = 0;
  for (int x = 140; x < 370; x += 4) {
    dots += nearby(picture, x, 340, 2, 255, 255, 255, 40) ? 1 : 0;
  }
  return dots;
}

TEST(DemoProgram, PlaysTheFirstLevelWithTheMouseAndShutsDownCleanlyOnSigterm) {
  vxtest::TempFolder folder;
  const std::string home = folder / "home";
  vxtest::makeDirectory(home);
  const std::string script = folder / "session.sh";
  // Started the way scripts/run.sh starts it, on the virtual display's session with the
  // screenshot and mouse tools, with the tests' leak suppressions for sanitizer builds. The
  // quib of the first level waits at (120, 340) in the window.
  std::ofstream(script) << "cd " << shellQuoted(folder.path()) << "\n"
                        << "VX_RESOURCE_DIR=" << shellQuoted(vxtest::repositoryRoot())
                        << " XDG_DATA_HOME=" << shellQuoted(home) << " ALSOFT_DRIVERS=null"
                        << " LSAN_OPTIONS=" << shellQuoted(vxtest::kLeakOptions)
                        << vxtest::keepLibrariesSettings() << " " << shellQuoted(VX_DEMO_PROGRAM)
                        << " > out.txt 2> err.txt &\n"
                        << "pid=$!\n"
                        << "for i in $(seq 300); do\n"
                        << "  xwininfo -name vx-program > /dev/null 2>&1 && break; sleep 0.1\n"
                        << "done\n"
                        << "sleep 2\n"
                        << "xwininfo -name vx-program > window.txt 2>&1\n"
                        << "eval $(xdotool search --name vx-program getwindowgeometry --shell)\n"
                        << "qx=$((X + 120)); qy=$((Y + 340))\n"
                        // A loaded machine may take a while for the first frame: the start
                        // screenshot is the first that shows the red quib.
                        << "for i in $(seq 40); do\n"
                        << "  import -window root start.png\n"
                        << "  red=$(convert start.png -crop 1x1+$qx+$qy -format '%[fx:int(255*r)]' "
                           "info: 2>/dev/null)\n"
                        << "  [ \"${red:-0}\" -ge 200 ] && break; sleep 0.5\n"
                        << "done\n"
                        << "xdotool mousemove $qx $qy; sleep 0.2\n"
                        << "xdotool mousedown 1; sleep 0.2\n"
                        << "for i in 1 2 3 4 5 6 7 8 9 10; do\n"
                        << "  xdotool mousemove $((qx - 15 * i)) $qy; sleep 0.05\n"
                        << "done\n"
                        << "sleep 0.5\n"
                        << "import -window root aiming.png\n"
                        << "xdotool mouseup 1\n"
                        << "sleep 5\n"
                        << "import -window root after.png\n"
                        << "kill -TERM $pid\n"
                        << "wait $pid\n"
                        << "echo $? > status.txt\n";
  // The waits above are bounded but slow on a loaded machine (each screenshot of a
  // sanitizer build's window may take seconds): the limit only stops a session that hangs.
  const std::string command = "timeout 300 xvfb-run -a -s '-screen 0 1280x720x24' sh " +
                              shellQuoted(script) + " > " + shellQuoted(folder / "session.txt") +
                              " 2>&1";
  ASSERT_EQ(0, std::system(command.c_str())) << vxtest::readFile(folder / "session.txt");

  // The shutdown sequence ran to its end.
  EXPECT_EQ("0\n", vxtest::readFile(folder / "status.txt")) << vxtest::readFile(folder / "err.txt");
  EXPECT_EQ("", vxtest::readFile(folder / "out.txt"));
  // The saves, written at shutdown into the per-user folder, enciphered; the shot scored.
  for (const char* save : {"settings.lua", "highscores.lua"}) {
    const std::string text = vxtest::GameFixture::readUserFile(home + "/vx-program/" + save);
    EXPECT_NE("<missing>", text) << save;
    EXPECT_NE("<undecipherable>", text) << save;
  }
  const std::string scores = vxtest::GameFixture::readUserFile(home + "/vx-program/highscores.lua");
  const size_t level1 = scores.find("level1 = ");
  ASSERT_NE(std::string::npos, level1) << scores;
  EXPECT_GE(std::atoi(scores.c_str() + level1 + 9), 500) << scores;

  const Window window = parseWindow(vxtest::readFile(folder / "window.txt"));
  ASSERT_GT(window.width, 0) << vxtest::readFile(folder / "window.txt");
  ASSERT_GT(window.height, 0);

  // The first level at world scale 1 with the camera at the origin: a world position is a
  // window pixel. The blocks may have settled by a pixel or two: each probe allows a small
  // area. The stone block's centre carries its joint line, so it is probed off centre.
  const Picture start = windowPicture(folder, "start.png", window, "demo-e2e-start.png");
  ASSERT_EQ(size_t(window.width) * size_t(window.height) * 3, start.rgb.size());
  struct Probe {
    const char* what;
    int x, y;
    const int (&colour)[3];
  };
  const Probe probes[] = {
      {"planet", 540, 340, kPlanet},     {"planet, left", 480, 340, kPlanet},
      {"near glass", 388, 340, kGlass},  {"near wood", 429, 340, kWood},
      {"tower wood", 540, 229, kWood},   {"tower stone", 530, 198, kStone},
      {"tower glass", 540, 147, kGlass}, {"quib", 120, 340, kQuib},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(shows(start, p.x, p.y, p.colour))
        << p.what << " at " << p.x << "," << p.y << " is " << start.at(p.x, p.y);
  }
  // The score line in the top-left corner: white glyphs (a star is a lone pixel or two).
  int white = 0;
  for (int y = 8; y < 34; ++y) {
    for (int x = 8; x < 420; ++x) {
      white += start.near(x, y, 255, 255, 255, 25) ? 1 : 0;
    }
  }
  EXPECT_GT(white, 150);
  // Between the quib and the blocks there is only the sky.
  for (const int* colour : {kQuib, kWood, kPlanet, kWhite}) {
    EXPECT_FALSE(nearby(start, 250, 340, 0, colour[0], colour[1], colour[2], 40));
  }

  // Aiming: white dots on the way from the quib to the near blocks.
  const Picture aiming = windowPicture(folder, "aiming.png", window, "demo-e2e-aiming.png");
  ASSERT_EQ(start.rgb.size(), aiming.rgb.size());
  EXPECT_EQ(0, aimingDots(start));
  EXPECT_GE(aimingDots(aiming), 5);
  EXPECT_TRUE(shows(aiming, 120, 340, kQuib));

  // After the shot: the glass block broke, the planet and the tower stand, and the next
  // quib waits at the start.
  const Picture after = windowPicture(folder, "after.png", window, "demo-e2e-after.png");
  ASSERT_EQ(start.rgb.size(), after.rgb.size());
  EXPECT_FALSE(nearby(after, 388, 340, 6, kGlass[0], kGlass[1], kGlass[2], 16))
      << after.at(388, 340);
  EXPECT_TRUE(shows(after, 540, 340, kPlanet));
  EXPECT_TRUE(shows(after, 540, 147, kGlass));
  EXPECT_TRUE(shows(after, 120, 340, kQuib));
  // The aiming dots went with the launch.
  EXPECT_EQ(0, aimingDots(after));
}

}  // namespace
