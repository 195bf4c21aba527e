#pragma once

// A render-to-texture post-processing chain for the game's 2D drawing. While at least one
// effect is chained, the frame is drawn into a screen-sized texture; afterwards each
// chained effect reads the previous result and writes into the other of two swap
// textures, the last one writing to the screen. Effects are registered under names and
// owned by the compositor. It also offers the effects a full-screen quad and a batch of
// screen-space quads placed through the context's 2D render state.
//
// Frame order: preSceneRender, the frame's drawing, applyCompositorChain; update once per
// game step.

#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float2.h"
#include "math/float3.h"

class Compositor;
class GameLua;
namespace gr {
class Context;
class Primitive;
class Shader;
class Texture;
}  // namespace gr

class CompositorEffect {
 public:
  virtual ~CompositorEffect() = default;
  virtual void update(float dt) = 0;
  // Reads source and draws into target (null: the screen).
  virtual void apply(gr::Context* context, Compositor* compositor, gr::Texture* source,
                     gr::Texture* target) = 0;
  virtual bool onAddedToChain() = 0;
  virtual void onRemovedFromChain() = 0;
  virtual bool initialize(gr::Context* context, Compositor* compositor,
                          const lang::String& name) = 0;
};

class Compositor : public lang::Object {
 public:
  explicit Compositor(gr::Context* context);
  // The form that names the game object as the compositor's owner: the compositor reads
  // nothing of it, so only the context is kept.
  Compositor(gr::Context* context, GameLua*) : Compositor(context) {}
  ~Compositor() override;

  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // The compositor takes the effect over: when its initialize succeeds it is registered
  // under name; an effect already registered under that name is taken out of the chain
  // and deleted. When initialize fails the effect is deleted and false returned.
  bool addAndInitializeEffect(gr::Context* context, const lang::String& name,
                              CompositorEffect* effect);
  CompositorEffect* getCompositorEffect(const lang::String& name) const;
  // Moves or inserts a registered effect at position (0 .. chain length; anything else
  // appends); false for an unknown name, else what the effect's onAddedToChain says.
  bool addEffectToChain(const lang::String& name, int position);
  void removeEffectFromChain(const lang::String& name);
  const lang::Array<lang::String>& chain() const { return m_chain; }

  gr::Context* context() const { return m_context; }

  void update(float dt);
  void preSceneRender(gr::Context* context);
  void applyCompositorChain(gr::Context* context);

  void createSwapTextures(gr::Context* context);
  gr::Texture* swapTexture(int index) const { return index == 0 ? m_swap0 : m_swap1; }
  gr::Primitive* overlay() const { return m_overlay; }
  // The full-screen quad for a width x height target (gr::createOverlayPrimitive, which
  // the render pipes share), under the compositor's name.
  static lang::Ptr<gr::Primitive> createOverlayPrimitive(gr::Context* context, int width,
                                                         int height);
  // Draws the full-screen quad (gr/Overlay.h) once per pass of the shader; binds no
  // texture.
  void renderFullscreenQuad(gr::Shader* shader);

  // Screen-space quads placed by the context's 2D render state; uv (four corners) null
  // takes each corner's screen position as its coordinate.
  void addQuad(gr::Context* context, float x, float y, float w, float h, const math::float2* uv);
  void addQuad(gr::Context* context, float x0, float y0, float x1, float y1, float x2, float y2,
               float x3, float y3, const math::float2* uv);
  void renderQuads(gr::Context* context, gr::Shader* shader);
  int pendingQuadVertices() const { return m_quadPositions.size(); }
  const lang::Array<math::float3>& quadPositions() const { return m_quadPositions; }
  const lang::Array<math::float2>& quadTextureCoordinates() const { return m_quadUV; }

 private:
  // Clip-space corners in corner order; appends the two triangles unless rejected.
  void appendQuad(const math::float3* corners, bool rotated, float sx, float sy,
                  const math::float2* uv);

  lang::Array<math::float3> m_quadPositions;
  lang::Array<math::float2> m_quadUV;
  gr::Context* m_context;
  lang::Ptr<gr::Primitive> m_overlay;
  int m_width;
  int m_height;
  lang::Ptr<gr::Texture> m_swap0;
  lang::Ptr<gr::Texture> m_swap1;
  lang::Hashtable<lang::String, CompositorEffect*, lang::Hash<lang::String> > m_effects;
  lang::Array<lang::String> m_chain;
};
