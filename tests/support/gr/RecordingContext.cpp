/*
 * A graphics context that draws nothing and records what it is asked to do. Each call becomes a
 * text line in m_calls. Drawing that passes through the batcher becomes a Drawing2D, and each
 * primitive render becomes a DrawnPrimitive with its vertex, index, texture and alpha data read
 * back. Nothing is stored while m_recording is false. Textures are zero-filled byte buffers, one
 * per mip level, and images draw through a power-of-two texture. Palettes keep A8R8G8B8 entries.
 * Shaders record begin, end and technique calls and keep their parameters in maps the tests read
 * back. Dynamic primitives come from a pool that is reused once no one else holds them, and
 * creation and rendering update the context's statistics.
 */
#include "support/gr/RecordingContext.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "gr/Draw2D.h"
#include "img/ImageReader.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"

namespace vxtest {

namespace {

// The format attribute lets the compiler check the arguments against the pattern.
std::string text(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string text(const char* pattern, ...) {
  char buffer[512];
  va_list args;
  va_start(args, pattern);
  // vsnprintf truncates output past 511 characters and still ends it with a terminating null.
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

std::string rectText(const gr::Rect& r) {
  // The rect is written as left,top,right,bottom.
  return text("%d,%d,%d,%d", r.left(), r.top(), r.right(), r.bottom());
}

// Gives the smallest power of two at or above v, capped at 1 << 30, and 0 for v <= 0. For example,
// 5 gives 8, 8 stays 8 and 1 stays 1.
int nextPowerOfTwo(int v) {
  int p = 1;
  while (p < v && p < (1 << 30)) {
    p <<= 1;
  }
  return v <= 0 ? 0 : p;
}

gr::Shader::ParamType validParam(gr::Shader::ParamType param) {
  // An out-of-range param becomes NONE, so array indices and names stay valid; all such params
  // share NONE's slot.
  return param >= 0 && param < gr::Shader::PARAM_COUNT ? param : gr::Shader::NONE;
}

}  // namespace

// RecordingShader

RecordingShader::RecordingShader(RecordingContext* context, const lang::String& name)
    : m_context(context),
      m_name(name),
      m_matrices{},
      m_matrixSet{},
      m_sort(SORT_NONE),
      m_enabled(true),
      m_passes(1),
      m_pass(-1) {}

// The copy takes the floats, vectors, named matrices, textures, sort, enabled flag and pass count.
// The matrices set by ParamType and the current pass start as the constructor leaves them.
gr::Shader* RecordingShader::clone() const {
  RecordingShader* copy = new RecordingShader(m_context, m_name);
  copy->m_floats = m_floats;
  copy->m_vectors = m_vectors;
  copy->m_namedMatrices = m_namedMatrices;
  copy->m_textures = m_textures;
  copy->m_sort = m_sort;
  copy->m_enabled = m_enabled;
  copy->m_passes = m_passes;
  return copy;
}

void RecordingShader::setTechnique(const char* name) {
  m_context->record(text("setTechnique(%s,%s)", m_name.c_str(), name));
}

bool RecordingShader::hasTechnique(const char*) {
  // Every technique is reported as present.
  return true;
}

void RecordingShader::setTexture(ParamType param, gr::BaseTexture* texture) {
  // Values set by ParamType go into the same map as the named overload, under toString of the
  // param, so the getters by name find them under that string.
  m_textures[toString(validParam(param))] = texture;
}

void RecordingShader::setTexture(const char* name, gr::BaseTexture* texture) {
  m_textures[name] = texture;
}

// Matrices set by ParamType go into a fixed array indexed by the param, not into the named map, so
// getMatrix(name) does not see them.
void RecordingShader::setMatrix(ParamType param, const math::float4x4& value) {
  param = validParam(param);
  m_matrices[param] = value;
  m_matrixSet[param] = true;
}

void RecordingShader::setMatrix(const char* name, const math::float4x4& value) {
  m_namedMatrices[name] = value;
}

void RecordingShader::setMatrixArray(ParamType, math::float4x4**, int) {}

void RecordingShader::setVector(ParamType param, const math::float4& value) {
  m_vectors[toString(validParam(param))] = value;
}

void RecordingShader::setVector(const char* name, const math::float4& value) {
  m_vectors[name] = value;
}

void RecordingShader::setFloat(ParamType param, float value) {
  m_floats[toString(validParam(param))] = value;
}

void RecordingShader::setFloat(const char* name, float value) {
  m_floats[name] = value;
}

gr::BaseTexture* RecordingShader::getTexture(const char* name) {
  auto it = m_textures.find(name);
  return it == m_textures.end() ? nullptr : it->second;
}

math::float4x4 RecordingShader::getMatrix(const char* name) {
  auto it = m_namedMatrices.find(name);
  // A name never set gives a zero matrix. The vector and float getters likewise give zeros.
  return it == m_namedMatrices.end() ? math::float4x4(0.0f) : it->second;
}

math::float4 RecordingShader::getVector(const char* name) {
  auto it = m_vectors.find(name);
  return it == m_vectors.end() ? math::float4(0.0f, 0.0f, 0.0f, 0.0f) : it->second;
}

float RecordingShader::getFloat(const char* name) {
  auto it = m_floats.find(name);
  return it == m_floats.end() ? 0.0f : it->second;
}

int RecordingShader::begin() {
  // A disabled shader reports 0 passes and records nothing. An enabled one flushes the batcher
  // first, so pending 2D drawing is recorded before this shader's begin line.
  if (!m_enabled) {
    return 0;
  }
  m_context->flushBatcher();
  m_context->record(text("begin(%s)", m_name.c_str()));
  return m_passes;
}

void RecordingShader::beginPass(int pass) {
  // The pass stays set until endPass; -1 marks being outside a pass.
  m_pass = pass;
}

void RecordingShader::endPass() {
  m_pass = -1;
}

void RecordingShader::end() {
  m_context->record(text("end(%s)", m_name.c_str()));
}

// MemoryTexture

MemoryTexture::MemoryTexture(int width, int height, int mipLevels, const gr::SurfaceFormat& format)
    : m_width(width), m_height(height), m_format(format) {
  // A negative count throws. A count of 0 still means one level.
  if (mipLevels < 0) {
    lang::throwError(gr::GraphicsException(lang::Format("Invalid mip levels {0}", mipLevels)));
  }
  // Levels 0..mipLevels are made, each halved per level but at least 1 pixel and all zero-filled.
  // For example, 8x2 with 3 levels gives 8x2, 4x1, 2x1 and 1x1.
  for (int level = 0; level <= mipLevels; ++level) {
    const int w = std::max(1, width >> level);
    const int h = std::max(1, height >> level);
    m_levels.emplace_back(size_t(format.getMemoryUsage(w, h)), uint8_t(0));
  }
}

int MemoryTexture::pitch(int mipLevel) const {
  // The pitch is the memory size of one row at that level's width.
  return m_format.getMemoryUsage(std::max(1, m_width >> mipLevel), 1);
}

void MemoryTexture::blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                        int height, const gr::SurfaceFormat& format, const void* palette,
                        const gr::SurfaceFormat& paletteFormat) {
  if (mipLevel < 0 || mipLevel > mipLevels()) {
    lang::throwError(gr::GraphicsException(lang::Format("No mip level {0}", mipLevel)));
  }
  const int w = std::max(1, m_width >> mipLevel);
  const int h = std::max(1, m_height >> mipLevel);
  // The bounds are written as x > w - width, not x + width > w, so large sizes cannot overflow.
  // For example, on a 4x4 level a 2x2 block at 3,0 fails because 3 > 2.
  if (x < 0 || y < 0 || width < 0 || height < 0 || x > w - width || y > h - height) {
    lang::throwError(gr::GraphicsException(
        lang::Format("Block {0}x{1} at {2},{3} outside the texture", width, height, x, y)));
  }
  const int dstPitch = this->pitch(mipLevel);
  // The destination starts y rows down, then moves across the bytes that x pixels take.
  uint8_t* dst =
      m_levels[mipLevel].data() + size_t(y) * dstPitch + size_t(m_format.getMemoryUsage(x, 1));
  m_format.copyPixels(dst, dstPitch, gr::SurfaceFormat(), nullptr, format, pixels, pitch,
                      paletteFormat, palette, width, height);
}

void MemoryTexture::clear() {
  for (auto& level : m_levels) {
    std::fill(level.begin(), level.end(), uint8_t(0));
  }
}

// Only level 0 is exposed.
void MemoryTexture::getData(void** data, int* pitch) const {
  *data = const_cast<uint8_t*>(m_levels[0].data());
  *pitch = this->pitch(0);
}

// Reads the pixel as float RGBA and packs it as ARGB: red << 16, green << 8, blue << 0, alpha <<
// 24, each scaled by 255 and rounded. For example, 0.5 becomes 128.
uint32_t MemoryTexture::pixel(int x, int y, int mipLevel) const {
  float rgba[4];
  m_format.getPixel(x, y, m_levels[mipLevel].data(), pitch(mipLevel), gr::SurfaceFormat(), nullptr,
                    rgba);
  uint32_t argb = 0;
  const int shifts[4] = {16, 8, 0, 24};
  for (int c = 0; c < 4; ++c) {
    argb |= uint32_t(rgba[c] * 255.0f + 0.5f) << shifts[c];
  }
  return argb;
}

// MemoryImage

MemoryImage::MemoryImage(RecordingContext* context, int width, int height, int mipLevels,
                         const gr::SurfaceFormat& format, gr::Palette* palette)
    : m_context(context), m_width(width), m_height(height) {
  // Power-of-two storage, as the OpenGL images keep.
  m_texture = static_cast<MemoryTexture*>(context->createTexture(
      nextPowerOfTwo(width), nextPowerOfTwo(height), mipLevels, format, palette, 0));
}

// UVs are worked out against the storage texture's size, not the image's, so the padding of the
// power-of-two storage is left out.
void MemoryImage::draw(gr::Context*, float x, float y, int srcX, int srcY, int srcWidth,
                       int srcHeight, float width, float height) {
  math::float2 uv[4];
  gr::sourceRectUV(srcX, srcY, srcWidth, srcHeight, m_texture->width(), m_texture->height(), uv);
  draw(nullptr, x, y, width, height, uv);
}

void MemoryImage::draw(gr::Context*, float x, float y, float width, float height,
                       const math::float2* uv) {
  // Drawing goes through the shared 2D image helper with this context's batcher and sprite
  // shaders; the context argument is ignored.
  gr::drawImage2D(m_context, m_context->getBatcher(), m_context->getSpriteShader(),
                  m_context->getSpriteAlphaShader(), this, x, y, width, height, uv);
}

void MemoryImage::blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                      int height, const gr::SurfaceFormat& format, const void* palette,
                      const gr::SurfaceFormat& paletteFormat) {
  m_texture->blt(x, y, pixels, pitch, mipLevel, width, height, format, palette, paletteFormat);
}

void MemoryImage::clear() {
  // This clears the whole storage texture, padding and all mip levels included.
  m_texture->clear();
}

void MemoryImage::getData(void** data, int* pitch) const {
  m_texture->getData(data, pitch);
}

// MemoryPalette

MemoryPalette::MemoryPalette(int entries) : m_entries(size_t(std::max(entries, 0)), 0u) {}

void MemoryPalette::setEntries(int first, const void* colours, const gr::SurfaceFormat& format,
                               int count) {
  // The range test is written as first > entries - count so it cannot overflow. Entries are stored
  // converted to A8R8G8B8 from the given format.
  if (first < 0 || count < 0 || first > entries() - count) {
    lang::throwError(gr::GraphicsException(lang::Format("Palette entries outside the table")));
  }
  gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8)
      .copyPixels(m_entries.data() + first, gr::SurfaceFormat(), nullptr, format, colours,
                  gr::SurfaceFormat(), nullptr, count);
}

