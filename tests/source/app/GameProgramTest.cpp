// The game's program, vx-program, as a child process: on SDL's offscreen driver, a start
// that cannot find the game's data folder ends through the shell's start-up error path
// with a message that says where it looked and what places the folder; without a display
// it can reach, the start ends before the game's files are read.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/Displays.h"
#include "support/RepositoryRoot.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/leaks/LeakOptions.h"

namespace {

using vxtest::shellQuoted;

struct ProgramRun {
  int status;
  std::string output;
  std::string errors;
};

const char* const kOffscreen = "SDL_VIDEODRIVER=offscreen ";

// Runs the program from the folder, with none of this environment's display settings, its
// saves below the folder and the given settings in front of it; ended after the seconds
// given.
ProgramRun runProgram(const vxtest::TempFolder& folder, const std::string& settings,
                      int seconds = 120) {
  const std::string command =
      "cd " + shellQuoted(folder.path()) +
      " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u VX_RESOURCE_DIR"
      " ALSOFT_DRIVERS=null XDG_DATA_HOME=" +
      shellQuoted(folder / "home") + " LSAN_OPTIONS=" + shellQuoted(vxtest::kLeakOptions) +
      vxtest::keepLibrariesSettings() + " " + settings + " timeout " + std::to_string(seconds) +
      " " + shellQuoted(VX_GAME_PROGRAM) + " > output.txt 2> errors.txt";
  const int status = std::system(command.c_str());
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                    vxtest::readFile(folder / "output.txt"),
                    vxtest::readFile(folder / "errors.txt")};
}

// Started as the README names it, the program looks beside itself; with a setting that
// names a folder without data/, there. Either way it says so before it reads a file.
TEST(GameProgram, WithoutItsDataFolderSaysWhereItLookedAndWhatPlacesIt) {
  vxtest::TempFolder folder;
  const std::string programFolder =
      std::string(VX_GAME_PROGRAM).substr(0, std::string(VX_GAME_PROGRAM).rfind('/'));
  struct Row {
    const char* label;
    std::string settings;
    std::string lookedIn;
  };
  const Row rows[] = {
      {"as the README names it", "", programFolder},
      {"a folder without data/", "VX_RESOURCE_DIR=" + shellQuoted(folder.path()), folder.path()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const ProgramRun run = runProgram(folder, kOffscreen + row.settings);
    EXPECT_EQ(1, run.status) << run.errors;
    EXPECT_EQ("", run.output);
    EXPECT_NE(std::string::npos,
              run.errors.find("Error while initializing: Missing data folder \"" + row.lookedIn +
                              "/data/\": the game reads its files from there. VX_RESOURCE_DIR "
                              "names the folder that holds data/ (the program's own folder when "
                              "it is not set)\n"))
        << run.errors;
  }
}

// On the repository's data: without a display, or with one it cannot reach, it says so and
// ends rather than play unseen (until the timeout here); it gets no further than the
// display, so no per-user folder is made.
TEST(GameProgram, WithoutADisplayItCanReachEndsWithStatusOne) {
  const std::string instead = " (SDL_VIDEODRIVER names a video driver to use instead)\n";
  const std::string nowhere = "DISPLAY=" + vxtest::unreachableDisplay();
  struct Row {
    const char* label;
    std::string settings;
    std::string message;
  };
  const Row rows[] = {
      {"no display", "",
       "No display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set" + instead},
      {"a DISPLAY no X server holds", nowhere,
       "Could not open the window on " + nowhere + ": x11 not available" + instead},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    vxtest::TempFolder folder;
    const ProgramRun run = runProgram(
        folder, "VX_RESOURCE_DIR=" + shellQuoted(vxtest::repositoryRoot()) + " " + row.settings,
        30);
    EXPECT_EQ(1, run.status) << run.errors;
    EXPECT_EQ("", run.output);
    EXPECT_NE(std::string::npos, run.errors.find("Error while initializing: " + row.message))
        << run.errors;
    EXPECT_FALSE(vxtest::exists(folder / "home/vx-program"));
  }
}

}  // namespace
