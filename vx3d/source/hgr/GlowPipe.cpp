/*
 * Runs the glow post-process. The constructor makes every buffer, shader and the quad once from
 * the setup's context, and render draws a fixed chain of passes each frame. Each pass sets its
 * render target first, so every overlay writes into the buffer set just before it. The trail
 * buffers are swapped as counted pointers at the end, so the next frame reads this frame's trail
 * as its previous one.
 */
#include "hgr/GlowPipe.h"

#include "gr/Context.h"
#include "gr/Overlay.h"
#include "hgr/Camera.h"
#include "hgr/PipeSetup.h"
#include "io/PathName.h"
#include "surface/SurfaceFormat.h"

namespace hgr {

namespace {

// Each buffer is a BUFFER_SIZE x BUFFER_SIZE A8R8G8B8 texture created with render-target usage.
gr::Texture* renderTarget(gr::Context* context) {
  return context->createTexture(GlowPipe::BUFFER_SIZE, GlowPipe::BUFFER_SIZE, 0,
                                gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr,
                                gr::Context::USAGE_RENDERTARGET);
}

// An effect of the context's shader folder.
gr::Shader* effect(gr::Context* context, const char* name) {
  return context->createShader(io::PathName(context->shaderPath(), name).toString(), 0);
}

}  // namespace

GlowPipe::GlowPipe(PipeSetup* setup) : Pipe(setup) {
  gr::Context* context = setup->context();
  m_glow = renderTarget(context);
  m_blurH = renderTarget(context);
  m_blurV = renderTarget(context);
  m_previousTrail = renderTarget(context);
  m_trail = renderTarget(context);
  m_add = effect(context, "pp-add");
  m_trailShader = effect(context, "pp-trail");
  m_multiply = effect(context, "pp-mula");
  m_blurHShader = effect(context, "pp-blurh");
  m_blurVShader = effect(context, "pp-blurv");
  m_overlay = gr::createOverlayPrimitive(context, BUFFER_SIZE, BUFFER_SIZE);
  // New render targets hold whatever the device gives them; the first frames' trail
  // blends with the previous trail buffer, so both start transparent black.
  for (gr::Texture* buffer : {m_previousTrail.ptr(), m_trail.ptr()}) {
    context->setRenderTarget(buffer);
    context->clear(0, true, true, true);
  }
  // The default target is restored so that later drawing does not land in a trail buffer.
  context->setRenderTarget(nullptr);
}

void GlowPipe::render(gr::Texture* target, gr::Context* context, const Fog*, Camera* camera) {
  PipeSetup* prepared = setup();
  context->setRenderTarget(m_glow);
  // Cleared every frame so that last frame's glow does not stay under the new one.
  context->clear(0, true, true, true);
  prepared->setTechnique("GLOW");
  camera->render(context, MIN_PRIORITY, MAX_PRIORITY, prepared->visuals(), prepared->priorities(),
                 prepared->lightSorter());

  context->setRenderTarget(m_blurH);
  gr::renderOverlay(m_overlay, m_blurHShader, m_glow);
  context->setRenderTarget(m_blurV);
  gr::renderOverlay(m_overlay, m_blurVShader, m_blurH);

  context->setRenderTarget(m_trail);
  m_trailShader->setTexture("BASEMAP1", m_blurV);
  m_trailShader->setTexture("BASEMAP2", m_previousTrail);
  // No source texture is passed here; both inputs come in through the BASEMAP parameters set
  // above.
  gr::renderOverlay(m_overlay, m_trailShader, nullptr);

  context->setRenderTarget(target);
  gr::renderOverlay(m_overlay, m_add, m_trail);

  lang::Ptr<gr::Texture> drawn = m_trail;
  m_trail = m_previousTrail;
  m_previousTrail = drawn;
}

}  // namespace hgr
