/*
 * Batches screen-space quads and draws them with a shader chosen by the graphics back end.
 * MaskedImage::add maps a mask sprite placed at a point to four clip-space corners under the
 * current 2D render state. It drops quads that lie wholly off screen and appends two triangles
 * with texture and mask coordinates. render binds the textures and alpha, draws the batch through
 * drawTriangles and empties the arrays. A new texture or mask sheet flushes the batch first, so
 * each draw uses a single pair. TextureImage follows the same add-then-render order without a
 * mask.
 */
#include "drawing/MaskedImage.h"

#include <algorithm>

#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "gr/Image.h"
#include "gr/Primitive.h"
#include "gr/RenderState2D.h"
#include "gr/Shader.h"
#include "gr/ShaderPasses.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"
#include "io/PathName.h"
#include "math/std/float4x4.h"

namespace {

const float QUAD_DEPTH = 0.001f;

// Fixed-function back ends have one texture stage for these draws: straight alpha without
// the mask. Programmable ones cut the texture out by the mask's alpha; the mask-less
// textured quads use a straight-alpha effect of their own.
lang::Ptr<gr::Shader> createShader(gr::Context* context, bool masked) {
  // Back ends not listed get a null shader, and both add methods then drop every quad.
  const char* name = nullptr;
  switch (context->platform()) {
    case gr::Context::PLATFORM_EGL:
    case gr::Context::PLATFORM_GL1:
      name = "sprite-straightalpha";
      break;
    case gr::Context::PLATFORM_GLES2:
    case gr::Context::PLATFORM_GL2:
      name = masked ? "2d-sprite-alpha-masked" : "2d-sprite-straightalpha";
      break;
    default:
      return nullptr;
  }
  return context->createShader(io::PathName(context->shaderPath(), name).toString(), 0);
}

// The backing texture's size is used when there is one, since it can differ from the image's own
// size. add divides by it to turn pixel positions into texture coordinates.
float textureWidth(const gr::Image* image) {
  const gr::Texture* texture = image->getTexture();
  return float(texture ? texture->width() : image->width());
}

float textureHeight(const gr::Image* image) {
  const gr::Texture* texture = image->getTexture();
  return float(texture ? texture->height() : image->height());
}

// Draws count vertices of the arrays as one triangle list with the shader's passes.
void drawTriangles(gr::Context* context, gr::Shader* shader, const math::float4* positions,
                   const math::float4* channel0, const math::float4* channel1, int count) {
  // Positions arrive already in clip space, so the world and view matrices below are identities.
  context->setOrthographicProjection();
  // Beginning the shader flushes the 2D batcher, which draws from the same pool of
  // dynamic primitives: the primitive is taken only after that.
  gr::Primitive* primitive = nullptr;
  gr::drawPasses(
      shader,
      [&] {
        shader->setMatrix(gr::Shader::PROJTM, context->projectionTransform());
        shader->setMatrix(gr::Shader::WORLDTM, math::float4x4(1));
        shader->setMatrix(gr::Shader::VIEWTM, math::float4x4(1));
        // Each vertex holds a four-float position and one four-float texture set, plus a second
        // set only when channel1 is given.
        gr::VertexFormat format;
        format.addPosition(gr::VertexFormat::V4_32);
        format.addTextureCoordinate(gr::VertexFormat::V4_32);
        if (channel1) {
          format.addTextureCoordinate(gr::VertexFormat::V4_32);
        }
        primitive = context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, count, 0);
        {
          // The lock ends before the shader is attached, so the vertex data is written only inside
          // this scope.
          gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
          primitive->setVertexData(gr::VertexFormat::DT_POSITION, 0, positions,
                                   gr::VertexFormat::V4_32, count);
          primitive->setVertexData(gr::VertexFormat::DT_TEX0, 0, channel0, gr::VertexFormat::V4_32,
                                   count);
          if (channel1) {
            primitive->setVertexData(gr::VertexFormat::DT_TEX1, 0, channel1,
                                     gr::VertexFormat::V4_32, count);
          }
          primitive->setVertexRangeBegin(0);
          primitive->setVertexRangeEnd(count);
        }
        primitive->setShader(shader);
      },
      [&primitive] { primitive->render(); });
}

}  // namespace

