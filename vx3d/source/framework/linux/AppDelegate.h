#pragma once

// The shell's application delegate: start-up (the window and its OpenGL view, the OS
// interface, the configuration, the per-user folder, the graphics context from the
// renderer list, the scene resource manager and the application object), the frame step
// with its clamped time, activation, full-screen switching and the teardown on quit. The
// window's thread runs start-up, the SDL event loop and shutdown; frames run on the view's
// frame clock. The game plugs in through the two hooks in its Settings, so the shell never
// includes the game; tests pass hooks, a clock and renderers of their own.

#include <atomic>
#include <cstdint>

#include "framework/App.h"
#include "framework/linux/LinuxOSInterface.h"
#include "framework/linux/OpenGLView.h"
#include "lang/Ptr.h"
#include "lang/String.h"

union SDL_Event;

namespace framework {

class AppDelegate : public LinuxOSInterface::Host, public OpenGLView::Controller {
 public:
  typedef void (*Configure)(App::Configuration& config, OSInterface& os);
  typedef App* (*Init)(OSInterface* os, gr::Context* context);
  // Microseconds of a wall clock.
  typedef int64_t (*Clock)();
  typedef void (*PresentCallback)();
  // Makes a graphics context on the current OpenGL context, or throws.
  typedef gr::Context* (*Renderer)(int width, int height, gr::Context::OrientationType orientation,
                                   PresentCallback present);

  struct Settings {
    Configure configure;
    Init init;
    lang::String windowTitle;
    // The per-user folder's name below dataHome.
    lang::String appId;
    // The folder that holds the game's data folder: the OS interface's default data path.
    lang::String resourceFolder;
    // Where per-user folders live ($XDG_DATA_HOME); empty leaves the per-user roots unset.
    lang::String dataHome;
  };

  // The window's content rectangle on a screen of the given size: 0.8 of it, 0.1 in.
  struct WindowRect {
    float x;
    float y;
    float width;
    float height;
  };
  static WindowRect windowRectFor(int screenWidth, int screenHeight);

  // The time step of a frame elapsedMicros after the last: 0 to 0.1 seconds.
  static float frameStep(int64_t elapsedMicros);

  // Tries the configuration's renderers in order (an empty list becomes OpenGL 2.0, then
  // OpenGL 1.x) and returns the first context made; renderers[type] null means the type
  // is not supported here. When none works, throws gr::GraphicsException with one
  // paragraph per renderer tried.
  static gr::Context* createContext(App::Configuration& config,
                                    const Renderer (&renderers)[gr::Context::PLATFORM_COUNT],
                                    int width, int height, PresentCallback present);

  // The per-user folder dataHome/appId. On the first start, an older folder
  // dataHome/publisher/product is copied into it (links out of the older folder are not
  // followed); otherwise it is made (owner-only) when missing. Failures are silent: the
  // per-user streams report them when they write.
  static lang::String choosePerUserFolder(const lang::String& dataHome, const lang::String& appId,
                                          const lang::String& publisher,
                                          const lang::String& product);

  explicit AppDelegate(const Settings& settings);
  // Runs the teardown when shutdown has not.
  ~AppDelegate() override;

  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  void setClock(Clock clock);
  void setRenderer(gr::Context::PlatformType type, Renderer renderer);

  // Start-up, the event loop until quit, shutdown; returns the exit status (0, or 1 after
  // a failed start-up, a failed frame, a failed activation or a failed exit step of the
  // application, as a game's is when its saves fail).
  int run();

  // Start-up. False when it failed: the error was reported, nothing was left running
  // (no frame clock, no window, no context) and the exit status is 1.
  bool applicationDidFinishLaunching();
  // Shutdown: stops frames and tears down; runs once however often it is asked.
  void applicationWillTerminate();
  void applicationDidBecomeActive();
  void applicationWillResignActive();
  void windowWillMiniaturize();
  void windowDidDeminiaturize();
  bool shutdownDone() const { return m_shutdownDone; }

  // One event of the window's thread; false when the program is to end.
  bool handleEvent(const SDL_Event& event);
  // Asks the event loop to end after this frame (any thread).
  void terminate();
  bool terminateRequested() const { return m_terminateRequested; }
  int exitStatus() const { return m_exitStatus; }

