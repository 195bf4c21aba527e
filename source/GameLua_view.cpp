// Primitives, render state and view: the script functions, until they are built.

#include "GameLua.h"

// Each view and render-state function here passes only its name to notAvailable and ignores its
// arguments. None of them fills the AppRequests through which GameApp's zoom state would change.
void GameLua::setBGColor(float, float, float) {
  notAvailable("setBGColor");
}

void GameLua::enableAimingAid(bool) {
  notAvailable("enableAimingAid");
}

void GameLua::setSpriteRotation(const lang::String&, float) {
  notAvailable("setSpriteRotation");
}

void GameLua::setDecorationObjects(const lang::String&) {
  notAvailable("setDecorationObjects");
}

void GameLua::setPivotOffset(const lang::String&, float, float) {
  notAvailable("setPivotOffset");
}

void GameLua::setScale(const lang::String&, float, float) {
  notAvailable("setScale");
}

void GameLua::setTopLeft(float, float) {
  notAvailable("setTopLeft");
}

void GameLua::setMaxWorldScale(float) {
  notAvailable("setMaxWorldScale");
}

void GameLua::setEditing(bool) {
  notAvailable("setEditing");
}

// The GameApp zoom this script name stands for ("setWorldScale") is reached through AppRequests.
// This body does not fill them, so the world scale stays where it is.
void GameLua::setWorldScale(float) {
  notAvailable("setWorldScale");
}

void GameLua::resetMouseWheelScale(float) {
  notAvailable("resetMouseWheelScale");
}

void GameLua::drawRect(float, float, float, float, float, float, float, float, bool) {
  notAvailable("drawRect");
}

void GameLua::drawTexturedRect(const lang::String&, float, float, float, float, bool) {
  notAvailable("drawTexturedRect");
}

// Reads nothing from the Lua state it receives; its one step is the notAvailable call.
int GameLua::setRenderState(lua::LuaState*) {
  notAvailable("setRenderState");
}

void GameLua::setSprite(const lang::String&, const lang::String&) {
  notAvailable("setSprite");
}

void GameLua::setVisible(const lang::String&, bool) {
  notAvailable("setVisible");
}

void GameLua::drawLine2D(float, float, float, float, float, float, float, float, float) {
  notAvailable("drawLine2D");
}

void GameLua::drawRectLines(float, float, float, float, float, float, float, float, float) {
  notAvailable("drawRectLines");
}

// The name given to notAvailable is the script-facing "drawCompoSprite", not the C++ name with its
// Lua suffix.
void GameLua::drawCompoSpriteLua(const lang::String&, float, float) {
  notAvailable("drawCompoSprite");
}

// The four limits are dropped, so no level bounds are recorded.
void GameLua::setLevelLimits(float, float, float, float) {
  notAvailable("setLevelLimits");
}

void GameLua::setStartingCameraValue(bool) {
  notAvailable("setStartingCameraValue");
}
