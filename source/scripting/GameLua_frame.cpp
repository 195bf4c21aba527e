// The frame: what the application hands the game each frame, the physics world's update
// and the scripts' own update, then the effects that follow the world.

#include <string>

#include "app/GameApp.h"
#include "audio/AudioOutput.h"
#include "drawing/GameRenderer.h"
#include "framework/App.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "pf/LocalNotifications.h"
#include "scripting/GameLua.h"

void GameLua::update(float dt) {
  restartAudioIfWanted();
  deliverNotifications();
  setNumber("screenWidth", float(m_context->width()));
  setNumber("screenHeight", float(m_context->height()));
  publishWheelZoom();
  publishTouches();

  FrameVolumes volumes;
  if (m_physicsEnabled) {
    stepPhysics(dt);
    reportObjects(dt, volumes);
  }
  updateRollingSounds(volumes);
  callScript("update", dt, dt);

  if (m_physicsEnabled)
    m_renderer->updateInGameParticles(dt);
  destroyBrokenJoints();
  if (m_physicsEnabled)
    m_renderer->updateEffects(dt);
}

void GameLua::restartAudioIfWanted() {
  GameApp* app = dynamic_cast<GameApp*>(m_app);
  if (!app || !app->audioActive())
    return;
  audio::AudioOutput* output = m_resources->getAudioOutput();
  if (!output || output->isStarted())
    return;
  lua::LuaTable settings = getTable("settings");
  if (!settings.isTable("root"))
    return;
  lua::LuaTable root = settings.getTable("root");
  if (root.isBoolean("audioEnabled") && root.getBoolean("audioEnabled"))
    m_resources->startAudioOutput();
}

void GameLua::deliverNotifications() {
  if (m_localNotifications)
    m_localNotifications->checkForNotifications();
}

void GameLua::publishWheelZoom() {
  GameApp* app = dynamic_cast<GameApp*>(m_app);
  if (!app || app->mouseWheelZoom() == app->previousMouseWheelZoom())
    return;
  const float change = app->mouseWheelZoom() - app->previousMouseWheelZoom();
  setNumber("zoomLevel", getNumber("zoomLevel") + change * 0.5f);
  app->setPreviousMouseWheelZoom(app->mouseWheelZoom());
}

void GameLua::publishTouches() {
  lua::LuaTable touches(state());
  int count = 0;
  if (m_app) {
    for (const framework::TouchEvent& touch : m_app->touches()) {
      lua::LuaTable position(state());
      position.setNumber("x", float(touch.x));
      position.setNumber("y", float(touch.y));
      touches.setTable(lang::String(std::to_string(touch.id).c_str()), position);
      ++count;
    }
  }
  setTable("touches", touches);
  setNumber("touchcount", float(count));
}
