// The delegate with a real window, OpenGL context and frame clock under Xvfb: a failed
// start-up leaves nothing behind, SDL's own queue feeds the application, activation and
// miniaturizing start and stop frames, full screen switches both ways.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "framework/linux/AppDelegate.h"
#include "io/AppDataOutputStream.h"
#include "pf/AlertBox.h"
#include "pf/AlertBoxBackEnd.h"
#include "support/TempFolder.h"
#include "surface/GraphicsException.h"
#include "vx3d/framework/linux/ShellTest.h"

namespace vxtest {

namespace {

using framework::AppDelegate;

struct RecordingAlerts : pf::AlertBoxBackEnd {
  int showAlert(const lang::String& title, const lang::String& text,
                const lang::Array<lang::String>&) override {
    titles.push_back(title.c_str());
    texts.push_back(text.c_str());
    return 0;
  }
  std::vector<std::string> titles;
  std::vector<std::string> texts;
};

// An alert box that cannot open, as on a display without a window manager.
struct FailingAlerts : pf::AlertBoxBackEnd {
  int showAlert(const lang::String&, const lang::String&,
                const lang::Array<lang::String>&) override {
    ++shown;
    return -1;
  }
  int shown = 0;
};

RecordingApp* g_app = nullptr;
int g_configured = 0;

void recordConfigure(framework::App::Configuration& config, framework::OSInterface&) {
  ++g_configured;
  config.publisher = "";
}

framework::App* makeApp(framework::OSInterface* os, gr::Context*) {
  g_app = new RecordingApp(os);
  return g_app;
}

framework::App* failInit(framework::OSInterface*, gr::Context*) {
  lang::throwError(lang::Exception(lang::Format("The game did not start: {0}", "no data")));
}

gr::Context* failingRenderer(int, int, gr::Context::OrientationType, AppDelegate::PresentCallback) {
  lang::throwError(gr::GraphicsException(lang::Format("no driver")));
}

// Windows of tests running beside this one take the focus now and then; the tests
// activate the program themselves, so focus changes never reach it.
int dropFocusChanges(void*, SDL_Event* event) {
  return !(event->type == SDL_WINDOWEVENT && (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                              event->window.event == SDL_WINDOWEVENT_FOCUS_LOST));
}

// An application that fails in its third frame.
class FailingApp : public RecordingApp {
 public:
  explicit FailingApp(framework::OSInterface* os) : RecordingApp(os) {}
  void update(float dt, gr::Context* context, int mode) override {
    RecordingApp::update(dt, context, mode);
    if (steps.size() == 3) {
      lang::throwError(lang::Exception(lang::Format("The script stopped: {0}", "boom")));
    }
  }
};

framework::App* makeFailingApp(framework::OSInterface* os, gr::Context*) {
  g_app = new FailingApp(os);
  return g_app;
}

// Where a LifecycleFailingApp fails: its activation as the game's gameResumed script
// would when frames start, or as gamePaused would when they stop; its saves in its exit
// step, as the game's do on a full disk.
enum LifecycleFailure { FAIL_RESUME = 1, FAIL_PAUSE = 2, FAIL_SAVE = 4 };

// An application that quits after three frames and fails at the given points.
class LifecycleFailingApp : public RecordingApp {
 public:
  LifecycleFailingApp(framework::OSInterface* os, int failures)
      : RecordingApp(os), m_failures(failures) {
    quitAfter = 3;
  }
  void willTerminate() override {
    if (m_failures & FAIL_SAVE) {
      lang::throwError(
          lang::Exception(lang::Format("Saving {0} failed: disk full", "settings.lua")));
    }
  }
  void activate(bool active) override {
    RecordingApp::activate(active);
    if (m_failures & (active ? FAIL_RESUME : FAIL_PAUSE)) {
      lang::throwError(lang::Exception(
          lang::Format("{0}: the script stopped", active ? "gameResumed" : "gamePaused")));
    }
  }

