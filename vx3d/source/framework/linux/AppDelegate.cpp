/*
 * Runs the Linux shell's life cycle on SDL. Start-up builds the window, the OS interface, the
 * configuration, the per-user folder, the graphics context and the application in a fixed order.
 * Then run waits on SDL events until a quit, a close or a failure, and tears everything down.
 * Frames run on the view's frame thread through update and reshape, and hand failures and stop
 * requests to the window's thread by storing them and pushing a registered SDL user event that
 * handleEvent acts on. Focus, minimizing and full-screen switches start and stop frames through
 * changeFrames.
 */
#include "framework/linux/AppDelegate.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "framework/linux/SdlInput.h"
#include "framework/linux/VideoStart.h"
#include "gr/gl/GL_createContext.h"
#include "gr/gl1/GL1_createContext.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Globals.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/System.h"
#include "pf/AlertBox.h"
#include "surface/GraphicsException.h"

namespace framework {

// The delegate that the static present forwards to. It is set just before the context is made, and
// teardown clears it only while it still points to that delegate.
std::atomic<AppDelegate*> AppDelegate::sm_running(nullptr);

namespace fs = std::filesystem;

namespace {

// One paragraph per failed renderer: {0} is the renderer's description, {1} the reason.
const char* const kRendererFailed = "{0} renderer not supported! Reason:\n{1}\n\n";
// Applied to the window once start-up has succeeded.
const int kMinimumWidth = 800;
const int kMinimumHeight = 600;

// Requests the frame thread sends to the window's thread.
enum Control { CONTROL_FRAME_FAILED = 1, CONTROL_STOP_UPDATE = 2 };

// Registered on the first call only, because the local static is initialised once. The frame
// thread's posts and the window thread's checks therefore compare against the same type.
Uint32 controlEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

int64_t wallClock() {
  return lang::System::currentTimeMicros();
}

lang::String messageOf(const lang::Throwable& e) {
  return e.getMessage().format();
}

// Runs call; when it throws, returns false with the message of what it threw, or the
// fallback for an exception that carries none.
template <class Call>
bool succeeds(Call&& call, lang::String& failure, const lang::String& fallback) {
  try {
    call();
    return true;
  } catch (const lang::Throwable& e) {
    failure = messageOf(e);
  } catch (const std::exception& e) {
    failure = lang::String(e.what());
  } catch (...) {
    failure = fallback;
  }
  return false;
}

// Whether path lies inside root (both resolved).
bool inside(const fs::path& path, const fs::path& root) {
  // With root /a/b, the path /a/b/c/f gives "c/f" (inside) and /a/x gives "../x" (outside). The
  // root itself gives "." and counts as inside; paths with no common base give an empty result and
  // count as outside.
  const fs::path relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

// Copies the older per-user folder. A link is followed only to a file inside the folder
// (as a copy of that file); links to folders or out of it are left behind.
void copyTree(const fs::path& from, const fs::path& to, const fs::path& root) {
  // These overloads throw filesystem_error on failure, which migrate catches.
  fs::create_directory(to);
  fs::permissions(to, fs::perms::owner_all, fs::perm_options::replace);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    // symlink_status keeps links out of the directory branch, so a link to a folder reaches only
    // the link branch, where just regular files are copied.
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      std::error_code error;
      // canonical resolves the whole chain of links; a dangling or unreadable link sets error and
      // is skipped.
      const fs::path resolved = fs::canonical(entry.path(), error);
      if (!error && inside(resolved, root) && fs::is_regular_file(resolved)) {
        // The target lies in a freshly emptied partial folder, so copy_file's default of failing
        // on an existing file does not arise.
        fs::copy_file(resolved, target);
      }
    } else if (fs::is_directory(status)) {
      copyTree(entry.path(), target, root);
    } else if (fs::is_regular_file(status)) {
      // Anything that is neither a link, a folder nor a regular file (a pipe or a socket) is not
      // copied.
      fs::copy_file(entry.path(), target);
    }
  }
}

// Copies into a temporary sibling first, so that a copy broken off halfway is never taken
// for a finished folder at the next start.
bool migrate(const fs::path& older, const fs::path& folder) {
  std::error_code error;
  // Resolved so that the links inside can be compared with it by inside(). A missing older folder
  // sets error and nothing is copied.
  const fs::path root = fs::canonical(older, error);
  if (error || !fs::is_directory(root)) {
    return false;
  }
  fs::path partial = folder;
  partial += ".partial";
  // Removes what an interrupted earlier copy left behind.
  fs::remove_all(partial, error);
  try {
    copyTree(root, partial, root);
    // Failures from copying, listing or renaming arrive as filesystem_error and leave no partial
    // folder. Exceptions of other kinds propagate.
    fs::rename(partial, folder);
    return true;
  } catch (const fs::filesystem_error&) {
    fs::remove_all(partial, error);
    return false;
  }
}

}  // namespace

