/*
 * Keeps named effects that it owns in a hashtable, and a chain of their names. preSceneRender
 * sends the frame's drawing into the first of two screen-sized swap textures. applyCompositorChain
 * then passes the image from effect to effect, alternating between the swap textures, and the last
 * effect writes to the screen. The quad batch works in three steps: addQuad places corners through
 * the context's 2D render state into clip space, appendQuad culls them and stores two triangles,
 * and renderQuads uploads the batch into a pooled primitive, draws it for each shader pass and
 * empties it.
 */
#include "drawing/Compositor.h"

#include <algorithm>

#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "gr/Overlay.h"
#include "gr/Primitive.h"
#include "gr/RenderState2D.h"
#include "gr/Shader.h"
#include "gr/ShaderPasses.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"
#include "surface/SurfaceFormat.h"

namespace {

const float QUAD_DEPTH = 0.001f;

// The layout matches the two batch arrays that renderQuads uploads: a float3 clip position and a
// float2 coordinate per vertex.
gr::VertexFormat quadFormat() {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  format.addTextureCoordinate(gr::VertexFormat::V2_32);
  return format;
}

}  // namespace

// No swap textures are made here. The first preSceneRender with a chained effect creates them, and
// the size taken here is only compared against the context then.
Compositor::Compositor(gr::Context* context)
    : m_context(context),
      m_width(context->width()),
      m_height(context->height()),
      m_effects(3, 0.75f, nullptr) {
  m_overlay = gr::createOverlayPrimitive(context, m_width, m_height);
}

// Effects are owned and deleted here. The chain holds only names, so clearing it frees nothing.
Compositor::~Compositor() {
  for (auto it = m_effects.getIterator(); it; ++it) {
    delete it.value();
  }
  m_effects.clear();
  m_chain.clear();
}

// The effect is initialised before the lookup, so on failure the effect already registered under
// the name stays as it was. Registering the same pointer again keeps it without deleting it.
bool Compositor::addAndInitializeEffect(gr::Context* context, const lang::String& name,
                                        CompositorEffect* effect) {
  if (!effect->initialize(context, this, name)) {
    delete effect;
    return false;
  }
  CompositorEffect* replaced = m_effects.get(name);
  if (replaced && replaced != effect) {
    // The chain names effects; the old one must not be applied after it is gone.
    removeEffectFromChain(name);
    delete replaced;
  }
  m_effects.put(name, effect);
  return true;
}

CompositorEffect* Compositor::getCompositorEffect(const lang::String& name) const {
  return m_effects.get(name);
}

// Removing first keeps each name in the chain at most once, and the position counts in the
// shortened chain. For example, with [a, b, c], adding a at 2 removes it to give [b, c] and
// inserts it to give [b, c, a]. onRemovedFromChain runs before onAddedToChain.
bool Compositor::addEffectToChain(const lang::String& name, int position) {
  CompositorEffect* effect = m_effects.get(name);
  if (!effect) {
    return false;
  }
  removeEffectFromChain(name);
  if (position >= 0 && position <= m_chain.size()) {
    m_chain.add(position, name);
  } else {
    m_chain.add(name);
  }
  return effect->onAddedToChain();
}

// Stops at the first match; addEffectToChain keeps names unique, so there is no second match.
void Compositor::removeEffectFromChain(const lang::String& name) {
  for (int i = 0; i < m_chain.size(); ++i) {
    if (m_chain[i] == name) {
      m_chain.remove(i);
      if (CompositorEffect* effect = m_effects.get(name)) {
        effect->onRemovedFromChain();
      }
      return;
    }
  }
}

void Compositor::update(float dt) {
  for (int i = 0; i < m_chain.size(); ++i) {
    m_effects.get(m_chain[i])->update(dt);
  }
}

