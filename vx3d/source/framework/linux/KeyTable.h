#pragma once

// Which engine key an SDL key code stands for. Letters, digits (also on the keypad), the
// arrows, F1 to F12, the editing keys, Pause, Return, Escape, Space and the Shift, Control
// and Alt modifiers have keys of their own; every other key is KEY_NONE, so unnamed keys
// share one key-down flag.

#include "framework/App.h"

namespace framework {

// sdlKey is an SDL_Keycode.
App::KeyType keyTypeOfSdlKey(int sdlKey);

// Whether the key code is one of the two GUI keys, which play the part of Command: pressing
// one releases every held key.
bool isCommandSdlKey(int sdlKey);

}  // namespace framework
