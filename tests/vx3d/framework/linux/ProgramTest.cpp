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
};

// Runs the test program with extra environment entries, its output in a file.
ProgramRun runProgram(const TempFolder& folder, const std::vector<std::string>& extra) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    entries.push_back(*e);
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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A virtual display of its own: windows of tests running beside it would take its focus,
  // and a program without the focus rightly stops its frames.
  char runner[] = "xvfb-run";
  char automatic[] = "-a";
  char server[] = "-s";
  char screen[] = "-screen 0 1280x720x24";
  char program[] = VX_TEST_PROGRAM;
  char* argv[] = {runner, automatic, server, screen, program, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, runner, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return ProgramRun{-1, "spawn failed"};
  }
  int status = 0;
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 600) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return ProgramRun{-1, "still running after a minute"};
    }
    usleep(100000);
  }
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                    readFile(output)};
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

}  // namespace

}  // namespace vxtest
