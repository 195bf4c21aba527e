// Body control and removal: the script functions, until they are built.

#include "GameLua.h"
#include "physics/B2Adapter.h"

// Each body function here only calls notAvailable, which throws a LuaException naming the
// function. A script call therefore fails with that message instead of acting on a body.
void GameLua::applyImpulse(const lang::String&, float, float, float, float) {
  notAvailable("applyImpulse");
}

void GameLua::applyForce(const lang::String&, float, float, float, float) {
  // The message names applyForceNative, not applyForce; the string passed, not the method name, is
  // what the error shows.
  notAvailable("applyForceNative");
}

void GameLua::setPosition(const lang::String&, float, float) {
  notAvailable("setPosition");
}

void GameLua::setRotation(const lang::String&, float) {
  notAvailable("setRotation");
}

void GameLua::setVelocity(const lang::String&, float, float) {
  notAvailable("setVelocity");
}

void GameLua::setAngularVelocity(const lang::String&, float) {
  notAvailable("setAngularVelocity");
}

// notAvailable always throws, so control never reaches the end of this value-returning function.
float GameLua::getAngularVelocity(const lang::String&) {
  notAvailable("getAngularVelocity");
}

float GameLua::getVelocity(const lang::String&) {
  notAvailable("getVelocity");
}

int GameLua::getLinearVelocity(lua::LuaState*) {
  notAvailable("getLinearVelocity");
}

void GameLua::setLinearDampingForBody(const lang::String&, float) {
  notAvailable("setLinearDamping");
}

void GameLua::setAsSensor(const lang::String&, bool) {
  notAvailable("setAsSensor");
}

void GameLua::multiplyVelocity(const lang::String&, float) {
  notAvailable("multiplyVelocity");
}

void GameLua::setPhysicsSimulationScale(float) {
  notAvailable("setPhysicsSimulationScale");
}

void GameLua::setPhysicsEnabled(bool) {
  notAvailable("setPhysicsEnabled");
}

bool GameLua::isPhysicsEnabled() {
  notAvailable("isPhysicsEnabled");
}

void GameLua::removeObject(const lang::String&) {
  notAvailable("removeObject");
}

void GameLua::setSleeping(const lang::String&, bool) {
  notAvailable("setSleeping");
}

void GameLua::setActive(const lang::String&, bool) {
  notAvailable("setActive");
}

void GameLua::setCollisionEnabled(const lang::String&, bool) {
  notAvailable("setCollisionEnabled");
}

// Replaces the world even when none exists yet. The lock check runs only on an existing world, and
// before that world is deleted.
void GameLua::resetPhysicsWorld(const b2Vec2& gravity, bool allowSleep) {
  if (m_world) {
    checkWorldUnlocked("resetPhysicsWorld");
  }
  delete m_world;
  m_world = physics::createWorld(gravity, allowSleep);
  // The listener, filter and destruction listener belong to each b2World, so every new world needs
  // them set again. The world made in the constructor gets none of them.
  m_world->SetContactListener(this);
  m_world->SetContactFilter(this);
  m_world->SetDestructionListener(this);
}