 private:
  int m_failures;
};

template <int FAILURES>
framework::App* makeAppFailing(framework::OSInterface* os, gr::Context*) {
  g_app = new LifecycleFailingApp(os, FAILURES);
  return g_app;
}

framework::App* makeQuittingApp(framework::OSInterface* os, gr::Context*) {
  g_app = new RecordingApp(os);
  g_app->quitAfter = 3;
  return g_app;
}

// An application that stops frame updates from inside its second frame.
class StoppingApp : public RecordingApp {
 public:
  explicit StoppingApp(framework::OSInterface* os) : RecordingApp(os) {}
  int regularFrames = 0;
  void update(float dt, gr::Context* context, int mode) override {
    RecordingApp::update(dt, context, mode);
    if (mode == 3 && ++regularFrames == 2) {
      getOSInterface()->stopUpdate();
    }
  }
};

framework::App* makeStoppingApp(framework::OSInterface* os, gr::Context*) {
  g_app = new StoppingApp(os);
  return g_app;
}

class WindowTest : public ::testing::Test {
 protected:
  // SDL loads the X extension libraries when video starts and unloads them when it stops;
  // the tests' windows come and go, so the test keeps video started to the end: blocks of
  // an unloaded library would reach the leak report without a name to suppress them by.
  static void SetUpTestSuite() { SDL_InitSubSystem(SDL_INIT_VIDEO); }

  void SetUp() override {
    g_app = nullptr;
    g_configured = 0;
    RecordingApp::sm_destroyed = 0;
    pf::AlertBox::setBackEnd(&alerts);
    SDL_SetEventFilter(dropFocusChanges, nullptr);
  }
  void TearDown() override {
    pf::AlertBox::setBackEnd(nullptr);
    SDL_SetEventFilter(nullptr, nullptr);
  }

  AppDelegate::Settings settings(AppDelegate::Init init) {
    AppDelegate::Settings s;
    s.configure = recordConfigure;
    s.init = init;
    s.windowTitle = "shell window test";
    s.appId = "shell-test";
    s.resourceFolder = home.path().c_str();
    s.dataHome = home.path().c_str();
    return s;
  }