void MemoryPalette::getEntries(int first, void* colours, const gr::SurfaceFormat& format,
                               int count) {
  if (first < 0 || count < 0 || first > entries() - count) {
    lang::throwError(gr::GraphicsException(lang::Format("Palette entries outside the table")));
  }
  // The reverse conversion: stored A8R8G8B8 entries are written out in the caller's format.
  format.copyPixels(colours, gr::SurfaceFormat(), nullptr,
                    gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), m_entries.data() + first,
                    gr::SurfaceFormat(), nullptr, count);
}

// RecordingPrimitive

RecordingPrimitive::RecordingPrimitive(RecordingContext* context, PrimType type,
                                       const gr::VertexFormat& format, int vertices, int indices)
    : m_context(context), m_type(type), m_lock(LOCK_READWRITE) {
  // setFormat lays out the vertex and index storage for the given counts.
  setFormat(format, vertices, indices);
}

RecordingPrimitive::~RecordingPrimitive() = default;

void RecordingPrimitive::lock(LockType type) {
  // Locking only remembers the type, and unlock does nothing.
  m_lock = type;
}

void RecordingPrimitive::unlock() {}

void RecordingPrimitive::render() {
  gr::Context::Statistics& stats = m_context->statistics;
  const int vertexCount = vertexRangeEnd() - vertexRangeBegin();
  stats.vertexCount += vertexCount;
  // Indexed primitives count their index range divided by 3. Others count vertices - 2 whatever
  // the type, so 4 vertices count as 2 triangles.
  stats.triangleCount +=
      indices() > 0 ? (indexRangeEnd() - indexRangeBegin()) / 3 : vertexCount - 2;
  ++stats.drawCount;
  m_context->recordPrimitive(*this);
}

