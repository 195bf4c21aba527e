// Preloaded into a program by demo_bench (LD_PRELOAD): ends the process right after its
// first presented frame, so that the time from spawn to exit is its start-up to the first
// frame, with no shutdown after it. Both programs compared present through SDL.

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (real) {
    real(window);
  }
  _exit(real ? 0 : 3);
}
