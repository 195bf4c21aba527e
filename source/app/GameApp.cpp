// The game application: start-up of the game world, the frame, the mouse-wheel zoom and
// audio activation, and the two hooks through which the shell creates it.

#include "app/GameApp.h"

#include <sys/stat.h>

#include "framework/OSInterface.h"
#include "game/LuaResources.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "gr/Shader.h"
#include "io/FileInputStream.h"
#include "io/FileNotFoundException.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "scripting/GameLua.h"

// Written by the constructor and by orientationChanged from the context's orientation.
int gCurrentOrientation = 0;
// Read only by orientationChanged, which skips the call while it is null.
OrientationObserver* gOrientationObserver = nullptr;

namespace {

// The folder names framework::configure chooses; the constructor reads them.
lang::String s_datapath;
lang::String s_imagePath;
lang::String s_fontPath;
lang::String s_audioPath;
lang::String s_localizationPath;
lang::String s_levelPath;
lang::String s_scriptPath;
lang::String s_shaderPath;
lang::String s_deviceModel;

// The 2D shaders the OpenGL 2.0 back end compiles at start-up rather than on first use.
const char* const kPreloadedShaders[] = {"/2d-sprite-alpha-masked", "/2d-sprite",
                                         "/2d-sprite-alpha", "/2d-vertexcolor-alpha",
                                         "/2d-vertexcolor"};

// Bounds of every clamped zoom: clampZoom(150) gives 100 and clampZoom(0.001) gives 0.01.
const float kMinZoom = 0.01f;
const float kMaxZoom = 100.0f;

float clampZoom(float zoom) {
  return zoom < kMinZoom ? kMinZoom : (zoom > kMaxZoom ? kMaxZoom : zoom);
}

// Keeps the master volume in 0 .. 1: a step from 0.95 by 0.1 gives 1, not 1.05.
float clampVolume(float volume) {
  return volume < 0 ? 0 : (volume > 1 ? 1 : volume);
}

}  // namespace

namespace framework {

// The shell calls this before init, and the constructor reads the folder names it sets. The shader
// folder is the one fixed platform choice.
void configure(App::Configuration& config, OSInterface&) {
  config.fullscreen = false;
  config.showCursor = false;
  s_datapath = "data";
  s_imagePath = "images";
  s_fontPath = "fonts";
  s_audioPath = "audio";
  s_localizationPath = "localization";
  s_levelPath = "levels";
  s_scriptPath = "scripts";
  s_shaderPath = "shadersOSX";
  s_deviceModel = "osx";
  config.publisher = "Vantor";
  config.product = "Plumora";
}

// The shell's creation hook: the application it returns carries the context and OS interface it is
// given.
App* init(OSInterface* os, gr::Context* context) {
  return new GameApp(context, os);
}

}  // namespace framework

// The Lua state comes first because the resource manager is built on it. The orientation is read
// before any file is touched.
GameApp::GameApp(gr::Context* context, framework::OSInterface* os)
    : framework::App(os), m_context(context) {
  m_luaState = new lua::LuaState();
  m_resources = new game::LuaResources(m_luaState, context);
  gCurrentOrientation = context->orientation();

  // The data path must be set before requireDataFolder, which tests the folder that path("")
  // names.
  setDataPath(s_datapath);
  requireDataFolder();
  // Gets a trailing separator, so names appended to it land inside the shader folder.
  context->setShaderPath(path(s_shaderPath + "/"));
  m_resources->setPath(path(lang::String()));

  m_bundle = new io::FileBundle();
  try {
    // sm_fileBundle is assigned only after parseIndex returns, so an index that fails part-way is
    // never installed. Only lang::Exception falls back to direct files; any other error leaves the
    // constructor.
    m_bundle->parseIndex(path("bundleIndex.idx"), path(lang::String()));
    io::FileInputStream::sm_fileBundle = m_bundle;
  } catch (const lang::Exception&) {
    lang::Debug::printf("Can't find bundle, using files directly...\n");
  }

  // A failed start-up must not leave the file streams reading through a freed bundle.
  try {
    startGame(context);
  } catch (...) {
    uninstallBundle();
    throw;
  }
}