// RecordingContext

RecordingContext::Batcher::Batcher(RecordingContext* context)
    : gr::RenderBatcher(context), m_owner(context) {}

void RecordingContext::Batcher::applyLineWidth(gr::Shader*, int lineWidth) {
  // The width is kept for recordPrimitive, which stamps it on batched lines.
  m_owner->m_lineWidth = lineWidth;
}

void RecordingContext::Batcher::rendering(Type kind, gr::Shader* shader,
                                          const math::float3* positions, const math::float2* uv,
                                          const math::float4* colours, gr::Image* image,
                                          int lineWidth) {
  // When recording is off, the batcher still draws but nothing is kept.
  if (!m_owner->m_recording) {
    return;
  }
  // Lines carry 2 points and every other kind carries 4, so the arrays passed in must hold that
  // many.
  const int points = kind == TYPE_LINE ? 2 : 4;
  Drawing2D drawing;
  drawing.kind = kind;
  drawing.shader = shader ? shader->name().c_str() : "";
  drawing.positions.assign(positions, positions + points);
  if (uv) {
    drawing.uv.assign(uv, uv + points);
  }
  if (colours) {
    drawing.colours.assign(colours, colours + points);
  }
  drawing.image = image;
  drawing.lineWidth = lineWidth;
  // Clip rect and alpha come from m_state, not from m_clipRect.
  drawing.clipRect = m_owner->m_state.clipRect;
  drawing.alpha = m_owner->m_state.alpha;
  m_owner->m_drawings.push_back(std::move(drawing));
}

