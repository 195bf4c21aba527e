#pragma once

// Opens a web address with the system's default handler; the resource script table's
// openURL makes one per call. The address only ever travels as one argument of the
// opener program, never through a shell.

#include "lang/String.h"

namespace pf {

class LauncherImpl;

class Launcher {
 public:
  Launcher();
  ~Launcher();

  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // True when the opener program was started with the address. An empty address, or one
  // that begins with '-' (which the opener would read as an option), is refused.
  bool openURL(const lang::String& url);

  // The program that opens addresses for every launcher: a name looked up on PATH or a
  // path. Tests point it at a program of their own so that no browser opens; an empty
  // name restores the system's opener.
  static void setOpenerProgram(const lang::String& program);
  static lang::String getOpenerProgram();

 private:
  LauncherImpl* m_impl;
};

}  // namespace pf
