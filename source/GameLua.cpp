// Construction and destruction of the game object, its two keys and the confinement of
// script-given file names to their folders.

#include "GameLua.h"

#include <cstdio>
#include <cstring>

#include "AimStream.h"
#include "Compositor.h"
#include "FileCipher.h"
#include "GameLuaRecords.h"
#include "MaskedImage.h"
#include "Particles.h"
#include "gr/Context.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/WebViewLuaInterface.h"

namespace {

// True when the relative name stays inside its folder: its ".." segments never climb
// above the folder it starts in.
bool staysInside(const lang::String& name) {
  int depth = 0;
  int start = 0;
  const int length = name.length();
  for (int i = 0; i <= length; ++i) {
    if (i < length && name.charAt(i) != '/') {
      continue;
    }
    const int size = i - start;
    const char* segment = name.c_str() + start;
    if (size == 2 && segment[0] == '.' && segment[1] == '.') {
      if (--depth < 0) {
        return false;
      }
    } else if (size > 0 && !(size == 1 && segment[0] == '.')) {
      ++depth;
    }
    start = i + 1;
  }
  return true;
}

void checkConfined(const lang::String& name, const char* function) {
  const bool hasNul = std::strlen(name.c_str()) != size_t(name.length());
  const bool absolute = name.length() > 0 && name.charAt(0) == '/';
  if (hasNul || absolute || !staysInside(name)) {
    throw lua::LuaException(lang::Format("{0}: the file name '{1}' is outside its folder",
                                         lang::String(function), lang::String(name.c_str())));
  }
}

}  // namespace

GameLua::GameLua(framework::App* app, game::Resources* resources, lua::LuaState* state,
                 gr::Context* context)
    : lua::LuaObject(state),
      m_context(context),
      m_app(app),
      m_resources(resources),
      m_keyPressed(state),
      m_keyReleased(state),
      m_keyHold(state),
      m_cursor(state),
      m_multitouchSweep(state),
      m_multitouchZoom(state),
      m_objectsTable(state),
      m_clippedText(state),
      m_blockTable(state),
      m_editorTable(state) {
  // A malformed key setting ends start-up here, before any file is read with it.
  m_dataFileKey = cipher::configuredKey(cipher::DATA_FILE_KEY);
  m_saveFileKey = cipher::configuredKey(cipher::SAVE_FILE_KEY);

  registerApi();

  setNumber("screenWidth", float(context ? context->width() : 0));
  setNumber("screenHeight", float(context ? context->height() : 0));
  setTable("keyPressed", m_keyPressed);
  setTable("keyReleased", m_keyReleased);
  setTable("keyHold", m_keyHold);
  setTable("cursor", m_cursor);
  setTable("multitouchSweep", m_multitouchSweep);
  setTable("multitouchZoom", m_multitouchZoom);
  m_multitouchZoom.setNumber("zoomCoolingTime", -1);
  setTable("clippedText", m_clippedText);
  setTable("objects", m_objectsTable);

  m_world = new b2World(b2Vec2(0, 0));

  setTable("highscores", loadPersistentFile("highscores.lua"));
  setTable("settings", loadPersistentFile("settings.lua"));

  m_particles = new Particles();
}

GameLua::~GameLua() {
  m_workerThread = nullptr;
  // Each save is tried on its own: a failed settings save must not cost the high scores,
  // and nothing may leave a destructor.
  const char* const saves[][2] = {{"settings.lua", "settings"}, {"highscores.lua", "highscores"}};
  for (const auto& save : saves) {
    try {
      savePersistentLuaFile(save[0], save[1]);
    } catch (const lang::Throwable& e) {
      std::fprintf(stderr, "Saving %s failed: %s\n", save[0], e.getMessage().format().c_str());
    } catch (...) {
      std::fprintf(stderr, "Saving %s failed\n", save[0]);
    }
  }
  for (auto it = m_objects.getIterator(); it; ++it) {
    destroyObjectRecord(it.value());
  }
  m_objects.clear();
  delete m_world;
  m_world = nullptr;
  delete m_particles;
  m_particles = nullptr;
}

void GameLua::notAvailable(const char* name) {
  throw lua::LuaException(lang::Format("{0} is not available yet", lang::String(name)));
}

void GameLua::setDataRoot(const lang::String& folder) {
  m_dataRoot = folder;
}

lang::String GameLua::dataFilePath(const lang::String& name, const char* function) const {
  checkConfined(name, function);
  if (m_dataRoot.length() == 0) {
    return name;
  }
  return m_dataRoot + "/" + name;
}

const lang::String& GameLua::checkUserFileName(const lang::String& name,
                                               const char* function) const {
  checkConfined(name, function);
  return name;
}

// The drawing of the world replaces this when it lands.
void GameLua::draw() {}
