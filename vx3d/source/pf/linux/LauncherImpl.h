#pragma once

// The launcher of this platform: starts the desktop's opener program ("xdg-open") with
// posix_spawnp and an argument vector, in a session of its own. A detached thread reaps
// it, so a long-running opener never blocks the game and leaves no zombie.

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "pf/Launcher.h"

namespace pf {

class LauncherImpl : public lang::Object {
 public:
  // arguments[0] is the program. True when the program could be started; its own
  // outcome is not awaited.
  bool open(const lang::Array<lang::String>& arguments);

  static void setProgram(const lang::String& program);
  static lang::String program();
  static void setSpawn(Launcher::Spawn spawn);
};

}  // namespace pf
