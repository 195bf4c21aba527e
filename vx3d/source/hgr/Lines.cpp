/*
 * Holds coloured line segments in local space and draws them through one shader obtained from the
 * context. The add helpers map shape points through a caller's transform before storing them, so
 * every stored end is already placed. render raises m_capacity to the line count, sets the batch
 * size from it, and for each batch asks the context for a dynamic primitive of 2 × batch vertices.
 * fillBatch then writes that batch's vertices and narrows the primitive's range to them.
 * computeBound derives the node's box from the same stored ends.
 */
#include "hgr/Lines.h"

#include <cmath>

#include "gr/Context.h"
#include "gr/Primitive.h"
#include "gr/ShaderPasses.h"
#include "hgr/Camera.h"

namespace hgr {

namespace {

constexpr float TWO_PI = 6.28318530717958f;

// The vertex colour of a 0..1 colour: 0..255 in red, green, blue, alpha order, as the
// renderer's vertex colours travel.
math::float4 vertexColor(const math::float4& color) {
  // For example, 0.5 gives 127.5 and 1 gives 255; the alpha channel is scaled the same way.
  return color * 255.f;
}

// Calls arc(cos a, sin a, cos b, sin b), each times radius, for the count arcs from a to
// b that go once round the circle.
template <typename Arc>
void forEachArc(int count, float radius, Arc arc) {
  // Each angle is computed as step times index rather than accumulated, so rounding does not build
  // up along the circle. With count 4 and radius 2, the first call is (2, 0, about 0, 2).
  const float step = TWO_PI / float(count);
  for (int i = 0; i < count; ++i) {
    const float a = step * float(i);
    const float b = step * float(i + 1);
    arc(std::cos(a) * radius, std::sin(a) * radius, std::cos(b) * radius, std::sin(b) * radius);
  }
}

}  // namespace

Lines::Lines(gr::Context* context, const lang::String& shaderName) : m_capacity(0) {
  setClassId(NODE_LINES);
  // Only a context on a platform other than the software one yields a shader. The null shader left
  // otherwise makes render and getShaders do nothing.
  if (context && context->platform() != gr::Context::PLATFORM_SW) {
    m_shader = context->createShader(shaderName, 0);
  } else {
    setEnabled(false);
  }
}

Lines::Lines(const Lines& other)
    : Visual(other),
      m_shader(other.m_shader),
      m_lines(other.m_lines),
      m_paths(other.m_paths),
      m_capacity(other.m_capacity) {}

Node* Lines::clone() const {
  return new Lines(*this);
}

void Lines::reserve(int lines, int paths) {
  // A negative line count stores capacity 0, so render sets its batch size from the line count
  // alone.
  const int capacity = lines > 0 ? lines : 0;
  m_lines.clear();
  m_paths.clear();
  // Room first: when it cannot be had, the capacity stays as it was.
  if (capacity > m_lines.capacity()) {
    m_lines.setNewCapacity(capacity);
  }
  if (paths > m_paths.capacity()) {
    m_paths.setNewCapacity(paths);
  }
  // Assigned only after both reservations, so a failure to make room leaves the previous capacity
  // in place.
  m_capacity = capacity;
}

void Lines::removeLines() {
  m_lines.clear();
  m_paths.clear();
}

void Lines::addLine(const math::float3& start, const math::float3& end, const math::float4& color) {
  addLine(start, end, color, color);
}

void Lines::addLine(const math::float3& start, const math::float3& end,
                    const math::float4& startColor, const math::float4& endColor) {
  m_lines.add(Line{start, end, startColor, endColor});
}

void Lines::addPath(int first, int second) {
  m_paths.add(Path{first, second});
}

void Lines::addBox(const math::float3x4& transform, const math::float3& a, const math::float3& b,
                   const math::float4& color) {
  // Corners 0 to 3 form the face at a.z and corners 4 to 7 the face at b.z, in the same order.
  // EDGES lists the first ring, then the second ring, then the four edges that join them.
  const math::float3 corners[8] = {
      math::float3(a.x, b.y, a.z), math::float3(b.x, b.y, a.z), math::float3(b.x, a.y, a.z),
      math::float3(a.x, a.y, a.z), math::float3(a.x, b.y, b.z), math::float3(b.x, b.y, b.z),
      math::float3(b.x, a.y, b.z), math::float3(a.x, a.y, b.z),
  };
  static const int EDGES[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                   {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  math::float3 mapped[8];
  // Each corner is mapped once, rather than once per edge that uses it.
  for (int i = 0; i < 8; ++i) {
    mapped[i] = transform.transform(corners[i]);
  }
  for (const int* edge : EDGES) {
    addLine(mapped[edge[0]], mapped[edge[1]], color);
  }
}

void Lines::addSphere(const math::float3x4& transform, float radius, const math::float4& color,
                      int segments) {
  if (segments < 2) {
    return;
  }
  // Each arc adds one line to each circle, so a segment count of 5 gives 2 arcs and 4 lines in
  // all.
  forEachArc(segments / 2, radius, [&](float ca, float sa, float cb, float sb) {
    addLine(transform.transform(math::float3(ca, sa, 0)),
            transform.transform(math::float3(cb, sb, 0)), color);
    addLine(transform.transform(math::float3(0, sa, ca)),
            transform.transform(math::float3(0, sb, cb)), color);
  });
}

void Lines::addCylinder(const math::float3x4& transform, float radius, float height,
                        const math::float4& color, int segments) {
  if (segments < 1) {
    return;
  }
  // Each arc adds a bottom edge, a top edge and one vertical line at the arc's start, so 6
  // segments give 18 lines.
  forEachArc(segments, radius, [&](float ca, float sa, float cb, float sb) {
    addLine(transform.transform(math::float3(ca, 0, sa)),
            transform.transform(math::float3(cb, 0, sb)), color);
    addLine(transform.transform(math::float3(ca, height, sa)),
            transform.transform(math::float3(cb, height, sb)), color);
    addLine(transform.transform(math::float3(ca, 0, sa)),
            transform.transform(math::float3(ca, height, sa)), color);
  });
}

void Lines::addBasis(const math::float3x4& transform, float length) {
  static const math::float4 COLORS[3] = {math::float4(1, 0, 0, 0), math::float4(0, 1, 0, 0),
                                         math::float4(0, 0, 1, 0)};
  const math::float3 origin = transform.translation();
  for (int axis = 0; axis < 3; ++axis) {
    // The columns are not normalised, so a scaled transform draws its axes longer than length.
    addLine(origin, origin + transform.getColumn(axis) * length, COLORS[axis]);
  }
}

void Lines::render(gr::Context* context, Camera* camera, int priority) {
  const int count = m_lines.size();
  // The shader's priority must match the pass, so a set draws only in the pass of its own
  // priority.
  if (!m_shader || count == 0 || m_shader->priority() != priority) {
    return;
  }
  const math::float3x4& world = camera->getCachedWorldTransform(this);
  const math::float4x4 total = camera->viewProjectionTransform() * world;
  if (count > m_capacity) {
    m_capacity = count;
  }

  // With a batch of 1000 and 2500 lines, the batches are 1000, 1000 and 500 lines. Every batch
  // still asks for 2 × batch vertices, so the request size stays the same from one batch to the
  // next.
  const int batch = m_capacity < MAX_LINES_PER_DRAW ? m_capacity : MAX_LINES_PER_DRAW;
  for (int first = 0; first < count; first += batch) {
    const int lines = count - first < batch ? count - first : batch;
    // The context owns its dynamic primitives; holding one for the draw keeps it ours. It
    // is taken and filled only once the shader has begun: beginning flushes the 2D
    // batcher, whose line batches draw from the same pool in the same format.
    lang::Ptr<gr::Primitive> primitive;
    gr::drawPasses(
        m_shader,
        [&] {
          gr::VertexFormat format;
          format.addPosition(gr::VertexFormat::V3_32);
          format.addDiffuse(gr::VertexFormat::V4_8);
          primitive = context->getDynamicPrimitive(gr::Primitive::PRIM_LINE, format, 2 * batch, 0);
          primitive->setVertexRangeBegin(0);
          primitive->setShader(m_shader);
          fillBatch(primitive, first, lines);
          m_shader->setMatrix(gr::Shader::TOTALTM, total);
          m_shader->setMatrix(gr::Shader::WORLDTM, math::float4x4(world));
          m_shader->setMatrix(gr::Shader::VIEWTM, math::float4x4(camera->cachedViewTransform()));
        },
        [&primitive] { primitive->render(); });
  }
}

void Lines::fillBatch(gr::Primitive* primitive, int first, int lines) const {
  // The last batch can be shorter than the primitive, so the range end stops the draw at this
  // batch's vertices.
  primitive->setVertexRangeEnd(2 * lines);
  // The write lock lasts until the function returns, covering every vertex write below.
  gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
  for (int i = 0; i < lines; ++i) {
    const Line& line = m_lines[first + i];
    const math::float4 positions[2] = {math::float4(line.start, 1.f), math::float4(line.end, 1.f)};
    const math::float4 colors[2] = {vertexColor(line.startColor), vertexColor(line.endColor)};
    // Line i of the batch takes vertices 2i and 2i + 1.
    primitive->setVertexPositions(2 * i, positions, 2);
    primitive->setVertexDiffuseColors(2 * i, colors, 2);
  }
}

void Lines::getShaders(lang::Array<gr::Shader*>& shaders) {
  if (m_shader) {
    shaders.add(m_shader);
  }
}

void Lines::computeBound() {
  // The box starts inverted, so the first end replaces both corners. fmin and fmax ignore a NaN
  // coordinate instead of letting it spread into the box.
  math::float3 min(UNBOUNDED, UNBOUNDED, UNBOUNDED);
  math::float3 max(-UNBOUNDED, -UNBOUNDED, -UNBOUNDED);
  for (const Line& line : m_lines) {
    for (const math::float3& p : {line.start, line.end}) {
      min = math::float3(std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z));
      max = math::float3(std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z));
    }
  }
  setBoundBox(min, max);
}

}  // namespace hgr