AppDelegate::WindowRect AppDelegate::windowRectFor(int screenWidth, int screenHeight) {
  // On a 1920×1080 screen this gives x 192, y 108, width 1536 and height 864. A zero-sized screen
  // gives all zeros.
  return WindowRect{float(0.1 * screenWidth), float(0.1 * screenHeight), float(0.8 * screenWidth),
                    float(0.8 * screenHeight)};
}

float AppDelegate::frameStep(int64_t elapsedMicros) {
  // For example, 16667 µs gives about 0.0167 s, and 250000 µs is clamped to 0.1. A clock that goes
  // backwards gives 0.
  const float dt = float(elapsedMicros) * 1e-6f;
  if (dt < 0) {
    return 0;
  }
  return dt > 0.1f ? 0.1f : dt;
}

gr::Context* AppDelegate::createContext(App::Configuration& config,
                                        const Renderer (&renderers)[gr::Context::PLATFORM_COUNT],
                                        int width, int height, PresentCallback present) {
  // The default list is written into config, so the caller sees which renderers were tried.
  if (config.renderer.size() == 0) {
    config.renderer.add(gr::Context::PLATFORM_GL2);
    config.renderer.add(gr::Context::PLATFORM_GL1);
  }
  lang::String failures;
  for (int i = 0; i < config.renderer.size(); ++i) {
    const gr::Context::PlatformType type = config.renderer[i];
    try {
      // Checked before indexing. An unknown type or an empty slot throws into the same catch, so
      // it also gets a paragraph in the report.
      const bool known = type >= 0 && type < gr::Context::PLATFORM_COUNT;
      if (!known || !renderers[type]) {
        lang::throwError(lang::Exception(lang::Format("Not supported")));
      }
      // The first success returns at once and discards any earlier failures: with [GL2, GL1], a
      // failing GL2 followed by a working GL1 returns GL1's context.
      return renderers[type](width, height, config.orientation, present);
    } catch (const lang::Throwable& e) {
      failures +=
          lang::Format(kRendererFailed, gr::Context::getDescription(type), messageOf(e)).format();
    }
  }
  lang::throwError(gr::GraphicsException(lang::Format("{0}", failures)));
}

lang::String AppDelegate::choosePerUserFolder(const lang::String& dataHome,
                                              const lang::String& appId,
                                              const lang::String& publisher,
                                              const lang::String& product) {
  const fs::path folder = fs::path(dataHome.c_str()) / appId.c_str();
  std::error_code error;
  // The error_code overloads never throw. Migration is tried only while the new folder is missing
  // and both older names are given.
  if (!fs::exists(folder, error) && publisher.length() > 0 && product.length() > 0) {
    // Its result is ignored: after a failed copy, the folder is simply created empty below.
    migrate(fs::path(dataHome.c_str()) / publisher.c_str() / product.c_str(), folder);
  }
  if (!fs::exists(folder, error)) {
    fs::create_directories(folder, error);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  }
  // Returned even when creation failed.
  return lang::String(folder.string().c_str());
}

