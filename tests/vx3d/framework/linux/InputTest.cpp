// SDL's input events through the input queue into the application: one table of event
// sequences, frame by frame, and the calls the application receives.

#include <gtest/gtest.h>

#include "framework/linux/InputQueue.h"
#include "framework/linux/KeyTable.h"
#include "framework/linux/SdlInput.h"
#include "vx3d/framework/linux/ShellTest.h"

namespace vxtest {

namespace {

using framework::App;
using framework::InputQueue;
using framework::queueSdlEvent;
// The SDL events queued before one delivery to the application.
typedef std::vector<SDL_Event> Frame;

// captured is passed on to queueSdlEvent. When it is true, motion is reported as the relative
// movement, not the pointer's position.
struct InputCase {
  const char* label;
  std::vector<Frame> frames;
  bool captured;
  // The calls of each frame, frames separated by " | ".
  std::string expected;
};

// Each frame queues its events for an 800x600 view and then delivers them once. The frames' call
// strings are joined with " | ", so a frame with no calls leaves two spaces, as in "keyDown A |  |
// keyUp A".
std::string run(const InputCase& c) {
  InputQueue queue;
  RecordingApp app;
  RecordingContext context(800, 600);
  std::string all;
  for (size_t f = 0; f < c.frames.size(); ++f) {
    for (const SDL_Event& event : c.frames[f]) {
      queueSdlEvent(event, queue, c.captured, 800, 600);
    }
    // Only the recorded calls are cleared between frames. The queue and the application's key
    // state carry over, which the repeat, held key and Command cases rely on.
    app.calls.clear();
    queue.deliver(&app, &context);
    all += (f ? " | " : "") + joined(app.calls);
  }
  return all;
}

TEST(Input, SdlEventsReachTheApplicationAsThePlatformPromises) {
  // Passed as the modifier state of key events to mark Command as held.
  const Uint16 gui = KMOD_LGUI;
  // Repeats and second presses of a held key send nothing, and all unmapped keys share one NONE
  // flag. Finger positions are the normalized coordinates times the view size: 0.5 * 800 = 400 and
  // 0.25 * 600 = 150. In the wheel case, wheelEvent(2, true) yields -1.
  const InputCase cases[] = {
      {"a held key gives one key-down, its repeats nothing",
       {{keyEvent(SDL_KEYDOWN, SDLK_a), keyEvent(SDL_KEYDOWN, SDLK_a, true)},
        {keyEvent(SDL_KEYDOWN, SDLK_a, true)},
        {keyEvent(SDL_KEYUP, SDLK_a)}},
       false,
       "keyDown A |  | keyUp A"},
      {"a second press without a release sends nothing more",
       {{keyEvent(SDL_KEYDOWN, SDLK_UP), keyEvent(SDL_KEYDOWN, SDLK_UP)},
        {keyEvent(SDL_KEYUP, SDLK_UP), keyEvent(SDL_KEYUP, SDLK_UP)}},
       false,
       "keyDown UP | keyUp UP"},
      {"unmapped keys share the one NONE flag",
       {{keyEvent(SDL_KEYDOWN, SDLK_TAB), keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE)},
        {keyEvent(SDL_KEYUP, SDLK_TAB), keyEvent(SDL_KEYUP, SDLK_BACKSPACE)}},
       false,
       "keyDown NONE | keyUp NONE"},
      {"Command releases every held key; their own releases send nothing",
       {{keyEvent(SDL_KEYDOWN, SDLK_a), keyEvent(SDL_KEYDOWN, SDLK_LEFT)},
        {keyEvent(SDL_KEYDOWN, SDLK_LGUI, false, gui)},
        {keyEvent(SDL_KEYUP, SDLK_a), keyEvent(SDL_KEYUP, SDLK_LEFT),
         keyEvent(SDL_KEYUP, SDLK_LGUI)}},
       false,
       "keyDown A; keyDown LEFT | keyUp A; keyUp LEFT | "},
      {"a key pressed with Command held is dropped, its release finds it up",
       {{keyEvent(SDL_KEYDOWN, SDLK_q, false, gui), keyEvent(SDL_KEYUP, SDLK_q)}},
       false,
       ""},
      {"a click is a move to its place, then the left button",
       {{buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)},
        {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 11, 21)},
        {buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22)}},
       false,
       "mouseMove 10,20; keyDown LBUTTON | mouseMove 11,21 | mouseMove 12,22; keyUp LBUTTON"},
      {"the middle and right buttons are not reported",
       {{buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2),
         buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2)}},
       false,
       ""},
      {"the pointer's position while free",
       {{motionEvent(30, 40, 5, -6)}},
       false,
       "mouseMove 30,40"},
      {"relative motion while captured", {{motionEvent(30, 40, 5, -6)}}, true, "mouseMove 5,-6"},
      {"the wheel by the sign of its vertical movement; zero y gives nothing",
       {{wheelEvent(3), wheelEvent(-1), wheelEvent(0), wheelEvent(2, true)}},
       false,
       "mouseWheel 1; mouseWheel -1; mouseWheel -1"},
      {"fingers in view pixels",
       {{fingerEvent(SDL_FINGERDOWN, 7, 0.5f, 0.25f)},
        {fingerEvent(SDL_FINGERMOTION, 7, 0.75f, 0.5f)},
        {fingerEvent(SDL_FINGERUP, 7, 1.0f, 1.0f)}},
       false,
       "touchBegan 7 400,150 | touchMoved 7 600,300 | touchEnded 7 800,600"},
  };
  for (const InputCase& c : cases) {
    EXPECT_EQ(c.expected, run(c)) << c.label;
  }
}

