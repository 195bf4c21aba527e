#pragma once

// The operating-system services the application object may call: shader loading, the
// default data path, resolution and orientation changes, sleep, pausing and resuming
// frame updates, full screen, mouse capture and the cursor. The shell makes one at
// start-up, hands it to the game and deletes it after the application object.

#include "gr/Context.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace framework {

class OSInterface {
 public:
  OSInterface();
  virtual ~OSInterface();

  OSInterface(const OSInterface&) = delete;
  OSInterface& operator=(const OSInterface&) = delete;

  virtual void loadShaders(const lang::String& path, bool preload) = 0;
  // The folder data files are found under (the resource folder).
  virtual lang::String getDefaultDataPath() = 0;
  virtual void setResolution(int width, int height) = 0;
  virtual void setOrientation(gr::Context::OrientationType orientation) = 0;
  virtual void allowSleep(bool allow) = 0;
  virtual bool isSilentProfile() = 0;
  virtual void startUpdate() = 0;
  virtual void stopUpdate() = 0;
  // Never switches on the calling thread: the window's own thread does it later.
  virtual void setFullscreen(bool fullscreen) = 0;
  virtual bool isFullscreen() const = 0;
  // False (and the previous state kept) when the platform refuses.
  virtual bool captureMouse(bool capture) = 0;
  virtual bool isMouseCaptured() const = 0;
  virtual bool setMousePosition(int x, int y) = 0;
  virtual void setCursor(const lang::String& name) = 0;

 protected:
  // Kept for platforms that list their shader files; nothing here fills it.
  lang::Array<lang::String> m_strings;
};

}  // namespace framework