AppDelegate::AppDelegate(const Settings& settings)
    : m_settings(settings),
      m_clock(wallClock),
      m_oldtime(0),
      m_app(nullptr),
      m_os(nullptr),
      m_view(nullptr),
      m_videoStarted(false),
      m_isInFullScreenMode(false),
      m_isMiniaturized(false),
      m_isActive(false),
      m_isPausedForTransition(false),
      m_goFullScreenAfterActive(false),
      m_activatedOnce(false),
      m_windowedWidth(0),
      m_windowedHeight(0),
      m_terminateRequested(false),
      m_frameFailed(false),
      m_shutdownDone(false),
      m_shuttingDown(false),
      m_exitStatus(0) {
  // Every slot starts empty, so only the two OpenGL types are supported unless setRenderer adds
  // more.
  for (Renderer& renderer : m_renderers) {
    renderer = nullptr;
  }
  m_renderers[gr::Context::PLATFORM_GL2] = gr::GL_createContext;
  m_renderers[gr::Context::PLATFORM_GL1] = gr::GL1_createContext;
}

AppDelegate::~AppDelegate() {
  // Covers a delegate destroyed without run or shutdown.
  if (!m_shutdownDone) {
    teardown();
  }
  // The window is deleted in teardown before SDL's video subsystem is shut down, and only a
  // subsystem started here is shut down.
  if (m_videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void AppDelegate::setClock(Clock clock) {
  // A null clock restores the wall clock.
  m_clock = clock ? clock : wallClock;
}

void AppDelegate::setRenderer(gr::Context::PlatformType type, Renderer renderer) {
  // Types outside the table are ignored.
  if (type >= 0 && type < gr::Context::PLATFORM_COUNT) {
    m_renderers[type] = renderer;
  }
}

void AppDelegate::attach(gr::Context* context, App* app) {
  // Frames then run with no view. update still waits until the context reports ready.
  m_context = context;
  m_app = app;
}

int AppDelegate::run() {
  if (!applicationDidFinishLaunching()) {
    // A failed start-up skips the event loop; the status is 1.
    return m_exitStatus;
  }
  // A program is active when it starts; focus changes later pause and resume it.
  applicationDidBecomeActive();
  SDL_Event event;
  // SDL_WaitEvent returns 0 on error, which ends the loop as a quit does.
  while (SDL_WaitEvent(&event)) {
    if (!handleEvent(event)) {
      break;
    }
  }
  applicationWillTerminate();
  return m_exitStatus;
}

void AppDelegate::openWindow(int screenWidth, int screenHeight) {
  const WindowRect rect = windowRectFor(screenWidth, screenHeight);
  const OpenGLView::WindowOptions options{
      int(rect.x), int(rect.y), int(rect.width), int(rect.height), false, true, false};
  m_view = new OpenGLView(m_settings.windowTitle, options);
  m_view->setController(this);
  m_view->setFullScreen(false);
}

void AppDelegate::chooseFolders() {
  // Always set. The per-user roots are set only when dataHome is given.
  m_os->setDefaultDataPath(m_settings.resourceFolder.c_str());
  if (m_settings.dataHome.length() == 0) {
    return;
  }
  // Reads the configured publisher and product, so this must run after the game's configure hook.
  const lang::String folder = choosePerUserFolder(m_settings.dataHome, m_settings.appId,
                                                  m_config.publisher, m_config.product);
  io::AppDataInputStream::setRootPath(folder);
  io::AppDataOutputStream::setRootPath(folder);
}

bool AppDelegate::applicationDidFinishLaunching() {
  lang::Debug::printf("applicationDidFinishLaunching\n");
  try {
    // Without a display the program would run unseen, with no window to close.
    const lang::String noVideo = startVideo(true);
    if (noVideo.length() > 0) {
      lang::throwError(lang::Exception(lang::Format("{0}", noVideo)));
    }
    m_videoStarted = true;
    // The main screen is SDL's display 0; without one its frame is all zero.
    SDL_Rect screen{0, 0, 0, 0};
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayBounds(0, &screen) != 0) {
      // A failed query may leave screen partly written, so it is reset to zero.
      screen = SDL_Rect{0, 0, 0, 0};
    }
    openWindow(screen.w, screen.h);
    // Made after the window, because the OS interface acts on this delegate's view.
    m_os = new LinuxOSInterface(this);
    const WindowRect rect = windowRectFor(screen.w, screen.h);
    // Defaults written before the configure hook, so the game may override any of them.
    m_config.width = int(rect.width);
    m_config.height = int(rect.height);
    m_config.fullscreen = false;
    m_config.orientation = gr::Context::ORIENTATION_NONE;
    m_settings.configure(m_config, *m_os);
    chooseFolders();
    // Its result is ignored: a refusal keeps the previous capture state.
    m_os->captureMouse(m_config.captureMouse);
    // Set before the context is made, so the present callback reaches this delegate from the
    // moment the context exists.
    sm_running = this;
    // The context gets the window's size, while the native size set below is the whole screen's.
    m_context = createContext(m_config, m_renderers, m_config.width, m_config.height, present);
    m_view->setContext(m_context);
    hgr::DefaultResourceManager::set(new hgr::DefaultResourceManager(m_context));
    m_context->setNativeSize(screen.w, screen.h);
    // The game is created last, when the OS interface, the context and the resource manager all
    // exist.
    m_app = m_settings.init(m_os, m_context);
    SDL_SetWindowMinimumSize(m_view->window(), kMinimumWidth, kMinimumHeight);
    SDL_ShowWindow(m_view->window());
    SDL_RaiseWindow(m_view->window());
    if (m_config.fullscreen) {
      // Full screen waits for the first activation, which run performs right after start-up.
      m_goFullScreenAfterActive = true;
    }
    return true;
  } catch (const lang::Throwable& e) {
    lang::Debug::printf("Exception while initializing: %s\n", messageOf(e).c_str());
    showError("Error while initializing", messageOf(e));
  } catch (const std::exception& e) {
    showError("Error while initializing", lang::String(e.what()));
  }
  // Nothing started stays behind: no frame clock ever ran, and the window closes now.
  teardown();
  m_exitStatus = 1;
  return false;
}

void AppDelegate::showError(const char* title, const lang::String& message) {
  // An alert that cannot be shown writes its title and text to standard error itself.
  lang::Ptr<pf::AlertBox> alert = new pf::AlertBox();
  alert->show(lang::String(title), message, 0, nullptr);
}

bool AppDelegate::updatesAllowed() const {
  // True when there is no OS interface, as with attach, or when the user has not disabled updates.
  return !(m_os && m_os->userDisabledUpdate());
}

void AppDelegate::applicationWillTerminate() {
  if (m_shutdownDone) {
    return;
  }
  // Set first, so that a failure while stopping frames is reported directly rather than posted to
  // an event loop that has already ended.
  m_shuttingDown = true;
  lang::Debug::printf("applicationWillTerminate\n");
  // A minimised window has already stopped its frames.
  if (updatesAllowed() && !m_isMiniaturized) {
    stopUpdate();
  }
  teardown();
}

void AppDelegate::deleteApplication() {
  // A game saves its files in its exit step: a failure there is a failure at exit, as a
  // failed pause is. The application goes either way.
  lang::String failure;
  // Uses the global application rather than m_app, so an application attached without start-up is
  // handled the same way.
  if (!succeeds([] { App::get()->willTerminate(); }, failure, "Unknown exception at exit")) {
    reportExitFailure(failure);
  }
  App::deleteApp();
  m_app = nullptr;
}

void AppDelegate::teardown() {
  m_shuttingDown = true;
  if (m_view) {
    // The application's and the context's OpenGL objects go on this thread.
    if (m_view->isAnimating()) {
      // Stops the frame thread before the context and the application go.
      changeFrames(false);
    }
    // The lock is held only while the context is made current. A failure is printed and the
    // teardown goes on.
    std::lock_guard<std::mutex> openGL(m_view->openGLLock());
    try {
      m_view->makeCurrent();
    } catch (const lang::Throwable& e) {
      std::fprintf(stderr, "%s\n", messageOf(e).c_str());
    }
  }
  if (App::initialized()) {
    deleteApplication();
  }
  if (m_context) {
    // Global scene objects are cleaned up only when a context existed; clearing m_context releases
    // this reference.
    hgr::Globals::cleanup();
    m_context = nullptr;
  }
  // The OS interface is deleted after the application and before the window.
  delete m_os;
  m_os = nullptr;
  m_config = App::Configuration();
  delete m_view;
  m_view = nullptr;
  AppDelegate* self = this;
  // Clears the running delegate only if it is this one; any other registered delegate stays.
  sm_running.compare_exchange_strong(self, nullptr);
  // The destructor and applicationWillTerminate check this flag, so the teardown never runs twice.
  m_shutdownDone = true;
}

void AppDelegate::applicationDidBecomeActive() {
  lang::Debug::printf("applicationDidBecomeActive\n");
  m_isActive = true;
  if (updatesAllowed() && !m_isMiniaturized) {
    startUpdate();
  }
  // Set before the pending switch, because goFullScreen would otherwise defer the request again.
  m_activatedOnce = true;
  if (m_goFullScreenAfterActive) {
    m_goFullScreenAfterActive = false;
    goFullScreen(true);
  }
}

void AppDelegate::applicationWillResignActive() {
  lang::Debug::printf("applicationWillResignActive\n");
  m_isActive = false;
  if (updatesAllowed() && !m_isMiniaturized) {
    stopUpdate();
  }
}

void AppDelegate::windowWillMiniaturize() {
  m_isMiniaturized = true;
  if (updatesAllowed()) {
    stopUpdate();
  }
}

void AppDelegate::windowDidDeminiaturize() {
  m_isMiniaturized = false;
  if (updatesAllowed()) {
    startUpdate();
  }
}

void AppDelegate::startUpdate() {
  lang::Debug::printf("startUpdate\n");
  // Restarts the frame clock, so after a 5 s pause the first step measures from now rather than
  // being clamped to 0.1 s.
  m_oldtime = m_clock();
  if (m_view) {
    changeFrames(true);
  }
}

void AppDelegate::stopUpdate() {
  lang::Debug::printf("stopUpdate\n");
  if (!m_view) {
    return;
  }
  // The frame clock cannot wait for itself: a game that stops updates from its frame gets
  // no further frame, and the window's thread finishes the stop.
  if (m_view->onFrameThread()) {
    // The view stops after the current frame, and the posted event makes the window's thread call
    // changeFrames(false).
    m_view->stopAnimationAfterThisFrame();
    postControl(CONTROL_STOP_UPDATE);
    return;
  }
  changeFrames(false);
}

void AppDelegate::changeFrames(bool start) {
  lang::String failure;
  const auto change = [&] {
    if (start) {
      m_view->startAnimation();
    } else {
      m_view->stopAnimation();
    }
  };
  // An unknown exception reports an empty message.
  if (!succeeds(change, failure, lang::String())) {
    reportActivationFailure(failure);
  }
}

void AppDelegate::reportActivationFailure(const lang::String& message) {
  // Before shutdown, the event loop shows the failure and ends with status 1. After shutdown has
  // begun, the loop no longer runs, so the failure is reported here.
  if (!m_shuttingDown) {
    reportFrameFailure(message);
    return;
  }
  reportExitFailure(message);
}

void AppDelegate::reportExitFailure(const lang::String& message) {
  // One alert per run: a failure already shown leaves this one to standard error.
  if (m_exitStatus == 0) {
    showError("Error!", message);
  } else {
    std::fprintf(stderr, "Error!: %s\n", message.c_str());
  }
  // Whether or not an alert was shown, the exit status becomes 1.
  m_exitStatus = 1;
}

void AppDelegate::postControl(int code) {
  // Without SDL's event subsystem, as in tests, the request is dropped.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) {
    return;
  }
  SDL_Event event;
  SDL_zero(event);
  event.type = controlEventType();
  event.user.code = code;
  // SDL_PushEvent may be called from any thread, so the frame thread may post here. The result is
  // not checked.
  SDL_PushEvent(&event);
}

