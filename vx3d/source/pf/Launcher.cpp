#include "pf/Launcher.h"

#include "pf/linux/LauncherImpl.h"

namespace pf {

Launcher::Launcher() : m_impl(new LauncherImpl()) {}

Launcher::~Launcher() {
  delete m_impl;
}

bool Launcher::openURL(const lang::String& url) {
  if (url.length() == 0 || url.c_str()[0] == '-') {
    return false;
  }
  return m_impl->open(url);
}

void Launcher::setOpenerProgram(const lang::String& program) {
  LauncherImpl::setProgram(program);
}

lang::String Launcher::getOpenerProgram() {
  return LauncherImpl::program();
}

}  // namespace pf
