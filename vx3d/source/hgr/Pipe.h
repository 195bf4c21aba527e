#pragma once

// A render pipe draws the frame its shared setup prepared into a target in one fixed way
// (hgr::DefaultPipe, hgr::GlowPipe). Post-processing pipes draw the full-screen quad of
// gr/Overlay.h.
//
// The scene's fog reaches a pipe as the third argument of render (null: no fog); the
// glow pipe does not use it.

#include "lang/Object.h"
#include "lang/Ptr.h"

namespace gr {
class Context;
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

 private:
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  lang::Ptr<PipeSetup> m_setup;
};

}  // namespace hgr
