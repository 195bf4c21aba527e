// The OS interface of this platform against a host that records what it is asked, a
// recording graphics context and a fake relative-mouse-mode call; full-screen requests
// are read back from SDL's own event queue.

#include "framework/linux/LinuxOSInterface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/App.h"
#include "support/gr/RecordingContext.h"

namespace {

using framework::LinuxOSInterface;

// The host hands the interface the context and full-screen state that the test sets, and logs the
// update calls it receives in order.
class RecordingHost : public LinuxOSInterface::Host {
 public:
  gr::Context* getContext() override { return context; }
  void startUpdate() override { calls.push_back("startUpdate"); }
  void stopUpdate() override { calls.push_back("stopUpdate"); }
  bool isInFullscreen() const override { return fullscreen; }

  gr::Context* context = nullptr;
  bool fullscreen = false;
  std::vector<std::string> calls;
};

// Counts the notifications the interface sends to the application after it changes the context.
class CountingApp : public framework::App {
 public:
  explicit CountingApp(framework::OSInterface* os) : App(os) {}
  void update(float, gr::Context*, int) override {}
  void orientationChanged() override { ++orientations; }
  void resolutionChanged() override { ++resolutions; }
  int orientations = 0;
  int resolutions = 0;
};

// The relative-mouse-mode fake returns g_modeResult, where 0 means the platform accepted;
// g_modeCalls logs each request.
int g_modeResult = 0;
std::vector<bool> g_modeCalls;

int fakeRelativeMouseMode(bool enabled) {
  g_modeCalls.push_back(enabled);
  return g_modeResult;
}

class LinuxOSInterfaceTest : public ::testing::Test {
 protected:
  // The interface is built on the recording host, and the fake mouse-mode call is installed for
  // it; the destructor removes the fake again.
  LinuxOSInterfaceTest() : os(&host) {
    g_modeCalls.clear();
    g_modeResult = 0;
    LinuxOSInterface::setRelativeMouseMode(fakeRelativeMouseMode);
  }
  ~LinuxOSInterfaceTest() override { LinuxOSInterface::setRelativeMouseMode(nullptr); }

