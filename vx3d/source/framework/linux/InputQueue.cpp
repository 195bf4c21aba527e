/*
 * Buffers input records under m_inputLock and replays them into App when deliver is called. Key,
 * mouse-button and touch records become App handler calls, and the App's key-down flags decide
 * whether a keyDown or keyUp call is made at all. Pointer and touch positions pass through the
 * context's transform; wheel values do not.
 */
#include "framework/linux/InputQueue.h"

namespace framework {

namespace {

void transform(const gr::Context* context, int& x, int& y) {
  if (context) {
    context->transformPointToScreen(x, y);
  }
}

// deliverOne only passes KEY_DOWN, KEY_UP and COMMAND here, so the default branch is the COMMAND
// case.
void keyEvent(App& app, const MyEvent& event) {
  const App::KeyType key = App::KeyType(event.key);
  switch (event.type) {
    case MyEvent::KEY_DOWN:
      if (!app.isKeyDown(key)) {
        app.keyDown(key);
      }
      app.setKeyDown(key, true);
      break;
    case MyEvent::KEY_UP:
      if (app.isKeyDown(key)) {
        app.keyUp(key);
      }
      app.setKeyDown(key, false);
      break;
    default:
      // Command releases every held key at once; their own releases later find them up.
      for (int k = 0; k < App::KEY_COUNT; ++k) {
        if (app.isKeyDown(App::KeyType(k))) {
          app.keyUp(App::KeyType(k));
          app.setKeyDown(App::KeyType(k), false);
        }
      }
      break;
  }
}

}  // namespace

InputQueue::InputQueue() {}

void InputQueue::append(const MyEvent& event) {
  std::lock_guard<std::mutex> lock(m_inputLock);
  m_eventQueue.add(event);
}

void InputQueue::append(int type, int x, int y, int key, int64_t touch) {
  append(MyEvent{type, x, y, key, touch});
}

int InputQueue::size() {
  std::lock_guard<std::mutex> lock(m_inputLock);
  return m_eventQueue.size();
}

// Folds the 64-bit identity into 32 bits by xoring the high half into the low half; e.g.
// 0x0000000100000002 gives 3.
int InputQueue::touchIdentity(int64_t touch) {
  return int(uint32_t(uint64_t(touch) ^ (uint64_t(touch) >> 32)));
}

void InputQueue::deliver(App* app, const gr::Context* context) {
  if (!app) {
    return;
  }
  // The lock is held for the whole drain, so a record appended meanwhile waits and lands in the
  // next deliver's batch.
  std::lock_guard<std::mutex> lock(m_inputLock);
  for (int i = 0; i < m_eventQueue.size(); ++i) {
    deliverOne(*app, context, m_eventQueue[i]);
  }
  m_eventQueue.clear();
}

void InputQueue::deliverOne(App& app, const gr::Context* context, const MyEvent& event) {
  int x = event.x;
  int y = event.y;
  switch (event.type) {
    case MyEvent::KEY_DOWN:
    case MyEvent::KEY_UP:
    case MyEvent::COMMAND:
      keyEvent(app, event);
      break;
    case MyEvent::MOUSE_DOWN:
      transform(context, x, y);
      app.mouseMove(x, y);
      // Only the left button is tracked; a second MOUSE_DOWN while it is down just moves the
      // pointer.
      if (!app.isKeyDown(App::KEY_LBUTTON)) {
        app.keyDown(App::KEY_LBUTTON);
        app.setKeyDown(App::KEY_LBUTTON, true);
      }
      break;
    case MyEvent::MOUSE_UP:
      transform(context, x, y);
      app.mouseMove(x, y);
      if (app.isKeyDown(App::KEY_LBUTTON)) {
        app.keyUp(App::KEY_LBUTTON);
        app.setKeyDown(App::KEY_LBUTTON, false);
      }
      break;
    case MyEvent::MOUSE_MOVE:
      transform(context, x, y);
      app.mouseMove(x, y);
      break;
    case MyEvent::WHEEL:
      // Only y is passed on.
      app.mouseWheel(event.y);
      break;
    case MyEvent::TOUCH_BEGAN:
    case MyEvent::TOUCH_MOVED:
    case MyEvent::TOUCH_ENDED: {
      transform(context, x, y);
      const TouchEvent touch(touchIdentity(event.touch), x, y);
      if (event.type == MyEvent::TOUCH_BEGAN) {
        app.touchBegan(touch);
      } else if (event.type == MyEvent::TOUCH_MOVED) {
        app.touchMoved(touch);
      } else {
        app.touchEnded(touch);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace framework
