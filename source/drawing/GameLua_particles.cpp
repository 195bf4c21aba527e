// Particle effects: the game object's functions around its particle system.

#include "drawing/GameView.h"
#include "drawing/Particles.h"
#include "scripting/GameLua.h"

void GameLua::drawParticles() {
  if (m_inGameParticlesEnabled) {
    // The flag gates only this draw. The menu draw and the menu update run regardless of it.
    m_particles->draw(m_context, true, view());
  }
}

void GameLua::drawMenuParticles() {
  m_particles->draw(m_context, false, view());
}

void GameLua::updateMenuParticles(float dt) {
  m_particles->update(dt, false, m_context);
}

void GameLua::setMenuParticlesScale(float scale) {
  m_particles->setMenuScale(scale);
}

void GameLua::clearParticles() {
  m_particles->clearAll();
}

void GameLua::enableInGameParticles(bool enabled) {
  // Read both here and by the world pass before it draws the in-game particles.
  m_inGameParticlesEnabled = enabled;
}
