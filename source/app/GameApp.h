#pragma once

// The game application: the one framework::App of the program and the root of the game
// world. Its constructor builds the Lua state, the resource manager with its "res" table,
// the bundle index and the game object, loads the start-up scripts and compiles the main
// game script; each frame it runs the mouse-wheel zoom tween and the trackpad gestures,
// hands the game object the frame's input (time step, wheel zoom change, touches, keys,
// the mouse, the gestures and whether audio is active) and drives one update, clear, draw
// and present of it. Once started, it writes only one entry of the scripts' tables,
// "settings".volume: the volume keys change the master volume and store it there, for the
// settings saved at exit. The shell creates it through framework::init.
//
// The zoom state is the application's own: after each call into the game object it applies
// what the scripts asked for meanwhile (the game object's AppRequests).

#include "framework/App.h"
#include "io/FileBundle.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float3.h"
#include "math/std/float3x4.h"

#include "app/TrackpadGestures.h"
#include "game/LuaResources.h"
#include "lua/LuaState.h"
#include "scripting/FrameInput.h"
#include "scripting/GameLua.h"

// The context's orientation as last read, and an observer of its changes that nothing in
// this program sets.
class OrientationObserver {
 public:
  virtual ~OrientationObserver() {}
  virtual void orientationChanged(int orientation) = 0;
};
extern int gCurrentOrientation;
extern OrientationObserver* gOrientationObserver;

// The affine map from the space of the point pair (a1, b1) to that of (a2, b2): a1 goes
// to a2 and b1 to b2, the plane turned and scaled about them. With M(p, q) the matrix whose
// 3x3 part has the rows (dx, -dy, 0), (dy, dx, 0), (dz, dz, 1) for (dx, dy, dz) = q - p and
// whose translation is p, it is M(a2, b2) * inverse(M(a1, b1)). Like the rest of the math
// library it reports no error: a pair with no conversion (a1 and b1 alike in x and y, or a
// point that is not finite) gives elements that are not finite, which the caller tests with
// finite(). The game itself does not call it.
math::float3x4 spaceConversionMatrix(const math::float3& a1, const math::float3& b1,
                                     const math::float3& a2, const math::float3& b2);

class GameApp : public framework::App {
 public:
  // Keys the frame publishes to the scripts: 0 .. KEY_LAST.
  static const int KEY_LAST = FrameInput::kKeyCount - 1;

  GameApp(gr::Context* context, framework::OSInterface* os);
  // Releases the resources, the game object, the Lua state and the bundle. The game
  // object saves the settings and high scores unless the exit step did; a failure can
  // only go to standard error then.
  ~GameApp() override;

  // The game application behind an application pointer, or null when it is another one.
  static GameApp* of(framework::App* app);

  void update(float dt, gr::Context* context, int mode) override;
  void keyDown(KeyType key) override;
  void keyUp(KeyType key) override;
  void orientationChanged() override;
  void mouseMove(int x, int y) override;
  void mouseWheel(int delta) override;
  void activate(bool active) override;
  bool activateAudio(bool active) override;
  // Saves the settings and high scores (GameLua::saveAtExit); a failed save throws, for
  // the shell to report.
  void willTerminate() override;

  GameLua* getGameLua() const { return m_gameLua; }
  game::LuaResources* getLuaResources() const { return m_resources; }
  lua::LuaState* getLuaState() const { return m_luaState; }

  // Zoom state. The current zoom is the world scale as the scripts set it; the mouse-wheel
  // zoom is what the wheel, its tween and the pinch change, and each frame hands the game
  // object its change, which the game turns into the script field "zoomLevel".
  float zoom() const { return m_zoom; }
  float previousZoom() const { return m_previousZoom; }
  // Sets the current zoom and its previous value ("setWorldScale").
  void setZoom(float zoom);
  float mouseWheelZoom() const { return m_mouseWheelZoom; }
  float previousMouseWheelZoom() const { return m_previousMouseWheelZoom; }
  // Sets the mouse-wheel zoom and its previous value ("resetMouseWheelScale").
  void resetMouseWheelZoom(float zoom);
  float maxZoom() const { return m_maxZoom; }
  void setMaxZoom(float zoom) { m_maxZoom = zoom; }
  bool smoothZooming() const { return m_smoothZooming; }
  void setSmoothZooming(bool on) { m_smoothZooming = on; }
  bool wheelSimulation() const { return m_wheelSimulation; }
  // The last argument of activateAudio: the frame input tells the game object whether its
  // audio is active.
  bool audioActive() const { return m_audioActive; }
  // True while the zoom tween of the wheel runs.
  bool tweenRunning() const { return m_tweenElapsed > -1; }

  // One step of the trackpad gesture machine on the active touches; what the scripts are
  // to see goes with the next frame input.
  void UpdateMultitouch(float dt);
  // Sets the gesture machine's state from outside (TrackpadGestures::changeState).
  void ChangeMultitouchState(int state) { m_gestures.changeState(state); }
  const TrackpadGestures& gestures() const { return m_gestures; }

  static float tweenEaseCubicOut(float t, float b, float c, float d);
  static float tweenEaseCubicInOut(float t, float b, float c, float d);

 private:
  // Throws io::FileNotFoundException, naming the folder and the setting that places it,
  // when the data folder is not there.
  void requireDataFolder() const;
  // Start-up from the game object on (the constructor's steps after the bundle index).
  void startGame(gr::Context* context);
  // Stops the file streams from reading through this application's bundle.
  void uninstallBundle();
  void runZoomTween(float dt);
  // The frame's input; takes the keys' presses and releases, the wheel zoom change, the
  // mouse's events and the gestures' output, so the next frame's input starts after them.
  FrameInput takeFrameInput(float dt);
  void handleVolumeKeys(const FrameInput& input);
  void changeVolume(float step);
  // Calls into the game object, then applies what the scripts asked of the application
  // during the call, whether it returned or threw.
  template <class Call>
  void callGame(Call&& call);
  void applyGameRequests();

  float m_zoom = 1;
  float m_mouseWheelZoom = 1;
  // The wheel compares against it before the scripts call "setMaxWorldScale".
  float m_maxZoom = 100;
  float m_tweenStart = 0;
  float m_tweenTarget = 0;
  float m_tweenElapsed = -1;
  float m_tweenDuration = -1;
  bool m_smoothZooming = true;
  float m_previousZoom = 1;
  float m_previousMouseWheelZoom = 1;
  bool m_audioActive = false;
  bool m_wheelSimulation = true;
  TrackpadGestures m_gestures;
  lang::Ptr<io::FileBundle> m_bundle;
  lang::Ptr<lua::LuaState> m_luaState;
  lang::Ptr<GameLua> m_gameLua;
  gr::Context* m_context;
  lang::Ptr<game::LuaResources> m_resources;
  bool m_keyPressed[KEY_LAST + 1] = {};
  bool m_keyReleased[KEY_LAST + 1] = {};
  // The mouse's moves and wheel events and the gestures' output since the last frame
  // input.
  FrameInput::Cursor m_cursor;
  FrameInput::Gestures m_gestureOutput;
};
