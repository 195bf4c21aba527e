// The delegate's frame step, renderer list, per-user folder, window size, resize, quit and
// shutdown, driven without a window through an injected clock, context and application.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "framework/linux/AppDelegate.h"
#include "framework/linux/OpenGLView.h"
#include "io/AppDataOutputStream.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "surface/GraphicsException.h"
#include "vx3d/framework/linux/ShellTest.h"

namespace vxtest {

namespace {

using framework::AppDelegate;

void noConfigure(framework::App::Configuration&, framework::OSInterface&) {}

framework::App* noInit(framework::OSInterface*, gr::Context*) {
  return nullptr;
}

// Settings shared by these tests. The configure and init hooks do nothing, and init returns no
// application, so each application here comes in through attach.
AppDelegate::Settings settings() {
  AppDelegate::Settings s;
  s.configure = noConfigure;
  s.init = noInit;
  s.windowTitle = "shell test";
  s.appId = "shell-test";
  return s;
}

// A delegate with a context and an application attached, on the test clock.
struct Frames {
  // The test clock is set before setClock and startUpdate so that startUpdate takes 1000000 as the
  // last frame time. The first frameAfter(n) then gives a step of n microseconds. The 640x480 size
  // matches the reshape in the resize test, which is expected to do nothing.
  Frames() : delegate(settings()), context(new SwitchableContext(640, 480)), app(new RecordingApp) {
    // sm_now is static and shared by every test, so each Frames starts it again from the same
    // value.
    TestClock::sm_now = 1000000;
    delegate.setClock(TestClock::now);
    delegate.attach(context, app);
    delegate.startUpdate();
  }

  // One frame after micros of the test clock.
  void frameAfter(int64_t micros) {
    TestClock::sm_now += micros;
    delegate.update();
  }