void GameApp::requireDataFolder() const {
  // Without it every later step fails on its first file, and the first failure the
  // start-up reports names a shader: say instead what is missing and what points to it.
  const lang::String folder = path(lang::String());
  // A failing stat rejects a missing path, and S_ISDIR also rejects a path that exists but is a
  // plain file.
  struct stat status;
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    lang::throwError(io::FileNotFoundException(
        lang::Format("Missing data folder \"{0}\": the game reads its files from there. "
                     "VX_RESOURCE_DIR names the folder that holds {1}/ (the program's own "
                     "folder when it is not set)",
                     folder, s_datapath)));
  }
}

// The script globals set below exist before any script file loads or the main script compiles, so
// those scripts can read them at load time.
void GameApp::startGame(gr::Context* context) {
  m_gameLua = new GameLua(this, m_resources->getResources(), m_luaState, context);
  m_gameLua->resetTimer();

  m_gameLua->setTable("res", *m_resources);
  m_gameLua->setString("imagePath", s_imagePath);
  m_gameLua->setString("fontPath", s_fontPath);
  m_gameLua->setString("audioPath", s_audioPath);
  m_gameLua->setString("localizationPath", s_localizationPath);
  m_gameLua->setString("levelPath", s_levelPath);
  m_gameLua->setString("scriptPath", s_scriptPath);
  m_gameLua->setString("deviceModel", s_deviceModel);
  m_gameLua->setBoolean("showCursor", false);
  m_gameLua->setBoolean("isHDVersion", false);

  GameFiles& files = m_gameLua->files();
  // starLimits.lua goes into the table "starTable". loadlist.lua is given an empty table name.
  files.loadLuaFile(s_scriptPath + "/starLimits.lua", "starTable", false, false);
  files.loadLuaFile(s_scriptPath + "/loadlist.lua", lang::String(), false, false);
  m_gameLua->compile(path(s_scriptPath + "/gamelogic.lua"));

  // A handler may queue further messages; they are delivered in the same pass.
  const lang::Array<lang::String>& messages = files.messages();
  for (int i = 0; i < messages.size(); ++i) {
    // The message is copied before the handler runs, since the handler may append to the array it
    // comes from. size() is read again on each pass, so appended messages are reached.
    const lang::String message = messages[i];
    files.onLoadLuaFileFail(message);
  }
  // Cleared only after every message, including those queued meanwhile, has gone to its handler.
  files.clearMessages();

  // Only the two shader-based back ends compile shaders here; other platforms skip the preload.
  if (context->platform() == gr::Context::PLATFORM_GLES2 ||
      context->platform() == gr::Context::PLATFORM_GL2) {
    // The context's shader cache keeps them; this reference is dropped again.
    for (const char* name : kPreloadedShaders) {
      lang::Ptr<gr::Shader> shader = context->createShader(path(s_shaderPath + name), 0);
    }
  }

  // Clears any key events that came in during start-up, so the first frame reports none of them.
  for (int key = 0; key <= KEY_LAST; ++key) {
    m_keyPressed[key] = false;
    m_keyReleased[key] = false;
  }
  // The scripts see kKeyCount default keys before the first frame input replaces them.
  m_gameLua->publishKeys(lang::Array<FrameInput::Key>(FrameInput::kKeyCount));

  m_gameLua->createAssets();

  game::Resources* resources = m_resources->getResources();
  resources->loadLocale("TEXTS_BASIC", "en_EN");
  resources->useLocale("en_EN");

  // Starts at full volume unless "settings" holds a numeric "volume". A stored value is passed on
  // unclamped; only changeVolume clamps.
  float volume = 1;
  if (m_gameLua->isTable("settings")) {
    const lua::LuaTable settings = m_gameLua->getTable("settings");
    if (settings.isNumber("volume")) {
      volume = settings.getNumber("volume");
    }
  }
  m_resources->setMasterVolume(volume);

  // These assignments come after the requests are applied, so smooth zooming and wheel simulation
  // asked for during start-up are overwritten. Zoom, maximum zoom and wheel zoom requests remain.
  // An elapsed time of -1 means no tween runs.
  applyGameRequests();
  m_tweenElapsed = -1;
  m_tweenDuration = -1;
  m_smoothZooming = true;
  m_gestures.reset();
  m_wheelSimulation = true;
}

// Clears the stream's bundle only when it is this application's. A bundle that something else
// installed is left alone, and calling this twice is harmless.
void GameApp::uninstallBundle() {
  if (io::FileInputStream::sm_fileBundle == m_bundle) {
    io::FileInputStream::sm_fileBundle = nullptr;
  }
}

