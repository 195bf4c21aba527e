// Construction and destruction of the game object, and what it hands on from its physics
// world: records found by name and the aiming stream after a prediction.

#include "scripting/GameLua.h"

#include <cstdio>
#include <exception>

#include "drawing/AimStream.h"
#include "drawing/GameRenderer.h"
#include "framework/App.h"
#include "gr/Context.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/WebViewLuaInterface.h"
#include "pf/LocalNotifications.h"
#include "pf/VideoPlayer.h"
#include "world/PhysicsWorld.h"
#include "world/RenderObjectData.h"

GameLua::GameLua(framework::App* app, game::Resources* resources, lua::LuaState* state,
                 gr::Context* context)
    : lua::LuaObject(state),
      m_context(context),
      m_app(app),
      m_resources(resources),
      // A malformed key setting ends start-up here, before any file is read with it.
      m_files(*this, app ? GameFiles::PathLookup(
                               [app](const lang::String& name) { return app->path(name); })
                         : GameFiles::PathLookup()),
      m_keyPressed(state),
      m_keyReleased(state),
      m_keyHold(state),
      m_cursor(state),
      m_multitouchSweep(state),
      m_multitouchZoom(state) {
  // The world, the drawing and the levels come first: their script functions are registered on
  // them.
  m_physics.reset(new PhysicsWorld(*this, resources, m_files.blockTable(),
                                   [this] { return m_renderer && m_renderer->isEditing(); }));
  m_renderer.reset(new GameRenderer(context, resources, *this, m_files.blockTable(), *m_physics));
  m_levels.reset(new LevelLoader(*this, *m_physics, *m_renderer, m_files));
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
  setTable("clippedText", m_renderer->clippedText());
  setTable("objects", m_physics->objectsTable());

  // Without a destructor run, a failure below must free what was made before it.
  try {
    m_files.removeUnfinishedSaves();
    setTable("highscores", m_files.loadPersistentFile("highscores.lua"));
    setTable("settings", m_files.loadPersistentFile("settings.lua"));

    m_videoPlayer = new pf::VideoPlayer();
    m_localNotifications = new pf::LocalNotifications();
    m_localNotifications->addListener(this);
    m_webViewInterface = new lua::WebViewLuaInterface(app, state);
  } catch (...) {
    releaseWorld();
    throw;
  }
}

GameLua::~GameLua() {
  // Nothing may leave a destructor, not even a failure to report a failure.
  if (!m_savedAtExit) {
    try {
      saveAtExit();
    } catch (const lang::Throwable& e) {
      std::fprintf(stderr, "%s\n", e.getMessage().format().c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Saving at exit failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Saving at exit failed\n");
    }
  }
  releaseWorld();
}

void GameLua::saveAtExit() {
  m_savedAtExit = true;
  const char* const saves[][2] = {{"settings.lua", "settings"}, {"highscores.lua", "highscores"}};
  lang::String failures;
  for (const auto& save : saves) {
    lang::String failure;
    try {
      // A script that put something else there has nothing to save, and its old file
      // stays as it is; the scripts' own saver refuses such a field.
      if (!isTable(save[1])) {
        continue;
      }
      const lua::LuaTable leftOut = m_files.savePersistentLuaFile(save[0], save[1]);
      if (leftOut.state()) {
        std::fprintf(stderr, "Saving %s left out the entries under %s: they cannot be saved\n",
                     save[0], GameFiles::describeKeys(leftOut).c_str());
      }
    } catch (const lang::Throwable& e) {
      failure = lang::Format("Saving {0} failed: {1}", save[0], e.getMessage().format()).format();
    } catch (const std::exception& e) {
      failure = lang::Format("Saving {0} failed: {1}", save[0], e.what()).format();
    } catch (...) {
      failure = lang::Format("Saving {0} failed", save[0]).format();
    }
    if (failure.length() > 0) {
      failures = failures.length() > 0 ? failures + "\n" + failure : failure;
    }
  }
  if (failures.length() > 0) {
    lang::throwError(lang::Exception(lang::Format("{0}", failures)));
  }
}

void GameLua::releaseWorld() {
  // The loader and the renderer work on the world: the loader goes first, the renderer
  // (with its particles) right after the world, so none is left holding a freed world.
  m_levels.reset();
  m_physics.reset();
  m_renderer.reset();
  // The service may outlive this object through other references.
  if (m_localNotifications) {
    m_localNotifications->removeListener(this);
  }
}

GameLua::RenderObjectData* GameLua::findObject(const lang::String& name) const {
  return m_physics->findObject(name);
}

GameLua::RenderObjectData* GameLua::getObjectRecord(const lang::String& name,
                                                    const char* function) const {
  return m_physics->getObjectRecord(name, function);
}

void GameLua::updateQuibTrajectoryTable() {
  if (m_physics->updateQuibTrajectoryTable()) {
    m_renderer->getAimStream()->setStream(m_physics->simulatedAimPoints(),
                                          AimStream::STREAMTYPE_PARTICLES);
  }
}

void GameLua::populateAimingAid() {
  m_renderer->getAimStream()->populateStream();
}

void GameLua::clearAimingAid(float fraction) {
  AimStream* stream = m_renderer->getAimStream();
  stream->clearParticlesFromStream(fraction);
  stream->setSpawningEnabled(false);
}

void GameLua::setAimingAidSprite(const lang::String& name) {
  m_renderer->getAimStream()->setStreamSprite(name);
}
