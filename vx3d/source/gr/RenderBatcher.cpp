#include "gr/RenderBatcher.h"

#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "gr/Primitive.h"
#include "gr/ShaderPasses.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"

namespace gr {

namespace {

// Rectangles and images: the triangles top-left, top-right, bottom-left and
// bottom-left, top-right, bottom-right.
const int QUAD_CORNERS[6] = {0, 1, 2, 2, 1, 3};

// A primitive addresses at most Primitive::MAX_VERTICES vertices, so a larger batch is
// drawn in several, each of whole drawings: 32768 lines of 2 vertices or 10922 quads of 6.
// The batch itself is drawn only when it ends (a change of state, or the end of the
// frame), never because it grew: a full primitive in the middle of the frame would make
// the frame wait for its drawing. A batch holds at most 16 primitives' worth; a drawing
// that would pass that starts a new batch.
const int MAX_PRIMITIVE_LINE_VERTICES = Primitive::MAX_VERTICES / 2 * 2;
const int MAX_PRIMITIVE_QUAD_VERTICES = Primitive::MAX_VERTICES / 6 * 6;
const int MAX_BATCH_VERTICES = 16 * MAX_PRIMITIVE_QUAD_VERTICES;

}  // namespace

RenderBatcher::RenderBatcher(Context* context)
    : m_type(TYPE_IMAGE), m_context(context), m_lineWidth(1), m_flushingEnabled(true) {}

RenderBatcher::~RenderBatcher() = default;

void RenderBatcher::render(Type kind, Shader* shader, const math::float3* positions,
                           const math::float2* uv, const math::float4* colours, Image* image,
                           int lineWidth) {
  rendering(kind, shader, positions, uv, colours, image, lineWidth);
  if (kind == TYPE_IMAGE) {
    ++m_context->statistics.imageDrawCount;
  }
  if (!isBatchable(kind, shader, image, lineWidth, m_context->getRenderState2D())) {
    flush();
  }
  add(kind, shader, positions, uv, colours, image, lineWidth);
}

bool RenderBatcher::isBatchable(Type kind, Shader* shader, Image* image, int lineWidth,
                                const RenderState2D& state) const {
  if (m_positions.size() == 0) {
    return true;
  }
  const int added = kind == TYPE_LINE ? 2 : 6;
  if (m_positions.size() + added > MAX_BATCH_VERTICES) {
    return false;
  }
  return kind == m_type && shader == m_shader.ptr() &&
         (kind != TYPE_LINE || lineWidth == m_lineWidth) && image == m_image.ptr() &&
         state.clipRect == m_state.clipRect && state.alpha == m_state.alpha;
}

void RenderBatcher::appendCorner(int corner, const math::float3* positions, const math::float2* uv,
                                 const math::float4* colours) {
  m_positions.add(positions[corner]);
  if (uv) {
    m_uv.add(uv[corner]);
  }
  if (colours) {
    m_colours.add(colours[corner]);
  }
}

void RenderBatcher::add(Type kind, Shader* shader, const math::float3* positions,
                        const math::float2* uv, const math::float4* colours, Image* image,
                        int lineWidth) {
  if (m_positions.size() == 0) {
    m_type = kind;
    m_shader = shader;
    m_image = image;
    m_state = m_context->getRenderState2D();
    m_lineWidth = lineWidth;
  }
  if (kind == TYPE_LINE) {
    appendCorner(0, positions, uv, colours);
    appendCorner(1, positions, uv, colours);
  } else {
    for (int corner : QUAD_CORNERS) {
      appendCorner(corner, positions, uv, colours);
    }
  }
}

void RenderBatcher::flush() {
  if (!m_flushingEnabled || (!m_image && !m_shader)) {
    return;
  }
  if (m_type == TYPE_IMAGE) {
    ++m_context->statistics.imageBatchCount;
  }
  m_flushingEnabled = false;
  // The batch is emptied whatever happens below, so a failing draw is not repeated.
  struct ResetAtEnd {
    RenderBatcher* batcher;
    ~ResetAtEnd() { batcher->reset(); }
  } resetAtEnd{this};
  Shader* shader = m_shader;
  if (!shader) {
    // Nothing can draw a batch without a shader; it is dropped.
    return;
  }

  const int count = m_positions.size();
  const bool hasUV = m_uv.size() > 0;
  const bool hasColours = m_colours.size() > 0;
  VertexFormat format;
  format.addPosition(VertexFormat::V3_32);
  if (hasUV) {
    format.addTextureCoordinate(VertexFormat::V2_32);
  }
  if (hasColours) {
    format.addDiffuse(VertexFormat::V4_8);
  }
  const Primitive::PrimType primitiveType =
      m_type == TYPE_LINE ? Primitive::PRIM_LINE : Primitive::PRIM_TRI;
  const int perPrimitive =
      m_type == TYPE_LINE ? MAX_PRIMITIVE_LINE_VERTICES : MAX_PRIMITIVE_QUAD_VERTICES;
  // The pooled primitive holding the vertices from first on, as many as one takes.
  auto fill = [&](int first) {
    const int vertices = count - first < perPrimitive ? count - first : perPrimitive;
    Primitive* primitive = m_context->getDynamicPrimitive(primitiveType, format, vertices, 0);
    ContextObject::Lock lock(primitive, ContextObject::LOCK_WRITE);
    primitive->setVertexData(VertexFormat::DT_POSITION, 0, m_positions.data() + first,
                             VertexFormat::V3_32, vertices);
    // Only as many coordinates and colours as were given: a batch mixing drawings with
    // and without them never reads past its arrays.
    const int uvCount = m_uv.size() - first;
    if (hasUV && uvCount > 0) {
      primitive->setVertexData(VertexFormat::DT_TEX0, 0, m_uv.data() + first, VertexFormat::V2_32,
                               uvCount < vertices ? uvCount : vertices);
    }
    const int colourCount = m_colours.size() - first;
    if (hasColours && colourCount > 0) {
      primitive->setVertexData(VertexFormat::DT_DIFFUSE, 0, m_colours.data() + first,
                               VertexFormat::V4_32,
                               colourCount < vertices ? colourCount : vertices);
    }
    primitive->setVertexRangeBegin(0);
    primitive->setVertexRangeEnd(vertices);
    return primitive;
  };

  Primitive* primitive = fill(0);
  m_context->setClipRect(m_state.clipRect);
  m_context->setOrthographicProjection();
  if (m_type == TYPE_LINE) {
    applyLineWidth(shader, m_lineWidth);
  }
  shader->setFloat("ALPHA_FACTOR", m_state.alpha);
  if (m_image) {
    shader->setTexture("BASEMAP", m_image->getTexture());
  }
  for (int first = 0;;) {
    primitive->setShader(shader);
    drawPasses(
        shader, [this, shader] { setMatrices(shader); }, [primitive] { primitive->render(); });
    first += perPrimitive;
    if (first >= count) {
      break;
    }
    primitive = fill(first);
  }
}

void RenderBatcher::reset() {
  m_flushingEnabled = false;
  m_positions.resize(0, math::float3());
  m_uv.resize(0, math::float2());
  m_colours.resize(0, math::float4());
  // Released last: an image's destructor may ask the batcher for its image.
  lang::Ptr<Image> image;
  lang::Ptr<Shader> shader;
  swap(image, m_image);
  swap(shader, m_shader);
  m_flushingEnabled = true;
}

void RenderBatcher::applyLineWidth(Shader*, int) {}

void RenderBatcher::rendering(Type, Shader*, const math::float3*, const math::float2*,
                              const math::float4*, Image*, int) {}

void RenderBatcher::setMatrices(Shader* shader) {
  shader->setMatrix(Shader::PROJTM, m_context->projectionTransform());
}

}  // namespace gr
