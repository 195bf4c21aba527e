/*
 * Turns the trackpad's touches into gestures through a state machine. From IDLE two resting
 * fingers go to TWO_FINGERS_DOWN, which watches how they move: opposite movement becomes a pinch
 * that drives the mouse-wheel zoom, and parallel movement becomes a sweep along x or y that
 * reports offsets and a speed. WAIT_FOR_RELEASE holds until every finger is lifted. The
 * application calls update once per frame; it dispatches on m_state, keeps start positions, last
 * positions and sweep totals between calls, and writes what the scripts see into the caller's
 * FrameInput::Gestures.
 */
#include "app/TrackpadGestures.h"

#include <cmath>

#include "framework/OSInterface.h"

namespace {

float length(float x, float y) {
  return std::sqrt(x * x + y * y);
}

float distance(const framework::TouchEvent& a, const framework::TouchEvent& b) {
  return length(float(a.x - b.x), float(a.y - b.y));
}

// Rounding can carry a cosine or a unit component of parallel movement just past 1, which
// must still count as parallel.
bool atLeastTolerance(float value) {
  return value >= TrackpadGestures::kDirectionTolerance;
}

bool alongAxis(float component) {
  return atLeastTolerance(std::fabs(component));
}

}  // namespace

// Starting as full screen means the first full-screen update does not release the mouse capture.
TrackpadGestures::TrackpadGestures() : m_wasFullScreen(true) {
  reset();
}

void TrackpadGestures::reset() {
  // -1 marks positions not yet remembered; a start distance of -1 marks no pinch start.
  m_lastX0 = m_lastY0 = m_lastX1 = m_lastY1 = -1;
  m_sweepXDistance = 0;
  m_sweepXTime = 0;
  m_sweepYDistance = 0;
  m_sweepYTime = 0;
  m_sweepSpeed = 0;
  m_state = IDLE;
  m_previousState = IDLE;
  m_startX0 = m_startY0 = m_startX1 = m_startY1 = 0;
  m_startDistance = -1;
  m_startZoom = 1;
}

// Entering IDLE clears the start distance, so a pinch cannot scale again until a new two-finger
// start measures one.
void TrackpadGestures::changeState(int state) {
  m_previousState = m_state;
  m_state = state;
  if (state == IDLE) {
    m_startDistance = -1;
  }
}

// Needs at least two touches; every caller checks that first.
void TrackpadGestures::rememberTouches(const lang::Array<framework::TouchEvent>& touches) {
  m_lastX0 = touches[0].x;
  m_lastY0 = touches[0].y;
  m_lastX1 = touches[1].x;
  m_lastY1 = touches[1].y;
}

void TrackpadGestures::update(float dt, const lang::Array<framework::TouchEvent>& touches,
                              framework::OSInterface& os, bool quibSelected, const Zoom& zoom,
                              FrameInput::Gestures& out) {
  const bool fullScreen = os.isFullscreen();
  if (!m_wasFullScreen && fullScreen) {
    os.captureMouse(false);
  }
  m_wasFullScreen = fullScreen;
  // Leaving full screen sets the state directly rather than through changeState. The previous
  // state and start distance stay as they were.
  if (!fullScreen) {
    m_state = IDLE;
    return;
  }
  // Three or more fingers are no gesture: the machine sees them as none, which ends a
  // running gesture as if every finger had been lifted.
  const lang::Array<framework::TouchEvent> none;
  const lang::Array<framework::TouchEvent>& seen = touches.size() >= 3 ? none : touches;
  const int n = seen.size();
  switch (m_state) {
    case IDLE:
      // A selected quib keeps two fingers from starting a gesture. The start scale is the current
      // zoom, not the wheel zoom.
      if (n == 2 && !quibSelected) {
        m_startX0 = float(seen[0].x);
        m_startY0 = float(seen[0].y);
        m_startX1 = float(seen[1].x);
        m_startY1 = float(seen[1].y);
        m_startDistance = distance(seen[0], seen[1]);
        m_startZoom = zoom.current;
        changeState(TWO_FINGERS_DOWN);
      }
      break;
    case TWO_FINGERS_DOWN:
      twoFingersDown(seen, quibSelected, out);
      break;
    case SWEEP_X:
    case SWEEP_Y:
      sweep(dt, seen, quibSelected, out);
      break;
    case PINCH:
      pinch(seen, quibSelected, zoom, out);
      break;
    case WAIT_FOR_RELEASE:
      if (n == 0) {
        changeState(IDLE);
      }
      break;
    default:
      break;
  }
}

