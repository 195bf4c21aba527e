#pragma once

// Opens a web address with the system's default handler; the resource script table's
// openURL makes one per call. The address only ever travels as one argument of the
// opener program (started with an argument vector, never through a shell), so no
// character of it can change what runs.

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

class LauncherImpl;

class Launcher : public lang::Object {
 public:
  // Starts program (looked up on PATH unless it holds a '/') with the argument vector
  // (argv[0] first, null-terminated) and does not wait for it; true when it started.
  typedef bool (*Spawn)(const char* program, char* const argv[]);

  Launcher();
  ~Launcher() override;

  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // True when the opener program was started with the address. An empty address, or one
  // that begins with '-' (which the opener would read as an option), is refused.
  bool openURL(const lang::String& url);
  // Files, programs and text messages cannot be opened on this platform: false.
  bool open(const lang::String& file);
  bool openProgram(const lang::String& program);
  bool canOpenProgram(const lang::String& program);
  bool openSMS(const lang::String& number, const lang::String& text, const lang::String& uri,
               const lang::String& callback);

  // The arguments openURL starts the opener with: the opener program, then the address.
  static lang::Array<lang::String> argumentVector(const lang::String& url);

  // The program that opens addresses for every launcher: a name looked up on PATH or a
  // path. Tests point it at a program of their own so that no browser opens; an empty
  // name restores the system's opener.
  static void setOpenerProgram(const lang::String& program);
  static lang::String getOpenerProgram();
  // Tests replace the start of the program itself; null restores the real one.
  static void setSpawn(Spawn spawn);

 private:
  lang::Ptr<LauncherImpl> m_impl;
};

}  // namespace pf