// The bundle is uninstalled before its reference is dropped, so no stream can read through it
// afterwards.
GameApp::~GameApp() {
  uninstallBundle();
  m_resources = nullptr;
  m_gameLua = nullptr;
  m_luaState = nullptr;
  m_bundle = nullptr;
}

void GameApp::willTerminate() {
  m_gameLua->saveAtExit();
}

// Returns null for a null pointer or for any other App type.
GameApp* GameApp::of(framework::App* app) {
  return dynamic_cast<GameApp*>(app);
}

// Setting both values alike means the pair records no change.
void GameApp::setZoom(float zoom) {
  m_zoom = zoom;
  m_previousZoom = zoom;
}

// The previous value equals the new one, so takeFrameInput reports no wheel zoom change for a
// reset. Only later wheel, tween or pinch changes are reported.
void GameApp::resetMouseWheelZoom(float zoom) {
  m_mouseWheelZoom = zoom;
  m_previousMouseWheelZoom = zoom;
}

// --- The frame ---

void GameApp::update(float dt, gr::Context* context, int) {
  // Runs before gestures and input are taken, so this frame's tween step is part of its wheel zoom
  // change.
  runZoomTween(dt);
  // Three or more touches cancel every touch. The gesture machine also treats three or more as
  // none.
  if (touches().size() >= 3) {
    touchCancel();
  }
  UpdateMultitouch(dt);
  // Taken after the gesture step, so the gesture output and the pinch's zoom change go into this
  // frame.
  const FrameInput input = takeFrameInput(dt);
  handleVolumeKeys(input);

  {
    // The scene object's scope ends before present. Clear, update and draw all happen inside it.
    gr::Context::RenderScene scene(context);
    callGame([&] {
      m_gameLua->update(input);
      context->clear(uint32_t(m_gameLua->getBGColor()), true, true, true);
      m_gameLua->draw();
    });
  }
  context->present();
  context->statistics.reset();
  // Read after the frame: its scripts may have captured or released the mouse.
  framework::OSInterface* os = getOSInterface();
  // Receives the same input as update, plus whether the mouse is captured; the capture state is
  // false without an OS interface.
  m_gameLua->finishFrame(input, os && os->isMouseCaptured());
}

void GameApp::runZoomTween(float dt) {
  // No tween runs when smooth zooming is off or elapsed is -1.
  if (!m_smoothZooming || m_tweenElapsed <= -1) {
    return;
  }
  m_tweenElapsed += dt;
  // Example: start 1, target 2, duration 0.5, elapsed 0.25. Then u = -0.5 and u³ + 1 = 0.875,
  // giving 1.875.
  m_mouseWheelZoom = tweenEaseCubicOut(m_tweenElapsed, m_tweenStart, m_tweenTarget - m_tweenStart,
                                       m_tweenDuration);
  // Past the duration the tween stops and snaps exactly to its target, so easing round-off never
  // remains.
  if (m_tweenElapsed > m_tweenDuration) {
    m_tweenElapsed = -1;
    m_mouseWheelZoom = m_tweenTarget;
  }
  m_mouseWheelZoom = clampZoom(m_mouseWheelZoom);
}

// Everything here is taken rather than peeked: the pressed and released flags, cursor and gestures
// are reset after copying. Each event is reported in exactly one frame.
FrameInput GameApp::takeFrameInput(float dt) {
  FrameInput input;
  input.dt = dt;
  // The previous wheel zoom catches up here, so each change is reported once. Example: previous 1,
  // now 1.2, so the change is 0.2.
  if (m_mouseWheelZoom != m_previousMouseWheelZoom) {
    input.wheelZoomChange = m_mouseWheelZoom - m_previousMouseWheelZoom;
    m_previousMouseWheelZoom = m_mouseWheelZoom;
  }
  input.touches = touches();
  // KEY_LAST is kKeyCount - 1, so the loop fills every slot of the resized array.
  input.keys.resize(FrameInput::kKeyCount, FrameInput::Key());
  for (int key = 0; key <= KEY_LAST; ++key) {
    input.keys[key].pressed = m_keyPressed[key];
    input.keys[key].released = m_keyReleased[key];
    // Held comes from the live key state, while pressed and released come from events. A key
    // pressed and released within one frame reports both, with held false.
    input.keys[key].held = isKeyDown(KeyType(key));
    m_keyPressed[key] = false;
    m_keyReleased[key] = false;
  }
  input.cursor = m_cursor;
  m_cursor = FrameInput::Cursor();
  input.gestures = m_gestureOutput;
  m_gestureOutput = FrameInput::Gestures();
  input.audioActive = m_audioActive;
  return input;
}