void TrackpadGestures::twoFingersDown(const lang::Array<framework::TouchEvent>& touches,
                                      bool quibSelected, FrameInput::Gestures& out) {
  if (touches.size() != 2 || quibSelected) {
    changeState(WAIT_FOR_RELEASE);
    return;
  }
  const float dx0 = float(touches[0].x) - m_startX0;
  const float dy0 = float(touches[0].y) - m_startY0;
  const float dx1 = float(touches[1].x) - m_startX1;
  const float dy1 = float(touches[1].y) - m_startY1;
  const float length0 = length(dx0, dy0);
  const float length1 = length(dx1, dy1);
  // Both fingers must pass the move threshold before a direction is judged; until then the state
  // waits unchanged.
  if (length0 <= kMoveThreshold || length1 <= kMoveThreshold) {
    return;
  }
  const float ux0 = dx0 / length0;
  const float uy0 = dy0 / length0;
  // The cosine of the angle between the two movements. Example: moves of (+10, 0) and (−10, 0)
  // give −1, a pinch. Values between the tolerances keep waiting.
  const float cosine = ux0 * (dx1 / length1) + uy0 * (dy1 / length1);
  if (atLeastTolerance(-cosine)) {
    // The spread is re-measured when the pinch is recognised, so the zoom follows from this
    // distance and does not jump by what the fingers already moved.
    m_startDistance = distance(touches[0], touches[1]);
    out.zoomCoolingTime = -1.0f;
    changeState(PINCH);
    return;
  }
  if (!atLeastTolerance(cosine)) {
    return;
  }
  int next;
  const char* axis;
  // The axis comes from the first finger's unit direction, and x is tested first. Diagonal
  // movement starts no sweep.
  if (alongAxis(ux0)) {
    next = SWEEP_X;
    axis = "x";
  } else if (alongAxis(uy0)) {
    next = SWEEP_Y;
    axis = "y";
  } else {
    return;
  }
  // Sweep offsets start from these positions rather than from where the fingers first touched.
  rememberTouches(touches);
  m_sweepXDistance = 0;
  m_sweepXTime = 0;
  m_sweepYDistance = 0;
  m_sweepYTime = 0;
  out.sweepAxis = axis;
  changeState(next);
}

void TrackpadGestures::sweep(float dt, const lang::Array<framework::TouchEvent>& touches,
                             bool quibSelected, FrameInput::Gestures& out) {
  const bool alongX = m_state == SWEEP_X;
  std::optional<bool>& running = alongX ? out.sweepingAlongX : out.sweepingAlongY;
  if (quibSelected) {
    running = false;
    changeState(WAIT_FOR_RELEASE);
    return;
  }
  const int n = touches.size();
  if (n == 2) {
    // Offsets are whole pixels of the first finger since the last frame.
    const int ox = touches[0].x - m_lastX0;
    const int oy = touches[0].y - m_lastY0;
    out.sweepOffsetX = float(ox);
    out.sweepOffsetY = float(oy);
    out.sweepCurrentX = float(touches[0].x);
    out.sweepCurrentY = float(touches[0].y);
    running = true;
    rememberTouches(touches);
    float& time = alongX ? m_sweepXTime : m_sweepYTime;
    int& moved = alongX ? m_sweepXDistance : m_sweepYDistance;
    const int offset = alongX ? ox : oy;
    time += dt;
    moved += offset;
    // Once the window fills, the total restarts from this frame's offset, so the final speed
    // reflects only recent movement.
    if (time >= kSweepWindow) {
      time = 0;
      moved = offset;
    }
    // The speed stays 0 while sweeping; endSweep sets it when the sweep ends.
    m_sweepSpeed = 0;
    return;
  }
  endSweep(out);
  running = false;
  // One finger left waits for release; none returns straight to IDLE.
  changeState(n == 0 ? IDLE : WAIT_FOR_RELEASE);
}

void TrackpadGestures::endSweep(FrameInput::Gestures& out) {
  float& time = m_state == SWEEP_X ? m_sweepXTime : m_sweepYTime;
  int& moved = m_state == SWEEP_X ? m_sweepXDistance : m_sweepYDistance;
  // Example: 120 px over 0.2 s gives 600 per second. No elapsed time gives 0 rather than a
  // division by zero.
  const float speed = time != 0 ? float(moved) / time : 0;
  moved = 0;
  time = 0;
  m_sweepSpeed = speed;
  out.sweepSpeed = speed;
}

void TrackpadGestures::pinch(const lang::Array<framework::TouchEvent>& touches, bool quibSelected,
                             const Zoom& zoom, FrameInput::Gestures& out) {
  if (quibSelected) {
    changeState(WAIT_FOR_RELEASE);
    return;
  }
  const int n = touches.size();
  if (n == 2) {
    // Fingers that met where the pinch began give no scale to follow.
    if (m_startDistance > 0) {
      zoom.previousMouseWheel = zoom.mouseWheel;
      // Example: start distance 100, now 150, start zoom 1, so the wheel zoom becomes 1.5. There
      // is no clamp here; the next tween step clamps it.
      zoom.mouseWheel = distance(touches[0], touches[1]) / m_startDistance * m_startZoom;
    }
    return;
  }
  if (n == 0) {
    changeState(IDLE);
  } else {
    changeState(WAIT_FOR_RELEASE);
  }
  // A cooling time of 0 marks the pinch's end, and −1 marked its start.
  out.zoomCoolingTime = 0.0f;
}
