#pragma once

// The start of SDL's video part on the display the environment names. Left to itself SDL
// settles on a driver without a window (its offscreen one) when no display it knows can be
// reached, and a program would run unseen, with no window to close.

#include "lang/String.h"

namespace framework {

// Starts SDL's video part, as SDL_InitSubSystem(SDL_INIT_VIDEO) does (SDL_QuitSubSystem gives
// it back), and returns an empty string; or returns why it could not, with SDL's reason:
// - a video driver the user chose (SDL_VIDEODRIVER, or SDL's hint) is taken as it is, and
//   one SDL cannot start is named;
// - otherwise only the drivers of the displays DISPLAY (X) and WAYLAND_DISPLAY (Wayland)
//   name are tried, X first, and the displays are named when none opens;
// - when neither is set, a display is required or SDL chooses as it will.
// Empty settings count as unset, as they do for SDL and X. Once video runs, a further start
// only counts it.
lang::String startVideo(bool displayRequired);

}  // namespace framework