// Each press steps 0.1. Both keys in one frame are applied up then down, so at volume 1 the result
// is 0.9, not 1.
void GameApp::handleVolumeKeys(const FrameInput& input) {
  static_assert(KEY_VOLUME_UP <= KEY_LAST && KEY_VOLUME_DOWN <= KEY_LAST,
                "the volume keys are among the keys of the frame input");
  if (input.keys[KEY_VOLUME_UP].pressed) {
    changeVolume(0.1f);
  }
  if (input.keys[KEY_VOLUME_DOWN].pressed) {
    changeVolume(-0.1f);
  }
}

// Requests are applied on both paths, and the exception is rethrown unchanged with its type.
template <class Call>
void GameApp::callGame(Call&& call) {
  try {
    call();
  } catch (...) {
    applyGameRequests();
    throw;
  }
  applyGameRequests();
}

// Only the requests the scripts actually set are applied; an unset field leaves the application's
// value alone.
void GameApp::applyGameRequests() {
  const AppRequests requests = m_gameLua->takeAppRequests();
  if (requests.zoom) {
    setZoom(*requests.zoom);
  }
  if (requests.maxZoom) {
    m_maxZoom = *requests.maxZoom;
  }
  if (requests.mouseWheelZoom) {
    resetMouseWheelZoom(*requests.mouseWheelZoom);
  }
  if (requests.smoothZooming) {
    m_smoothZooming = *requests.smoothZooming;
  }
  if (requests.wheelSimulation) {
    m_wheelSimulation = *requests.wheelSimulation;
  }
}

// The clamped value goes to the resource manager and to "settings".volume alike, so the settings
// saved at exit hold what is heard.
void GameApp::changeVolume(float step) {
  const float volume = clampVolume(m_resources->getMasterVolume() + step);
  m_resources->setMasterVolume(volume);
  m_gameLua->getTable("settings").setNumber("volume", volume);
}

// --- Input ---

void GameApp::keyDown(KeyType key) {
  // Keys outside 0 .. KEY_LAST are ignored rather than written past the arrays.
  if (int(key) >= 0 && int(key) <= KEY_LAST) {
    m_keyPressed[key] = true;
  }
}

void GameApp::keyUp(KeyType key) {
  if (int(key) >= 0 && int(key) <= KEY_LAST) {
    m_keyReleased[key] = true;
  }
}

// Only the last position of the frame remains.
void GameApp::mouseMove(int x, int y) {
  m_cursor.moved = true;
  m_cursor.x = x;
  m_cursor.y = y;
}

void GameApp::mouseWheel(int delta) {
  // The wheel event is flagged even when gesture controls take the wheel. In that case the wheel
  // delta is not recorded and the zoom stays.
  m_cursor.wheelEvent = true;
  if (m_gameLua && m_gameLua->isBoolean("g_usingGestureControls") &&
      m_gameLua->getBoolean("g_usingGestureControls")) {
    return;
  }
  // The step is 0.1 below zoom 1 and 0.2 from 1 on. Shift scales it by 0.05, giving 0.005 or 0.01.
  float step = m_mouseWheelZoom < 1 ? 0.1f : 0.2f;
  if (isKeyDown(KEY_SHIFT)) {
    step *= 0.05f;
  }
  if (m_smoothZooming) {
    m_previousMouseWheelZoom = m_mouseWheelZoom;
    // A wheel turn during a running tween, with the zoom between 0.6 and the maximum, moves the
    // target by half a step from the old target. The duration becomes 1 - elapsed: after 0.2 s it
    // is 0.8 s.
    if (m_tweenElapsed > -1 && m_mouseWheelZoom > 0.6f && m_mouseWheelZoom < m_maxZoom) {
      m_tweenTarget = clampZoom(m_tweenTarget + float(delta) * step * 0.5f);
      m_tweenStart = m_mouseWheelZoom;
      m_tweenDuration = 0.5f - m_tweenElapsed + 0.5f;
      m_tweenElapsed = 0;
    } else {
      // Otherwise a fresh 0.5 s tween starts from the current zoom toward a clamped target one
      // full step away.
      m_tweenTarget = clampZoom(m_mouseWheelZoom + float(delta) * step);
      m_tweenStart = m_mouseWheelZoom;
      m_tweenElapsed = 0;
      m_tweenDuration = 0.5f;
    }
  } else if (!isKeyDown(KEY_CONTROL)) {
    m_previousMouseWheelZoom = m_mouseWheelZoom;
    m_mouseWheelZoom += float(delta) * step;
  }
  m_cursor.wheel = delta;
}

