#pragma once

// Turns SDL's input events into the input queue's records, as the window's event handlers
// do on the window's thread. Key repeats and keys pressed with a GUI (Command) key held are
// dropped; pressing a GUI key queues the release of every held key. Only the left mouse
// button is reported; while the mouse is captured, pointer records carry SDL's relative
// motion. A wheel event counts only by the sign of its vertical movement. Finger events
// carry positions in view pixels.

union SDL_Event;

namespace framework {

class InputQueue;

// Appends the records for one SDL event (none for events that are not input); viewWidth
// and viewHeight scale finger positions. Returns whether a record was appended.
bool queueSdlEvent(const SDL_Event& event, InputQueue& queue, bool mouseCaptured, int viewWidth,
                   int viewHeight);

}  // namespace framework
