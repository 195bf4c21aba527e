// Construction and destruction of the game object, its two keys, the confinement of
// script-given file names to their folders, and what the game object hands on from its
// physics world: the world's reads for the drawing and the aiming stream after a
// prediction.

#include "scripting/GameLua.h"

#include <cstdio>
#include <cstring>

#include "drawing/AimStream.h"
#include "drawing/Compositor.h"
#include "drawing/MaskedImage.h"
#include "drawing/Particles.h"
#include "framework/App.h"
#include "gr/Context.h"
#include "hgr/RootedPath.h"
#include "lang/Format.h"
#include "levels/FileCipher.h"
#include "lua/LuaException.h"
#include "lua/WebViewLuaInterface.h"
#include "pf/LocalNotifications.h"
#include "pf/VideoPlayer.h"
#include "scripting/GameLuaRecords.h"
#include "world/PhysicsWorld.h"

namespace {

void checkConfined(const lang::String& name, const char* function) {
  // A NUL byte would end the name early at the file system, naming another file.
  const bool hasNul = std::strlen(name.c_str()) != size_t(name.length());
  if (hasNul || !hgr::isNameInsideRoot(name)) {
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
      m_clippedText(state),
      m_blockTable(state),
      m_editorTable(state),
      m_physics(new PhysicsWorld(*this, resources, m_blockTable, [this] { return m_editing; })) {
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
  setTable("objects", m_physics->objectsTable());

  // Without a destructor run, a failure below must free what was made before it.
  try {
    setTable("highscores", loadPersistentFile("highscores.lua"));
    setTable("settings", loadPersistentFile("settings.lua"));

    m_particles = new Particles(state, this, resources, "particles");

    m_videoPlayer = new pf::VideoPlayer();
    m_aimStream = new AimStream(this);
    m_localNotifications = new pf::LocalNotifications();
    m_localNotifications->addListener(this);
    m_webViewInterface = new lua::WebViewLuaInterface(app, state);
  } catch (...) {
    releaseWorld();
    throw;
  }
}

GameLua::~GameLua() {
  // Each save is tried on its own: a failed settings save must not cost the high scores,
  // and nothing may leave a destructor.
  const char* const saves[][2] = {{"settings.lua", "settings"}, {"highscores.lua", "highscores"}};
  for (const auto& save : saves) {
    try {
      const lua::LuaTable leftOut = savePersistentLuaFile(save[0], save[1]);
      if (leftOut.state()) {
        std::fprintf(stderr, "Saving %s left out the entries under %s: they cannot be saved\n",
                     save[0], describeKeys(leftOut).c_str());
      }
    } catch (const lang::Throwable& e) {
      std::fprintf(stderr, "Saving %s failed: %s\n", save[0], e.getMessage().format().c_str());
    } catch (...) {
      std::fprintf(stderr, "Saving %s failed\n", save[0]);
    }
  }
  releaseWorld();
}

void GameLua::releaseWorld() {
  m_physics.reset();
  delete m_particles;
  m_particles = nullptr;
  // The service may outlive this object through other references.
  if (m_localNotifications) {
    m_localNotifications->removeListener(this);
  }
}

void GameLua::setDataRoot(const lang::String& folder) {
  m_dataRoot = folder;
}

lang::String GameLua::dataFilePath(const lang::String& name, const char* function) const {
  checkConfined(name, function);
  if (m_app) {
    return m_app->path(name);
  }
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

float GameLua::physicsScale() const {
  return m_physics->physicsScale();
}

const lang::Hashtable<int, lang::Array<lang::String>, lang::Hash<int>>& GameLua::depthBuckets()
    const {
  return m_physics->depthBuckets();
}

GameLua::RenderObjectData* GameLua::findObject(const lang::String& name) const {
  return m_physics->findObject(name);
}

const lua::LuaTable& GameLua::objectsTable() const {
  return m_physics->objectsTable();
}

const lang::Array<GameLua::TrajectoryData>& GameLua::trails() const {
  return m_physics->trails();
}

const lang::Array<math::float2>& GameLua::simulatedAimPoints() const {
  return m_physics->simulatedAimPoints();
}

b2Body* GameLua::selectedSimulationBody() const {
  return m_physics->selectedSimulationBody();
}

GameLua::RenderObjectData* GameLua::getObjectRecord(const lang::String& name,
                                                    const char* function) const {
  return m_physics->getObjectRecord(name, function);
}

void GameLua::updateQuibTrajectoryTable() {
  if (m_physics->updateQuibTrajectoryTable() && m_aimStream) {
    m_aimStream->setStream(m_physics->simulatedAimPoints(), AimStream::STREAMTYPE_PARTICLES);
  }
}

void GameLua::populateAimingAid() {
  if (m_aimStream) {
    m_aimStream->populateStream();
  }
}

void GameLua::clearAimingAid(float fraction) {
  if (m_aimStream) {
    m_aimStream->clearParticlesFromStream(fraction);
    m_aimStream->setSpawningEnabled(false);
  }
}

void GameLua::setAimingAidSprite(const lang::String& name) {
  if (m_aimStream) {
    m_aimStream->setStreamSprite(name);
  }
}
