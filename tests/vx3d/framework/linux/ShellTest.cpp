/*
 * Shared test helpers for the shell: RecordingApp appends one text line to calls for each callback
 * the shell makes, and each frame's dt to steps. Its touch and activate handlers then forward to
 * App's own. Static counters let tests see destructions and set the clock. The SDL builders zero
 * an event and fill only the fields the shell reads. joined turns the record into one line for
 * failure messages.
 */
#include "vx3d/framework/linux/ShellTest.h"

#include <cstdio>

namespace vxtest {

// Incremented by every RecordingApp destructor, so a test that resets it to 0 can count deletions.
int RecordingApp::sm_destroyed = 0;
int64_t TestClock::sm_now = 0;

namespace {

// Always passes three ints; a format using fewer ignores the rest. snprintf cuts longer output at
// 95 characters.
std::string text(const char* format, int a, int b = 0, int c = 0) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

}  // namespace

RecordingApp::~RecordingApp() {
  ++sm_destroyed;
}

void RecordingApp::update(float dt, gr::Context*, int mode) {
  calls.push_back(text("update mode %d", mode));
  steps.push_back(dt);
  // Only mode 3 frames count, and only while quitAfter is positive. With quitAfter 3, the third
  // such update calls quit(0).
  if (mode == 3 && quitAfter > 0 && ++frames >= quitAfter) {
    quit(0);
  }
}

void RecordingApp::keyDown(KeyType key) {
  calls.push_back(std::string("keyDown ") + toString(key));
}

void RecordingApp::keyUp(KeyType key) {
  calls.push_back(std::string("keyUp ") + toString(key));
}

void RecordingApp::resolutionChanged() {
  calls.push_back("resolutionChanged");
}

void RecordingApp::mouseMove(int x, int y) {
  calls.push_back(text("mouseMove %d,%d", x, y));
}

void RecordingApp::mouseWheel(int delta) {
  calls.push_back(text("mouseWheel %d", delta));
}

void RecordingApp::touchBegan(const framework::TouchEvent& touch) {
  calls.push_back(text("touchBegan %d %d,%d", touch.id, touch.x, touch.y));
  // Forwarding keeps App's own touch handling, so the record adds to behaviour instead of
  // replacing it.
  App::touchBegan(touch);
}

void RecordingApp::touchMoved(const framework::TouchEvent& touch) {
  calls.push_back(text("touchMoved %d %d,%d", touch.id, touch.x, touch.y));
  App::touchMoved(touch);
}

void RecordingApp::touchEnded(const framework::TouchEvent& touch) {
  calls.push_back(text("touchEnded %d %d,%d", touch.id, touch.x, touch.y));
  App::touchEnded(touch);
}

void RecordingApp::activate(bool active) {
  calls.push_back(active ? "activate true" : "activate false");
  App::activate(active);
}

bool RecordingApp::activateAudio(bool active) {
  calls.push_back(active ? "activateAudio true" : "activateAudio false");
  return true;
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode key, bool repeat, Uint16 mod) {
  SDL_Event event;
  // Zeroing leaves windowID and other unset fields at 0; tests set windowID themselves after
  // building.
  SDL_zero(event);
  event.type = type;
  // Any type other than SDL_KEYDOWN gives a released state.
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event event;
  SDL_zero(event);
  event.type = type;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event motionEvent(int x, int y, int xrel, int yrel) {
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = xrel;
  event.motion.yrel = yrel;
  return event;
}

SDL_Event wheelEvent(int y, bool flipped) {
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = y;
  event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return event;
}

SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event event;
  SDL_zero(event);
  event.type = type;
  event.tfinger.fingerId = finger;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& part : parts) {
    // The separator goes only between parts: {"a", "b"} gives "a; b", and an empty vector gives
    // "".
    all += (all.empty() ? "" : "; ") + part;
  }
  return all;
}

}  // namespace vxtest
