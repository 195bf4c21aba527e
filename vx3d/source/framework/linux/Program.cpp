/*
 * Builds the application's settings from the executable's location and the environment, then runs
 * the window's delegate. The window title and app id are the executable's file name. The resources
 * come from VX_RESOURCE_DIR, or from the executable's folder. Alerts go to a Linux alert box only
 * while the delegate exists, and SDL is shut down after the delegate is gone.
 */
#include "framework/linux/Program.h"

#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "framework/linux/AppDelegate.h"
#include "framework/linux/LinuxOSAlertBox.h"
#include "io/PathName.h"
#include "pf/AlertBox.h"

namespace framework {

namespace {

// readlink does not end the text with a zero, so one byte is kept free and the zero is written at
// the returned length. If the link cannot be read, argv[0] is used, or an empty string.
lang::String executablePath(const char* fallback) {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) {
    return lang::String(fallback ? fallback : "");
  }
  path[length] = 0;
  return lang::String(path);
}

lang::String environment(const char* name) {
  const char* value = std::getenv(name);
  return lang::String(value ? value : "");
}

// XDG_DATA_HOME wins when it is not empty. Otherwise HOME=/home/u gives "/home/u/.local/share".
// With neither set, the result is an empty string.
lang::String dataHome() {
  const lang::String xdg = environment("XDG_DATA_HOME");
  if (xdg.length() > 0) {
    return xdg;
  }
  const lang::String home = environment("HOME");
  if (home.length() == 0) {
    return lang::String();
  }
  return home + "/.local/share";
}

}  // namespace

int runProgram(int argc, char** argv) {
  const io::PathName executable(executablePath(argc > 0 ? argv[0] : nullptr));
  AppDelegate::Settings settings;
  settings.configure = configure;
  settings.init = init;
  settings.windowTitle = executable.filename();
  settings.appId = settings.windowTitle;
  settings.resourceFolder = environment("VX_RESOURCE_DIR");
  // An empty VX_RESOURCE_DIR counts as unset.
  if (settings.resourceFolder.length() == 0) {
    settings.resourceFolder = executable.parent().toString();
  }
  settings.dataHome = dataHome();

  LinuxOSAlertBox alerts;
  pf::AlertBox::setBackEnd(&alerts);
  int status = 0;
  {
    // The inner scope destroys the delegate before the alert back end is cleared and SDL quits, so
    // alerts raised during its destruction still reach the box.
    AppDelegate delegate(settings);
    status = delegate.run();
  }
  pf::AlertBox::setBackEnd(nullptr);
  // SDL's own global state goes too, so that a leak checker sees only what is ours.
  SDL_Quit();
  return status;
}

}  // namespace framework