// The viewport and clip rect start with the ±32000 bounds until something sets them, and recording
// is on from the start.
RecordingContext::RecordingContext(int width, int height, OrientationType orientation,
                                   PlatformType platform)
    : m_batcher(this),
      m_projection(1.0f),
      m_customModel(1.0f),
      m_viewport(-32000, -32000, 32000, 32000),
      m_clipRect(-32000, -32000, 32000, 32000),
      m_windowWidth(width),
      m_windowHeight(height),
      m_nativeWidth(0),
      m_nativeHeight(0),
      m_frontFaceClockwise(true),
      m_customModelEnabled(false),
      m_orientation(orientation),
      m_platform(platform),
      m_renderTarget(nullptr),
      m_time(0.0f),
      m_fovScaleBias(1.0f, 0.0f),
      m_lineWidth(1),
      m_recording(true) {}

RecordingContext::~RecordingContext() {
  // Pending drawing is dropped, as the real contexts do.
  m_batcher.reset();
}

void RecordingContext::record(const std::string& call) {
  // Every call record passes through here.
  if (m_recording) {
    m_calls.push_back(call);
  }
}

void RecordingContext::recordPrimitive(const RecordingPrimitive& p) {
  if (!m_recording) {
    return;
  }
  DrawnPrimitive drawn;
  drawn.type = p.type();
  // Shaders that are not a RecordingShader give null here, so such primitives get pass -1, no
  // textures and alpha factor 0.
  RecordingShader* shader = dynamic_cast<RecordingShader*>(p.shader());
  drawn.shader = p.shader() ? p.shader()->name().c_str() : "";
  drawn.pass = shader ? shader->currentPass() : -1;
  // The batcher draws its pooled primitive while its arrays still hold the batch.
  drawn.batch =
      m_batcher.vertexCount() > 0 &&
      std::any_of(m_pool.begin(), m_pool.end(),
                  [&p](const lang::Ptr<RecordingPrimitive>& pooled) { return pooled.ptr() == &p; });
  // The count is clamped to the vertex storage and to at least 0. For example, a range of 0..10 on
  // 8 vertices reads 8.
  const int first = p.vertexRangeBegin();
  const int count = std::max(0, std::min(p.vertexRangeEnd(), p.vertices()) - first);
  const gr::VertexFormat& format = p.vertexFormat();
  auto read = [&](gr::VertexFormat::DataType type, std::vector<math::float4>& out) {
    // Only data types the format has are read. A missing type, or a zero count, leaves its vector
    // empty.
    if (format.getDataFormat(type) != gr::VertexFormat::NONE && count > 0) {
      out.resize(size_t(count));
      p.getVertexData(type, first, out.data(), count);
    }
  };
  read(gr::VertexFormat::DT_POSITION, drawn.positions);
  // Pre-transformed (screen-space) positions stand in for positions.
  if (drawn.positions.empty()) {
    read(gr::VertexFormat::DT_POSITIONT, drawn.positions);
  }
  read(gr::VertexFormat::DT_TEX0, drawn.uv);
  read(gr::VertexFormat::DT_DIFFUSE, drawn.colours);
  // The vertex format reads 8-bit items as signed; colour channels are bytes 0..255.
  if (format.getDataFormat(gr::VertexFormat::DT_DIFFUSE) == gr::VertexFormat::V4_8) {
    // 8-bit channels read back as negative values are moved into 0..255, so -128 becomes 128 and
    // -1 becomes 255.
    for (math::float4& colour : drawn.colours) {
      for (float* channel : {&colour.x, &colour.y, &colour.z, &colour.w}) {
        *channel = *channel < 0 ? *channel + 256.f : *channel;
      }
    }
  }
  if (p.indices() > 0) {
    const int begin = p.indexRangeBegin();
    // The index range is clamped in the same way as the vertex range.
    const int n = std::max(0, std::min(p.indexRangeEnd(), p.indices()) - begin);
    drawn.indices.resize(size_t(n));
    if (n > 0) {
      p.getIndices(begin, drawn.indices.data(), n);
    }
  }
  // Textures are looked up by name in the shader's map, so ones set by ParamType are found when
  // the param's name matches.
  drawn.texture = shader ? shader->getTexture("BASEMAP") : nullptr;
  drawn.texture1 = shader ? shader->getTexture("BASEMAP1") : nullptr;
  drawn.texture2 = shader ? shader->getTexture("BASEMAP2") : nullptr;
  drawn.alphaFactor = shader ? shader->getFloat("ALPHA_FACTOR") : 0.0f;
  drawn.clipRect = m_clipRect;
  // Only batched lines carry the batcher's line width; every other primitive gets 0.
  drawn.lineWidth = p.type() == gr::Primitive::PRIM_LINE && drawn.batch ? m_lineWidth : 0;
  // The log line uses the clamped vertex count.
  record(text("render(%s,%d vertices)", drawn.shader.c_str(), count));
  m_primitives.push_back(std::move(drawn));
}