// With an empty chain, drawing goes straight to the screen and no swap textures are needed.
void Compositor::preSceneRender(gr::Context* context) {
  if (m_chain.size() == 0) {
    context->setRenderTarget(nullptr);
    return;
  }
  // Covers the first use, a resize of the context, and textures that are still missing.
  if (m_width != context->width() || m_height != context->height() || !m_swap0 || !m_swap1) {
    m_width = context->width();
    m_height = context->height();
    createSwapTextures(context);
  }
  context->setRenderTarget(m_swap0);
}

// With three effects: the first reads swap 0 and writes swap 1, the second reads swap 1 and writes
// swap 0, and the third reads swap 0 and writes to the screen. A single effect reads swap 0 and
// writes to the screen.
void Compositor::applyCompositorChain(gr::Context* context) {
  const int n = m_chain.size();
  if (n == 0 || !m_swap0 || !m_swap1) {
    return;
  }
  // Setting the target flushes the 2D batcher: what the frame still holds lands in the
  // first swap texture before the first effect reads it.
  context->setRenderTarget(m_swap0);
  gr::Texture* source = m_swap0;
  gr::Texture* destination = m_swap1;
  for (int i = 0; i < n; ++i) {
    m_effects.get(m_chain[i])->apply(context, this, source, i == n - 1 ? nullptr : destination);
    std::swap(source, destination);
  }
}

// Both textures are made at the stored width and height, which preSceneRender updates just before
// calling this.
void Compositor::createSwapTextures(gr::Context* context) {
  const gr::SurfaceFormat format(gr::SurfaceFormat::A8R8G8B8);
  m_swap0 = nullptr;
  m_swap1 = nullptr;
  m_swap0 = context->createTexture(m_width, m_height, 0, format, nullptr,
                                   gr::Context::USAGE_RENDERTARGET);
  m_swap1 = context->createTexture(m_width, m_height, 0, format, nullptr,
                                   gr::Context::USAGE_RENDERTARGET);
}

lang::Ptr<gr::Primitive> Compositor::createOverlayPrimitive(gr::Context* context, int width,
                                                            int height) {
  return gr::createOverlayPrimitive(context, width, height);
}

void Compositor::renderFullscreenQuad(gr::Shader* shader) {
  gr::renderOverlay(m_overlay, shader, nullptr);
}

