#pragma once

// Helpers of the output tests: waiting for the feeder thread, counting this process's
// threads, and running one test of this program in a fresh process, so that OpenAL
// reads its driver settings anew (it reads them once per process).

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace audiotest {

// Threads of this process, from /proc.
inline int threadCount() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) {
    return -1;
  }
  int count = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') {
      ++count;
    }
  }
  closedir(tasks);
  return count;
}

inline void sleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Polls until done() or the time is up; returns done().
inline bool waitFor(const std::function<bool()>& done, int ms = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return done();
    }
    sleepMs(2);
  }
  return true;
}

// Set in the environment of a child started by runInChild; the child tests skip
// themselves without it.
const char* const CHILD_MARK = "VX_AUDIO_TEST_CHILD";

inline bool inChild() {
  const char* mark = std::getenv(CHILD_MARK);
  return mark && std::strcmp(mark, "1") == 0;
}

// Runs the named test of this program in a new process whose environment is this one's
// with the given NAME=value entries replaced or added. Returns the exit status; -1 when
// the child did not end within the time (it is then killed), so a hang fails the test.
inline int runInChild(const std::string& test, std::vector<std::string> settings, int ms = 60000) {
  settings.push_back(std::string(CHILD_MARK) + "=1");
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const std::string& setting : settings) {
      const std::string name = setting.substr(0, setting.find('=') + 1);
      replaced = replaced || text.compare(0, name.size(), name) == 0;
    }
    if (!replaced) {
      env.push_back(text);
    }
  }
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& entry : env) {
    envp.push_back(&entry[0]);
  }
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=" + test;
  char* argv[] = {&program[0], &filter[0], nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    return -2;
  }
  int status = 0;
  const bool ended = waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, ms);
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

}  // namespace audiotest
