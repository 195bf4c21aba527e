#include "framework/linux/OpenGLView.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

#include "framework/App.h"
#include "framework/OSInterface.h"
#include "framework/linux/VideoStart.h"
#include "lang/AddressSanitizer.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace framework {

std::atomic<OpenGLView*> OpenGLView::sm_current(nullptr);

namespace {

lang::Exception sdlError(const char* pattern) {
  return lang::Exception(lang::Format(pattern, SDL_GetError()));
}

const char* const kOpenFailed = "Failed to open the OpenGL view: {0}";

#if VX_ADDRESS_SANITIZER
// A leak report names the module of each block it lists. The OpenGL driver (Mesa's window
// system part and its rasteriser) is unloaded when the last view closes, before the report,
// which would leave the driver's own blocks anonymous and unsuppressible; sanitizer builds
// keep it loaded to the end.
void keepDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libGLX_mesa"))) {
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}
#else
void keepDriverLoaded() {}
#endif

// The size of the corner where the pointer stays visible in a window.
const int kCursorCorner = 15;

}  // namespace

OpenGLView::OpenGLView(const lang::String& title, int width, int height, bool visible)
    : OpenGLView(title, WindowOptions{-1, -1, width, height, visible, false, true}) {}

OpenGLView::OpenGLView(const lang::String& title, const WindowOptions& options)
    : m_window(nullptr),
      m_glContext(nullptr),
      m_width(options.width),
      m_height(options.height),
      m_controller(nullptr),
      m_context(nullptr),
      m_reshapePending(false),
      m_pendingWidth(0),
      m_pendingHeight(0),
      m_fullScreen(false) {
  open(title, options);
}

void OpenGLView::open(const lang::String& title, const WindowOptions& options) {
  // SDL counts the initialisations of its video part, so every view takes and gives back its
  // own. A view alone (tests, benchmarks) opens on the display named, and without one on
  // whatever SDL has.
  const lang::String noVideo = startVideo(false);
  if (noVideo.length() > 0) {
    lang::throwError(lang::Exception(lang::Format(kOpenFailed, noVideo)));
  }
  // No version is asked for: the driver's legacy context is the newest compatibility
  // profile it has, which is what an OpenGL 2.0 renderer and a 1.x fallback both need.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthAndStencil ? 16 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.depthAndStencil ? 8 : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | (options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (options.resizable) {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  const int x = options.x < 0 ? int(SDL_WINDOWPOS_UNDEFINED) : options.x;
  const int y = options.y < 0 ? int(SDL_WINDOWPOS_UNDEFINED) : options.y;
  m_window = SDL_CreateWindow(title.c_str(), x, y, options.width, options.height, flags);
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
  keepDriverLoaded();
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(m_window, &width, &height);
  m_width = width;
  m_height = height;
  // Frames are paced by the frame clock: a swap interval cannot be relied on (a virtual X
  // server refuses it), so its failure is not an error.
  SDL_GL_SetSwapInterval(1);
  sm_current = this;
}

OpenGLView::~OpenGLView() {
  m_clock.stop();
  OpenGLView* self = this;
  if (sm_current.compare_exchange_strong(self, nullptr)) {
    SDL_GL_MakeCurrent(m_window, nullptr);
  }
  SDL_GL_DeleteContext(m_glContext);
  SDL_DestroyWindow(m_window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OpenGLView::drawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(m_window, &width, &height);
}

void OpenGLView::makeCurrent() {
  if (SDL_GL_MakeCurrent(m_window, m_glContext) != 0) {
    lang::throwError(sdlError("Failed to make the OpenGL view current: {0}"));
  }
  sm_current = this;
}

void OpenGLView::releaseCurrent() {
  SDL_GL_MakeCurrent(m_window, nullptr);
}

void OpenGLView::present() {
  SDL_GL_SwapWindow(m_window);
}

void OpenGLView::presentCurrent() {
  if (OpenGLView* view = sm_current) {
    view->present();
  }
}

void OpenGLView::requestReshape(int width, int height) {
  m_pendingWidth = width;
  m_pendingHeight = height;
  m_reshapePending = true;
}

double OpenGLView::refreshInterval() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(m_window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return 1.0 / mode.refresh_rate;
  }
  return 1.0 / 60;
}

void OpenGLView::startAnimation() {
  App* app = App::get();
  if (!app) {
    return;
  }
  OSInterface* os = app->getOSInterface();
  if (!(os && os->isMouseCaptured())) {
    int pointerX = 0;
    int pointerY = 0;
    int windowX = 0;
    int windowY = 0;
    SDL_GetGlobalMouseState(&pointerX, &pointerY);
    SDL_GetWindowPosition(m_window, &windowX, &windowY);
    m_inputQueue.append(MyEvent::MOUSE_MOVE, pointerX - windowX, pointerY - windowY);
  }
  {
    std::lock_guard<std::recursive_mutex> update(m_updateLock);
    app->activate(true);
    app->activateAudio(true);
  }
  if (m_clock.running()) {
    return;
  }
  // The window's thread lets go of the context; the clock's thread holds it while it runs.
  {
    std::lock_guard<std::mutex> openGL(m_openGLLock);
    releaseCurrent();
  }
  m_clock.start(
      refreshInterval(),
      [this] {
        std::lock_guard<std::mutex> openGL(m_openGLLock);
        try {
          makeCurrent();
        } catch (const lang::Throwable& e) {
          // Frames still run; the game's drawing then fails and reports itself.
          std::fprintf(stderr, "%s\n", e.getMessage().format().c_str());
        }
      },
      [this] { updateGame(); },
      [this] {
        std::lock_guard<std::mutex> openGL(m_openGLLock);
        releaseCurrent();
        // SDL keeps the current context per thread; a thread it did not start must free
        // that record itself.
        SDL_TLSCleanup();
      });
}

void OpenGLView::stopAnimation() {
  m_clock.stop();
  if (App* app = App::get()) {
    app->activate(false);
    app->activateAudio(false);
  }
}

void OpenGLView::updateGame() {
  std::lock_guard<std::recursive_mutex> update(m_updateLock);
  std::lock_guard<std::mutex> openGL(m_openGLLock);
  if (m_reshapePending.exchange(false)) {
    m_width = m_pendingWidth.load();
    m_height = m_pendingHeight.load();
    if (m_controller) {
      m_controller->reshape(m_width, m_height);
    }
  }
  m_inputQueue.deliver(App::get(), m_context);
  if (m_controller) {
    m_controller->update();
  }
}

bool OpenGLView::cursorVisibleAt(int x, int y, int width, int height, bool fullScreen) {
  return !fullScreen && x >= width - kCursorCorner && x < width && y >= height - kCursorCorner &&
         y < height;
}

void OpenGLView::updateCursor(int x, int y) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(m_window, &width, &height);
  SDL_ShowCursor(cursorVisibleAt(x, y, width, height, m_fullScreen) ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace framework
