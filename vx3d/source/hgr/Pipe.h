#pragma once

// A render pipe draws the frame its shared setup prepared into a target in one fixed way
// (hgr::DefaultPipe, hgr::GlowPipe). Post-processing pipes draw the full-screen quad of
// gr/Overlay.h, which the pipe classes also offer under their own names.
//
// The scene's fog reaches a pipe as the third argument of render: the fog itself, or the
// scene that holds it (null: no fog); the glow pipe does not use it.

#include <cstddef>

#include "gr/Primitive.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace gr {
class Context;
class Shader;
class Texture;
}  // namespace gr

namespace hgr {

class Camera;
class Fog;
class PipeSetup;
class Scene;

class Pipe : public lang::Object {
 public:
  // Holds a reference to the setup; a null setup throws lang::Exception.
  explicit Pipe(PipeSetup* setup);
  ~Pipe() override;

  // Draws what the setup's last preparation left into the target (null: the context's
  // default target), with the same camera the setup prepared.
  virtual void render(gr::Texture* target, gr::Context* context, const Fog* fog,
                      Camera* camera) = 0;
  // The same with the scene's fog; a null scene draws without fog. A pipe needs nothing
  // of the scene but its fog, which is what the pipes take; a caller that holds the scene
  // may pass it whole.
  void render(gr::Texture* target, gr::Context* context, const Scene* scene, Camera* camera);
  // With the two pointer forms above, a bare null would name neither: it stays "no fog".
  void render(gr::Texture* target, gr::Context* context, std::nullptr_t, Camera* camera);

  PipeSetup* setup() const { return m_setup; }

  // The full-screen quad of gr/Overlay.h (gr::createOverlayPrimitive, gr::renderOverlay),
  // which the game's compositor shares with the pipes, under the pipes' names.
  static lang::Ptr<gr::Primitive> createOverlayPrimitive(gr::Context* context, int width,
                                                         int height);
  static void renderOverlay(gr::Primitive* quad, gr::Shader* shader, gr::Texture* texture);

 private:
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  lang::Ptr<PipeSetup> m_setup;
};

}  // namespace hgr