void AppDelegate::terminate() {
  // The flag alone stops further game frames, even when no quit event can be pushed.
  m_terminateRequested = true;
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }
}

void AppDelegate::update() {
  const int64_t now = m_clock();
  // The clock moves on before the early returns, so skipped frames do not pile up into the next
  // step.
  const int64_t elapsed = now - m_oldtime;
  m_oldtime = now;
  if (m_terminateRequested || m_frameFailed || !m_context || !m_context->ready()) {
    return;
  }
  try {
    const float dt = frameStep(elapsed);
    // The context's clock advances even during a full-screen switch, when the game is given a step
    // of 0.
    m_context->setTime(m_context->time() + dt);
    App* app = App::get();
    if (!app) {
      return;
    }
    app->update(m_isPausedForTransition ? 0.0f : dt, m_context, 3);
    if (app->quitRequested()) {
      terminate();
    }
  } catch (const lang::Throwable& e) {
    lang::Debug::printf("Exception from game: %s\n", messageOf(e).c_str());
    reportFrameFailure(messageOf(e));
  } catch (...) {
    lang::Debug::printf("Unknown exception from game!\n");
    reportFrameFailure(lang::String());
  }
}

void AppDelegate::reportFrameFailure(const lang::String& message) {
  {
    // The message is stored under the lock before the flag and the post, so the window's thread
    // reads it complete.
    std::lock_guard<std::mutex> lock(m_frameFailureLock);
    m_frameFailure = message;
  }
  // From now on, update and reshape do nothing.
  m_frameFailed = true;
  postControl(CONTROL_FRAME_FAILED);
}

