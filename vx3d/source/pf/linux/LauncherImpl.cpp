#include "pf/linux/LauncherImpl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace pf {

namespace {

const char* const kSystemOpener = "xdg-open";

std::string& openerProgram() {
  static std::string program = kSystemOpener;
  return program;
}

bool isExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path: a name with a '/' as it is, otherwise the first executable of that
// name on PATH. Found before forking, because the child of a threaded process may only
// make async-signal-safe calls (execve, not execvp).
std::string resolveProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    return isExecutableFile(name) ? name : std::string();
  }
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) {
      end = folders.size();
    }
    std::string folder = folders.substr(start, end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (isExecutableFile(candidate)) {
      return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

// Writes all of the value to the pipe; async-signal-safe.
void reportErrno(int fd, int value) {
  const char* bytes = reinterpret_cast<const char*>(&value);
  size_t done = 0;
  while (done < sizeof(value)) {
    ssize_t n = write(fd, bytes + done, sizeof(value) - done);
    if (n <= 0) {
      return;
    }
    done += size_t(n);
  }
}

}  // namespace

bool LauncherImpl::open(const lang::String& url) {
  const std::string program = resolveProgram(openerProgram());
  if (program.empty()) {
    return false;
  }
  const std::string address(url.c_str());
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()),
                        nullptr};

  // The grandchild reports a failed exec through a close-on-exec pipe: end of file
  // means the program is running.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return false;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      reportErrno(report[1], errno);
      _exit(1);
    }
    if (grandchild == 0) {
      setsid();
      execve(program.c_str(), argv, environ);
      reportErrno(report[1], errno);
      _exit(127);
    }
    _exit(0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int failure = 0;
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof(failure))) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return got == 0;
}

void LauncherImpl::setProgram(const lang::String& program) {
  openerProgram() = program.length() > 0 ? program.c_str() : kSystemOpener;
}

lang::String LauncherImpl::program() {
  return lang::String(openerProgram().c_str());
}

}  // namespace pf
