// The drawing's script functions that name an object or reach the application: the game
// object finds the record (or makes the application call), the renderer does the drawing's
// part. The frame's drawing: the scripts' "draw", then the window's resizer.

#include "drawing/AimStream.h"
#include "drawing/GameRenderer.h"
#include "drawing/Particles.h"
#include "framework/App.h"
#include "framework/OSInterface.h"
#include "scripting/GameLua.h"
#include "world/RenderObjectData.h"

void GameLua::draw() {
  callScript("draw");
  drawWindowResizer();
}

void GameLua::drawWindowResizer() {
  framework::OSInterface* os = m_app ? m_app->getOSInterface() : nullptr;
  m_renderer->drawWindowResizer(os && os->isFullscreen());
}

int GameLua::getBGColor() const {
  return m_renderer->getBGColor();
}

void GameLua::setSpriteRotation(const lang::String& name, float angle) {
  m_renderer->setSpriteRotation(*getObjectRecord(name, "setSpriteRotation"), angle);
}

void GameLua::setDecorationObjects(const lang::String& name) {
  m_renderer->setDecorationObjects(*getObjectRecord(name, "setDecorationObjects"), name);
}

void GameLua::setPivotOffset(const lang::String& name, float x, float y) {
  m_renderer->setPivotOffset(*getObjectRecord(name, "setPivotOffset"), x, y);
}

void GameLua::setScale(const lang::String& name, float sx, float sy) {
  m_renderer->setScale(*getObjectRecord(name, "setScale"), sx, sy);
}

void GameLua::setSprite(const lang::String& name, const lang::String& spriteName) {
  m_renderer->setSprite(*getObjectRecord(name, "setSprite"), spriteName);
}

void GameLua::setVisible(const lang::String& name, bool visible) {
  getObjectRecord(name, "setVisible")->visible = visible;
}

void GameLua::setTexture(const lang::String& name, const lang::String& textureName) {
  m_renderer->setTexture(*getObjectRecord(name, "setTexture"), textureName);
}

void GameLua::setMaxWorldScale(float scale) {
  m_appRequests.maxZoom = scale;
}

void GameLua::setWorldScale(float scale) {
  m_renderer->setWorldScale(scale);
  m_appRequests.zoom = scale;
}

void GameLua::resetMouseWheelScale(float scale) {
  m_appRequests.mouseWheelZoom = scale;
}

// The particles' and the aiming stream's constructors that take the game object live
// here, where the game object is known: the particles read its table, the stream draws
// into its context with its resources, and both draw through its renderer's view.
Particles::Particles(lua::LuaState* state, GameLua* owner, game::Resources* resources,
                     const lang::String& globalName)
    : Particles(state, *owner, resources, globalName,
                [owner] { return owner->renderer().view(); }) {}

AimStream::AimStream(GameLua* owner)
    : AimStream(owner->context(), owner->resources(),
                [owner] { return owner->renderer().view(); }) {}
