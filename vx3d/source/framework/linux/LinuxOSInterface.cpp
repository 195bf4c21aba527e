/*
 * Implements OSInterface for the SDL shell by forwarding update and full-screen queries to the
 * Host when one is given. Shader loading, sleep control and cursor setting do nothing here, and
 * setMousePosition always reports failure.
 */
#include "framework/linux/LinuxOSInterface.h"

#include <SDL.h>
#include <unistd.h>

#include <climits>

#include "framework/App.h"
#include "io/PathName.h"

namespace framework {

namespace {

int sdlRelativeMouseMode(bool enabled) {
  return SDL_SetRelativeMouseMode(enabled ? SDL_TRUE : SDL_FALSE);
}

// Shared by every instance of the class.
LinuxOSInterface::RelativeMouseMode g_relativeMouseMode = sdlRelativeMouseMode;

}  // namespace

LinuxOSInterface::LinuxOSInterface(Host* host)
    : m_host(host), m_userDisabledUpdate(false), m_mouseCaptured(false) {}

LinuxOSInterface::~LinuxOSInterface() {}

void LinuxOSInterface::loadShaders(const lang::String&, bool) {}

lang::String LinuxOSInterface::getDefaultDataPath() {
  return m_defaultDataPath;
}

void LinuxOSInterface::setResolution(int width, int height) {
  gr::Context* context = m_host ? m_host->getContext() : nullptr;
  if (context) {
    context->reset(width, height);
  }
  if (App* app = App::get()) {
    app->resolutionChanged();
  }
}

void LinuxOSInterface::setOrientation(gr::Context::OrientationType orientation) {
  gr::Context* context = m_host ? m_host->getContext() : nullptr;
  // Without a context the early return is skipped, so the application is still told.
  if (context && context->orientation() == orientation) {
    return;
  }
  if (context) {
    context->setOrientation(orientation);
  }
  if (App* app = App::get()) {
    app->orientationChanged();
  }
}

void LinuxOSInterface::allowSleep(bool) {}

bool LinuxOSInterface::isSilentProfile() {
  return false;
}

void LinuxOSInterface::startUpdate() {
  // The flag is set before the host is called, so a host reading userDisabledUpdate meanwhile sees
  // the new value.
  m_userDisabledUpdate = false;
  if (m_host) {
    m_host->startUpdate();
  }
}

void LinuxOSInterface::stopUpdate() {
  m_userDisabledUpdate = true;
  if (m_host) {
    m_host->stopUpdate();
  }
}

void LinuxOSInterface::setFullscreen(bool fullscreen) {
  const Uint32 type = fullscreenEventType();
  // SDL_RegisterEvents answers (Uint32)-1 when it has no user event numbers left; the request is
  // then dropped.
  if (type == Uint32(-1)) {
    return;
  }
  SDL_Event event;
  SDL_zero(event);
  event.type = type;
  event.user.code = fullscreen ? 1 : 0;
  SDL_PushEvent(&event);
}

bool LinuxOSInterface::isFullscreen() const {
  return m_host && m_host->isInFullscreen();
}

bool LinuxOSInterface::captureMouse(bool capture) {
  // m_mouseCaptured changes only when SDL accepts the switch, so a refused capture keeps the old
  // state.
  if (g_relativeMouseMode(capture) != 0) {
    return false;
  }
  m_mouseCaptured = capture;
  return true;
}

bool LinuxOSInterface::isMouseCaptured() const {
  return m_mouseCaptured;
}

bool LinuxOSInterface::setMousePosition(int, int) {
  return false;
}

void LinuxOSInterface::setCursor(const lang::String&) {}

void LinuxOSInterface::setDefaultDataPath(const char* path) {
  m_defaultDataPath = path ? path : "";
}

unsigned int LinuxOSInterface::fullscreenEventType() {
  // Registered once; SDL hands out user event numbers without needing SDL_Init.
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

lang::String LinuxOSInterface::defaultResourceFolder() {
  char executable[PATH_MAX];
  // One byte is held back for the terminator, which readlink does not write; a failed or empty
  // read falls back to the relative folder "data".
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  if (length <= 0) {
    return lang::String("data");
  }
  executable[length] = 0;
  return io::PathName(io::PathName(executable).parent(), io::PathName("data")).toString();
}

void LinuxOSInterface::setRelativeMouseMode(RelativeMouseMode call) {
  g_relativeMouseMode = call ? call : sdlRelativeMouseMode;
}

}  // namespace framework
