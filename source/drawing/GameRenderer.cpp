// Construction of the renderer, and its particle effects, aiming stream and compositor.

#include "drawing/GameRenderer.h"

#include "drawing/AimStream.h"
#include "drawing/Compositor.h"
#include "drawing/MaskedImage.h"
#include "drawing/Particles.h"

// Holds the context and resources as pointers and the tables and world as references, so every one
// must outlive the renderer. The clipped-text table is made on the scripts' Lua state.
GameRenderer::GameRenderer(gr::Context* context, game::Resources* resources,
                           const lua::LuaTable& scripts, const lua::LuaTable& blockTable,
                           const PhysicsWorld& world)
    : m_context(context),
      m_resources(resources),
      m_scripts(scripts),
      m_blockTable(blockTable),
      m_world(world),
      m_clippedText(scripts.state()) {
  // The view sources serve the particles' and the stream's draws that take no view.
  m_particles.reset(
      new Particles(scripts.state(), scripts, resources, "particles", [this] { return view(); }));
  // Each lambda captures this and reads the view when it is called, so later camera or scale
  // changes reach the particles and the stream.
  m_aimStream = new AimStream(context, resources, [this] { return view(); });
}

GameRenderer::~GameRenderer() = default;

void GameRenderer::drawParticles() {
  // Only the in-game draw is gated by this flag.
  if (m_inGameParticlesEnabled) {
    m_particles->draw(m_context, true, view());
  }
}

void GameRenderer::drawMenuParticles() {
  m_particles->draw(m_context, false, view());
}

void GameRenderer::updateMenuParticles(float dt) {
  m_particles->update(dt, false, m_context);
}

void GameRenderer::setMenuParticlesScale(float scale) {
  m_particles->setMenuScale(scale);
}

void GameRenderer::clearParticles() {
  m_particles->clearAll();
}

void GameRenderer::enableInGameParticles(bool enabled) {
  m_inGameParticlesEnabled = enabled;
}

void GameRenderer::updateInGameParticles(float dt) {
  // true selects the in-game particles. The menu update passes false.
  m_particles->update(dt, true, m_context);
}

void GameRenderer::updateEffects(float dt) {
  // The compositor is optional and may be null. The aim stream is updated every call.
  if (m_compositor) {
    m_compositor->update(dt);
  }
  m_aimStream->update(dt);
}
