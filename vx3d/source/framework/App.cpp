/*
 * Implements the base application. The constructor registers the object in global storage, and the
 * destructor clears that entry only if it still names this object. The default handlers keep the
 * key-down flags and the active touches. Data paths are joined under the OS interface's default
 * data path. Key names convert both ways through s_keysz, which is indexed by KeyType value.
 */
#include "framework/App.h"

#include <cstring>

#include "framework/OSInterface.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/IOException.h"
#include "io/RootedPath.h"
#include "lang/Format.h"
#include "lang/GlobalStorage.h"
#include "lang/throwError.h"

namespace framework {

// The order must match KeyType exactly: toString indexes this table by enum value, and toKeyType
// returns the index of the matching name.
const char* const s_keysz[App::KEY_COUNT] = {
    "NONE",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "PAGEDOWN",
    "PAGEUP",
    "HOME",
    "END",
    "INSERT",
    "DELETE",
    "RETURN",
    "SHIFT",
    "CONTROL",
    "TAB",
    "SPACE",
    "BACKSPACE",
    "PAUSE",
    "ESCAPE",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "LEFT",
    "RIGHT",
    "UP",
    "DOWN",
    "LBUTTON",
    "MBUTTON",
    "RBUTTON",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "MULTIPLY",
    "ADD",
    "SUBTRACT",
    "DIVIDE",
    "LEFTSOFT",
    "RIGHTSOFT",
    "MIDDLE",
    "ASTERISK",
    "HASH",
    "CLEAR",
    "EDIT",
    "SEND",
    "VOLUME_UP",
    "VOLUME_DOWN",
    "KEY_GAMING_A",
    "KEY_GAMING_B",
    "KEY_BACK",
    "KEY_MENU",
    "KEY_ALT",
    "DASH",
    "KEY_ZOOM",
};

namespace {

bool isValidKey(App::KeyType key) {
  // Rejects ints cast to KeyType outside the table, including KEY_COUNT itself, before they index
  // m_keys or s_keysz.
  return int(key) >= 0 && int(key) < App::KEY_COUNT;
}

// The index of the first active touch with the identity, or -1.
int findTouch(const lang::Array<TouchEvent>& touches, int id) {
  for (int i = 0; i < touches.size(); ++i) {
    // Returns the first match, so with a duplicated identity only the earliest entry is ever
    // updated or removed.
    if (touches[i].id == id) {
      return i;
    }
  }
  return -1;
}

}  // namespace

App::Configuration::Configuration()
    : width(0),
      height(0),
      bits(16),
      fullscreen(true),
      showCursor(true),
      depthbuffer(false),
      stencilbuffer(false),
      captureMouse(false),
      iconResourceID(0),
      usedShaders(nullptr),
      usedParticles(nullptr),
      idleTime(1),
      debugMemoryAllocs(false),
      orientation(gr::Context::ORIENTATION_NONE),
      framerate(60),
      singleton(false) {}

App::App(OSInterface* os) : m_os(os), m_quit(false), m_exitCode(0) {
  std::memset(m_keys, 0, sizeof(m_keys));
  // A second App replaces the first as the registered application.
  lang::GlobalStorage::sm_instance.application = this;
}

App::~App() {
  // The check means deleting an older App after a newer one registered leaves the newer one
  // registered.
  if (lang::GlobalStorage::sm_instance.application == this) {
    lang::GlobalStorage::sm_instance.application = nullptr;
  }
}

void App::keyDown(KeyType) {}

void App::keyUp(KeyType) {}

void App::orientationChanged() {}

void App::resolutionChanged() {}

void App::mouseMove(int, int) {}

void App::motion(double, double) {}

void App::mouseWheel(int) {}

void App::touchBegan(const TouchEvent& touch) {
  // A full table drops the new touch silently.
  if (m_touches.size() >= MAX_TOUCHES) {
    return;
  }
  m_touches.add(touch);
}

void App::touchMoved(const TouchEvent& touch) {
  const int index = findTouch(m_touches, touch.id);
  // Unknown identities, such as touches dropped while the table was full, are ignored here and in
  // touchEnded.
  if (index >= 0) {
    m_touches[index] = touch;
  }
}

void App::touchEnded(const TouchEvent& touch) {
  const int index = findTouch(m_touches, touch.id);
  if (index >= 0) {
    m_touches.remove(index);
  }
}

void App::touchCancel() {
  m_touches.clear();
}

void App::activate(bool) {
  std::memset(m_keys, 0, sizeof(m_keys));
  m_touches.clear();
}

bool App::activateAudio(bool) {
  return true;
}

void App::willTerminate() {}

void App::setDataPath(const lang::String& path) {
  // The path is checked before it is stored, so a refused path leaves the previous data path in
  // place.
  if (!io::isNameInsideRoot(path)) {
    lang::throwError(io::IOException(
        lang::Format("Invalid data path \"{0}\": it must stay inside the data folder", path)));
  }
  m_dataPath = io::PathName(path);
}

lang::String App::path(const lang::String& name) const {
  // Without an OS interface the root is the empty string.
  const lang::String root = m_os ? m_os->getDefaultDataPath() : lang::String();
  // The name is checked together with the data path, so it may climb out of the data
  // path but never out of the default data path; an absolute name stays absolute and is
  // refused.
  lang::String relative;
  // An empty name reads as first character 0, so it gets the data path prefix like any relative
  // name.
  const char first = name.length() > 0 ? name.charAt(0) : 0;
  if (first != '/' && first != '\\') {
    relative = m_dataPath.toString();
    // Example: data path "levels" and name "a.png" join to "levels/a.png" before being resolved
    // under the root. A name such as "/a.png" skips the data path.
    if (relative.length() > 0 && !relative.endsWith("/")) {
      relative.append("/", 1);
    }
  }
  relative += name;
  return io::pathUnderRoot(root, relative);
}

App* App::get() {
  return static_cast<App*>(lang::GlobalStorage::sm_instance.application);
}

bool App::initialized() {
  return get() != nullptr;
}

void App::deleteApp() {
  // Deleting through get runs the destructor, which unregisters the application. With none
  // registered, this deletes a null pointer, which does nothing.
  delete get();
  io::AppDataInputStream::setRootPath(lang::String());
  io::AppDataOutputStream::setRootPath(lang::String());
}

void App::setKeyDown(KeyType key, bool down) {
  if (isValidKey(key)) {
    m_keys[key] = down;
  }
}

bool App::isKeyDown(KeyType key) const {
  return isValidKey(key) && m_keys[key];
}

void App::quit(int exitCode) {
  // Only records the request. A later call replaces the exit code.
  m_quit = true;
  m_exitCode = exitCode;
}

const char* App::toString(KeyType key) {
  return isValidKey(key) ? s_keysz[key] : "";
}

App::KeyType App::toKeyType(const char* name) {
  // A linear search for an exact, case-sensitive match. A null or unknown name gives KEY_NONE, and
  // so does the name "NONE".
  if (name) {
    for (int i = 0; i < KEY_COUNT; ++i) {
      if (std::strcmp(s_keysz[i], name) == 0) {
        return KeyType(i);
      }
    }
  }
  return KEY_NONE;
}

}  // namespace framework
