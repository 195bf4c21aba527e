#include "framework/linux/VideoStart.h"

#include <SDL.h>

#include "lang/Format.h"

namespace framework {

namespace {

// A display the environment names and SDL's video driver that opens windows there.
struct NamedDisplay {
  const char* setting;
  const char* driver;
};

// In SDL's own order of trying them: X first, so that a Wayland session with X beside it
// shows the window where it did before.
const NamedDisplay kNamedDisplays[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};

const char* const kChooseDriver = "SDL_VIDEODRIVER names a video driver to use instead";

bool isSet(const char* name) {
  const char* value = SDL_getenv(name);
  return value && *value;
}

lang::String sdlReason() {
  return lang::String(SDL_GetError());
}

}  // namespace

lang::String startVideo(bool displayRequired) {
  const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (chosen && *chosen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      return lang::Format("Could not start the video driver SDL_VIDEODRIVER={0}: {1}",
                          lang::String(chosen), sdlReason())
          .format();
    }
    return lang::String();
  }
  lang::String drivers;
  lang::String displays;
  for (const NamedDisplay& display : kNamedDisplays) {
    if (!isSet(display.setting)) {
      continue;
    }
    if (drivers.length() > 0) {
      drivers += ",";
      displays += " or ";
    }
    drivers += display.driver;
    displays += lang::Format("{0}={1}", lang::String(display.setting),
                             lang::String(SDL_getenv(display.setting)))
                    .format();
  }
  if (drivers.length() == 0) {
    if (displayRequired) {
      return lang::Format(
                 "No display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY "
                 "is set ({0})",
                 lang::String(kChooseDriver))
          .format();
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? lang::String() : sdlReason();
  }
  // Overriding, as an empty SDL_VIDEODRIVER would otherwise stand; the hint goes again once
  // SDL has chosen, so that a driver the user chooses later is the one taken.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const lang::String reason = sdlReason();
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!started) {
    return lang::Format("Could not open the window on {0}: {1} ({2})", displays, reason,
                        lang::String(kChooseDriver))
        .format();
  }
  return lang::String();
}

}  // namespace framework