  RecordingHost host;
  LinuxOSInterface os;
};

TEST_F(LinuxOSInterfaceTest, DefaultDataPathIsEmptyUntilSet) {
  EXPECT_EQ(0, os.getDefaultDataPath().length());
  os.setDefaultDataPath("/opt/game/data");
  EXPECT_EQ(std::string("/opt/game/data"), os.getDefaultDataPath().c_str());
  // Passing null clears the path back to empty.
  os.setDefaultDataPath(nullptr);
  EXPECT_EQ(0, os.getDefaultDataPath().length());
}

TEST_F(LinuxOSInterfaceTest, DefaultResourceFolderIsTheDataFolderBesideTheExecutable) {
  char executable[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
  std::string expected = executable;
  // Worked example: an executable at /build/tests/run gives /build/tests/data, the executable's
  // folder plus "data".
  expected = expected.substr(0, expected.rfind('/') + 1) + "data";
  EXPECT_EQ(expected, LinuxOSInterface::defaultResourceFolder().c_str());
}

// On a refusal (-1), captureMouse answers false and the captured flag keeps its previous value. In
// the second step, for example, a refused capture leaves it true from the first step. The platform
// call is made on every step, with the requested value.
TEST_F(LinuxOSInterfaceTest, MouseCaptureKeepsTheFlagWhenThePlatformRefuses) {
  struct Step {
    bool capture;
    int platformResult;
    bool answer;
    bool captured;
  };
  const Step steps[] = {
      {true, 0, true, true},   {true, -1, false, true},  {false, -1, false, true},
      {false, 0, true, false}, {true, -1, false, false}, {false, 0, true, false},
  };
  EXPECT_FALSE(os.isMouseCaptured());
  for (const Step& step : steps) {
    g_modeResult = step.platformResult;
    EXPECT_EQ(step.answer, os.captureMouse(step.capture));
    EXPECT_EQ(step.captured, os.isMouseCaptured());
    ASSERT_FALSE(g_modeCalls.empty());
    EXPECT_EQ(step.capture, g_modeCalls.back());
  }
}

// Both calls reach the host in order, and userDisabledUpdate follows the game's last call.
TEST_F(LinuxOSInterfaceTest, UpdatesStoppedByTheGameStayStoppedUntilItStartsThem) {
  EXPECT_FALSE(os.userDisabledUpdate());
  os.stopUpdate();
  EXPECT_TRUE(os.userDisabledUpdate());
  os.startUpdate();
  EXPECT_FALSE(os.userDisabledUpdate());
  EXPECT_EQ((std::vector<std::string>{"stopUpdate", "startUpdate"}), host.calls);
}

// The first setResolution runs with neither a context nor an application, and must not fail. Once
// both exist, the context takes the new size and the application is told once.
TEST_F(LinuxOSInterfaceTest, ResolutionResetsTheContextThenTellsTheApplication) {
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(320, 240);
  // Without a context or an application nothing happens.
  os.setResolution(640, 480);
  host.context = context.ptr();
  CountingApp app(&os);
  os.setResolution(800, 600);
  EXPECT_EQ(800, context->width());
  EXPECT_EQ(600, context->height());
  EXPECT_EQ(1, app.resolutions);
}

// Setting the orientation the context already has (NONE first, then ROT90 again) sends no
// notification; only a real change updates the context and calls orientationChanged.
TEST_F(LinuxOSInterfaceTest, OrientationChangesOnlyWhenDifferent) {
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(320, 240);
  host.context = context.ptr();
  CountingApp app(&os);
  os.setOrientation(gr::Context::ORIENTATION_NONE);
  EXPECT_EQ(0, app.orientations);
  os.setOrientation(gr::Context::ORIENTATION_ROT90);
  EXPECT_EQ(gr::Context::ORIENTATION_ROT90, context->orientation());
  EXPECT_EQ(1, app.orientations);
  os.setOrientation(gr::Context::ORIENTATION_ROT90);
  EXPECT_EQ(1, app.orientations);
}

// setFullscreen posts an event of its registered type, with code 1 or 0, and does not switch here.
// The queue is flushed first so older events are not counted. Uint32(-1) is SDL_RegisterEvents'
// failure value, and the type must stay the same across calls.
TEST_F(LinuxOSInterfaceTest, FullScreenRequestsArePostedAsEventsForTheWindowThread) {
  ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const Uint32 type = LinuxOSInterface::fullscreenEventType();
  ASSERT_NE(Uint32(-1), type);
  EXPECT_EQ(type, LinuxOSInterface::fullscreenEventType());
  os.setFullscreen(true);
  os.setFullscreen(false);
  // Nothing switched on this thread.
  EXPECT_FALSE(os.isFullscreen());
  SDL_Event events[4];
  ASSERT_EQ(2, SDL_PeepEvents(events, 4, SDL_GETEVENT, type, type));
  EXPECT_EQ(1, events[0].user.code);
  EXPECT_EQ(0, events[1].user.code);
  host.fullscreen = true;
  // isFullscreen reports the host's state, not the last request.
  EXPECT_TRUE(os.isFullscreen());
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// These answers are fixed. An interface with no host reports not full screen, ignores update,
// resolution and orientation calls, and counts updates as disabled by the game.
TEST_F(LinuxOSInterfaceTest, FixedAnswers) {
  EXPECT_FALSE(os.isSilentProfile());
  EXPECT_FALSE(os.setMousePosition(10, 20));
  os.allowSleep(true);
  os.loadShaders("shaders", true);
  os.setCursor("arrow");
  LinuxOSInterface alone(nullptr);
  EXPECT_FALSE(alone.isFullscreen());
  alone.startUpdate();
  alone.stopUpdate();
  alone.setResolution(1, 1);
  alone.setOrientation(gr::Context::ORIENTATION_ROT180);
  EXPECT_TRUE(alone.userDisabledUpdate());
}

}  // namespace