// Delivering with no application leaves both events queued. Delivering with an application but no
// context passes the position 5,6 through unchanged, empties the queue, and leaves SPACE marked as
// held in the application.
TEST(Input, EventsBeforeTheApplicationExistsWaitInTheQueue) {
  InputQueue queue;
  queueSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_SPACE), queue, false, 800, 600);
  queueSdlEvent(motionEvent(5, 6, 0, 0), queue, false, 800, 600);
  queue.deliver(nullptr, nullptr);
  EXPECT_EQ(2, queue.size());
  RecordingApp app;
  queue.deliver(&app, nullptr);
  EXPECT_EQ("keyDown SPACE; mouseMove 5,6", joined(app.calls));
  EXPECT_EQ(0, queue.size());
  EXPECT_TRUE(app.isKeyDown(App::KEY_SPACE));
}

// The expected position comes from the context's own transformPointToScreen. The assertion makes
// sure the rotation actually moves the point, so a delivery that ignored the orientation would
// fail.
TEST(Input, PositionsGoThroughTheContextsOrientation) {
  InputQueue queue;
  RecordingContext rotated(800, 600, gr::Context::ORIENTATION_ROT180);
  queue.append(framework::MyEvent::MOUSE_MOVE, 10, 20);
  RecordingApp app;
  queue.deliver(&app, &rotated);
  int x = 10;
  int y = 20;
  rotated.transformPointToScreen(x, y);
  ASSERT_FALSE(x == 10 && y == 20);
  EXPECT_EQ("mouseMove " + std::to_string(x) + "," + std::to_string(y), joined(app.calls));
}

// Keypad digits and keypad Enter share the names of the main keys, and the left and right
// modifiers share one name. F13 and keypad plus lie just outside the mapped ranges and give NONE.
// Only the GUI keys count as Command.
TEST(Input, KeyTableNamesEveryKeyThePlatformProduces) {
  struct Row {
    SDL_Keycode code;
    const char* name;
  };
  const Row rows[] = {
      {SDLK_a, "A"},
      {SDLK_z, "Z"},
      {SDLK_0, "0"},
      {SDLK_9, "9"},
      {SDLK_KP_0, "0"},
      {SDLK_KP_1, "1"},
      {SDLK_KP_9, "9"},
      {SDLK_F1, "F1"},
      {SDLK_F12, "F12"},
      {SDLK_UP, "UP"},
      {SDLK_DOWN, "DOWN"},
      {SDLK_LEFT, "LEFT"},
      {SDLK_RIGHT, "RIGHT"},
      {SDLK_INSERT, "INSERT"},
      {SDLK_DELETE, "DELETE"},
      {SDLK_HOME, "HOME"},
      {SDLK_END, "END"},
      {SDLK_PAGEUP, "PAGEUP"},
      {SDLK_PAGEDOWN, "PAGEDOWN"},
      {SDLK_PAUSE, "PAUSE"},
      {SDLK_RETURN, "RETURN"},
      {SDLK_KP_ENTER, "RETURN"},
      {SDLK_ESCAPE, "ESCAPE"},
      {SDLK_SPACE, "SPACE"},
      {SDLK_LSHIFT, "SHIFT"},
      {SDLK_RSHIFT, "SHIFT"},
      {SDLK_LCTRL, "CONTROL"},
      {SDLK_RCTRL, "CONTROL"},
      {SDLK_LALT, "KEY_ALT"},
      {SDLK_RALT, "KEY_ALT"},
      // Just outside the ranges, and keys the engine does not name.
      {SDLK_F13, "NONE"},
      {SDLK_KP_PLUS, "NONE"},
      {SDLK_TAB, "NONE"},
      {SDLK_BACKSPACE, "NONE"},
      {SDLK_LGUI, "NONE"},
      {SDLK_BACKQUOTE, "NONE"},
      {SDLK_SLASH, "NONE"},
      {SDLK_COLON, "NONE"},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(row.name, App::toString(framework::keyTypeOfSdlKey(row.code))) << row.code;
  }
  EXPECT_TRUE(framework::isCommandSdlKey(SDLK_LGUI));
  EXPECT_TRUE(framework::isCommandSdlKey(SDLK_RGUI));
  EXPECT_FALSE(framework::isCommandSdlKey(SDLK_LALT));
}

}  // namespace

}  // namespace vxtest
