/*
 * Sorts SDL events by type and hands each to a helper, which appends at most one record to the
 * input queue and reports whether it did. Keyboard events lose repeats and GUI-modified keys.
 * Mouse and touch events turn into pointer records whose coordinates depend on capture and on the
 * view size. Anything else passes through without a record.
 */
#include "framework/linux/SdlInput.h"

#include <SDL.h>

#include "framework/linux/InputQueue.h"
#include "framework/linux/KeyTable.h"

namespace framework {

namespace {

// Unknown keys and auto-repeats are dropped first. A Command key becomes a single COMMAND record
// instead of a key press. Any other key pressed with a GUI modifier held is dropped, so that
// shortcuts never arrive as game keys.
bool queueKeyDown(const SDL_KeyboardEvent& key, InputQueue& queue) {
  if (key.keysym.sym == SDLK_UNKNOWN || key.repeat) {
    return false;
  }
  if (isCommandSdlKey(key.keysym.sym)) {
    queue.append(MyEvent::COMMAND, 0, 0);
    return true;
  }
  if (key.keysym.mod & KMOD_GUI) {
    return false;
  }
  queue.append(MyEvent::KEY_DOWN, 0, 0, keyTypeOfSdlKey(key.keysym.sym));
  return true;
}

bool queueKeyUp(const SDL_KeyboardEvent& key, InputQueue& queue) {
  // Releasing Command itself says nothing: its press already released the keys.
  if (key.keysym.sym == SDLK_UNKNOWN || isCommandSdlKey(key.keysym.sym)) {
    return false;
  }
  queue.append(MyEvent::KEY_UP, 0, 0, keyTypeOfSdlKey(key.keysym.sym));
  return true;
}

bool queueButton(const SDL_MouseButtonEvent& button, int type, InputQueue& queue,
                 bool mouseCaptured) {
  // Only the left button counts. While the mouse is captured, the click's position is zeroed,
  // because capture reports only relative motion.
  if (button.button != SDL_BUTTON_LEFT) {
    return false;
  }
  // A click carries no motion of its own while captured.
  queue.append(type, mouseCaptured ? 0 : button.x, mouseCaptured ? 0 : button.y);
  return true;
}

bool queueFinger(const SDL_TouchFingerEvent& finger, int type, InputQueue& queue, int width,
                 int height) {
  // SDL gives finger positions normalised to 0..1, so x=0.5 in an 800-pixel view becomes 400. The
  // finger id is widened to 64 bits so that the queue can tell fingers apart.
  queue.append(type, int(finger.x * float(width)), int(finger.y * float(height)), App::KEY_NONE,
               int64_t(finger.fingerId));
  return true;
}

}  // namespace

bool queueSdlEvent(const SDL_Event& event, InputQueue& queue, bool mouseCaptured, int viewWidth,
                   int viewHeight) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return queueKeyDown(event.key, queue);
    case SDL_KEYUP:
      return queueKeyUp(event.key, queue);
    case SDL_MOUSEBUTTONDOWN:
      return queueButton(event.button, MyEvent::MOUSE_DOWN, queue, mouseCaptured);
    case SDL_MOUSEBUTTONUP:
      return queueButton(event.button, MyEvent::MOUSE_UP, queue, mouseCaptured);
    case SDL_MOUSEMOTION:
      // When captured, the record carries SDL's deltas since the last motion; otherwise it carries
      // the window position.
      if (mouseCaptured) {
        queue.append(MyEvent::MOUSE_MOVE, event.motion.xrel, event.motion.yrel);
      } else {
        queue.append(MyEvent::MOUSE_MOVE, event.motion.x, event.motion.y);
      }
      return true;
    case SDL_MOUSEWHEEL: {
      int y = event.wheel.y;
      // A flipped wheel is negated so that positive means the same way on every device. Only the
      // sign survives, so y=3 gives 1 and y=-2 gives -1. A purely horizontal scroll has y 0 and
      // appends nothing.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        y = -y;
      }
      if (y == 0) {
        return false;
      }
      queue.append(MyEvent::WHEEL, 0, y > 0 ? 1 : -1);
      return true;
    }
    case SDL_FINGERDOWN:
      return queueFinger(event.tfinger, MyEvent::TOUCH_BEGAN, queue, viewWidth, viewHeight);
    case SDL_FINGERMOTION:
      return queueFinger(event.tfinger, MyEvent::TOUCH_MOVED, queue, viewWidth, viewHeight);
    case SDL_FINGERUP:
      return queueFinger(event.tfinger, MyEvent::TOUCH_ENDED, queue, viewWidth, viewHeight);
    default:
      return false;
  }
}

}  // namespace framework