std::vector<DrawnPrimitive> RecordingContext::batches() const {
  std::vector<DrawnPrimitive> result;
  for (const DrawnPrimitive& p : m_primitives) {
    if (p.batch) {
      result.push_back(p);
    }
  }
  return result;
}

std::vector<std::string> RecordingContext::callsStartingWith(const std::string& prefix) const {
  std::vector<std::string> result;
  for (const std::string& call : m_calls) {
    // An empty prefix matches every call, and a prefix longer than the call matches none.
    if (call.compare(0, prefix.size(), prefix) == 0) {
      result.push_back(call);
    }
  }
  return result;
}

void RecordingContext::clearRecords() {
  // Only the three records are cleared; the pool and the statistics are kept.
  m_calls.clear();
  m_drawings.clear();
  m_primitives.clear();
}

void RecordingContext::flushBatcher() {
  m_batcher.flush();
}

gr::Shader* RecordingContext::builtInShader(lang::Ptr<gr::Shader>& slot, const char* name) {
  // Each built-in shader is made once, on first use, so the first getter call also records a
  // createShader line. createShader keeps only the basename of the path.
  if (!slot) {
    slot = createShader(io::PathName(m_shaderPath, name).toString(), 0);
  }
  return slot;
}

gr::Shader* RecordingContext::getPlainShader() {
  return builtInShader(m_plainShader, "2d-vertexcolor");
}

