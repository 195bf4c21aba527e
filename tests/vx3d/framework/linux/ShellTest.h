#pragma once

// What the shell's tests share: an application that records every call the shell makes on
// it, a graphics context whose readiness a test switches, a clock a test sets, and SDL
// event builders.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/App.h"
#include "support/gr/RecordingContext.h"

namespace vxtest {

class RecordingApp : public framework::App {
 public:
  explicit RecordingApp(framework::OSInterface* os = nullptr) : framework::App(os) {}
  ~RecordingApp() override;

  void update(float dt, gr::Context* context, int mode) override;
  void keyDown(KeyType key) override;
  void keyUp(KeyType key) override;
  void resolutionChanged() override;
  void mouseMove(int x, int y) override;
  void mouseWheel(int delta) override;
  void touchBegan(const framework::TouchEvent& touch) override;
  void touchMoved(const framework::TouchEvent& touch) override;
  void touchEnded(const framework::TouchEvent& touch) override;
  void activate(bool active) override;
  bool activateAudio(bool active) override;

  std::vector<std::string> calls;
  std::vector<float> steps;
  // Quits after this many regular frames when positive.
  int quitAfter = 0;
  int frames = 0;

  // Set by the destructor of the last RecordingApp.
  static int sm_destroyed;
};

// A recording context whose ready() a test chooses.
class SwitchableContext : public RecordingContext {
 public:
  SwitchableContext(int width, int height) : RecordingContext(width, height) {}
  bool ready() const override { return m_ready; }
  bool m_ready = true;
};

// A clock that returns what the test last set.
struct TestClock {
  static int64_t sm_now;
  static int64_t now() { return sm_now; }
};

SDL_Event keyEvent(Uint32 type, SDL_Keycode key, bool repeat = false, Uint16 mod = 0);
SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y);
SDL_Event motionEvent(int x, int y, int xrel, int yrel);
SDL_Event wheelEvent(int y, bool flipped = false);
SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y);

std::string joined(const std::vector<std::string>& parts);

}  // namespace vxtest
