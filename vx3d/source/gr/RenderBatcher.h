#pragma once

// Collects a context's 2D drawing (lines, filled rectangles and image quads, already
// placed in clip space) into batches that share their drawing state, and draws each
// batch with one shader through pooled primitives (one per 65536 vertices, so a batch
// never has to be drawn in the middle of the frame because it grew). Each context owns
// one batcher and hands it every 2D draw; images reach it through their context.
//
// A drawing joins the pending batch while kind, shader, image, clip rectangle and alpha
// (and, for lines, width) stay the same; anything else flushes first. The shader counts
// because a batch is drawn entirely with one shader: a translucent drawing joining an
// opaque batch would be drawn opaque.
//
// The back ends differ in two steps of drawing a batch, which they override: how a line
// batch's width reaches the device, and the matrices set after the shader's begin. The
// batcher keeps counted references to the batch image and shader, so neither can die
// while a batch that uses it is pending.

#include "gr/Image.h"
#include "gr/RenderState2D.h"
#include "gr/Shader.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"

namespace gr {

class Context;

class RenderBatcher {
 public:
  enum Type {
    // 2 points per call, drawn as PRIM_LINE.
    TYPE_LINE = 0,
    // 4 corners per call (top-left, top-right, bottom-left, bottom-right), 6 vertices.
    TYPE_RECT = 1,
    // 4 textured corners per call, 6 vertices.
    TYPE_IMAGE = 2,
  };

  // The context owns the batcher; it is not counted.
  explicit RenderBatcher(Context* context);
  virtual ~RenderBatcher();

  RenderBatcher(const RenderBatcher&) = delete;
  RenderBatcher& operator=(const RenderBatcher&) = delete;

  // The one entry for drawing: counts image quads, flushes when the drawing cannot join
  // the pending batch, then adds it. positions holds 2 points for lines and 4 corners
  // otherwise; uv and colours (0..255 per channel) are null or one per point.
  void render(Type kind, Shader* shader, const math::float3* positions, const math::float2* uv,
              const math::float4* colours, Image* image, int lineWidth);
  // Whether a drawing with these properties may join the pending batch.
  bool isBatchable(Type kind, Shader* shader, Image* image, int lineWidth,
                   const RenderState2D& state) const;
  // The same whatever the drawing's shader: only the other properties are compared.
  bool isBatchable(Type kind, Image* image, int lineWidth, const RenderState2D& state) const {
    return isBatchable(kind, batchShader(), image, lineWidth, state);
  }
  // Appends to the pending batch (starting it when nothing was added since the last
  // flush: kind, shader, image, line width and the context's 2D render state are taken).
  void add(Type kind, Shader* shader, const math::float3* positions, const math::float2* uv,
           const math::float4* colours, Image* image, int lineWidth);
  // Draws the pending batch and empties it; nothing while a flush runs or nothing is
  // pending.
  void flush();
  // Empties the pending batch without drawing it.
  void reset();
  void enableFlushing(bool enabled) { m_flushingEnabled = enabled; }
  // The batch image; null when none.
  Image* getImage() const { return m_image; }

  // The pending batch, for back ends and tests.
  Type batchType() const { return m_type; }
  Shader* batchShader() const { return m_shader; }
  int batchLineWidth() const { return m_lineWidth; }
  int vertexCount() const { return m_positions.size(); }

 protected:
  // A line batch's width, before ALPHA_FACTOR is set. The default does nothing; the
  // OpenGL 2.0 batcher sets the device line width, the fixed-function one the
  // shader's "LINE_WIDTH".
  virtual void applyLineWidth(Shader* shader, int lineWidth);
  // After the shader's begin. The default sets PROJTM to the context's projection
  // transform; the fixed-function batcher sets identity WORLDTM and VIEWTM instead.
  virtual void setMatrices(Shader* shader);
  // Sees every drawing render is given, before anything else happens to it; the
  // default does nothing (the test context records drawings here).
  virtual void rendering(Type kind, Shader* shader, const math::float3* positions,
                         const math::float2* uv, const math::float4* colours, Image* image,
                         int lineWidth);

  Context* context() const { return m_context; }

 private:
  void appendCorner(int corner, const math::float3* positions, const math::float2* uv,
                    const math::float4* colours);

  RenderState2D m_state;
  Type m_type;
  Context* m_context;
  lang::Ptr<Image> m_image;
  lang::Ptr<Shader> m_shader;
  int m_lineWidth;
  lang::Array<math::float3> m_positions;
  lang::Array<math::float2> m_uv;
  lang::Array<math::float4> m_colours;
  bool m_flushingEnabled;
};

}  // namespace gr