MaskedImage::MaskedImage(gr::Context* context)
    : m_context(context), m_shader(createShader(context, true)) {}

MaskedImage::~MaskedImage() = default;

void MaskedImage::add(float x, float y, gr::Image* texture, game::Sprite* mask, float xScale,
                      float yScale) {
  // A mask whose sheet has no image has no mask texture to sample, so it is skipped along with
  // null inputs.
  if (!m_shader || !texture || !mask || !mask->getSheet() || !mask->getSheet()->getImage()) {
    return;
  }
  const gr::RenderState2D& state = m_context->getRenderState2D();
  const float W = float(m_context->width());
  const float H = float(m_context->height());
  const float w = float(mask->getWidth());
  const float h = float(mask->getHeight());
  const float mpx = float(mask->getPivotX());
  const float mpy = float(mask->getPivotY());
  const math::float2 p = state.pivot;
  const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  math::float4 clip[4];
  math::float2 offsets[4];
  // Each corner of the mask's w x h box is taken relative to the render state's pivot and rotated
  // by its 2x2 matrix. It is then placed so the mask's pivot lands on (x, y), translated and
  // scaled, and mapped from pixels to clip space with y flipped. Example: W 800, identity state,
  // zero pivots, x 400 gives corner 0 a clip x of 400*2/800-1 = 0.
  for (int k = 0; k < 4; ++k) {
    const float dx = corners[k][0] - p.x;
    const float dy = corners[k][1] - p.y;
    const math::float2 r(state.rotation[0] * dx + state.rotation[2] * dy,
                         state.rotation[1] * dx + state.rotation[3] * dy);
    offsets[k] = r;
    const float lx = x - mpx + p.x + r.x;
    const float ly = y - mpy + p.y + r.y;
    clip[k] =
        math::float4((lx + state.translation.x) * 2 * state.scale.x / W - 1,
                     (ly + state.translation.y) * (-2 * state.scale.y / H) + 1, QUAD_DEPTH, 1);
  }
  float minX = clip[0].x, maxX = clip[0].x, minY = clip[0].y, maxY = clip[0].y;
  for (int k = 1; k < 4; ++k) {
    minX = std::min(minX, clip[k].x);
    maxX = std::max(maxX, clip[k].x);
    minY = std::min(minY, clip[k].y);
    maxY = std::max(maxY, clip[k].y);
  }
  // A quad is culled only when its bounding box lies wholly outside [-1, 1]; partly visible quads
  // are kept.
  if (maxX < -1 || maxY < -1 || minX >= 1 || minY >= 1) {
    return;
  }
  gr::Image* sheet = mask->getSheet()->getImage();
  // One batch can bind only one texture and one mask sheet, so a change draws what is already
  // queued.
  if (m_positions.size() > 0 && (texture != m_texture || sheet != m_mask)) {
    render();
  }
  m_texture = texture;
  m_mask = sheet;

  const float imageWidth = float(texture->width());
  const float imageHeight = float(texture->height());
  // Texture u is (x + corner offset) / uDivisor. Example: a 256-pixel image in a 256-pixel texture
  // with xScale 2 gives uDivisor 128, so the texture repeats every 128 units of x. Since the
  // coordinates come from x itself, neighbouring quads continue one surface.
  const float uDivisor = (imageWidth / textureWidth(texture)) * (imageWidth / xScale);
  const float vDivisor = (imageHeight / textureHeight(texture)) * (imageHeight / yScale);
  const float sheetWidth = textureWidth(sheet);
  const float sheetHeight = textureHeight(sheet);
  // The mask sprite's rectangle in its sheet, normalised to 0..1 by the sheet texture's size.
  const float left = float(mask->getPositionInSheetX()) / sheetWidth;
  const float top = float(mask->getPositionInSheetY()) / sheetHeight;
  const float right = (float(mask->getPositionInSheetX()) + w) / sheetWidth;
  const float bottom = (float(mask->getPositionInSheetY()) + h) / sheetHeight;
  const math::float4 maskCorners[4] = {
      math::float4(left, top, 0, 0), math::float4(right, top, 0, 0),
      math::float4(left, bottom, 0, 0), math::float4(right, bottom, 0, 0)};
  // Corners are ordered top left, top right, bottom left, bottom right; the triangles 0-1-2 and
  // 2-1-3 share the diagonal 1-2.
  static const int ORDER[6] = {0, 1, 2, 2, 1, 3};
  for (int k : ORDER) {
    m_positions.add(clip[k]);
    m_textureCoordinates.add(
        math::float4((x + offsets[k].x) / uDivisor, (y + offsets[k].y) / vDivisor, 0, 0));
    m_maskCoordinates.add(maskCorners[k]);
  }
}

