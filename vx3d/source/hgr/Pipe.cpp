/*
 * Implements the non-virtual parts of the pipe base. The constructor refuses a null setup. Two
 * render overloads reduce a scene or a bare null to a fog pointer and pass it on to the pure
 * virtual render. The overlay helpers forward straight to gr's free functions.
 */
#include "hgr/Pipe.h"

#include "gr/Overlay.h"
#include "hgr/PipeSetup.h"
#include "hgr/Scene.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "math/float4.h"

namespace hgr {

Pipe::Pipe(PipeSetup* setup) : m_setup(setup) {
  // Every draw reads the setup's lists.
  if (!setup) {
    lang::throwError(lang::Exception(lang::Format("Cannot make a pipe without a pipe setup")));
  }
}

Pipe::~Pipe() {}

void Pipe::render(gr::Texture* target, gr::Context* context, const Scene* scene, Camera* camera) {
  render(target, context, scene ? &scene->fog() : nullptr, camera);
}

void Pipe::render(gr::Texture* target, gr::Context* context, std::nullptr_t, Camera* camera) {
  // The cast selects the fog overload. A plain nullptr here would choose this same overload again
  // and recurse without end.
  render(target, context, static_cast<const Fog*>(nullptr), camera);
}

lang::Ptr<gr::Primitive> Pipe::createOverlayPrimitive(gr::Context* context, int width, int height) {
  return gr::createOverlayPrimitive(context, width, height);
}

void Pipe::renderOverlay(gr::Primitive* quad, gr::Shader* shader, gr::Texture* texture) {
  gr::renderOverlay(quad, shader, texture);
}

}  // namespace hgr
