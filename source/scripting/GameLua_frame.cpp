// The frame: what the application hands the game each frame, the physics world's update
// and the scripts' own update, then the effects that follow the world.

#include <string>

#include "audio/AudioOutput.h"
#include "drawing/GameRenderer.h"
#include "framework/App.h"
#include "game/Resources.h"
#include "gr/Context.h"
#include "pf/LocalNotifications.h"
#include "scripting/GameLua.h"

// Each frame's input is written into the script globals before any stepping, so the scripts'
// update below sees this frame's keys, screen size, wheel zoom, touches, cursor and gestures. The
// layer sprites, the physics step and the object report run only while physics is enabled; the
// rolling sounds, the scripts' update and the joint cleanup run every frame.
void GameLua::update(const FrameInput& input) {
  const float dt = input.dt;
  publishKeys(input.keys);
  restartAudioIfWanted(input.audioActive);
  deliverNotifications();
  setNumber("screenWidth", float(m_context->width()));
  setNumber("screenHeight", float(m_context->height()));
  publishWheelZoom(input.wheelZoomChange);
  publishTouches(input.touches);
  publishCursor(input.cursor);
  publishGestures(input.gestures);

  // Filled by reportObjects only while physics is enabled; otherwise updateRollingSounds gets it
  // as constructed.
  PhysicsWorld::FrameVolumes volumes;
  if (m_physics->physicsEnabled()) {
    m_renderer->moveLayerSprites(dt);
    m_physics->stepPhysics(dt);
    int limits[4];
    // The renderer fills four ints in the order minX, minY, maxX, maxY, which become the float
    // limits below.
    m_renderer->getLevelLimits(limits);
    PhysicsWorld::LevelLimits levelLimits;
    levelLimits.minX = float(limits[0]);
    levelLimits.minY = float(limits[1]);
    levelLimits.maxX = float(limits[2]);
    levelLimits.maxY = float(limits[3]);
    m_physics->reportObjects(dt, levelLimits, volumes);
  }
  m_physics->updateRollingSounds(volumes);
  // The scripts' update follows the physics step, so it reads this frame's positions, and precedes
  // particles and effects, which then follow what the scripts changed.
  callScript("update", dt, dt);

  if (m_physics->physicsEnabled())
    m_renderer->updateInGameParticles(dt);
  m_physics->destroyBrokenJoints();
  if (m_physics->physicsEnabled())
    m_renderer->updateEffects(dt);
}

void GameLua::publishKeys(const lang::Array<FrameInput::Key>& keys) {
  // Stops at the shorter of the array and kKeyCount; each index is taken as a KeyType, whose name
  // is the key in all three tables.
  for (int key = 0; key < keys.size() && key < FrameInput::kKeyCount; ++key) {
    const char* name = framework::App::toString(framework::App::KeyType(key));
    m_keyPressed.setBoolean(name, keys[key].pressed);
    m_keyReleased.setBoolean(name, keys[key].released);
    m_keyHold.setBoolean(name, keys[key].held);
  }
}

AppRequests GameLua::takeAppRequests() {
  // Copied and then reset, so each request the scripts set is handed over once; a second take in
  // the same frame returns default-constructed requests.
  const AppRequests requests = m_appRequests;
  m_appRequests = AppRequests();
  return requests;
}

void GameLua::restartAudioIfWanted(bool audioActive) {
  // Audio starts only when it is active, an output exists and is stopped, and
  // settings.root.audioEnabled is a true boolean; a missing table or a non-boolean value leaves it
  // off.
  if (!audioActive)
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

void GameLua::publishWheelZoom(float change) {
  // A zero change leaves zoomLevel as the scripts set it; otherwise each unit adds half a level,
  // so a change of 2 adds 1.0.
  if (change == 0)
    return;
  setNumber("zoomLevel", getNumber("zoomLevel") + change * 0.5f);
}

void GameLua::publishTouches(const lang::Array<framework::TouchEvent>& touches) {
  // A fresh table replaces touches every frame, so lifted fingers drop out; each entry is keyed by
  // its touch id as text, id 3 giving "3".
  lua::LuaTable table(state());
  for (const framework::TouchEvent& touch : touches) {
    lua::LuaTable position(state());
    position.setNumber("x", float(touch.x));
    position.setNumber("y", float(touch.y));
    table.setTable(lang::String(std::to_string(touch.id).c_str()), position);
  }
  setTable("touches", table);
  setNumber("touchcount", float(touches.size()));
}

void GameLua::publishCursor(const FrameInput::Cursor& cursor) {
  // The position is kept from the last move; wheelTriggered set here stays true until finishFrame
  // clears it.
  if (cursor.moved) {
    m_cursor.setNumber("x", float(cursor.x));
    m_cursor.setNumber("y", float(cursor.y));
  }
  if (cursor.wheel != 0) {
    m_cursor.setNumber("wheel", float(cursor.wheel));
    m_cursor.setBoolean("wheelTriggered", true);
  }
}

void GameLua::publishGestures(const FrameInput::Gestures& gestures) {
  // Looked up as they are written: the scripts may have put tables of their own there.
  const auto number = [this](const char* table, const char* key, std::optional<float> value) {
    if (value) {
      getTable(table).setNumber(key, *value);
    }
  };
  const auto flag = [this](const char* key, std::optional<bool> value) {
    if (value) {
      getTable("multitouchSweep").setBoolean(key, *value);
    }
  };
  // Only the gesture values that are set are written; the others keep what the tables already
  // hold.
  if (gestures.sweepAxis) {
    getTable("multitouchSweep").setString("sweepAxis", gestures.sweepAxis);
  }
  number("multitouchSweep", "sweepOffsetX", gestures.sweepOffsetX);
  number("multitouchSweep", "sweepOffsetY", gestures.sweepOffsetY);
  number("multitouchSweep", "sweepCurrentX", gestures.sweepCurrentX);
  number("multitouchSweep", "sweepCurrentY", gestures.sweepCurrentY);
  number("multitouchSweep", "sweepSpeed", gestures.sweepSpeed);
  flag("isSweepping", gestures.sweepingAlongX);
  flag("isSweeping", gestures.sweepingAlongY);
  number("multitouchZoom", "zoomCoolingTime", gestures.zoomCoolingTime);
}

void GameLua::finishFrame(const FrameInput& input, bool mouseCaptured) {
  // Runs after the frame: a captured mouse zeroes the cursor position, and a wheel event clears
  // wheelTriggered, so the scripts see it for one update.
  if (mouseCaptured) {
    m_cursor.setNumber("x", 0);
    m_cursor.setNumber("y", 0);
  }
  if (input.cursor.wheelEvent) {
    m_cursor.setBoolean("wheelTriggered", false);
  }
}
