#pragma once

// The view that shows the game: a window with an OpenGL 2.x context whose buffers are
// swapped when the graphics context finishes a frame. The shell builds its window, frame
// clock and input on it; tests use it to get a real OpenGL context. This layer is the
// only code that sees SDL, so the header names none of its types.

#include "lang/String.h"

struct SDL_Window;

namespace framework {

class OpenGLView {
 public:
  // Opens a window of width by height pixels (hidden unless visible) with a double-buffered
  // OpenGL context that has depth and stencil buffers, and makes that context current.
  // Failure throws lang::Exception "Failed to open the OpenGL view: {0}" with SDL's reason.
  OpenGLView(const lang::String& title, int width, int height, bool visible);
  ~OpenGLView();

  OpenGLView(const OpenGLView&) = delete;
  OpenGLView& operator=(const OpenGLView&) = delete;

  // Size of the drawable in pixels.
  int width() const { return m_width; }
  int height() const { return m_height; }

  // Makes this view's OpenGL context the calling thread's current one; failure throws
  // lang::Exception "Failed to make the OpenGL view current: {0}".
  void makeCurrent();

  // Shows the finished frame (the buffer swap). The back buffer is undefined afterwards.
  void present();

  // The graphics context's present callback: presents the view whose context was made
  // current last, and does nothing when there is none.
  static void presentCurrent();

 private:
  SDL_Window* m_window;
  void* m_glContext;
  int m_width;
  int m_height;

  static OpenGLView* sm_current;
};

}  // namespace framework