gr::Shader* RecordingContext::getPlainAlphaShader() {
  return builtInShader(m_plainAlphaShader, "2d-vertexcolor-alpha");
}

gr::Shader* RecordingContext::getSpriteShader() {
  return builtInShader(m_spriteShader, "2d-sprite");
}

gr::Shader* RecordingContext::getSpriteAlphaShader() {
  return builtInShader(m_spriteAlphaShader, "2d-sprite-alpha");
}

gr::Shader* RecordingContext::createShader(const lang::String& name, int flags) {
  // Only the basename is kept, so shader names and records do not depend on the shader folder.
  const lang::String base = io::PathName(name).basename();
  record(text("createShader(%s,%d)", base.c_str(), flags));
  return new RecordingShader(this, base);
}

gr::Palette* RecordingContext::createPalette(int entries) {
  record(text("createPalette(%d)", entries));
  return new MemoryPalette(entries);
}

void RecordingContext::loadLevels(img::ImageReader* reader, gr::Texture* texture, gr::Image* image,
                                  int* memory) {
  const gr::SurfaceFormat format = texture->format();
  for (int level = 0; level < reader->mipLevels(); ++level) {
    // The reader is asked for the width and height anew on each level.
    const int w = reader->surfaceWidth();
    const int h = reader->surfaceHeight();
    std::vector<uint8_t> buffer(size_t(format.getMemoryUsage(w, h)), uint8_t(0));
    const int pitch = format.getMemoryUsage(w, 1);
    reader->readSurface(buffer.data(), pitch, w, h, format, nullptr, gr::SurfaceFormat());
    // An image's levels go through the image, which passes them on to its storage texture.
    if (image) {
      image->blt(0, 0, buffer.data(), pitch, level, w, h, format, nullptr, gr::SurfaceFormat());
    } else {
      texture->blt(0, 0, buffer.data(), pitch, level, w, h, format, nullptr, gr::SurfaceFormat());
    }
    // Level 0's memory was counted when the texture or image was created, so only the higher
    // levels are added here.
    if (level > 0) {
      *memory += format.getMemoryUsage(w, h);
    }
  }
}

gr::Texture* RecordingContext::createTexture(const lang::String& filename) {
  record(text("createTexture(%s)", filename.c_str()));
  io::FileInputStream in(filename);
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::guessFileFormat(filename));
  // mipLevels() - 1 is passed because a MemoryTexture counts only the levels beyond the first.
  gr::Texture* texture =
      createTexture(reader->surfaceWidth(), reader->surfaceHeight(), reader->mipLevels() - 1,
                    reader->format(), nullptr, USAGE_STATIC);
  try {
    texture->setName(filename);
    loadLevels(reader, texture, nullptr, &statistics.textureMemory);
  } catch (...) {
    // Nobody holds it yet.
    delete texture;
    throw;
  }
  return texture;
}

gr::Texture* RecordingContext::createTexture(int width, int height, int mipLevels,
                                             const gr::SurfaceFormat& format, gr::Palette*,
                                             int usage) {
  record(text("createTexture(%d,%d,%d,%s,%d)", width, height, mipLevels, format.toString(), usage));
  MemoryTexture* texture = new MemoryTexture(width, height, mipLevels, format);
  ++statistics.textureCount;
  // Only level 0's memory is counted here.
  statistics.textureMemory += format.getMemoryUsage(width, height);
  return texture;
}

gr::CubeTexture* RecordingContext::createCubeTexture(const lang::String&) {
  // Every call throws.
  lang::throwError(gr::GraphicsException(lang::Format("Cube textures not supported")));
}

gr::Image* RecordingContext::createImage(const lang::String& filename) {
  record(text("createImage(%s)", filename.c_str()));
  io::FileInputStream in(filename);
  lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::guessFileFormat(filename));
  gr::Image* image = createImage(reader->surfaceWidth(), reader->surfaceHeight(),
                                 reader->mipLevels() - 1, reader->format(), nullptr);
  try {
    image->getTexture()->setName(filename);
    loadLevels(reader, image->getTexture(), image, &statistics.imageMemory);
  } catch (...) {
    delete image;
    throw;
  }
  return image;
}

