// The trackpad gesture machine on tables of touch sequences, and what it hands the scripts
// through the frame input, read back from the game object's tables.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/TrackpadGestures.h"
#include "framework/OSInterface.h"
#include "lua/LuaTable.h"
#include "support/game/FakeOS.h"
#include "support/game/GameFixture.h"

namespace {

// One frame of input. By default it lasts 1/60 s, has no quib selected and is in full screen,
// which is the only mode where gestures run, as the windowed cases show.
struct Frame {
  std::vector<framework::TouchEvent> touches;
  float dt = 1.0f / 60;
  bool quibSelected = false;
  bool fullScreen = true;
};

// Two touches with ids 1 and 2. The frame time can be overridden so the speed cases can control
// how many seconds a movement takes.
Frame two(int x0, int y0, int x1, int y1, float dt = 1.0f / 60) {
  Frame frame;
  frame.touches = {framework::TouchEvent(1, x0, y0), framework::TouchEvent(2, x1, y1)};
  frame.dt = dt;
  return frame;
}

// A single touch with id 1, as when one finger of a two-finger gesture has been lifted.
Frame one(int x, int y) {
  Frame frame;
  frame.touches = {framework::TouchEvent(1, x, y)};
  return frame;
}

// No touches at all: every finger has been lifted.
Frame none() {
  return Frame();
}

// Three fingers in a row. The cases show this starts nothing and ends a running sweep.
Frame three() {
  Frame frame;
  frame.touches = {framework::TouchEvent(1, 0, 0), framework::TouchEvent(2, 50, 0),
                   framework::TouchEvent(3, 100, 0)};
  return frame;
}

Frame withQuib(Frame frame) {
  frame.quibSelected = true;
  return frame;
}

Frame windowed(Frame frame) {
  frame.fullScreen = false;
  return frame;
}

// The machine's state after the last frame, the script tables as text, and the wheel zoom the
// machine left behind.
struct Outcome {
  int state;
  // "key=value" of the sweep and zoom tables that were written, in a fixed order.
  std::string tables;
  float mouseWheelZoom;
};

// Feeds frames through a single machine and a single game object. Both persist across calls to
// run, so a test can add frames later and read the machine and the wheel values in between.
class Gestures {
 public:
  // Each frame sets the fake OS's full-screen flag first, so the machine sees the mode of that
  // frame.
  Outcome run(const std::vector<Frame>& frames) {
    for (const Frame& frame : frames) {
      os.fullscreen = frame.fullScreen;
      lang::Array<framework::TouchEvent> touches;
      for (const framework::TouchEvent& touch : frame.touches) {
        touches.add(touch);
      }
      // A fresh output each frame, so a frame publishes only what its own update wrote.
      FrameInput::Gestures out;
      // The wheel values are passed in the Zoom and read back afterwards by the pinch test, which
      // sees them change. 2.0f is the zoom a pinch scales from.
      machine.update(frame.dt, touches, os, frame.quibSelected,
                     TrackpadGestures::Zoom{2.0f, mouseWheel, previousMouseWheel}, out);
      publish(out);
    }
    // The tables keep every key written by any frame, so this is the sum of all publishing, not
    // just the last frame's.
    return Outcome{machine.state(), tables(), mouseWheel};
  }

  // Each frame's output goes to the scripts' tables through a frame of the game object.
  void publish(const FrameInput::Gestures& out) {
    FrameInput input;
    input.gestures = out;
    game.game().update(input);
  }

  // "key=value" of every key written, in a fixed order.
  std::string tables() {
    const lua::LuaTable sweep = game.game().getTable("multitouchSweep");
    const lua::LuaTable zoom = game.game().getTable("multitouchZoom");
    std::string text;
    const auto add = [&](const char* key, const std::string& value) {
      text += (text.empty() ? "" : " ") + std::string(key) + "=" + value;
    };
    // %g prints 10 as "10" and -1 as "-1", matching the expected strings.
    const auto number = [](float value) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%g", value);
      return std::string(buffer);
    };
    // Each key is added only if some frame wrote it, because the constructor starts both tables
    // empty.
    if (!sweep.isNil("sweepAxis")) {
      add("sweepAxis", sweep.getString("sweepAxis").c_str());
    }
    for (const char* key :
         {"sweepOffsetX", "sweepOffsetY", "sweepCurrentX", "sweepCurrentY", "sweepSpeed"}) {
      if (!sweep.isNil(key)) {
        add(key, number(sweep.getNumber(key)));
      }
    }
    // The cases show an x sweep writes "isSweepping" and a y sweep writes "isSweeping", so both
    // keys are read.
    for (const char* key : {"isSweepping", "isSweeping"}) {
      if (!sweep.isNil(key)) {
        add(key, sweep.getBoolean(key) ? "true" : "false");
      }
    }
    if (!zoom.isNil("zoomCoolingTime")) {
      add("zoomCoolingTime", number(zoom.getNumber("zoomCoolingTime")));
    }
    return text;
  }

