// Particle effects: the script functions, until they are built.

#include "GameLua.h"

// Each particle function throws through notAvailable. The messages carry a Native suffix that the
// method names lack, as in drawParticlesNative.
void GameLua::drawParticles() {
  notAvailable("drawParticlesNative");
}

void GameLua::drawMenuParticles() {
  notAvailable("drawMenuParticlesNative");
}

void GameLua::updateMenuParticles(float) {
  notAvailable("updateMenuParticlesNative");
}

void GameLua::setMenuParticlesScale(float) {
  notAvailable("setMenuParticlesScale");
}

void GameLua::clearParticles() {
  notAvailable("clearParticlesNative");
}

// Enabling or disabling in-game particles changes no state.
void GameLua::enableInGameParticles(bool) {
  notAvailable("enableInGameParticlesNative");
}
