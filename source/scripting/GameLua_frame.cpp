// The frame: what the application hands the game each frame, the physics world's update
// and the scripts' own update, then the effects that follow the world.

#include <string>

#include "app/GameApp.h"
#include "audio/AudioOutput.h"
#include "drawing/AimStream.h"
#include "drawing/Compositor.h"
#include "drawing/Particles.h"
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

  PhysicsWorld::FrameVolumes volumes;
  if (m_physics->physicsEnabled()) {
    moveLayerSprites(dt);
    m_physics->stepPhysics(dt);
    int limits[4];
    getLevelLimits(limits);
    PhysicsWorld::LevelLimits levelLimits;
    levelLimits.minX = float(limits[0]);
    levelLimits.minY = float(limits[1]);
    levelLimits.maxX = float(limits[2]);
    levelLimits.maxY = float(limits[3]);
    m_physics->reportObjects(dt, levelLimits, volumes);
  }
  m_physics->updateRollingSounds(volumes);
  callScript("update", dt, dt);

  if (m_physics->physicsEnabled() && m_particles)
    m_particles->update(dt, true, m_context);
  m_physics->destroyBrokenJoints();
  if (m_physics->physicsEnabled()) {
    if (m_compositor)
      m_compositor->update(dt);
    if (m_aimStream)
      m_aimStream->update(dt);
  }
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
