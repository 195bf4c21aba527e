/*
 * Starts a program from an argument vector without waiting for it. open copies the strings into a
 * null-terminated argv and calls the current spawn function, by default spawnDetached, which uses
 * posix_spawnp in a new session and reaps the child on a detached thread. The opener name and the
 * spawn function are process-wide and guarded by one mutex.
 */
#include "pf/linux/LauncherImpl.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace pf {

namespace {

const char* const kSystemOpener = "xdg-open";

std::mutex g_mutex;

std::string& openerProgram() {
  static std::string program = kSystemOpener;
  return program;
}

// posix_spawnp reports a program that cannot be executed (missing, not executable, not
// a valid binary) as its own failure, and never falls back to a shell.
bool spawnDetached(const char* program, char* const argv[]) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) {
    return false;
  }
  // POSIX_SPAWN_SETSID gives the child a session of its own, apart from the game's.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  const int failure = posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failure != 0) {
    return false;
  }
  // Waiting blocks, so it runs on its own thread, which captures the pid by value because it
  // outlives this call. EINTR retries the wait; any other error ends it.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

Launcher::Spawn g_spawn = spawnDetached;

}  // namespace

bool LauncherImpl::open(const lang::Array<lang::String>& arguments) {
  if (arguments.size() == 0) {
    return false;
  }
  std::vector<std::string> texts;
  for (int i = 0; i < arguments.size(); ++i) {
    texts.emplace_back(arguments[i].c_str());
  }
  // Pointers are taken only once texts is complete, because a later emplace_back could reallocate
  // and move the strings under earlier pointers.
  std::vector<char*> argv;
  for (std::string& text : texts) {
    argv.push_back(&text[0]);
  }
  argv.push_back(nullptr);
  Launcher::Spawn spawn;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Copied under the lock and called after release, so a slow spawn never holds the mutex that
    // program() and setSpawn need.
    spawn = g_spawn;
  }
  return spawn(argv[0], argv.data());
}

void LauncherImpl::setProgram(const lang::String& program) {
  std::lock_guard<std::mutex> lock(g_mutex);
  openerProgram() = program.length() > 0 ? program.c_str() : kSystemOpener;
}

lang::String LauncherImpl::program() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return lang::String(openerProgram().c_str());
}

void LauncherImpl::setSpawn(Launcher::Spawn spawn) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_spawn = spawn ? spawn : spawnDetached;
}

}  // namespace pf
