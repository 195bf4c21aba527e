#pragma once

// The abstract application object. The shell makes exactly one (through the game's
// framework::init), drives it once per frame through update and feeds it input through
// the virtual handlers. The base keeps the key-down state, the active touches, a quit
// request and the data sub-folder; it is a process-wide singleton.

#include "framework/TouchEvent.h"
#include "gr/Context.h"
#include "io/PathName.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace framework {

class OSInterface;

class App {
 public:
  enum KeyType : int {
    KEY_NONE = 0,
    KEY_A,
    KEY_B,
    KEY_C,
    KEY_D,
    KEY_E,
    KEY_F,
    KEY_G,
    KEY_H,
    KEY_I,
    KEY_J,
    KEY_K,
    KEY_L,
    KEY_M,
    KEY_N,
    KEY_O,
    KEY_P,
    KEY_Q,
    KEY_R,
    KEY_S,
    KEY_T,
    KEY_U,
    KEY_V,
    KEY_W,
    KEY_X,
    KEY_Y,
    KEY_Z,
    KEY_PAGEDOWN,
    KEY_PAGEUP,
    KEY_HOME,
    KEY_END,
    KEY_INSERT,
    KEY_DELETE,
    KEY_RETURN,
    KEY_SHIFT,
    KEY_CONTROL,
    KEY_TAB,
    KEY_SPACE,
    KEY_BACKSPACE,
    KEY_PAUSE,
    KEY_ESCAPE,
    KEY_F1,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_UP,
    KEY_DOWN,
    KEY_LBUTTON,
    KEY_MBUTTON,
    KEY_RBUTTON,
    KEY_0,
    KEY_1,
    KEY_2,
    KEY_3,
    KEY_4,
    KEY_5,
    KEY_6,
    KEY_7,
    KEY_8,
    KEY_9,
    KEY_MULTIPLY,
    KEY_ADD,
    KEY_SUBTRACT,
    KEY_DIVIDE,
    KEY_LEFTSOFT,
    KEY_RIGHTSOFT,
    KEY_MIDDLE,
    KEY_ASTERISK,
    KEY_HASH,
    KEY_CLEAR,
    KEY_EDIT,
    KEY_SEND,
    KEY_VOLUME_UP,
    KEY_VOLUME_DOWN,
    KEY_GAMING_A,
    KEY_GAMING_B,
    KEY_BACK,
    KEY_MENU,
    KEY_ALT,
    KEY_DASH,
    KEY_ZOOM,
    KEY_COUNT
  };

  // Start-up settings: the shell fills one, the game's framework::configure adjusts it.
  class Configuration {
   public:
    Configuration();

    lang::String name;
    int width;
    int height;
    int bits;
    // When still true after framework::configure, the program goes full screen once
    // active.
    bool fullscreen;
    bool showCursor;
    bool depthbuffer;
    bool stencilbuffer;
    // Passed to the OS interface's captureMouse at start-up.
    bool captureMouse;
    int iconResourceID;
    const char** usedShaders;
    const char** usedParticles;
    int idleTime;
    bool debugMemoryAllocs;
    gr::Context::OrientationType orientation;
    lang::Array<gr::Context::OrientationType> autoOrientations;
    lang::String dbusInterface;
    int framerate;
    // First and second folder of the older per-user folder.
    lang::String publisher;
    lang::String product;
    // Renderers to try, in order; empty means OpenGL 2.0, then OpenGL 1.x.
    lang::Array<gr::Context::PlatformType> renderer;
    bool singleton;
  };

  // Most touches kept at once; a touch that begins while the table is full is dropped.
  static constexpr int MAX_TOUCHES = 32;

  // Registers the new object as the application. The OS interface is not owned.
  explicit App(OSInterface* os);
  virtual ~App();

  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // dt in seconds; mode 3 for a regular frame, 1 for the redraw after a resize.
  virtual void update(float dt, gr::Context* context, int mode) = 0;
  virtual void keyDown(KeyType key);
  virtual void keyUp(KeyType key);
  virtual void orientationChanged();
  virtual void resolutionChanged();
  virtual void mouseMove(int x, int y);
  virtual void motion(double x, double y);
  virtual void mouseWheel(int delta);
  virtual void touchBegan(const TouchEvent& touch);
  virtual void touchMoved(const TouchEvent& touch);
  virtual void touchEnded(const TouchEvent& touch);
  virtual void touchCancel();
  // Releases every key (without keyUp calls) and forgets the touches, either way.
  virtual void activate(bool active);
  virtual bool activateAudio(bool active);
  // The last step at exit, once frames have stopped and before the shell deletes the
  // application: the work whose failure the user must hear of (a game saves its files).
  // What it throws, the shell reports as a failure at exit. Does nothing by default.
  virtual void willTerminate();

  // The data path becomes this sub-folder of the default data path. Refused (io::IOException)
  // when absolute or when it climbs out of that folder.
  void setDataPath(const lang::String& path);
  const io::PathName& dataPath() const { return m_dataPath; }

  // The full path of a data file: default data path / data path / name. A name that is
  // absolute or climbs out of that folder is refused with io::IOException.
  lang::String path(const lang::String& name) const;

  OSInterface* getOSInterface() const { return m_os; }

  static App* get();
  static bool initialized();
  // Deletes the application and clears both per-user roots.
  static void deleteApp();

  // Keys outside 0..KEY_COUNT-1 are ignored (read as up).
  void setKeyDown(KeyType key, bool down);
  bool isKeyDown(KeyType key) const;

  void quit(int exitCode);
  bool quitRequested() const { return m_quit; }
  int exitCode() const { return m_exitCode; }

  const lang::Array<TouchEvent>& touches() const { return m_touches; }

  // The key's name ("A", "F1", "KEY_ZOOM"...), or "" outside the table.
  static const char* toString(KeyType key);
  // The key of a name, or KEY_NONE for an unknown name.
  static KeyType toKeyType(const char* name);

 private:
  OSInterface* m_os;
  io::PathName m_dataPath;
  bool m_keys[KEY_COUNT];
  bool m_quit;
  int m_exitCode;
  lang::Array<TouchEvent> m_touches;
};

// Names of the keys by KeyType value.
extern const char* const s_keysz[App::KEY_COUNT];

// Defined by the game: configure adjusts the start-up settings (and may ask the OS
// interface), init makes the application object once the graphics context exists; it may
// throw.
void configure(App::Configuration& config, OSInterface& os);
App* init(OSInterface* os, gr::Context* context);

}  // namespace framework