void AppDelegate::reshape(int width, int height) {
  if (!m_context || m_frameFailed) {
    return;
  }
  // A repeated size, such as 1536×864 twice, neither resets the context nor redraws.
  if (width == m_context->width() && height == m_context->height()) {
    return;
  }
  try {
    m_context->reset(width, height);
    if (App* app = App::get()) {
      app->resolutionChanged();
      app->update(0, m_context, 1);
    }
  } catch (const lang::Throwable& e) {
    reportFrameFailure(messageOf(e));
  } catch (...) {
    reportFrameFailure(lang::String());
  }
}

void AppDelegate::flushBuffer() {
  if (m_view) {
    m_view->present();
  }
}

void AppDelegate::present() {
  // Does nothing when no delegate is running.
  if (AppDelegate* delegate = sm_running) {
    delegate->flushBuffer();
  }
}

void AppDelegate::goFullScreen(bool) {
  // Before the first activation, the request is only recorded; the activation carries it out.
  if (!m_activatedOnce) {
    m_goFullScreenAfterActive = true;
    return;
  }
  if (m_isInFullScreenMode || !m_view) {
    return;
  }
  windowWillEnterFullScreen();
  // The windowed size is saved before the switch so that goWindow can restore it.
  SDL_GetWindowSize(m_view->window(), &m_windowedWidth, &m_windowedHeight);
  SDL_SetWindowFullscreen(m_view->window(), SDL_WINDOW_FULLSCREEN_DESKTOP);
  m_isInFullScreenMode = true;
  windowDidEnterFullScreen();
}

