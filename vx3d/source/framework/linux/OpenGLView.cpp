#include "framework/linux/OpenGLView.h"

#include <SDL.h>

#include "lang/Exception.h"
#include "lang/Format.h"

namespace framework {

OpenGLView* OpenGLView::sm_current = nullptr;

namespace {

lang::Exception sdlError(const char* pattern) {
  return lang::Exception(lang::Format(pattern, SDL_GetError()));
}

const char* const kOpenFailed = "Failed to open the OpenGL view: {0}";

}  // namespace

OpenGLView::OpenGLView(const lang::String& title, int width, int height, bool visible)
    : m_window(nullptr), m_glContext(nullptr), m_width(width), m_height(height) {
  // SDL counts subsystem initialisations, so every view takes and gives back its own.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    lang::throwError(sdlError(kOpenFailed));
  }
  // No version is asked for: the driver's legacy context is the newest compatibility
  // profile it has, which is what an OpenGL 2.0 renderer and a 1.x fallback both need.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  const Uint32 flags = SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              width, height, flags);
  if (m_window) {
    m_glContext = SDL_GL_CreateContext(m_window);
  }
  if (!m_glContext) {
    const lang::Exception failure = sdlError(kOpenFailed);
    if (m_window) {
      SDL_DestroyWindow(m_window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    lang::throwError(failure);
  }
  SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
  // Frames are paced by the shell's own clock: a swap interval cannot be relied on (a
  // virtual X server refuses it), so its failure is not an error.
  SDL_GL_SetSwapInterval(1);
  sm_current = this;
}

OpenGLView::~OpenGLView() {
  if (sm_current == this) {
    SDL_GL_MakeCurrent(m_window, nullptr);
    sm_current = nullptr;
  }
  SDL_GL_DeleteContext(m_glContext);
  SDL_DestroyWindow(m_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OpenGLView::makeCurrent() {
  if (SDL_GL_MakeCurrent(m_window, m_glContext) != 0) {
    lang::throwError(sdlError("Failed to make the OpenGL view current: {0}"));
  }
  sm_current = this;
}

void OpenGLView::present() {
  SDL_GL_SwapWindow(m_window);
}

void OpenGLView::presentCurrent() {
  if (sm_current) {
    sm_current->present();
  }
}

}  // namespace framework