  // One frame step: measures the time since the last, advances the context's clock and
  // calls the application's update (frame clock's thread, inside the view's locks).
  void update() override;
  // The drawable's new size: a different size resets the context and redraws once with
  // time step 0 and mode 1.
  void reshape(int width, int height) override;
  // Shows the finished frame (the graphics context's present callback reaches it).
  void flushBuffer();
  void startUpdate() override;
  void stopUpdate() override;
  gr::Context* getContext() override { return m_context; }
  bool isInFullscreen() const override { return m_isInFullScreenMode; }

  // Full screen is the window system's own (SDL's desktop full screen).
  void goFullScreen(bool start);
  // Width and height both above 0 also set the window's content size.
  void goWindowed(float width, float height, bool start);
  void goWindow(bool start);
  void goFullScreenAndStart() { goFullScreen(true); }
  void goWindowAndStart() { goWindow(true); }
  void goWindowed1024() { goWindowed(1024, 768, true); }
  void goWindowed1280() { goWindowed(1280, 1024, true); }
  void toggleFullScreen();
  // While a switch runs, frames advance the context's clock but give the game dt = 0.
  void windowWillEnterFullScreen() { m_isPausedForTransition = true; }
  void windowDidEnterFullScreen();
  void windowWillExitFullScreen() { m_isPausedForTransition = true; }
  void windowDidExitFullScreen();
  bool goFullScreenAfterActive() const { return m_goFullScreenAfterActive; }

  App::Configuration& getConfig() { return m_config; }
  LinuxOSInterface* getOSInterface() { return m_os; }
  OpenGLView* view() { return m_view; }
  App* app() { return m_app; }

  // Frames without a window (tests, benchmarks): the context (not owned here) and the
  // application (owned: the teardown deletes it) that update and reshape drive.
  void attach(gr::Context* context, App* app);

  // The graphics context's present callback: flushBuffer of the running delegate.
  static void present();

 private:
  void openWindow(int screenWidth, int screenHeight);
  void chooseFolders();
  void teardown();
  // The application's exit step (App::willTerminate), a failure of it reported, then the
  // application's deletion.
  void deleteApplication();
  void reportFrameFailure(const lang::String& message);
  // Starts or stops frames. Both call the application's activate, where the game runs its
  // scripts: a failure there is reported as a failed frame is (the alert "Error!" and
  // standard error, with its message) and ends the program with status 1; once shutdown
  // has begun it is reported at once and the teardown goes on.
  void changeFrames(bool start);
  void reportActivationFailure(const lang::String& message);
  // A failure once shutdown has begun (a failed pause, a failed exit step of the
  // application, whose saves failed): the alert "Error!" with its message, or standard
  // error when an alert was shown already, and the exit status 1.
  void reportExitFailure(const lang::String& message);
  void showError(const char* title, const lang::String& message);
  bool updatesAllowed() const;
  void postControl(int code);

  Settings m_settings;
  Clock m_clock;
  Renderer m_renderers[gr::Context::PLATFORM_COUNT];

  int64_t m_oldtime;
  lang::Ptr<gr::Context> m_context;
  App* m_app;
  LinuxOSInterface* m_os;
  App::Configuration m_config;
  OpenGLView* m_view;
  bool m_videoStarted;

  std::atomic<bool> m_isInFullScreenMode;
  bool m_isMiniaturized;
  bool m_isActive;
  std::atomic<bool> m_isPausedForTransition;
  bool m_goFullScreenAfterActive;
  bool m_activatedOnce;
  // The window's size before full screen.
  int m_windowedWidth;
  int m_windowedHeight;

  std::atomic<bool> m_terminateRequested;
  std::atomic<bool> m_frameFailed;
  lang::String m_frameFailure;
  std::mutex m_frameFailureLock;
  bool m_shutdownDone;
  // Set when shutdown begins: the event loop no longer reads reports.
  bool m_shuttingDown;
  int m_exitStatus;

  static std::atomic<AppDelegate*> sm_running;
};

}  // namespace framework
