#pragma once

// A render pipe draws the frame its shared setup prepared into a target in one fixed way
// (hgr::DefaultPipe, hgr::GlowPipe). The base also makes the full-screen quad and draws it
// with a post-processing shader.
//
// The scene's fog reaches a pipe as the third argument of render (null: no fog); the
// glow pipe does not use it.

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

class Pipe : public lang::Object {
 public:
  // Holds a reference to the setup; a null setup throws lang::Exception.
  explicit Pipe(PipeSetup* setup);
  ~Pipe() override;

  // Draws what the setup's last preparation left into the target (null: the context's
  // default target), with the same camera the setup prepared.
  virtual void render(gr::Texture* target, gr::Context* context, const Fog* fog,
                      Camera* camera) = 0;

  PipeSetup* setup() const { return m_setup; }

  // A triangle strip of four vertices covering clip space at depth 0.001, its texture
  // coordinates running up the target; on the dx platform they are offset by half a texel
  // of a width x height target and run down it.
  static lang::Ptr<gr::Primitive> createOverlayPrimitive(gr::Context* context, int width,
                                                         int height);
  // Draws the quad with the shader in every pass, the texture (when not null) bound as
  // "BASEMAP".
  static void renderOverlay(gr::Primitive* quad, gr::Shader* shader, gr::Texture* texture);

 private:
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  lang::Ptr<PipeSetup> m_setup;
};

}  // namespace hgr
