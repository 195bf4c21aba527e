#pragma once

// The launcher of this platform: starts the desktop's opener program ("xdg-open") with
// the address as its one argument. The program runs detached (its parent exits at once
// and is reaped), so a long-running opener never blocks the game and leaves no zombie.

#include "lang/String.h"

namespace pf {

class LauncherImpl {
 public:
  // True when the program could be executed; its own outcome is not awaited.
  bool open(const lang::String& url);

  static void setProgram(const lang::String& program);
  static lang::String program();
};

}  // namespace pf