// Corners go in the order top-left, top-right, bottom-left, bottom-right, which appendQuad's
// culling and triangle order rely on. Clip space flips Y. For example, with width 800 and scale 1,
// X = 400 maps to 0, and Y = 0 maps to 1.
void Compositor::addQuad(gr::Context* context, float x, float y, float w, float h,
                         const math::float2* uv) {
  const gr::RenderState2D& state = context->getRenderState2D();
  const bool rotated = state.angle != 0;
  const float offsets[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  const float width = float(context->width());
  const float height = float(context->height());
  math::float3 corners[4];
  for (int k = 0; k < 4; ++k) {
    const float u = offsets[k][0];
    const float v = offsets[k][1];
    float X, Y;
    // Turns each corner about the pivot with the state's rotation matrix, read as columns (0, 1)
    // and (2, 3).
    if (rotated) {
      X = state.translation.x + x + state.pivot.x + state.rotation[0] * (u - state.pivot.x) +
          state.rotation[2] * (v - state.pivot.y);
      Y = state.translation.y + y + state.pivot.y + state.rotation[1] * (u - state.pivot.x) +
          state.rotation[3] * (v - state.pivot.y);
    } else {
      X = state.translation.x + x + u;
      Y = state.translation.y + y + v;
    }
    corners[k] = math::float3(X * 2 * state.scale.x / width - 1, 1 - Y * 2 * state.scale.y / height,
                              QUAD_DEPTH);
  }
  appendQuad(corners, rotated, state.scale.x, state.scale.y, uv);
}

// Unlike the rectangle form, the points are used as given, with no x, y origin added.
void Compositor::addQuad(gr::Context* context, float x0, float y0, float x1, float y1, float x2,
                         float y2, float x3, float y3, const math::float2* uv) {
  const gr::RenderState2D& state = context->getRenderState2D();
  const bool rotated = state.angle != 0;
  const float points[4][2] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
  const float width = float(context->width());
  const float height = float(context->height());
  math::float3 corners[4];
  for (int k = 0; k < 4; ++k) {
    float X = points[k][0];
    float Y = points[k][1];
    if (rotated) {
      // Each point turns about the pivot as the rectangle form's corners do, then moves
      // by the translation.
      const float dx = X - state.pivot.x;
      const float dy = Y - state.pivot.y;
      X = state.pivot.x + state.rotation[0] * dx + state.rotation[2] * dy;
      Y = state.pivot.y + state.rotation[1] * dx + state.rotation[3] * dy;
    }
    X += state.translation.x;
    Y += state.translation.y;
    corners[k] = math::float3(X * 2 * state.scale.x / width - 1, 1 - Y * 2 * state.scale.y / height,
                              QUAD_DEPTH);
  }
  // Four free points: only the bounding test tells whether they reach the screen.
  appendQuad(corners, true, state.scale.x, state.scale.y, uv);
}

void Compositor::appendQuad(const math::float3* c, bool rotated, float sx, float sy,
                            const math::float2* uv) {
  if (rotated) {
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int k = 1; k < 4; ++k) {
      minX = std::min(minX, c[k].x);
      maxX = std::max(maxX, c[k].x);
      minY = std::min(minY, c[k].y);
      maxY = std::max(maxY, c[k].y);
    }
    // Bounding-box test against the clip range; a quad touching only the edge at 1 is dropped.
    if (maxX < -1 || maxY < -1 || minX >= 1 || minY >= 1) {
      return;
    }
  } else {
    // Without rotation, corners 0 and 1 bound x and corners 0 and 2 bound y. A negative scale
    // mirrors the quad, so which corner is the low side swaps.
    const bool offX = sx >= 0 ? (c[1].x < -1 || c[0].x >= 1) : (c[0].x < -1 || c[1].x >= 1);
    const bool offY = sy >= 0 ? (c[2].y > 1 || c[0].y <= -1) : (c[0].y > 1 || c[2].y <= -1);
    if (offX || offY) {
      return;
    }
  }
  math::float2 coordinates[4];
  for (int k = 0; k < 4; ++k) {
    // The default coordinate maps clip -1 .. 1 to 0 .. 1.
    coordinates[k] = uv ? uv[k] : math::float2(c[k].x * 0.5f + 0.5f, c[k].y * 0.5f + 0.5f);
  }
  // Two triangles that share the edge from corner 1 to corner 2, so every quad adds six vertices.
  static const int ORDER[6] = {0, 1, 2, 2, 1, 3};
  for (int k : ORDER) {
    m_quadPositions.add(c[k]);
    m_quadUV.add(coordinates[k]);
  }
}

// The batch is drawn once per pass of the shader and then emptied, so quads added afterwards wait
// for the next call.
void Compositor::renderQuads(gr::Context* context, gr::Shader* shader) {
  const int count = m_quadPositions.size();
  if (count == 0) {
    return;
  }
  context->setOrthographicProjection();
  // The pooled primitive is taken and filled only once the shader has begun: beginning
  // flushes the 2D batcher, whose image batches draw from the same pool in the same format.
  gr::Primitive* primitive = nullptr;
  gr::drawPasses(
      shader,
      [&] {
        primitive = context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, quadFormat(), count, 0);
        {
          gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
          primitive->setVertexData(gr::VertexFormat::DT_POSITION, 0, &m_quadPositions[0],
                                   gr::VertexFormat::V3_32, count);
          primitive->setVertexData(gr::VertexFormat::DT_TEX0, 0, &m_quadUV[0],
                                   gr::VertexFormat::V2_32, count);
          primitive->setVertexRangeBegin(0);
          primitive->setVertexRangeEnd(count);
        }
        primitive->setShader(shader);
        shader->setMatrix(gr::Shader::PROJTM, context->projectionTransform());
      },
      [&primitive] { primitive->render(); });
  m_quadPositions.resize(0, math::float3());
  m_quadUV.resize(0, math::float2());
}
