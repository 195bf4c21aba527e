// The engine's program as a child process under Xvfb, around a test application that
// clears the window for 30 frames and quits: OpenGL 2.0 on llvmpipe, and the 1.x context
// when the driver claims only OpenGL 1.5.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

namespace vxtest {

namespace {

struct ProgramRun {
  int status;
  std::string output;
  std::string errors;
};

// The settings that tell SDL where to show a window.
bool isDisplaySetting(const std::string& entry) {
  for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}) {
    if (entry.compare(0, std::string(name).size(), name) == 0) {
      return true;
    }
  }
  return false;
}

// In sanitizer builds, the settings that keep the libraries the program unloads (the
// driver of SDL's offscreen OpenGL) mapped until the leak checker names them; the ASan
// runtime then no longer comes first among the libraries, which its check of the link
// order must accept.
void keepLibraries(std::vector<std::string>& entries) {
#ifdef VX_KEEP_LIBRARIES
  const std::string name = "ASAN_OPTIONS=";
  std::string asan = name + "verify_asan_link_order=0";
  for (auto entry = entries.begin(); entry != entries.end();) {
    if (entry->compare(0, name.size(), name) == 0) {
      asan = *entry + ":verify_asan_link_order=0";
      entry = entries.erase(entry);
    } else {
      ++entry;
    }
  }
  entries.push_back(asan);
  entries.push_back(std::string("LD_PRELOAD=") + VX_KEEP_LIBRARIES);
#else
  (void)entries;
#endif
}

// Runs the test program with extra environment entries, its output and errors in files:
// on a virtual display of its own, or with no display and none of the display settings
// of this environment.
ProgramRun runProgram(const TempFolder& folder, const std::vector<std::string>& extra,
                      bool onDisplay = true) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    if (onDisplay || !isDisplaySetting(*e)) {
      entries.push_back(*e);
    }
  }
  if (!onDisplay) {
    keepLibraries(entries);
  }
  entries.push_back("XDG_DATA_HOME=" + folder / "home");
  entries.push_back("VX_RESOURCE_DIR=" + folder.path());
  entries.insert(entries.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& entry : entries) {
    envp.push_back(&entry[0]);
  }
  envp.push_back(nullptr);

  const std::string output = folder / "output.txt";
  const std::string errors = folder / "errors.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A virtual display of its own: windows of tests running beside it would take its focus,
  // and a program without the focus rightly stops its frames.
  char runner[] = "xvfb-run";
  char automatic[] = "-a";
  char server[] = "-s";
  char screen[] = "-screen 0 1280x720x24";
  char program[] = VX_TEST_PROGRAM;
  char* onVirtualDisplay[] = {runner, automatic, server, screen, program, nullptr};
  char* alone[] = {program, nullptr};
  char** argv = onDisplay ? onVirtualDisplay : alone;
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return ProgramRun{-1, "spawn failed", ""};
  }
  int status = 0;
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 600) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return ProgramRun{-1, "still running after a minute", readFile(errors)};
    }
    usleep(100000);
  }
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                    readFile(output), readFile(errors)};
}

TEST(Program, DrawsThirtyFramesThroughTheBestRendererAndQuitsCleanly) {
  struct Row {
    const char* label;
    std::vector<std::string> environment;
    std::string output;
  };
  const Row rows[] = {
      {"OpenGL 2.0 on llvmpipe",
       {},
       "renderer OpenGL 2.0 frames 30 pixel 51 102 204\napplication deleted after 30 frames\n"},
      {"a driver with OpenGL 1.5 only",
       {"MESA_GL_VERSION_OVERRIDE=1.5"},
       "renderer OpenGL 1.4 frames 30 pixel 51 102 204\napplication deleted after 30 frames\n"},
  };
  for (const Row& row : rows) {
    TempFolder folder;
    const ProgramRun run = runProgram(folder, row.environment);
    EXPECT_EQ(0, run.status) << row.label;
    EXPECT_EQ(row.output, run.output) << row.label;
    // The per-user folder is made on the way.
    EXPECT_TRUE(exists(folder / "home/vx-test-program")) << row.label;
  }
}

// Without a display SDL would fall back to its offscreen driver and the program would run
// unseen for ever; it says what is missing and ends instead, unless the user chose a video
// driver. An empty setting counts as none.
TEST(Program, WithoutADisplayEndsWithStatusOneUnlessAVideoDriverIsChosen) {
  const std::string missing =
      "Error while initializing: No display to open the window on: neither DISPLAY nor "
      "WAYLAND_DISPLAY is set (SDL_VIDEODRIVER names a video driver to use instead)\n";
  struct Row {
    const char* label;
    std::vector<std::string> environment;
  };
  const Row refused[] = {
      {"no display settings", {}},
      {"empty display settings", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}},
  };
  for (const Row& row : refused) {
    TempFolder folder;
    const ProgramRun run = runProgram(folder, row.environment, false);
    EXPECT_EQ(1, run.status) << row.label;
    EXPECT_EQ("", run.output) << row.label;
    EXPECT_NE(std::string::npos, run.errors.find(missing)) << row.label << ": " << run.errors;
  }

  TempFolder folder;
  const ProgramRun run = runProgram(folder, {"SDL_VIDEODRIVER=offscreen"}, false);
  EXPECT_EQ(0, run.status) << run.errors;
  EXPECT_EQ("renderer OpenGL 2.0 frames 30 pixel 51 102 204\napplication deleted after 30 frames\n",
            run.output);

  // A Wayland display alone is a display: the start goes on to SDL, which finds no such
  // server here and fails or falls back as it will, but not for want of a display.
  TempFolder wayland;
  const ProgramRun onWayland = runProgram(wayland, {"WAYLAND_DISPLAY=vx-test-no-server"}, false);
  EXPECT_TRUE(onWayland.status == 0 || onWayland.status == 1) << onWayland.status;
  EXPECT_EQ(std::string::npos, onWayland.errors.find("No display to open the window on"))
      << onWayland.errors;
}

}  // namespace

}  // namespace vxtest