  // A game object whose frames only publish, and whose gesture tables start empty, so
  // only what was written shows.
  Gestures() {
    // The empty update keeps the script from touching the tables. Replacing the tables removes the
    // zoomCoolingTime of -1 the game object sets at construction, so a -1 in the cases can only
    // come from the machine.
    game.runChecked(
        "setPhysicsEnabled(false) function update() end multitouchSweep = {} multitouchZoom = {}");
  }

  vxtest::GameFixture game;
  vxtest::FakeOS os;
  TrackpadGestures machine;
  // Both start at 1. A pinch that never scales leaves the wheel at 1, as the meeting-fingers test
  // checks.
  float mouseWheel = 1;
  float previousMouseWheel = 1;
};

struct GestureCase {
  const char* label;
  std::vector<Frame> frames;
  int state;
  std::string tables;
};

// Going by the case labels, state 1 waits for movement, 2 is a sweep along x, 5 a sweep along y, 3
// a pinch, 4 waits for the remaining finger to lift, and 0 has nothing running.
TEST(Gestures, TouchSequencesDriveTheMachineAndTheScriptTables) {
  // Two frames of 0.125 make 0.25 s. For example, 106 to 206 px over 0.25 s gives a speed of 400,
  // and 20 px over a single frame gives 160.
  const float quarter = 0.125f;
  const GestureCase cases[] = {
      {"two fingers down wait for movement", {two(100, 100, 200, 100)}, 1, ""},
      {"5 px is not yet a movement", {two(100, 100, 200, 100), two(105, 100, 205, 100)}, 1, ""},
      {"6 px right with both fingers starts a sweep along x",
       {two(100, 100, 200, 100), two(106, 100, 206, 100)},
       2,
       "sweepAxis=x"},
      {"one finger still within 5 px starts nothing",
       {two(100, 100, 200, 100), two(106, 100, 205, 100)},
       1,
       ""},
      {"6 px down starts a sweep along y",
       {two(100, 100, 200, 100), two(100, 106, 200, 106)},
       5,
       "sweepAxis=y"},
      {"a 45-degree move does nothing",
       {two(100, 100, 200, 100), two(110, 110, 210, 110), two(130, 130, 230, 130)},
       1,
       ""},
      {"fingers moving at right angles do nothing",
       {two(100, 100, 200, 100), two(110, 100, 200, 110)},
       1,
       ""},
      {"fingers moving apart pinch until all are lifted",
       {two(100, 100, 200, 100), two(90, 100, 210, 100), two(80, 100, 220, 100)},
       3,
       "zoomCoolingTime=-1"},
      {"a pinch ends when the fingers are lifted",
       {two(100, 100, 200, 100), two(90, 100, 210, 100), none()},
       0,
       "zoomCoolingTime=0"},
      {"a pinch broken off by one finger waits for the other",
       {two(100, 100, 200, 100), two(90, 100, 210, 100), one(90, 100)},
       4,
       "zoomCoolingTime=0"},
      {"a sweep publishes the first finger's movement",
       {two(100, 100, 200, 100), two(106, 100, 206, 100), two(116, 103, 216, 103)},
       2,
       "sweepAxis=x sweepOffsetX=10 sweepOffsetY=3 sweepCurrentX=116 sweepCurrentY=103 "
       "isSweepping=true"},
      {"0.25 s over 100 px ends with a speed of 400",
       {two(100, 100, 200, 100), two(106, 100, 206, 100), two(156, 100, 256, 100, quarter),
        two(206, 100, 306, 100, quarter), none()},
       0,
       "sweepAxis=x sweepOffsetX=50 sweepOffsetY=0 sweepCurrentX=206 sweepCurrentY=100 "
       "sweepSpeed=400 isSweepping=false"},
      {"a window that reaches 0.5 s starts again from the last movement",
       {two(100, 100, 200, 100), two(106, 100, 206, 100), two(156, 100, 256, 100, 0.25f),
        two(206, 100, 306, 100, 0.25f), none()},
       0,
       "sweepAxis=x sweepOffsetX=50 sweepOffsetY=0 sweepCurrentX=206 sweepCurrentY=100 "
       "sweepSpeed=0 isSweepping=false"},
      {"a window just short of 0.5 s keeps counting",
       {two(100, 100, 200, 100), two(106, 100, 206, 100), two(156, 100, 256, 100, 0.25f),
        two(204, 100, 304, 100, 0.24f), none()},
       0,
       "sweepAxis=x sweepOffsetX=48 sweepOffsetY=0 sweepCurrentX=204 sweepCurrentY=100 "
       "sweepSpeed=200 isSweepping=false"},
      {"a sweep along y flags isSweeping",
       {two(100, 100, 200, 100), two(100, 106, 200, 106), two(100, 126, 200, 126, quarter), none()},
       0,
       "sweepAxis=y sweepOffsetX=0 sweepOffsetY=20 sweepCurrentX=100 sweepCurrentY=126 "
       "sweepSpeed=160 isSweeping=false"},
      {"lifting one finger of a sweep publishes its speed and waits for the other",
       {two(100, 100, 200, 100), two(106, 100, 206, 100), two(156, 100, 256, 100, quarter),
        one(156, 100), two(300, 300, 400, 300), two(320, 300, 420, 300)},
       4,
       "sweepAxis=x sweepOffsetX=50 sweepOffsetY=0 sweepCurrentX=156 sweepCurrentY=100 "
       "sweepSpeed=400 isSweepping=false"},
      {"three fingers end a sweep as if all were lifted",
       {two(100, 100, 200, 100), two(106, 100, 206, 100), two(156, 100, 256, 100, quarter),
        three()},
       0,
       "sweepAxis=x sweepOffsetX=50 sweepOffsetY=0 sweepCurrentX=156 sweepCurrentY=100 "
       "sweepSpeed=400 isSweepping=false"},
      {"three fingers start nothing", {three(), three()}, 0, ""},
      {"a selected quib keeps gestures from starting",
       {withQuib(two(100, 100, 200, 100)), withQuib(two(106, 100, 206, 100))},
       0,
       ""},
      {"a selected quib breaks off a sweep",
       {two(100, 100, 200, 100), two(106, 100, 206, 100), withQuib(two(116, 100, 216, 100)),
        two(126, 100, 226, 100)},
       4,
       "sweepAxis=x isSweepping=false"},
      {"a selected quib breaks off a pinch, which keeps its cooling time",
       {two(100, 100, 200, 100), two(90, 100, 210, 100), withQuib(two(80, 100, 220, 100)), none()},
       0,
       "zoomCoolingTime=-1"},
      {"in a window nothing runs",
       {windowed(two(100, 100, 200, 100)), windowed(two(106, 100, 206, 100))},
       0,
       ""},
      {"leaving full screen drops a running gesture without publishing",
       {two(100, 100, 200, 100), two(106, 100, 206, 100), windowed(none())},
       0,
       "sweepAxis=x"},
  };
  // A fresh harness for each case, so no machine state or table key carries over from the case
  // before.
  for (const GestureCase& c : cases) {
    Gestures gestures;
    const Outcome outcome = gestures.run(c.frames);
    EXPECT_EQ(c.state, outcome.state) << c.label;
    EXPECT_EQ(c.tables, outcome.tables) << c.label;
  }
}

