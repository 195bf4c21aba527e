#pragma once

// The view that shows the game: a window with an OpenGL context whose buffers are swapped
// when the graphics context finishes a frame. For the shell it also owns the frame clock,
// the input queue and the two locks that order a frame against the window's thread: the
// update lock (recursive) and the OpenGL lock, always taken in that order, before the
// input lock. Frames run on the clock's thread, which holds the OpenGL context while the
// clock runs; a resize is applied there too, at the next frame. Tests use the view alone
// to get a real OpenGL context. This layer is the only code that sees SDL, so the header
// names none of its types.

#include <atomic>
#include <mutex>

#include "framework/linux/FrameClock.h"
#include "framework/linux/InputQueue.h"
#include "lang/String.h"

struct SDL_Window;

namespace gr {
class Context;
}

namespace framework {

class OpenGLView {
 public:
  // What the view calls on the frame clock's thread, inside the update and OpenGL locks.
  class Controller {
   public:
    virtual ~Controller() {}
    // One frame after the queued input has been delivered.
    virtual void update() = 0;
    // The drawable's size changed to width by height since the last frame.
    virtual void reshape(int width, int height) = 0;
  };

  struct WindowOptions {
    // Position of the content area; negative places it where the system likes.
    int x;
    int y;
    int width;
    int height;
    bool visible;
    bool resizable;
    // Depth and stencil buffers; the game's window has neither (24-bit colour only).
    bool depthAndStencil;
  };

  // Opens a window of width by height pixels (hidden unless visible) with a double-buffered
  // OpenGL context that has depth and stencil buffers, and makes that context current.
  // Starts SDL's video part as startVideo does (VideoStart.h) when it is not running, with
  // no display required. Failure throws lang::Exception "Failed to open the OpenGL view: {0}"
  // with the reason: the display named that could not be reached, or SDL's.
  OpenGLView(const lang::String& title, int width, int height, bool visible);
  OpenGLView(const lang::String& title, const WindowOptions& options);
  // Stops the frame clock first.
  ~OpenGLView();

  OpenGLView(const OpenGLView&) = delete;
  OpenGLView& operator=(const OpenGLView&) = delete;

  // Size of the drawable in pixels when the view was made or last reshaped.
  int width() const { return m_width; }
  int height() const { return m_height; }
  // The drawable's size now, asked of SDL (window thread).
  void drawableSize(int& width, int& height) const;
  SDL_Window* window() const { return m_window; }

  // Makes this view's OpenGL context the calling thread's current one; failure throws
  // lang::Exception "Failed to make the OpenGL view current: {0}".
  void makeCurrent();
  // The calling thread lets go of the context, so that another thread can take it.
  void releaseCurrent();

  // Shows the finished frame (the buffer swap). The back buffer is undefined afterwards.
  void present();

  // The graphics context's present callback: presents the view whose context was made
  // current last, and does nothing when there is none.
  static void presentCurrent();

  void setController(Controller* controller) { m_controller = controller; }
  void setContext(gr::Context* context) { m_context = context; }
  gr::Context* context() const { return m_context; }

  std::recursive_mutex& updateLock() { return m_updateLock; }
  std::mutex& openGLLock() { return m_openGLLock; }
  InputQueue& inputQueue() { return m_inputQueue; }

  // Starts frames: unless the mouse is captured, queues a pointer move to where the
  // pointer is, so the game knows it before the first frame; activates the application
  // (inside the update lock); then starts the clock, which takes the OpenGL context. With
  // no application nothing happens.
  void startAnimation();
  // Stops the clock (which lets go of the context), then deactivates the application.
  void stopAnimation();
  bool isAnimating() const { return m_clock.running(); }
  // From inside a frame: no frame follows this one; stopAnimation on the window's thread
  // finishes the stop.
  void stopAnimationAfterThisFrame() { m_clock.requestStop(); }
  bool onFrameThread() const { return m_clock.onClockThread(); }
  long frames() const { return m_clock.frames(); }

  // One frame, as the clock runs it: locks, a pending resize, input delivery, the
  // controller's update.
  void updateGame();

  // The drawable's size changed to width by height (window thread): the next frame
  // applies it.
  void requestReshape(int width, int height);

  // Seconds between frames: the display's refresh interval, 1/60 when it is not known.
  double refreshInterval() const;

  // Full-screen views hide the pointer everywhere; windowed views everywhere except the
  // 15 x 15 square at the bottom-right corner (the resize grip).
  void setFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }
  bool isFullScreen() const { return m_fullScreen; }
  static bool cursorVisibleAt(int x, int y, int width, int height, bool fullScreen);
  // Shows or hides the pointer for a position in window coordinates.
  void updateCursor(int x, int y);

 private:
  void open(const lang::String& title, const WindowOptions& options);

  SDL_Window* m_window;
  void* m_glContext;
  std::atomic<int> m_width;
  std::atomic<int> m_height;
  Controller* m_controller;
  gr::Context* m_context;
  std::recursive_mutex m_updateLock;
  std::mutex m_openGLLock;
  InputQueue m_inputQueue;
  FrameClock m_clock;
  std::atomic<bool> m_reshapePending;
  std::atomic<int> m_pendingWidth;
  std::atomic<int> m_pendingHeight;
  bool m_fullScreen;

  static std::atomic<OpenGLView*> sm_current;
};

}  // namespace framework
