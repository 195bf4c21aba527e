#pragma once

// The game application's trackpad gestures: a state machine run once per frame on the
// application's active touches. In full screen, two fingers moving the same way along an
// axis sweep (for the script table "multitouchSweep"), two fingers moving apart or
// together pinch (the application's mouse-wheel zoom follows, and "zoomCoolingTime" of
// "multitouchZoom" marks the start and end). A selected quib keeps gestures from starting
// and breaks off running ones. In a window nothing runs. What the scripts are to see goes
// into the frame input, which the game publishes.

#include "framework/TouchEvent.h"
#include "lang/Array.h"
#include "scripting/FrameInput.h"

namespace framework {
class OSInterface;
}

class TrackpadGestures {
 public:
  enum State {
    IDLE = 0,
    TWO_FINGERS_DOWN = 1,
    SWEEP_X = 2,
    PINCH = 3,
    WAIT_FOR_RELEASE = 4,
    SWEEP_Y = 5,
  };

  // The application's zoom values that a pinch reads and writes.
  struct Zoom {
    // The current zoom: the scale a pinch starts from.
    float current;
    float& mouseWheel;
    float& previousMouseWheel;
  };

  // Movement each finger must make before a gesture is told apart.
  static constexpr float kMoveThreshold = 5;
  // Cosines at least this large count as one direction (or, negated, as opposite ones), and
  // a direction component at least this large as an axis.
  static constexpr float kDirectionTolerance = 0.9f;
  // Seconds of movement the sweep speed is measured over.
  static constexpr float kSweepWindow = 0.5f;

  TrackpadGestures();

  // The gesture members as at construction (the full-screen memory is kept).
  void reset();

  // One step. quibSelected: the scripts' "selectedQuib" is a table. What the scripts are
  // to see of it is added to out.
  void update(float dt, const lang::Array<framework::TouchEvent>& touches,
              framework::OSInterface& os, bool quibSelected, const Zoom& zoom,
              FrameInput::Gestures& out);

  // The previous state becomes the state; the state becomes state (IDLE also forgets the
  // pinch's start distance).
  void changeState(int state);

  int state() const { return m_state; }
  int previousState() const { return m_previousState; }
  float startDistance() const { return m_startDistance; }
  float sweepSpeed() const { return m_sweepSpeed; }

 private:
  void twoFingersDown(const lang::Array<framework::TouchEvent>& touches, bool quibSelected,
                      FrameInput::Gestures& out);
  void sweep(float dt, const lang::Array<framework::TouchEvent>& touches, bool quibSelected,
             FrameInput::Gestures& out);
  void pinch(const lang::Array<framework::TouchEvent>& touches, bool quibSelected, const Zoom& zoom,
             FrameInput::Gestures& out);
  // The sweep's speed over its last window, for "sweepSpeed".
  void endSweep(FrameInput::Gestures& out);
  void rememberTouches(const lang::Array<framework::TouchEvent>& touches);

  int m_lastX0;
  int m_lastY0;
  int m_lastX1;
  int m_lastY1;
  int m_sweepXDistance;
  float m_sweepXTime;
  int m_sweepYDistance;
  float m_sweepYTime;
  float m_sweepSpeed;
  int m_state;
  int m_previousState;
  float m_startX0;
  float m_startY0;
  float m_startX1;
  float m_startY1;
  float m_startDistance;
  float m_startZoom;
  // Full screen as the previous step saw it.
  bool m_wasFullScreen;
};
