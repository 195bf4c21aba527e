/*
 * Reruns this same executable as a child process, limited by --gtest_filter to one test, with
 * disabled tests allowed to run. The child gets a copy of the current environment with the
 * caller's variables appended. Its standard output and error both go to a file in a temporary
 * folder, which is read into output once the child has exited.
 */
#include "vx3d/gr/gl1/GL1Child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "support/TempFolder.h"

extern char** environ;

namespace vxtest {

// Child processes

int runChildTest(const std::string& name, const std::map<std::string, std::string>& environment,
                 std::string* output) {
  TempFolder folder;
  const std::string outputPath = folder / "child.txt";
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    variables.push_back(*entry);
  }
  for (const auto& [key, value] : environment) {
    variables.push_back(key + "=" + value);
  }
  std::vector<char*> envp;
  // envp points into the strings of variables, which must not grow from here on or the pointers
  // would dangle.
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  envp.push_back(nullptr);
  // On Linux, /proc/self/exe names the running program.
  std::string program = "/proc/self/exe";
  std::string alsoDisabled = "--gtest_also_run_disabled_tests";
  std::string filter = "--gtest_filter=" + name;
  char* argv[] = {program.data(), alsoDisabled.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Once fd 1 is opened on the file, fd 2 becomes a copy of it, so stderr lands in the same file;
  // the open must come first.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    *output = "<spawn failed>";
    return -1;
  }
  int status = 0;
  // Waiting first means the file is complete when it is read.
  waitpid(child, &status, 0);
  *output = readFile(outputPath);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vxtest