  // Members are built in declaration order, so the delegate exists before the context and the
  // application are made. Frames never deletes app; after attach, ending its life is left to the
  // delegate's shutdown.
  AppDelegate delegate;
  lang::Ptr<SwitchableContext> context;
  RecordingApp* app;
};

// The step is the elapsed microseconds in seconds, clamped to the range 0 to 0.1. For example,
// 16667 gives 0.016667, both 100001 and 250000 give 0.1, and 0 or any negative value gives 0.
TEST(Delegate, FrameStepIsTheElapsedTimeClampedToATenthOfASecond) {
  struct Row {
    int64_t micros;
    float dt;
  };
  const Row rows[] = {
      {16667, 0.016667f}, {100000, 0.1f}, {100001, 0.1f},   {250000, 0.1f},
      {0, 0.0f},          {-1, 0.0f},     {-5000000, 0.0f},
  };
  for (const Row& row : rows) {
    EXPECT_FLOAT_EQ(row.dt, AppDelegate::frameStep(row.micros)) << row.micros;
  }
}

// Trace: 250000 clamps to 0.1, 20000 gives 0.02, and the backwards move of 30000 gives 0. The
// context's time is the sum of the clamped steps, 0.12, not the raw 240000 microseconds. Every
// ordinary frame calls update with mode 3.
TEST(Delegate, FramesGiveTheApplicationTheClampedStepAndAdvanceTheContextsClock) {
  Frames f;
  f.frameAfter(250000);
  f.frameAfter(20000);
  TestClock::sm_now -= 30000;  // the clock went backwards
  // update is called directly because frameAfter only adds time. Here the elapsed time is -30000,
  // which clamps to 0.
  f.delegate.update();
  ASSERT_EQ(3u, f.app->steps.size());
  EXPECT_FLOAT_EQ(0.1f, f.app->steps[0]);
  EXPECT_FLOAT_EQ(0.02f, f.app->steps[1]);
  EXPECT_FLOAT_EQ(0.0f, f.app->steps[2]);
  EXPECT_FLOAT_EQ(0.12f, f.context->time());
  EXPECT_EQ("update mode 3; update mode 3; update mode 3", joined(f.app->calls));
}

// While the context is not ready, the application gets no step and the context time stays at 0.
// The last frame time still moves to this frame, so the next step is 0.01 and not 0.09.
TEST(Delegate, AFrameWhileTheContextIsNotReadyStillMovesTheOldTime) {
  Frames f;
  f.context->m_ready = false;
  f.frameAfter(80000);
  EXPECT_TRUE(f.app->steps.empty());
  EXPECT_FLOAT_EQ(0.0f, f.context->time());
  f.context->m_ready = true;
  f.frameAfter(10000);
  ASSERT_EQ(1u, f.app->steps.size());
  EXPECT_FLOAT_EQ(0.01f, f.app->steps[0]);
}

// After a 5 second pause, startUpdate resets the last frame time to now. The next step is
// therefore 0.016, not the clamped 0.1.
TEST(Delegate, StartingUpdatesRestartsTheClockSoAPauseIsNotAStep) {
  Frames f;
  TestClock::sm_now += 5000000;
  f.delegate.startUpdate();
  f.frameAfter(16000);
  EXPECT_FLOAT_EQ(0.016f, f.app->steps.at(0));
}

// From will-enter to did-enter, and from will-exit to did-exit, the application gets a step of 0.
// The context clock still gains 0.05 on each of the four frames, 0.2 in total.
TEST(Delegate, DuringAFullScreenTransitionTheGameGetsZeroButTheContextClockRuns) {
  Frames f;
  f.delegate.windowWillEnterFullScreen();
  f.frameAfter(50000);
  f.delegate.windowDidEnterFullScreen();
  f.frameAfter(50000);
  f.delegate.windowWillExitFullScreen();
  f.frameAfter(50000);
  f.delegate.windowDidExitFullScreen();
  f.frameAfter(50000);
  EXPECT_EQ((std::vector<float>{0.0f, 0.05f, 0.0f, 0.05f}), f.app->steps);
  EXPECT_FLOAT_EQ(0.2f, f.context->time());
}

// With quitAfter set to 2, terminateRequested becomes true only after the second frame. The third
// frame no longer reaches the application, so exactly two steps are recorded.
TEST(Delegate, AnApplicationThatQuitsEndsTheProgramAfterThatFrame) {
  Frames f;
  f.app->quitAfter = 2;
  f.frameAfter(10000);
  EXPECT_FALSE(f.delegate.terminateRequested());
  f.frameAfter(10000);
  EXPECT_TRUE(f.delegate.terminateRequested());
  f.frameAfter(10000);
  EXPECT_EQ(2u, f.app->steps.size());
}

// A reshape to the context's current size sends nothing. A new size sends resolutionChanged, then
// one update with mode 1 and a step of 0, and the context takes on 800x600.
TEST(Delegate, ResizingToANewSizeResetsTheContextAndRedrawsOnceWithModeOne) {
  Frames f;
  f.delegate.reshape(640, 480);
  EXPECT_EQ("", joined(f.app->calls));
  f.delegate.reshape(800, 600);
  EXPECT_EQ("resolutionChanged; update mode 1", joined(f.app->calls));
  EXPECT_EQ(0.0f, f.app->steps.at(0));
  EXPECT_EQ(800, f.context->width());
  EXPECT_EQ(600, f.context->height());
}

// The destruction counter is static, so it is reset first. It is checked after Frames leaves
// scope, which shows that neither the second applicationWillTerminate nor the destruction of
// Frames destroys the application again.
TEST(Delegate, QuitRunsTheShutdownOnce) {
  RecordingApp::sm_destroyed = 0;
  {
    Frames f;
    f.delegate.applicationWillTerminate();
    EXPECT_TRUE(f.delegate.shutdownDone());
    EXPECT_FALSE(framework::App::initialized());
    EXPECT_EQ(nullptr, f.delegate.getContext());
    f.delegate.applicationWillTerminate();
  }
  EXPECT_EQ(1, RecordingApp::sm_destroyed);
}

// Before activation, goFullScreen only records a request and does not enter full screen. goWindow
// clears that request, and a later goFullScreen records it again.
TEST(Delegate, AFullScreenRequestBeforeActivationIsDeferred) {
  AppDelegate delegate(settings());
  delegate.goFullScreen(true);
  EXPECT_TRUE(delegate.goFullScreenAfterActive());
  EXPECT_FALSE(delegate.isInFullscreen());
  delegate.goWindow(true);
  EXPECT_FALSE(delegate.goFullScreenAfterActive());
  delegate.goFullScreen(true);
  EXPECT_TRUE(delegate.goFullScreenAfterActive());
}

// The window is 4/5 of the screen and centred. Width is 1440 * 0.8 = 1152 with x = (1440 - 1152) /
// 2 = 144; height is 900 * 0.8 = 720 with y = 90. A 0x0 screen gives a 0x0 window.
TEST(Delegate, TheWindowCoversFourFifthsOfTheScreen) {
  const AppDelegate::WindowRect rect = AppDelegate::windowRectFor(1440, 900);
  EXPECT_EQ(144.0f, rect.x);
  EXPECT_EQ(90.0f, rect.y);
  EXPECT_EQ(1152.0f, rect.width);
  EXPECT_EQ(720.0f, rect.height);
  const AppDelegate::WindowRect none = AppDelegate::windowRectFor(0, 0);
  EXPECT_EQ(0.0f, none.width);
  EXPECT_EQ(0.0f, none.height);
  // Truncated, not rounded, into the configuration.
  EXPECT_EQ(819, int(AppDelegate::windowRectFor(1024, 768).width));
}

// In an 800x600 window the pointer shows only in the bottom right corner, 15 pixels square: x from
// 785 to 799 and y from 585 to 599. One pixel outside on either side hides it, and in full screen
// it is hidden everywhere, even inside that corner.
TEST(Delegate, ThePointerShowsOnlyInTheWindowsCorner) {
  struct Row {
    int x;
    int y;
    bool fullScreen;
    bool visible;
  };
  const Row rows[] = {
      {785, 585, false, true},  {799, 599, false, true},  {784, 585, false, false},
      {785, 584, false, false}, {800, 599, false, false}, {799, 600, false, false},
      {0, 0, false, false},     {400, 300, false, false}, {790, 590, true, false},
      {0, 0, true, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.visible,
              framework::OpenGLView::cursorVisibleAt(row.x, row.y, 800, 600, row.fullScreen))
        << row.x << "," << row.y << (row.fullScreen ? " full screen" : "");
  }
}

// Renderers for the list: one that works, two that fail with their own reasons.
gr::Context* workingRenderer(int width, int height, gr::Context::OrientationType orientation,
                             AppDelegate::PresentCallback) {
  return new RecordingContext(width, height, orientation);
}

// Each failing renderer throws a GraphicsException with its own message, so the combined report
// shows which reason belongs to which renderer.
gr::Context* failingRenderer(int, int, gr::Context::OrientationType, AppDelegate::PresentCallback) {
  lang::throwError(gr::GraphicsException(lang::Format("OpenGL 2.0 is not supported")));
}

gr::Context* failingOldRenderer(int, int, gr::Context::OrientationType,
                                AppDelegate::PresentCallback) {
  lang::throwError(gr::GraphicsException(lang::Format("OpenGL 1.3 is not supported")));
}

// The array is wrapped in a struct so that its initializer sets all PLATFORM_COUNT entries to
// null; a platform with no renderer assigned stays null.
struct RendererTable {
  AppDelegate::Renderer table[gr::Context::PLATFORM_COUNT] = {};
};

// An empty renderer list is filled with GL2 and then GL1, and the first renderer that works makes
// the context (width 320). After that, GL2 fails and GL1 is used. A new Configuration is needed
// because the first one now holds the filled list.
TEST(Delegate, AnEmptyRendererListTriesOpenGL20ThenOpenGL1) {
  RendererTable renderers;
  renderers.table[gr::Context::PLATFORM_GL2] = workingRenderer;
  renderers.table[gr::Context::PLATFORM_GL1] = workingRenderer;
  framework::App::Configuration config;
  lang::Ptr<gr::Context> context =
      AppDelegate::createContext(config, renderers.table, 320, 200, nullptr);
  EXPECT_EQ(320, context->width());
  ASSERT_EQ(2, config.renderer.size());
  EXPECT_EQ(gr::Context::PLATFORM_GL2, config.renderer[0]);
  EXPECT_EQ(gr::Context::PLATFORM_GL1, config.renderer[1]);

  // Without OpenGL 2.0 the 1.x context comes with no message at all.
  renderers.table[gr::Context::PLATFORM_GL2] = failingRenderer;
  framework::App::Configuration fresh;
  context = AppDelegate::createContext(fresh, renderers.table, 100, 50, nullptr);
  EXPECT_EQ(100, context->width());
}

// Each renderer tried adds a paragraph "<name> renderer not supported! Reason:\n<message>\n\n".
// GLES2 has no entry in the table and reports "Not supported". PLATFORM_GL1 is reported under the
// name OpenGL 1.4. When none works, one GraphicsException holding all the paragraphs is thrown.
TEST(Delegate, RendererFailuresBecomeOneParagraphEach) {
  RendererTable renderers;
  renderers.table[gr::Context::PLATFORM_GL2] = failingRenderer;
  renderers.table[gr::Context::PLATFORM_GL1] = failingOldRenderer;
  framework::App::Configuration onlyES;
  onlyES.renderer.add(gr::Context::PLATFORM_GLES2);
  framework::App::Configuration both;
  const FailureCase cases[] = {
      {"only the ES type",
       [&] { AppDelegate::createContext(onlyES, renderers.table, 1, 1, nullptr); },
       "GraphicsException", "OpenGL ES 2.0 renderer not supported! Reason:\nNot supported\n\n"},
      {"two failures", [&] { AppDelegate::createContext(both, renderers.table, 1, 1, nullptr); },
       "GraphicsException",
       "OpenGL 2.0 renderer not supported! Reason:\nOpenGL 2.0 is not supported\n\n"
       "OpenGL 1.4 renderer not supported! Reason:\nOpenGL 1.3 is not supported\n\n"},
  };
  expectFailures(cases);
}

// On the first call the folder home/game.id is made with mode 0700, and home/Pub/Prod is copied
// into it, subfolders included.
TEST(Delegate, APerUserFolderIsMadeOnceAndAnOlderOneCopiedOnce) {
  TempFolder home;
  makeDirectory(home / "Pub");
  makeDirectory(home / "Pub/Prod");
  makeDirectory(home / "Pub/Prod/saves");
  writeFile(home / "Pub/Prod/settings.lua", "volume = 1");
  writeFile(home / "Pub/Prod/saves/one.lua", "one");
  writeFile(home / "secret.txt", "not the game's");
  // Three links test the copy: inside.lua points at a file within the copied tree and arrives
  // holding that file's contents; outside.lua points at a file outside it and up points at a
  // folder above it, and neither is copied.
  ASSERT_EQ(0, symlink((home / "secret.txt").c_str(), (home / "Pub/Prod/outside.lua").c_str()));
  ASSERT_EQ(
      0, symlink((home / "Pub/Prod/settings.lua").c_str(), (home / "Pub/Prod/inside.lua").c_str()));
  ASSERT_EQ(0, symlink(home.path().c_str(), (home / "Pub/Prod/up").c_str()));

  const lang::String first =
      AppDelegate::choosePerUserFolder(home.path().c_str(), "game.id", "Pub", "Prod");
  EXPECT_EQ(home / "game.id", std::string(first.c_str()));
  EXPECT_EQ("volume = 1", readFile(home / "game.id/settings.lua"));
  EXPECT_EQ("one", readFile(home / "game.id/saves/one.lua"));
  EXPECT_EQ("volume = 1", readFile(home / "game.id/inside.lua"));
  EXPECT_FALSE(exists(home / "game.id/outside.lua"));
  EXPECT_FALSE(exists(home / "game.id/up"));
  EXPECT_FALSE(exists(home / "game.id.partial"));
  struct stat info;
  ASSERT_EQ(0, stat((home / "game.id").c_str(), &info));
  EXPECT_EQ(0700u, info.st_mode & 0777);

  // The second start finds the folder and copies nothing.
  writeFile(home / "Pub/Prod/late.lua", "late");
  // The folder exists now, so late.lua, written after the first copy, is not copied.
  AppDelegate::choosePerUserFolder(home.path().c_str(), "game.id", "Pub", "Prod");
  EXPECT_FALSE(exists(home / "game.id/late.lua"));
}

// When the publisher or the product is empty, no older folder is looked for, so settings.lua is
// not copied and the new folder stays empty. Missing parent folders of the home path are made as
// well.
TEST(Delegate, WithoutPublisherOrProductTheFolderIsMadeEmpty) {
  // Missing parents are made too.
  TempFolder deep;
  AppDelegate::choosePerUserFolder((deep / "a/b").c_str(), "id", "", "");
  EXPECT_TRUE(std::filesystem::is_directory(deep / "a/b/id"));

  struct Row {
    const char* publisher;
    const char* product;
  };
  const Row rows[] = {{"", "Prod"}, {"Pub", ""}, {"", ""}};
  for (const Row& row : rows) {
    TempFolder home;
    makeDirectory(home / "Pub");
    makeDirectory(home / "Pub/Prod");
    writeFile(home / "Pub/Prod/settings.lua", "old");
    AppDelegate::choosePerUserFolder(home.path().c_str(), "id", row.publisher, row.product);
    EXPECT_TRUE(std::filesystem::is_directory(home / "id"));
    EXPECT_FALSE(exists(home / "id/settings.lua"));
  }
}

// An application whose exit step fails, as a game's does when its saves fail.
class ThrowingApp : public RecordingApp {
 public:
  void willTerminate() override {
    lang::throwError(lang::Exception(lang::Format("Saving failed: {0}", "disk full")));
  }
};

// willTerminate throws, and the teardown still finishes. The error is written to standard error
// with the prefix "Error!: ", the exit status is 1, the application is no longer initialized and
// the context is released.
TEST(Delegate, TheTeardownGoesOnWhenTheApplicationsExitStepFails) {
  AppDelegate delegate(settings());
  lang::Ptr<SwitchableContext> context = new SwitchableContext(64, 64);
  delegate.attach(context, new ThrowingApp);
  io::AppDataOutputStream::setRootPath("/tmp/somewhere");
  testing::internal::CaptureStderr();
  delegate.applicationWillTerminate();
  const std::string reported = testing::internal::GetCapturedStderr();
  // Reported as any failure at exit: the error alert (standard error without an alert
  // back end) and the status 1.
  EXPECT_EQ("Error!: Saving failed: disk full\n", reported);
  EXPECT_EQ(1, delegate.exitStatus());
  EXPECT_TRUE(delegate.shutdownDone());
  EXPECT_FALSE(framework::App::initialized());
  EXPECT_EQ(nullptr, delegate.getContext());
  // A count of 1 means only this test's Ptr still holds the context; the delegate has let go of
  // its reference.
  EXPECT_EQ(1, context->referenceCount());
}

}  // namespace

}  // namespace vxtest
