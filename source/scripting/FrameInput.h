#pragma once

// What the application hands the game each frame: the time step, the change of the
// mouse-wheel zoom since the previous frame, the active touches, the keys' states, the
// mouse, what the trackpad gestures tell the scripts and whether its audio is active. The
// game reads nothing else from the application during a frame, and the scripts' tables
// are the game's to write, but for one entry: the application's volume keys store the new
// master volume as "settings".volume. Tools and tests without an application give only the
// time step.

#include <optional>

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

  // The mouse since the previous frame, for the scripts' table "cursor".
  struct Cursor {
    // Where the mouse last moved to ("x", "y"); without a move the position stays.
    bool moved = false;
    int x = 0;
    int y = 0;
    // The last wheel notch for the scripts, +1 or -1 ("wheel", and "wheelTriggered" true
    // during this frame's update and draw); 0 when none reached them.
    int wheel = 0;
    // A wheel event came, whether or not the scripts were given it (gesture controls keep
    // it from them): "wheelTriggered" reads false after this frame.
    bool wheelEvent = false;
  };

  // What the trackpad gestures tell the scripts this frame: each value set goes to its key
  // of "multitouchSweep" or "multitouchZoom"; the keys of the others keep their values.
  struct Gestures {
    // "x" or "y" when a sweep began along that axis ("sweepAxis").
    const char* sweepAxis = nullptr;
    std::optional<float> sweepOffsetX;
    std::optional<float> sweepOffsetY;
    std::optional<float> sweepCurrentX;
    std::optional<float> sweepCurrentY;
    std::optional<float> sweepSpeed;
    // A sweep along x runs; the scripts spell the key "isSweepping".
    std::optional<bool> sweepingAlongX;
    // A sweep along y runs ("isSweeping").
    std::optional<bool> sweepingAlongY;
    std::optional<float> zoomCoolingTime;
  };

  float dt = 0;
  // The mouse-wheel zoom less its value at the previous frame; 0 when it did not change.
  float wheelZoomChange = 0;
  lang::Array<framework::TouchEvent> touches;
  // kKeyCount entries, or none: then the key tables are left as they are.
  lang::Array<Key> keys;
  Cursor cursor;
  Gestures gestures;
  // The application's audio is active: a stopped output the settings enable restarts.
  bool audioActive = false;
};
