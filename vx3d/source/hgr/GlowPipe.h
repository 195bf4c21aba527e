#pragma once

// The pipe that adds a glow with a trail over the target: the prepared frame drawn with
// every shader's "GLOW" technique into a 256 x 256 buffer, blurred horizontally
// ("pp-blurh") and vertically ("pp-blurv"), combined with the previous frame's trail
// ("pp-trail": "BASEMAP1" this frame's blur, "BASEMAP2" the last trail) and added over
// the target ("pp-add"). The two trail buffers swap after each frame; both start cleared,
// so the first frames blend with black rather than with whatever new textures hold.

#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/Pipe.h"

namespace hgr {

class GlowPipe : public Pipe {
 public:
  // The size of every buffer of the glow.
  static constexpr int BUFFER_SIZE = 256;
  // The priorities drawn into the glow buffer.
  static constexpr int MIN_PRIORITY = -1;
  static constexpr int MAX_PRIORITY = 100;

  // Creates the five render targets, the five post-process shaders of the context's
  // shader folder and the quad, and clears both trail buffers; the context's exceptions
  // pass on. The render target is the default one afterwards.
  explicit GlowPipe(PipeSetup* setup);

  // fog is not used.
  void render(gr::Texture* target, gr::Context* context, const Fog* fog, Camera* camera) override;
  // The scene and null forms of the base.
  using Pipe::render;

  gr::Texture* glowBuffer() const { return m_glow; }
  gr::Texture* horizontalBlurBuffer() const { return m_blurH; }
  gr::Texture* verticalBlurBuffer() const { return m_blurV; }
  // This frame's trail (after render: the one drawn last frame is previousTrailBuffer).
  gr::Texture* trailBuffer() const { return m_trail; }
  gr::Texture* previousTrailBuffer() const { return m_previousTrail; }

 private:
  lang::Ptr<gr::Texture> m_glow;
  lang::Ptr<gr::Texture> m_blurH;
  lang::Ptr<gr::Texture> m_trail;
  lang::Ptr<gr::Texture> m_blurV;
  lang::Ptr<gr::Texture> m_previousTrail;
  lang::Ptr<gr::Shader> m_add;
  lang::Ptr<gr::Shader> m_trailShader;
  lang::Ptr<gr::Shader> m_multiply;
  lang::Ptr<gr::Shader> m_blurHShader;
  lang::Ptr<gr::Shader> m_blurVShader;
  lang::Ptr<gr::Primitive> m_overlay;
};

}  // namespace hgr
