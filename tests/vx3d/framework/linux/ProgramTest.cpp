// The engine's program as a child process under Xvfb, around a test application that
// clears the window for 30 frames and quits: OpenGL 2.0 on llvmpipe, and the 1.x context
// when the driver claims only OpenGL 1.5. Then the display it opens its window on, as the
// environment names it, alone and as run.sh and bench.sh start it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Displays.h"
#include "support/RepositoryRoot.h"
#include "support/TempFolder.h"

extern char** environ;

namespace vxtest {

namespace {

struct ProgramRun {
  int status;
  std::string output;
  std::string errors;
};

// A run ended with the status and the whole output, and its standard error holds each part.
void expectEnding(const ProgramRun& run, int status, const std::string& output,
                  const std::vector<std::string>& errorParts) {
  EXPECT_EQ(status, run.status) << run.errors;
  EXPECT_EQ(output, run.output);
  for (const std::string& part : errorParts) {
    EXPECT_NE(std::string::npos, run.errors.find(part)) << run.errors;
  }
}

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

// Whether one of the entries sets the setting the entry sets.
bool setIn(const std::string& entry, const std::vector<std::string>& entries) {
  const std::string name = entry.substr(0, entry.find('=') + 1);
  for (const std::string& other : entries) {
    if (other.compare(0, name.size(), name) == 0) {
      return true;
    }
  }
  return false;
}

// Runs a command with extra environment entries in place of this environment's, its output
// and errors in files: on a virtual display of its own, or with none of the display
// settings of this environment.
ProgramRun runCommand(const TempFolder& folder, const std::vector<std::string>& command,
                      const std::vector<std::string>& extra, bool onDisplay) {
  std::vector<std::string> settings = {"XDG_DATA_HOME=" + folder / "home",
                                       "VX_RESOURCE_DIR=" + folder.path()};
  settings.insert(settings.end(), extra.begin(), extra.end());
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    if ((onDisplay || !isDisplaySetting(*e)) && !setIn(*e, settings)) {
      entries.push_back(*e);
    }
  }
  if (!onDisplay) {
    keepLibraries(entries);
  }
  entries.insert(entries.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& entry : entries) {
    envp.push_back(&entry[0]);
  }
  envp.push_back(nullptr);

  // A virtual display of its own: windows of tests running beside it would take its focus,
  // and a program without the focus rightly stops its frames.
  std::vector<std::string> words;
  if (onDisplay) {
    words = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
  }
  words.insert(words.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(&word[0]);
  }
  argv.push_back(nullptr);

  const std::string output = folder / "output.txt";
  const std::string errors = folder / "errors.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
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

// The test program, as runCommand runs a command.
ProgramRun runProgram(const TempFolder& folder, const std::vector<std::string>& extra,
                      bool onDisplay = true) {
  return runCommand(folder, {VX_TEST_PROGRAM}, extra, onDisplay);
}

// An X server of its own that lets no client in, as a server that refuses this user does
// ("Authorization required"): its authority file holds a cookie no client has.
class RefusingXServer {
 public:
  explicit RefusingXServer(const TempFolder& folder) {
    // One entry of the authority file format for any address: family, address, display
    // number, the cookie's kind and the cookie, each length first (two bytes, high first).
    std::string authority = "\xff\xff";
    for (const std::string& field :
         {std::string(), std::string(), std::string("MIT-MAGIC-COOKIE-1"), std::string(16, 'v')}) {
      authority += char(field.size() >> 8);
      authority += char(field.size() & 0xff);
      authority += field;
    }
    const std::string authorityFile = folder.write("server-authority", authority);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      return;
    }
    // The server writes its display number to descriptor 3 once it takes connections.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string log = folder / "server.txt";
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words = {"Xvfb",      "-displayfd", "3",       "-auth", authorityFile,
                                      "-nolisten", "tcp",        "-screen", "0",     "640x480x24"};
    std::vector<char*> argv;
    for (std::string& word : words) {
      argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      m_pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (m_pid > 0 && poll(&ready, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
      number += c;
    }
    close(fds[0]);
    if (c == '\n' && !number.empty()) {
      m_display = ":" + number;
    }
  }

  ~RefusingXServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }

  RefusingXServer(const RefusingXServer&) = delete;
  RefusingXServer& operator=(const RefusingXServer&) = delete;

  // Empty when the server did not start.
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = 0;
  std::string m_display;
};

const char* const kFrames =
    "renderer OpenGL 2.0 frames 30 pixel 51 102 204\napplication deleted after 30 frames\n";
const std::string kInstead = " (SDL_VIDEODRIVER names a video driver to use instead)\n";
const std::string kMissing =
    "Error while initializing: No display to open the window on: neither DISPLAY nor "
    "WAYLAND_DISPLAY is set" +
    kInstead;

// What the start says when the displays named cannot be reached, with SDL's reason.
std::string unreachable(const std::string& displays, const std::string& reason) {
  return "Could not open the window on " + displays + ": " + reason + kInstead;
}

// The same as the program reports it.
std::string notOpened(const std::string& displays, const std::string& reason) {
  return "Error while initializing: " + unreachable(displays, reason);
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

// Left to itself SDL settles on its offscreen driver when no display can be reached, and
// the program would run unseen for ever. It opens its window on a display the environment
// names, or says which it could not reach and why and ends with status 1; a video driver
// the user chose is taken as it is. An empty setting counts as none.
TEST(Program, OpensItsWindowOnTheDisplayNamedOrSaysWhyNotAndEndsWithStatusOne) {
  const std::string nowhere = "DISPLAY=" + unreachableDisplay();
  const std::string noWayland = "WAYLAND_DISPLAY=vx-test-no-server";
  TempFolder serverFolder;
  const RefusingXServer server(serverFolder);
  ASSERT_NE("", server.display()) << readFile(serverFolder / "server.txt");
  const std::string refusing = "DISPLAY=" + server.display();
  const std::string noAuthority = "XAUTHORITY=" + serverFolder / "no-such-authority";
  struct Row {
    const char* label;
    bool onDisplay;
    std::vector<std::string> environment;
    int status;
    std::string output;
    // Parts of standard error.
    std::vector<std::string> errors;
  };
  const Row rows[] = {
      {"no display settings", false, {}, 1, "", {kMissing}},
      {"empty display settings",
       false,
       {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
       1,
       "",
       {kMissing}},
      {"a DISPLAY no X server holds",
       false,
       {nowhere},
       1,
       "",
       {notOpened(nowhere, "x11 not available")}},
      {"the same with an empty SDL_VIDEODRIVER",
       false,
       {nowhere, "SDL_VIDEODRIVER="},
       1,
       "",
       {notOpened(nowhere, "x11 not available")}},
      {"a DISPLAY whose server refuses this user",
       false,
       {refusing, noAuthority},
       1,
       "",
       // The first part is the X library's own report of the refusal.
       {"Authorization required", notOpened(refusing, "x11 not available")}},
      {"a WAYLAND_DISPLAY no server holds",
       false,
       {noWayland},
       1,
       "",
       {notOpened(noWayland, "wayland not available")}},
      {"both, neither reachable",
       false,
       {nowhere, noWayland},
       1,
       "",
       {notOpened(nowhere + " or " + noWayland, "x11,wayland not available")}},
      {"a reachable DISPLAY beside an unreachable WAYLAND_DISPLAY",
       true,
       {noWayland},
       0,
       kFrames,
       {}},
      {"SDL_VIDEODRIVER=offscreen without a display",
       false,
       {"SDL_VIDEODRIVER=offscreen"},
       0,
       kFrames,
       {}},
      {"SDL_VIDEODRIVER=offscreen beside an unreachable DISPLAY",
       false,
       {nowhere, "SDL_VIDEODRIVER=offscreen"},
       0,
       kFrames,
       {}},
      {"a video driver SDL does not know",
       false,
       {"SDL_VIDEODRIVER=vx-test-no-driver"},
       1,
       "",
       {"Error while initializing: Could not start the video driver "
        "SDL_VIDEODRIVER=vx-test-no-driver: vx-test-no-driver not available\n"}},
      {"a chosen driver whose display cannot be reached",
       false,
       {nowhere, "SDL_VIDEODRIVER=x11"},
       1,
       "",
       {"Error while initializing: Could not start the video driver SDL_VIDEODRIVER=x11: x11 not "
        "available\n"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TempFolder folder;
    expectEnding(runProgram(folder, row.environment, row.onDisplay), row.status, row.output,
                 row.errors);
  }
}

// An OpenGL view alone, as tests and benchmarks open one, keeps to the display named as
// well; with no display named it opens wherever SDL settles, as before.
TEST(Program, AViewAloneOpensOnTheDisplayNamedOrSaysWhyNot) {
  const std::string nowhere = "DISPLAY=" + unreachableDisplay();
  struct Row {
    const char* label;
    bool onDisplay;
    std::vector<std::string> environment;
    int status;
    std::string output;
    std::string errors;
  };
  const Row rows[] = {
      {"on a display", true, {}, 0, "view on x11\n", ""},
      {"a DISPLAY no X server holds",
       false,
       {nowhere},
       1,
       "",
       "Failed to open the OpenGL view: " + unreachable(nowhere, "x11 not available")},
      {"a chosen driver beside that DISPLAY",
       false,
       {nowhere, "SDL_VIDEODRIVER=offscreen"},
       0,
       "view on offscreen\n",
       ""},
      {"no display named", false, {}, 0, "view on offscreen\n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TempFolder folder;
    expectEnding(runCommand(folder, {VX_TEST_PROGRAM, "--view"}, row.environment, row.onDisplay),
                 row.status, row.output, {row.errors});
  }
}

// run.sh and bench.sh on a build folder as it stands (VX_SKIP_BUILD), the test program in
// the place of the game and of a benchmark. run.sh leaves the display rule to the program;
// bench.sh starts its benchmarks under xvfb-run when no display is named, and on the
// display named otherwise.
TEST(Program, ScriptsStartTheProgramByTheDisplayRule) {
  TempFolder build;
  makeDirectory(build / "source");
  makeDirectory(build / "bench");
  ASSERT_EQ(0, symlink(VX_TEST_PROGRAM, (build / "source/vx-program").c_str()));
  ASSERT_EQ(0, symlink(VX_TEST_PROGRAM, (build / "bench/display_bench").c_str()));
  const std::string scripts = repositoryRoot() + "/scripts/";
  const std::vector<std::string> run = {"bash", scripts + "run.sh"};
  const std::vector<std::string> bench = {"bash", scripts + "bench.sh", "display_bench"};
  const std::vector<std::string> settings = {"VX_SKIP_BUILD=1", "VX_RUN_BUILD_DIR=" + build.path(),
                                             "VX_BENCH_BUILD_DIR=" + build.path()};
  const std::string nowhere = "DISPLAY=" + unreachableDisplay();
  struct Row {
    const char* label;
    std::vector<std::string> command;
    std::vector<std::string> environment;
    int status;
    std::string output;
    // Parts of standard error.
    std::vector<std::string> errors;
  };
  const Row rows[] = {
      {"run.sh without a display", run, {}, 1, "", {kMissing}},
      {"run.sh with a display it cannot reach",
       run,
       {nowhere},
       1,
       "",
       {notOpened(nowhere, "x11 not available")}},
      {"run.sh with a chosen video driver", run, {"SDL_VIDEODRIVER=offscreen"}, 0, kFrames, {}},
      {"bench.sh without a display", bench, {}, 0, "== display_bench\n" + std::string(kFrames), {}},
      {"bench.sh with a display it cannot reach",
       bench,
       {nowhere},
       1,
       "== display_bench\n",
       {notOpened(nowhere, "x11 not available"), "== display_bench failed with status 1\n",
        "bench.sh: 1 of 1 benchmarks failed: display_bench\n"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TempFolder folder;
    std::vector<std::string> environment = settings;
    environment.insert(environment.end(), row.environment.begin(), row.environment.end());
    expectEnding(runCommand(folder, row.command, environment, false), row.status, row.output,
                 row.errors);
  }
}

}  // namespace

}  // namespace vxtest
