#pragma once

// The OS interface of this platform, on top of the shell's window and frame loop (its
// Host). Mouse capture is SDL's relative mouse mode; a full-screen request is posted as an
// SDL user event, so the switch runs on the thread that owns the window.

#include "framework/OSInterface.h"

namespace framework {

class LinuxOSInterface : public OSInterface {
 public:
  // What this class needs of the shell's window and frame loop; the shell's delegate
  // implements it.
  class Host {
   public:
    virtual ~Host() {}
    // The graphics context, or null before it exists.
    virtual gr::Context* getContext() = 0;
    virtual void startUpdate() = 0;
    virtual void stopUpdate() = 0;
    virtual bool isInFullscreen() const = 0;
  };

  // The SDL call that switches relative mouse mode: 0 on success, as SDL answers.
  typedef int (*RelativeMouseMode)(bool enabled);

  // The host is not owned and may be null (then the host's operations do nothing).
  explicit LinuxOSInterface(Host* host);
  ~LinuxOSInterface() override;

  void loadShaders(const lang::String& path, bool preload) override;
  lang::String getDefaultDataPath() override;
  // Resets the context to the new size, then tells the application.
  void setResolution(int width, int height) override;
  // Nothing when the context already has the orientation.
  void setOrientation(gr::Context::OrientationType orientation) override;
  void allowSleep(bool allow) override;
  bool isSilentProfile() override;
  void startUpdate() override;
  void stopUpdate() override;
  // Posts the request as an event of fullscreenEventType(); returns at once.
  void setFullscreen(bool fullscreen) override;
  bool isFullscreen() const override;
  bool captureMouse(bool capture) override;
  bool isMouseCaptured() const override;
  bool setMousePosition(int x, int y) override;
  void setCursor(const lang::String& name) override;

  // Set once at start-up with the resource folder; null stores the empty string.
  void setDefaultDataPath(const char* path);
  // True after the game's stopUpdate until its startUpdate: the shell then leaves updates
  // stopped on activation and full-screen switches.
  bool userDisabledUpdate() const { return m_userDisabledUpdate; }

  // The SDL event type of full-screen requests: user.code is 1 for full screen, 0 for
  // the window. The shell's event loop handles it.
  static unsigned int fullscreenEventType();
  // The resource folder by default: the "data" folder beside the executable.
  static lang::String defaultResourceFolder();
  // Tests replace the relative-mouse-mode call; null restores SDL's.
  static void setRelativeMouseMode(RelativeMouseMode call);

 private:
  Host* m_host;
  lang::String m_defaultDataPath;
  bool m_userDisabledUpdate;
  bool m_mouseCaptured;
};

}  // namespace framework
