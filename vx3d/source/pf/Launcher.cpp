/*
 * Forwards launcher requests to the platform implementation. Only openURL does work: it builds a
 * vector of the current opener program and the address and hands it to LauncherImpl. The opener
 * and spawn settings are process-wide and live in LauncherImpl.
 */
#include "pf/Launcher.h"

#include "pf/linux/LauncherImpl.h"

namespace pf {

Launcher::Launcher() : m_impl(new LauncherImpl()) {}

Launcher::~Launcher() {}

bool Launcher::openURL(const lang::String& url) {
  // Checked before anything starts; e.g. "--help" never reaches the opener.
  if (url.length() == 0 || url.c_str()[0] == '-') {
    return false;
  }
  return m_impl->open(argumentVector(url));
}

bool Launcher::open(const lang::String&) {
  return false;
}

bool Launcher::openProgram(const lang::String&) {
  return false;
}

bool Launcher::canOpenProgram(const lang::String&) {
  return false;
}

bool Launcher::openSMS(const lang::String&, const lang::String&, const lang::String&,
                       const lang::String&) {
  return false;
}

lang::Array<lang::String> Launcher::argumentVector(const lang::String& url) {
  lang::Array<lang::String> arguments;
  arguments.add(LauncherImpl::program());
  arguments.add(url);
  return arguments;
}

void Launcher::setOpenerProgram(const lang::String& program) {
  LauncherImpl::setProgram(program);
}

lang::String Launcher::getOpenerProgram() {
  return LauncherImpl::program();
}

void Launcher::setSpawn(Spawn spawn) {
  LauncherImpl::setSpawn(spawn);
}

}  // namespace pf