gr::Image* RecordingContext::createImage(int width, int height, int mipLevels,
                                         const gr::SurfaceFormat& format, gr::Palette* palette) {
  record(text("createImage(%d,%d,%d,%s)", width, height, mipLevels, format.toString()));
  MemoryImage* image = new MemoryImage(this, width, height, mipLevels, format, palette);
  ++statistics.imageCount;
  // Image memory is counted at the image's own size, not its power-of-two storage.
  statistics.imageMemory += image->format().getMemoryUsage(width, height);
  return image;
}

gr::Primitive* RecordingContext::createPrimitive(gr::Primitive::PrimType type,
                                                 const gr::VertexFormat& format, int vertices,
                                                 int indices, UsageFlags usage) {
  record(text("createPrimitive(%d,%s,%d,%d,%d)", int(type), format.toString().c_str(), vertices,
              indices, int(usage)));
  // Primitives made here are not pooled.
  return new RecordingPrimitive(this, type, format, vertices, indices);
}

gr::Primitive* RecordingContext::getDynamicPrimitive(gr::Primitive::PrimType type,
                                                     const gr::VertexFormat& format, int vertices,
                                                     int indices) {
  // A pooled primitive nobody else holds is reused; its storage is laid out afresh.
  for (lang::Ptr<RecordingPrimitive>& pooled : m_pool) {
    // A pooled primitive is reused only when the pool holds its sole reference and its type
    // matches; its shader is cleared. Otherwise a new one is appended, and the pool never shrinks.
    if (pooled->referenceCount() == 1 && pooled->type() == type) {
      pooled->setFormat(format, vertices, indices);
      pooled->setShader(nullptr);
      return pooled;
    }
  }
  m_pool.push_back(new RecordingPrimitive(this, type, format, vertices, indices));
  return m_pool.back();
}

void RecordingContext::begin2D() {
  record("begin2D()");
}

void RecordingContext::end2D() {
  record("end2D()");
}

void RecordingContext::drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) {
  record(text("drawLine2D(%08x,%d,%d,%d,%d,%d)", colour, x0, y0, x1, y1, width));
  // Single lines are also drawn through the batcher with the plain shaders. Point lists, circles,
  // triangles and textured shapes below are only recorded.
  gr::drawLine2D(this, &m_batcher, getPlainShader(), getPlainAlphaShader(), colour, x0, y0, x1, y1,
                 width);
}

void RecordingContext::drawLine2D(uint32_t colour, int*, int count, int width) {
  record(text("drawLine2D(%08x,points,%d,%d)", colour, count, width));
}

void RecordingContext::drawCircle2D(uint32_t colour, int x, int y, int radius, int width) {
  record(text("drawCircle2D(%08x,%d,%d,%d,%d)", colour, x, y, radius, width));
}

void RecordingContext::fillTriangle2D(uint32_t colour, int x0, int y0, int x1, int y1, int x2,
                                      int y2) {
  record(text("fillTriangle2D(%08x,%d,%d,%d,%d,%d,%d)", colour, x0, y0, x1, y1, x2, y2));
}

void RecordingContext::fillRect2D(uint32_t colour, int x, int y, int width, int height) {
  record(text("fillRect2D(%08x,%d,%d,%d,%d)", colour, x, y, width, height));
  gr::fillRect2D(this, &m_batcher, getPlainShader(), getPlainAlphaShader(), colour, x, y, width,
                 height);
}

void RecordingContext::fillCircle2D(uint32_t colour, int x, int y, int radius) {
  record(text("fillCircle2D(%08x,%d,%d,%d)", colour, x, y, radius));
}

void RecordingContext::texturizeTriangle2D(gr::Image*, const math::float4&, int x0, int y0, int x1,
                                           int y1, int x2, int y2) {
  record(text("texturizeTriangle2D(%d,%d,%d,%d,%d,%d)", x0, y0, x1, y1, x2, y2));
}

void RecordingContext::texturizeRect2D(gr::Image*, const math::float4&, int x, int y, int width,
                                       int height) {
  record(text("texturizeRect2D(%d,%d,%d,%d)", x, y, width, height));
}

void RecordingContext::texturizeCircle2D(gr::Image*, const math::float4&, int x, int y,
                                         int radius) {
  record(text("texturizeCircle2D(%d,%d,%d)", x, y, radius));
}