// --- Activation ---

void GameApp::activate(bool active) {
  framework::App::activate(active);
  if (m_gameLua) {
    callGame([&] { m_gameLua->activate(active); });
  }
}

// The active flag is stored before anything can return, so the next frame input carries it.
bool GameApp::activateAudio(bool active) {
  m_audioActive = active;
  game::Resources* resources = m_resources->getResources();
  if (!active) {
    resources->stopAudioInput();
    resources->stopAudioOutput();
    return true;
  }
  // Audio output is on by default; only a boolean "settings".root.audioEnabled turns it off. Audio
  // input starts regardless of that setting.
  bool enabled = true;
  if (m_gameLua && m_gameLua->isTable("settings")) {
    const lua::LuaTable settings = m_gameLua->getTable("settings");
    if (settings.isTable("root")) {
      const lua::LuaTable root = settings.getTable("root");
      if (root.isBoolean("audioEnabled")) {
        enabled = root.getBoolean("audioEnabled");
      }
    }
  }
  bool result = true;
  // The result comes only from starting the output. Input start-up is not checked, and true is
  // returned when no output exists or it is disabled.
  if (enabled && resources->getAudioOutput()) {
    result = resources->startAudioOutput();
  }
  if (resources->getAudioInput()) {
    resources->startAudioInput();
  }
  return result;
}

// Re-reads the context's orientation rather than trusting a cached value.
void GameApp::orientationChanged() {
  gCurrentOrientation = m_context->orientation();
  if (gOrientationObserver) {
    gOrientationObserver->orientationChanged(gCurrentOrientation);
  }
}

// --- Trackpad gestures ---

void GameApp::UpdateMultitouch(float dt) {
  // Without an OS interface there is no full-screen test, so gestures do not advance.
  framework::OSInterface* os = getOSInterface();
  if (!os) {
    return;
  }
  // The pinch writes the new wheel zoom and its previous value through this struct into the
  // application's fields; the current zoom is read only as the pinch's starting scale.
  const TrackpadGestures::Zoom zoom = {m_zoom, m_mouseWheelZoom, m_previousMouseWheelZoom};
  m_gestures.update(dt, touches(), *os, m_gameLua->isTable("selectedQuib"), zoom, m_gestureOutput);
}

// --- Tweens ---

float GameApp::tweenEaseCubicOut(float t, float b, float c, float d) {
  // Eases from b at t = 0 to b + c at t = d. Example: t/d = 0.5 gives b + 0.875c.
  const float u = t / d - 1;
  return c * (u * u * u + 1) + b;
}

// Slow at both ends and reaches b + c/2 at t = d/2. Example: d = 2, t = 1 gives u = 1, then u =
// -1, so c/2 · (−1 + 2) + b.
float GameApp::tweenEaseCubicInOut(float t, float b, float c, float d) {
  float u = t / (d / 2);
  if (u < 1) {
    return c / 2 * u * u * u + b;
  }
  u -= 2;
  return c / 2 * (u * u * u + 2) + b;
}

namespace {

// The space of a point pair: p at its origin, q - p its first axis.
math::float3x4 pairSpace(const math::float3& p, const math::float3& q) {
  const math::float3 d = q - p;
  math::float3x4 space;
  // The first column is q - p, so the point (1, 0, 0) maps to q and the origin maps to p. The 2×2
  // block's determinant is dx² + dy².
  const float rows[3][4] = {{d.x, -d.y, 0, p.x}, {d.y, d.x, 0, p.y}, {d.z, d.z, 1, p.z}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      space(row, column) = rows[row][column];
    }
  }
  return space;
}

}  // namespace

math::float3x4 spaceConversionMatrix(const math::float3& a1, const math::float3& b1,
                                     const math::float3& a2, const math::float3& b2) {
  // Inverting the first space sends a1 to the origin and b1 to (1, 0, 0). The second space sends
  // those on to a2 and b2.
  return pairSpace(a2, b2) * pairSpace(a1, b1).inverse();
}