void AppDelegate::goWindowed(float width, float height, bool) {
  if (!m_activatedOnce) {
    // Cancels a full-screen switch that is still waiting for the first activation.
    m_goFullScreenAfterActive = false;
    return;
  }
  if (!m_isInFullScreenMode || !m_view) {
    return;
  }
  windowWillExitFullScreen();
  SDL_SetWindowFullscreen(m_view->window(), 0);
  m_isInFullScreenMode = false;
  // Without a window manager nobody else gives the window its old size back.
  if (width > 0 && height > 0) {
    SDL_SetWindowSize(m_view->window(), int(width), int(height));
  } else {
    SDL_SetWindowSize(m_view->window(), m_windowedWidth, m_windowedHeight);
  }
  windowDidExitFullScreen();
}

void AppDelegate::goWindow(bool start) {
  goWindowed(-1, -1, start);
}

void AppDelegate::toggleFullScreen() {
  if (m_isInFullScreenMode) {
    goWindow(true);
  } else {
    goFullScreen(true);
  }
}

void AppDelegate::windowDidEnterFullScreen() {
  m_isInFullScreenMode = true;
  m_isPausedForTransition = false;
  if (m_view) {
    m_view->setFullScreen(true);
  }
}

void AppDelegate::windowDidExitFullScreen() {
  m_isInFullScreenMode = false;
  m_isPausedForTransition = false;
  if (m_view) {
    m_view->setFullScreen(false);
    // The context follows the window's new size at the next frame.
    int width = 0;
    int height = 0;
    m_view->drawableSize(width, height);
    m_view->requestReshape(width, height);
  }
}

