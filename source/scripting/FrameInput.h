#pragma once

// What the application hands the game each frame: the time step, the change of the
// mouse-wheel zoom since the previous frame, the active touches, the keys' states and
// whether its audio is active. The game reads nothing else from the application during a
// frame; tools and tests without an application give only the time step.

#include "framework/TouchEvent.h"
#include "lang/Array.h"

struct FrameInput {
  // The keys the game publishes to the scripts ("keyPressed", "keyReleased", "keyHold"),
  // by key code from 0.
  static constexpr int kKeyCount = 91;
  struct Key {
    bool pressed = false;   // went down since the previous frame
    bool released = false;  // went up since the previous frame
    bool held = false;      // is down now
  };

  float dt = 0;
  // The mouse-wheel zoom less its value at the previous frame; 0 when it did not change.
  float wheelZoomChange = 0;
  lang::Array<framework::TouchEvent> touches;
  // kKeyCount entries, or none: then the key tables are left as they are.
  lang::Array<Key> keys;
  // The application's audio is active: a stopped output the settings enable restarts.
  bool audioActive = false;
};
