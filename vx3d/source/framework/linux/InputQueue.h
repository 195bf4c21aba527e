#pragma once

// The view's input queue. Event handlers on the window's thread only append small records
// under the input lock; at the start of every frame the frame thread drains them, in
// arrival order, into the application object's input handlers, keeping its key-down flags
// consistent: one keyDown per press, one keyUp per release.

#include <cstdint>
#include <mutex>

#include "framework/App.h"
#include "lang/Array.h"

namespace framework {

// One queued input event. x and y are a pointer or touch position, a relative motion
// while the mouse is captured, or (y) the wheel's direction.
struct MyEvent {
  enum Type {
    KEY_DOWN = 0,
    KEY_UP = 1,
    MOUSE_DOWN = 2,
    MOUSE_UP = 3,
    MOUSE_MOVE = 4,
    WHEEL = 5,
    TOUCH_BEGAN = 6,
    TOUCH_MOVED = 7,
    TOUCH_ENDED = 8,
    COMMAND = 9,
  };

  int type;
  int x;
  int y;
  int key;        // App::KeyType of key events
  int64_t touch;  // the finger's identity of touch events
};

class InputQueue {
 public:
  InputQueue();

  InputQueue(const InputQueue&) = delete;
  InputQueue& operator=(const InputQueue&) = delete;

  // Appends under the input lock (any thread).
  void append(const MyEvent& event);
  void append(int type, int x, int y, int key = App::KEY_NONE, int64_t touch = 0);

  // Delivers every record to the application and empties the queue. Positions go through
  // the context's orientation transform when there is a context. Without an application
  // the records stay queued for the first frame that has one.
  void deliver(App* app, const gr::Context* context);

  int size();

  // The identity a touch record's finger gets in framework::TouchEvent.
  static int touchIdentity(int64_t touch);

 private:
  void deliverOne(App& app, const gr::Context* context, const MyEvent& event);

  std::mutex m_inputLock;
  lang::Array<MyEvent> m_eventQueue;
};

}  // namespace framework