void MaskedImage::render() {
  const int count = m_positions.size();
  if (count == 0) {
    return;
  }
  // The batch is non-empty here, so add has set both images.
  m_shader->setTexture("BASEMAP", m_texture->getTexture());
  m_shader->setTexture("BASEMAP1", m_mask->getTexture());
  m_shader->setFloat("ALPHA_FACTOR", m_context->getRenderState2D().alpha);
  drawTriangles(m_context, m_shader, &m_positions[0], &m_textureCoordinates[0],
                &m_maskCoordinates[0], count);
  // Emptied without freeing: the arrays keep their room for the next frame.
  m_positions.resize(0, math::float4());
  m_textureCoordinates.resize(0, math::float4());
  m_maskCoordinates.resize(0, math::float4());
  m_texture = nullptr;
  m_mask = nullptr;
}

TextureImage::TextureImage(gr::Context* context)
    : m_context(context), m_shader(createShader(context, false)) {}

TextureImage::~TextureImage() = default;

void TextureImage::addWithCoordinates(gr::Image* image, float x0, float y0, float x1, float y1,
                                      float x2, float y2, float x3, float y3, float textureScale) {
  if (!m_shader || !image) {
    return;
  }
  // A different image flushes the queued quads first, because a batch draws with one texture.
  if (m_positions.size() > 0 && image != m_image) {
    render();
  }
  m_image = image;
  const float W = float(m_context->width());
  const float H = float(m_context->height());
  // Two triangles, p3 p2 p1 and p1 p2 p0, share the edge p1-p2.
  const float points[6][2] = {{x3, y3}, {x2, y2}, {x1, y1}, {x1, y1}, {x2, y2}, {x0, y0}};
  for (const auto& point : points) {
    // Example: on an 800 x 600 screen the point (400, 300) gives clip (0, 0) and texture
    // coordinates (0.5, 0.5) times textureScale, with v flipped.
    const float u = point[0] / W;
    const float v = point[1] / H;
    m_positions.add(math::float4(u * 2 - 1, -(v * 2 - 1), 0, 0));
    m_textureCoordinates.add(math::float4(u * textureScale, (1 - v) * textureScale, 0, 0));
  }
}

void TextureImage::render() {
  // The render state is changed before the empty check, so even a call with nothing queued leaves
  // these values set.
  gr::RenderState2D& state = m_context->getRenderState2D();
  state.angle = 0;
  state.rotation[0] = 1;
  state.rotation[1] = 0;
  state.rotation[2] = 0;
  state.rotation[3] = 1;
  state.translation = math::float2(0, 0);
  state.scale = math::float2(0, 0);
  const int count = m_positions.size();
  if (count == 0 || !m_shader) {
    return;
  }
  m_shader->setTexture("BASEMAP", m_image->getTexture());
  m_shader->setFloat("ALPHA_FACTOR", state.alpha);
  drawTriangles(m_context, m_shader, &m_positions[0], &m_textureCoordinates[0], nullptr, count);
  m_positions.resize(0, math::float4());
  m_textureCoordinates.resize(0, math::float4());
  m_image = nullptr;
}