  // Handles SDL events until done() or two seconds have passed.
  bool pumpUntil(AppDelegate& delegate, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        // Windows of tests running beside this one take the focus now and then; the tests
        // activate the program themselves.
        const bool focus =
            event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                              event.window.event == SDL_WINDOWEVENT_FOCUS_LOST);
        if (!focus) {
          delegate.handleEvent(event);
        }
      }
      {
        std::lock_guard<std::recursive_mutex> lock(delegate.view()->updateLock());
        if (done()) {
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  static bool saw(const std::string& call) {
    for (const std::string& c : g_app->calls) {
      if (c == call) {
        return true;
      }
    }
    return false;
  }

  // The frame clock's thread writes the calls; reading them takes the update lock.
  static int countWhileFramesRun(AppDelegate& delegate, const std::string& call) {
    std::lock_guard<std::recursive_mutex> lock(delegate.view()->updateLock());
    return count(call);
  }

  static int count(const std::string& call) {
    int n = 0;
    for (const std::string& c : g_app->calls) {
      n += c == call;
    }
    return n;
  }

  RecordingAlerts alerts;
  TempFolder home;
};

TEST_F(WindowTest, AFailedStartUpLeavesNothingRunning) {
  struct Row {
    const char* label;
    AppDelegate::Init init;
    bool failRenderers;
    std::string text;
  };
  const Row rows[] = {
      {"the game's init throws", failInit, false, "The game did not start: no data"},
      {"no renderer works", makeApp, true,
       "OpenGL 2.0 renderer not supported! Reason:\nno driver\n\n"
       "OpenGL 1.4 renderer not supported! Reason:\nno driver\n\n"},
  };
  for (const Row& row : rows) {
    alerts.titles.clear();
    alerts.texts.clear();
    AppDelegate delegate(settings(row.init));
    if (row.failRenderers) {
      delegate.setRenderer(gr::Context::PLATFORM_GL2, failingRenderer);
      delegate.setRenderer(gr::Context::PLATFORM_GL1, failingRenderer);
    }
    EXPECT_FALSE(delegate.applicationDidFinishLaunching()) << row.label;
    EXPECT_EQ(1, delegate.exitStatus()) << row.label;
    EXPECT_EQ(nullptr, delegate.view()) << row.label;
    EXPECT_EQ(nullptr, delegate.getContext()) << row.label;
    EXPECT_EQ(nullptr, delegate.getOSInterface()) << row.label;
    EXPECT_FALSE(framework::App::initialized()) << row.label;
    EXPECT_EQ(std::vector<std::string>{"Error while initializing"}, alerts.titles) << row.label;
    EXPECT_EQ(std::vector<std::string>{row.text}, alerts.texts) << row.label;
    // Running the whole program gives the failed status at once.
    AppDelegate again(settings(row.init));
    if (row.failRenderers) {
      again.setRenderer(gr::Context::PLATFORM_GL2, failingRenderer);
      again.setRenderer(gr::Context::PLATFORM_GL1, failingRenderer);
    }
    EXPECT_EQ(1, again.run()) << row.label;
  }
}

// The alert box falls back to standard error when it cannot open; the text is written
// there once.
TEST_F(WindowTest, AnAlertThatCannotOpenIsWrittenToStandardErrorOnce) {
  FailingAlerts failing;
  pf::AlertBox::setBackEnd(&failing);
  AppDelegate delegate(settings(failInit));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(delegate.applicationDidFinishLaunching());
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(1, failing.shown);
  const std::string line = "Error while initializing: The game did not start: no data\n";
  const size_t first = written.find(line);
  ASSERT_NE(std::string::npos, first) << written;
  EXPECT_EQ(std::string::npos, written.find(line, first + 1)) << written;
}

TEST_F(WindowTest, StartUpPreparesEverythingAndFramesWaitForActivation) {
  AppDelegate delegate(settings(makeApp));
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  EXPECT_EQ(1, g_configured);
  ASSERT_NE(nullptr, g_app);
  EXPECT_EQ(g_app, framework::App::get());
  EXPECT_FALSE(delegate.view()->isAnimating());
  EXPECT_EQ(gr::Context::PLATFORM_GL2, delegate.getContext()->platform());
  EXPECT_EQ(home.path(), delegate.getOSInterface()->getDefaultDataPath().c_str());
  EXPECT_TRUE(exists(home / "shell-test"));
  // Display 0 of the virtual server is 1280 x 720.
  EXPECT_EQ(1024, delegate.getConfig().width);
  EXPECT_EQ(576, delegate.getConfig().height);
  EXPECT_EQ(1280, delegate.getContext()->nativeWidth());

  delegate.applicationDidBecomeActive();
  EXPECT_TRUE(delegate.view()->isAnimating());
  EXPECT_TRUE(pumpUntil(delegate, [] { return saw("update mode 3"); }));
  {
    // The game learns where the pointer is before its first frame.
    std::lock_guard<std::recursive_mutex> lock(delegate.view()->updateLock());
    ASSERT_LE(3u, g_app->calls.size());
    EXPECT_EQ("activate true", g_app->calls[0]);
    EXPECT_EQ("activateAudio true", g_app->calls[1]);
    size_t move = 0;
    while (move < g_app->calls.size() && g_app->calls[move].rfind("mouseMove", 0) != 0) {
      ++move;
    }
    size_t frame = 0;
    while (frame < g_app->calls.size() && g_app->calls[frame] != "update mode 3") {
      ++frame;
    }
    EXPECT_LT(move, frame) << joined(g_app->calls);
  }
  // Closing the window ends the event loop; shutdown follows.
  SDL_Event close;
  SDL_zero(close);
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(delegate.view()->window());
  EXPECT_FALSE(delegate.handleEvent(close));
  delegate.applicationWillTerminate();
  EXPECT_FALSE(framework::App::initialized());
  EXPECT_TRUE(delegate.shutdownDone());
  EXPECT_EQ(nullptr, delegate.view());
}

TEST_F(WindowTest, EventsPushedThroughSdlsQueueReachTheApplication) {
  AppDelegate delegate(settings(makeApp));
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  delegate.applicationDidBecomeActive();
  SDL_Event down = keyEvent(SDL_KEYDOWN, SDLK_b);
  SDL_Event repeat = keyEvent(SDL_KEYDOWN, SDLK_b, true);
  SDL_Event up = keyEvent(SDL_KEYUP, SDLK_b);
  SDL_Event wheel = wheelEvent(-2);
  SDL_Event click = buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 30);
  for (SDL_Event* event : {&down, &repeat, &up, &wheel, &click}) {
    event->key.windowID = SDL_GetWindowID(delegate.view()->window());
    ASSERT_EQ(1, SDL_PushEvent(event));
  }
  EXPECT_TRUE(pumpUntil(delegate, [] { return saw("keyDown LBUTTON"); }));
  {
    std::lock_guard<std::recursive_mutex> lock(delegate.view()->updateLock());
    EXPECT_EQ(1, count("keyDown B"));
    EXPECT_EQ(1, count("keyUp B"));
    EXPECT_EQ(1, count("mouseWheel -1"));
    EXPECT_TRUE(saw("mouseMove 40,30"));
  }
  delegate.applicationWillTerminate();
}

TEST_F(WindowTest, MiniaturizingStopsFramesOnceAndRestoringRestartsThem) {
  AppDelegate delegate(settings(makeApp));
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  delegate.applicationDidBecomeActive();
  EXPECT_EQ(1, countWhileFramesRun(delegate, "activate true"));
  delegate.windowWillMiniaturize();
  EXPECT_FALSE(delegate.view()->isAnimating());
  delegate.applicationWillResignActive();
  EXPECT_EQ(1, countWhileFramesRun(delegate, "activate false"));
  delegate.applicationDidBecomeActive();
  EXPECT_FALSE(delegate.view()->isAnimating());
  delegate.windowDidDeminiaturize();
  EXPECT_TRUE(delegate.view()->isAnimating());
  EXPECT_EQ(2, countWhileFramesRun(delegate, "activate true"));
  // Updates the game stopped stay stopped across activation.
  delegate.getOSInterface()->stopUpdate();
  EXPECT_FALSE(delegate.view()->isAnimating());
  delegate.applicationWillResignActive();
  delegate.applicationDidBecomeActive();
  EXPECT_FALSE(delegate.view()->isAnimating());
  delegate.getOSInterface()->startUpdate();
  EXPECT_TRUE(delegate.view()->isAnimating());
  delegate.applicationWillTerminate();
}

TEST_F(WindowTest, FullScreenSwitchesBothWaysBackToTheWindowsSize) {
  AppDelegate delegate(settings(makeApp));
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  // A windowed size above the minimum of 800 x 600, to come back to.
  SDL_Window* window = delegate.view()->window();
  int width = 0;
  int height = 0;
  SDL_SetWindowSize(window, 900, 650);
  const auto sizeIs = [&](int w, int h) {
    return [&, w, h] {
      SDL_GetWindowSize(window, &width, &height);
      return width == w && height == h;
    };
  };
  ASSERT_TRUE(pumpUntil(delegate, sizeIs(900, 650))) << width << " x " << height;
  delegate.applicationDidBecomeActive();
  delegate.toggleFullScreen();
  EXPECT_TRUE(delegate.isInFullscreen());
  EXPECT_TRUE(delegate.getOSInterface()->isFullscreen());
  EXPECT_TRUE(delegate.view()->isFullScreen());
  // The whole of display 0.
  EXPECT_TRUE(pumpUntil(delegate, sizeIs(1280, 720))) << width << " x " << height;
  delegate.toggleFullScreen();
  EXPECT_FALSE(delegate.isInFullscreen());
  EXPECT_FALSE(delegate.view()->isFullScreen());
  // The window gets its size back once the window system has answered.
  EXPECT_TRUE(pumpUntil(delegate, sizeIs(900, 650))) << width << " x " << height;
  // Windowed, the request changes nothing.
  delegate.goWindowed1024();
  EXPECT_FALSE(delegate.isInFullscreen());
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(900, width);
  EXPECT_EQ(650, height);
  delegate.applicationWillTerminate();
}

TEST_F(WindowTest, TheGamesFullScreenRequestsSwitchOnTheWindowsThread) {
  AppDelegate delegate(settings(makeApp));
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  delegate.applicationDidBecomeActive();
  framework::OSInterface& os = *delegate.getOSInterface();
  os.setFullscreen(true);
  // Posted, not switched on the calling thread.
  EXPECT_FALSE(os.isFullscreen());
  EXPECT_TRUE(pumpUntil(delegate, [&] { return os.isFullscreen(); }));
  os.setFullscreen(false);
  EXPECT_TRUE(os.isFullscreen());
  EXPECT_TRUE(pumpUntil(delegate, [&] { return !os.isFullscreen(); }));
  delegate.applicationWillTerminate();
}

TEST_F(WindowTest, AnApplicationThatQuitsEndsTheProgramWithOneShutdown) {
  AppDelegate delegate(settings(makeQuittingApp));
  EXPECT_EQ(0, delegate.run());
  EXPECT_TRUE(delegate.shutdownDone());
  EXPECT_EQ(1, RecordingApp::sm_destroyed);
  EXPECT_FALSE(framework::App::initialized());
  EXPECT_TRUE(alerts.titles.empty());
  delegate.applicationWillTerminate();
  EXPECT_EQ(1, RecordingApp::sm_destroyed);
}

TEST_F(WindowTest, AFrameThatThrowsEndsTheProgramAfterTheErrorAlert) {
  AppDelegate delegate(settings(makeFailingApp));
  EXPECT_EQ(1, delegate.run());
  EXPECT_EQ(std::vector<std::string>{"Error!"}, alerts.titles);
  EXPECT_EQ(std::vector<std::string>{"The script stopped: boom"}, alerts.texts);
  EXPECT_EQ(1, RecordingApp::sm_destroyed);
  EXPECT_FALSE(framework::App::initialized());
}

// The game's scripts run when frames start (start-up, focus, restore) and stop (focus,
// minimise, close, SIGTERM): a failure there is reported like a failed frame, the
// teardown still runs (deleting the application, which saves) and the status is 1.
TEST_F(WindowTest, AnActivationThatThrowsEndsTheProgramAfterTheErrorAlert) {
  struct Case {
    const char* label;
    framework::App* (*make)(framework::OSInterface*, gr::Context*);
    const char* text;
  } cases[] = {
      {"at start-up", makeAppFailing<FAIL_RESUME>, "gameResumed: the script stopped"},
      {"at shutdown", makeAppFailing<FAIL_PAUSE>, "gamePaused: the script stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    alerts.titles.clear();
    alerts.texts.clear();
    RecordingApp::sm_destroyed = 0;
    AppDelegate delegate(settings(c.make));
    EXPECT_EQ(1, delegate.run());
    EXPECT_EQ(std::vector<std::string>{"Error!"}, alerts.titles);
    EXPECT_EQ(std::vector<std::string>{c.text}, alerts.texts);
    EXPECT_TRUE(delegate.shutdownDone());
    EXPECT_EQ(1, RecordingApp::sm_destroyed);
    EXPECT_FALSE(framework::App::initialized());
  }
}

// Saves that fail in the application's exit step end the program with status 1, reported
// as a failed pause is: in the one alert of the run, or on standard error when that alert
// went to an earlier failure. The application is deleted all the same.
TEST_F(WindowTest, ASaveThatFailsAtExitEndsTheProgramWithStatusOne) {
  struct Case {
    const char* label;
    framework::App* (*make)(framework::OSInterface*, gr::Context*);
    const char* alert;
    const char* printed;
  } cases[] = {
      {"the save alone", makeAppFailing<FAIL_SAVE>, "Saving settings.lua failed: disk full", ""},
      {"after a failed pause", makeAppFailing<FAIL_PAUSE | FAIL_SAVE>,
       "gamePaused: the script stopped", "Error!: Saving settings.lua failed: disk full\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    alerts.titles.clear();
    alerts.texts.clear();
    RecordingApp::sm_destroyed = 0;
    AppDelegate delegate(settings(c.make));
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, delegate.run());
    EXPECT_EQ(c.printed, testing::internal::GetCapturedStderr());
    EXPECT_EQ(std::vector<std::string>{"Error!"}, alerts.titles);
    EXPECT_EQ(std::vector<std::string>{c.alert}, alerts.texts);
    EXPECT_TRUE(delegate.shutdownDone());
    EXPECT_EQ(1, RecordingApp::sm_destroyed);
    EXPECT_FALSE(framework::App::initialized());
  }
}

TEST_F(WindowTest, AFailedPauseOnFocusLossEndsTheProgramAfterTheErrorAlert) {
  AppDelegate delegate(settings(makeAppFailing<FAIL_PAUSE>));
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  delegate.applicationDidBecomeActive();
  delegate.applicationWillResignActive();
  EXPECT_TRUE(alerts.titles.empty()) << "reported by the event loop, on the window's thread";
  EXPECT_TRUE(pumpUntil(delegate, [&] { return delegate.exitStatus() == 1; }));
  EXPECT_EQ(std::vector<std::string>{"Error!"}, alerts.titles);
  EXPECT_EQ(std::vector<std::string>{"gamePaused: the script stopped"}, alerts.texts);
  delegate.applicationWillTerminate();
  EXPECT_EQ(1, RecordingApp::sm_destroyed);
  EXPECT_EQ(1u, alerts.titles.size()) << "a second failure goes to standard error only";
}

TEST_F(WindowTest, AResizeReachesTheContextAtTheNextFrameWithOneRedraw) {
  AppDelegate delegate(settings(makeApp));
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  delegate.applicationDidBecomeActive();
  SDL_SetWindowSize(delegate.view()->window(), 880, 640);
  EXPECT_TRUE(pumpUntil(delegate, [] { return saw("update mode 1"); }));
  {
    std::lock_guard<std::recursive_mutex> lock(delegate.view()->updateLock());
    EXPECT_EQ(880, delegate.getContext()->width());
    EXPECT_EQ(640, delegate.getContext()->height());
    EXPECT_EQ(1, count("resolutionChanged"));
    EXPECT_EQ(1, count("update mode 1"));
  }
  delegate.applicationWillTerminate();
}

TEST_F(WindowTest, AGameThatStopsUpdatesInItsFrameStopsTheLoopFromTheWindowsThread) {
  AppDelegate delegate(settings(makeStoppingApp));
  ASSERT_TRUE(delegate.applicationDidFinishLaunching());
  delegate.applicationDidBecomeActive();
  EXPECT_TRUE(pumpUntil(delegate, [&] { return !delegate.view()->isAnimating(); }));
  EXPECT_EQ(2, count("update mode 3"));
  EXPECT_EQ(1, count("activate false"));
  EXPECT_TRUE(delegate.getOSInterface()->userDisabledUpdate());
  delegate.applicationWillTerminate();
}

}  // namespace

}  // namespace vxtest