int RecordingContext::width() const {
  // A 90 or 270 degree orientation swaps the window's sides, so 800x600 at ROT90 is 600 wide and
  // 800 high.
  return m_orientation == ORIENTATION_ROT90 || m_orientation == ORIENTATION_ROT270 ? m_windowHeight
                                                                                   : m_windowWidth;
}

int RecordingContext::height() const {
  return m_orientation == ORIENTATION_ROT90 || m_orientation == ORIENTATION_ROT270 ? m_windowWidth
                                                                                   : m_windowHeight;
}

void RecordingContext::setViewport(const gr::Rect& rect) {
  // The flush comes first, so pending drawing is recorded under the old viewport and its records
  // come before this one.
  flushBatcher();
  m_viewport = rect;
  record("setViewport(" + rectText(rect) + ")");
}

void RecordingContext::setClipRect(const gr::Rect& rect) {
  // There is no flush here. Pending 2D drawings already hold m_state's clip rect, and primitives
  // take m_clipRect when they render.
  m_clipRect = rect;
  record("setClipRect(" + rectText(rect) + ")");
}

void RecordingContext::setRenderTarget(gr::Texture* target) {
  flushBatcher();
  m_renderTarget = target;
  record(target ? text("setRenderTarget(%dx%d)", target->width(), target->height())
                : std::string("setRenderTarget(window)"));
  // The viewport then follows the target's size, or the window's size when the target is null, and
  // adds its own setViewport record.
  setViewport(target ? gr::Rect(target->width(), target->height()) : gr::Rect(width(), height()));
}

void RecordingContext::setWireframeEnabled(bool enabled) {
  record(text("setWireframeEnabled(%d)", int(enabled)));
}

void RecordingContext::setOrientation(OrientationType orientation) {
  // An unchanged orientation records nothing and keeps the viewport.
  if (orientation == m_orientation) {
    return;
  }
  m_orientation = orientation;
  record(text("setOrientation(%d)", int(orientation)));
  setViewport(gr::Rect(width(), height()));
}

void RecordingContext::setPerspectiveProjection(float horizontalFov, float front, float back,
                                                float aspect) {
  math::float4x4 projection(0.0f);
  projection.setPerspectiveProjection(horizontalFov, front, back, aspect);
  setProjection(projection);
}

void RecordingContext::setOrthographicProjection() {
  setProjection(math::float4x4(1.0f));
}

void RecordingContext::setProjection(const math::float4x4& projection) {
  // The orientation rotation is applied only when drawing to the window, not to a render target.
  m_projection = m_renderTarget ? projection : gr::orientationRotation(m_orientation) * projection;
}

void RecordingContext::reset(int width, int height) {
  // An unchanged size records nothing and keeps the viewport.
  if (width == m_windowWidth && height == m_windowHeight) {
    return;
  }
  m_windowWidth = width;
  m_windowHeight = height;
  record(text("reset(%d,%d)", width, height));
  setViewport(gr::Rect(this->width(), this->height()));
}

void RecordingContext::setNativeSize(int width, int height) {
  m_nativeWidth = width;
  m_nativeHeight = height;
}

void RecordingContext::beginScene() {
  record("beginScene()");
}

void RecordingContext::endScene() {
  record("endScene()");
}

void RecordingContext::reloadShaders() {
  record("reloadShaders()");
}

void RecordingContext::present() {
  // Flushing first records batched drawing before the present line.
  flushBatcher();
  record("present()");
}

void RecordingContext::clear(uint32_t colour, bool clearColour, bool clearDepth,
                             bool clearStencil) {
  flushBatcher();
  // Clearing resets the clip rect to m_state's, so a setClipRect record comes before the clear
  // record.
  setClipRect(m_state.clipRect);
  record(
      text("clear(%08x,%d,%d,%d)", colour, int(clearColour), int(clearDepth), int(clearStencil)));
}

void RecordingContext::capture(const lang::String& filename) {
  record(text("capture(%s)", filename.c_str()));
}

void RecordingContext::flipWindingOrder() {
  flushBatcher();
  // The record shows the winding after the flip, cw or ccw.
  m_frontFaceClockwise = !m_frontFaceClockwise;
  record(text("flipWindingOrder(%s)", m_frontFaceClockwise ? "cw" : "ccw"));
}

}  // namespace vxtest