bool AppDelegate::handleEvent(const SDL_Event& event) {
  // A quit pushed by terminate or by SDL ends the loop.
  if (event.type == SDL_QUIT) {
    return false;
  }
  if (event.type == controlEventType()) {
    // Any other control code is a stored frame failure: its message is shown and the loop ends
    // with status 1.
    if (event.user.code == CONTROL_STOP_UPDATE) {
      if (m_view) {
        changeFrames(false);
      }
      return true;
    }
    lang::String message;
    {
      std::lock_guard<std::mutex> lock(m_frameFailureLock);
      message = m_frameFailure;
    }
    showError("Error!", message);
    m_exitStatus = 1;
    return false;
  }
  // Posted by the OS interface's setFullscreen; a nonzero code means full screen.
  if (event.type == LinuxOSInterface::fullscreenEventType()) {
    if (event.user.code) {
      goFullScreenAndStart();
    } else {
      goWindowAndStart();
    }
    return true;
  }
  if (!m_view) {
    return true;
  }
  if (event.type == SDL_WINDOWEVENT) {
    // Events of other windows are ignored.
    if (event.window.windowID != SDL_GetWindowID(m_view->window())) {
      return true;
    }
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        return false;
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int width = 0;
        int height = 0;
        m_view->drawableSize(width, height);
        m_view->requestReshape(width, height);
        break;
      }
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The m_isActive checks keep repeated focus events from starting or stopping frames twice.
        if (!m_isActive) {
          applicationDidBecomeActive();
        }
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        if (m_isActive) {
          applicationWillResignActive();
        }
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        windowWillMiniaturize();
        break;
      case SDL_WINDOWEVENT_RESTORED:
        // Restoring from a maximised state also sends this event, so only a minimised window
        // resumes frames.
        if (m_isMiniaturized) {
          windowDidDeminiaturize();
        }
        break;
      default:
        break;
    }
    return true;
  }
  if (event.type == SDL_MOUSEMOTION) {
    m_view->updateCursor(event.motion.x, event.motion.y);
  }
  // Every remaining event goes to the view's input queue, together with the capture state and the
  // view's size.
  queueSdlEvent(event, m_view->inputQueue(), m_os && m_os->isMouseCaptured(), m_view->width(),
                m_view->height());
  return true;
}

}  // namespace framework
