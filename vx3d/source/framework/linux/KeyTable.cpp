/*
 * Maps SDL key codes to App keys with two tables: the contiguous ranges are tried first, then the
 * single pairs, and any code matching neither gives KEY_NONE. Keypad digits land on the same App
 * keys as the main digits.
 */
#include "framework/linux/KeyTable.h"

#include <SDL.h>

namespace framework {

namespace {

struct KeyRange {
  SDL_Keycode first;
  SDL_Keycode last;
  // A code between first and last maps to key plus its offset from first; e.g. SDLK_c is two past
  // SDLK_a and gives KEY_A + 2.
  App::KeyType key;  // the key of first; the range maps onto consecutive keys
};

// Ranges whose SDL codes and engine keys both run in step.
const KeyRange kRanges[] = {
    {SDLK_a, SDLK_z, App::KEY_A},
    {SDLK_0, SDLK_9, App::KEY_0},
    {SDLK_F1, SDLK_F12, App::KEY_F1},
    {SDLK_KP_1, SDLK_KP_9, App::KEY_1},
};

struct KeyPair {
  SDL_Keycode code;
  App::KeyType key;
};

// Keys that do not run in step with a range: left and right modifiers share one App key, Return
// and keypad Enter share KEY_RETURN, and keypad 0 is listed alone as it lies outside the KP_1 to
// KP_9 range.
const KeyPair kKeys[] = {
    {SDLK_RETURN, App::KEY_RETURN},
    {SDLK_KP_ENTER, App::KEY_RETURN},
    {SDLK_ESCAPE, App::KEY_ESCAPE},
    {SDLK_SPACE, App::KEY_SPACE},
    {SDLK_KP_0, App::KEY_0},
    {SDLK_UP, App::KEY_UP},
    {SDLK_DOWN, App::KEY_DOWN},
    {SDLK_LEFT, App::KEY_LEFT},
    {SDLK_RIGHT, App::KEY_RIGHT},
    {SDLK_INSERT, App::KEY_INSERT},
    {SDLK_DELETE, App::KEY_DELETE},
    {SDLK_HOME, App::KEY_HOME},
    {SDLK_END, App::KEY_END},
    {SDLK_PAGEUP, App::KEY_PAGEUP},
    {SDLK_PAGEDOWN, App::KEY_PAGEDOWN},
    {SDLK_PAUSE, App::KEY_PAUSE},
    {SDLK_LSHIFT, App::KEY_SHIFT},
    {SDLK_RSHIFT, App::KEY_SHIFT},
    {SDLK_LCTRL, App::KEY_CONTROL},
    {SDLK_RCTRL, App::KEY_CONTROL},
    {SDLK_LALT, App::KEY_ALT},
    {SDLK_RALT, App::KEY_ALT},
};

}  // namespace

App::KeyType keyTypeOfSdlKey(int sdlKey) {
  for (const KeyRange& range : kRanges) {
    if (sdlKey >= range.first && sdlKey <= range.last) {
      return App::KeyType(range.key + (sdlKey - range.first));
    }
  }
  for (const KeyPair& pair : kKeys) {
    if (pair.code == sdlKey) {
      return pair.key;
    }
  }
  return App::KEY_NONE;
}

bool isCommandSdlKey(int sdlKey) {
  return sdlKey == SDLK_LGUI || sdlKey == SDLK_RGUI;
}

}  // namespace framework
