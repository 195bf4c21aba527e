// Gravity fields and sensors: the script functions, until they are built.

#include "GameLua.h"

// Each gravity function throws through notAvailable; the multiplier is neither stored nor read.
void GameLua::setGravityForceMultiplier(float) {
  notAvailable("setGravityForceMultiplier");
}

// notAvailable always throws, so this float function never returns.
float GameLua::getGravityForceMultiplier() {
  notAvailable("getGravityForceMultiplier");
}

void GameLua::setSensorMinimumAndMaximumForces(const lang::String&, float, float) {
  notAvailable("setSensorMinimumAndMaximumForces");
}

void GameLua::setSensorGravityMask(const lang::String&, int) {
  notAvailable("setSensorGravityMask");
}

void GameLua::setObjectGravityCategory(const lang::String&, int) {
  notAvailable("setObjectGravityCategory");
}

// The message spells linkSensor in lower case, unlike the method.
void GameLua::LinkSensor(const lang::String&) {
  notAvailable("linkSensor");
}