// The pinch starts on the second frame with the fingers 210 - 90 = 120 apart.
TEST(Gestures, APinchScalesTheZoomItStartedWithByTheFingersDistance) {
  Gestures gestures;
  gestures.run({two(100, 100, 200, 100), two(90, 100, 210, 100)});
  EXPECT_EQ(120.0f, gestures.machine.startDistance());
  gestures.run({two(40, 100, 280, 100)});
  // 240 / 120 of the zoom of 2 the pinch started from.
  EXPECT_FLOAT_EQ(4.0f, gestures.mouseWheel);
  EXPECT_FLOAT_EQ(1.0f, gestures.previousMouseWheel);
  // 180 / 120 * 2 = 3, and the previous wheel value takes the 4 from the frame before.
  gestures.run({two(70, 100, 250, 100)});
  EXPECT_FLOAT_EQ(3.0f, gestures.mouseWheel);
  EXPECT_FLOAT_EQ(4.0f, gestures.previousMouseWheel);
  // Lifting both fingers clears the start distance back to -1 and records the pinch as the
  // previous state.
  gestures.run({none()});
  EXPECT_EQ(-1.0f, gestures.machine.startDistance());
  EXPECT_EQ(TrackpadGestures::PINCH, gestures.machine.previousState());
}

// The fingers start 20 apart and meet at 110, a distance of 0, before moving 10 apart again. The
// expected wheel stays at its starting value of 1.
TEST(Gestures, FingersThatMeetGiveAPinchNoScale) {
  Gestures gestures;
  // Opposite movements that end where both fingers meet.
  gestures.run({two(100, 100, 120, 100), two(110, 100, 110, 100), two(105, 100, 115, 100)});
  EXPECT_EQ(TrackpadGestures::PINCH, gestures.machine.state());
  EXPECT_EQ(1.0f, gestures.mouseWheel);
}

TEST(Gestures, GoingFullScreenReleasesTheMouseOnce) {
  Gestures gestures;
  // Full screen is entered on the third frame and again on the sixth. Staying in full screen on
  // the fourth frame adds no release, so there are 2.
  gestures.run({windowed(none()), windowed(none()), none(), none(), windowed(none()), none()});
  EXPECT_EQ(2, gestures.os.releases);
}

// changeState records the state it leaves, and with no pinch running the start distance stays -1.
TEST(Gestures, ChangingStateKeepsThePreviousOne) {
  TrackpadGestures machine;
  machine.changeState(TrackpadGestures::SWEEP_Y);
  machine.changeState(TrackpadGestures::IDLE);
  EXPECT_EQ(TrackpadGestures::IDLE, machine.state());
  EXPECT_EQ(TrackpadGestures::SWEEP_Y, machine.previousState());
  EXPECT_EQ(-1.0f, machine.startDistance());
}

}  // namespace
