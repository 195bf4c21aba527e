#pragma once

// A graphics context for tests that draws nothing and records everything: the context
// calls made on it as text ("setClipRect(0,0,10,10)", "present()"), every drawing handed
// to its 2D batcher (lines, rectangles and image quads with their clip-space positions,
// texture coordinates and colours), and every primitive drawn (the batches included)
// with the shader parameters in force. Its textures, images and palettes keep their
// pixels in memory and load image files through img::ImageReader, so resources can be
// created and read back through it. 2D placement, batching and statistics are those of
// the real back ends (gr/Draw2D.h, gr::RenderBatcher).
//
// A context on the stack is fine for drawing; anything that counts references to the
// context (Context::RenderScene) needs one made with new and held in a lang::Ptr.
//
//   vxtest::RecordingContext context(800, 600);
//   context.fillRect2D(0xFFFF0000, 10, 20, 30, 40);
//   context.present();
//   ASSERT_EQ(context.batches().size(), 1u);

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gr/Context.h"
#include "gr/DIPrimitive.h"
#include "gr/Image.h"
#include "gr/Palette.h"
#include "gr/RenderBatcher.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "lang/Array.h"

namespace img {
class ImageReader;
}

namespace vxtest {

class RecordingContext;

// A drawing as handed to the 2D batcher.
struct Drawing2D {
  gr::RenderBatcher::Type kind;
  std::string shader;
  std::vector<math::float3> positions;
  // Empty when the drawing has none.
  std::vector<math::float2> uv;
  std::vector<math::float4> colours;
  gr::Image* image;
  int lineWidth;
  // The 2D render state's clip rectangle and alpha at the time.
  gr::Rect clipRect;
  float alpha;
};

// A primitive as drawn (one record per pass).
struct DrawnPrimitive {
  gr::Primitive::PrimType type;
  std::string shader;
  int pass;
  // Drawn by the 2D batcher's flush.
  bool batch;
  // The vertex range, read back as stored (colours in 0..255, from V4_8); positions are
  // the pre-transformed ones when the format has no others.
  std::vector<math::float4> positions;
  std::vector<math::float4> uv;
  std::vector<math::float4> colours;
  // The index range; empty without indices.
  std::vector<int> indices;
  // Shader parameters in force: "BASEMAP", "BASEMAP1", "BASEMAP2", "ALPHA_FACTOR",
  // "LINE_WIDTH".
  gr::BaseTexture* texture;
  gr::BaseTexture* texture1;
  gr::BaseTexture* texture2;
  float alphaFactor;
  // The context's last clip rectangle and the batch's line width (lines only, else 0).
  gr::Rect clipRect;
  int lineWidth;
};

class RecordingShader : public gr::Shader {
 public:
  RecordingShader(RecordingContext* context, const lang::String& name);

  Shader* clone() const override;
  void setTechnique(const char* name) override;
  bool hasTechnique(const char* name) override;
  void setTexture(ParamType param, gr::BaseTexture* texture) override;
  void setTexture(const char* name, gr::BaseTexture* texture) override;
  void setMatrix(ParamType param, const math::float4x4& value) override;
  void setMatrix(const char* name, const math::float4x4& value) override;
  void setMatrixArray(ParamType param, math::float4x4** matrices, int count) override;
  void setVector(ParamType param, const math::float4& value) override;
  void setVector(const char* name, const math::float4& value) override;
  void setFloat(ParamType param, float value) override;
  void setFloat(const char* name, float value) override;
  gr::BaseTexture* getTexture(const char* name) override;
  math::float4x4 getMatrix(const char* name) override;
  math::float4 getVector(const char* name) override;
  float getFloat(const char* name) override;
  // Flushes the context's batcher (as every shader does), then the pass count (0 when
  // disabled).
  int begin() override;
  void beginPass(int pass) override;
  void endPass() override;
  void end() override;
  void setName(const lang::String& name) override { m_name = name; }
  void setSort(SortType sort) override { m_sort = sort; }
  int priority() const override { return 0; }
  SortType sort() const override { return m_sort; }
  bool enabled() const override { return m_enabled; }
  const lang::String& name() const override { return m_name; }

  // Test controls.
  void setEnabled(bool enabled) { m_enabled = enabled; }
  void setPasses(int passes) { m_passes = passes; }
  // Matrices set by number (PROJTM, WORLDTM...), and whether one was set.
  bool hasMatrix(ParamType param) const { return m_matrixSet[param]; }
  const math::float4x4& matrix(ParamType param) const { return m_matrices[param]; }
  int currentPass() const { return m_pass; }

 private:
  RecordingContext* m_context;
  lang::String m_name;
  std::map<std::string, float> m_floats;
  std::map<std::string, math::float4> m_vectors;
  std::map<std::string, math::float4x4> m_namedMatrices;
  std::map<std::string, gr::BaseTexture*> m_textures;
  math::float4x4 m_matrices[PARAM_COUNT];
  bool m_matrixSet[PARAM_COUNT];
  SortType m_sort;
  bool m_enabled;
  int m_passes;
  int m_pass;
};

// Pixels in memory, every mip level, converted into the texture's format on blt.
class MemoryTexture : public gr::Texture {
 public:
  MemoryTexture(int width, int height, int mipLevels, const gr::SurfaceFormat& format);

  int width() const override { return m_width; }
  int height() const override { return m_height; }
  gr::SurfaceFormat format() const override { return m_format; }
  // A block outside the level, or a level that does not exist, throws
  // gr::GraphicsException.
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const gr::SurfaceFormat& format, const void* palette,
           const gr::SurfaceFormat& paletteFormat) override;
  void clear() override;
  gr::Rect rect() const override { return gr::Rect(0, 0, m_width, m_height); }
  // The top level and its pitch.
  void getData(void** data, int* pitch) const override;
  const lang::String& getName() const override { return m_name; }
  void setName(const lang::String& name) override { m_name = name; }

  int mipLevels() const { return int(m_levels.size()) - 1; }
  const std::vector<uint8_t>& level(int mipLevel) const { return m_levels[mipLevel]; }
  int pitch(int mipLevel) const;
  // Pixel x, y of a level as 0xAARRGGBB.
  uint32_t pixel(int x, int y, int mipLevel = 0) const;

 private:
  int m_width;
  int m_height;
  gr::SurfaceFormat m_format;
  lang::String m_name;
  std::vector<std::vector<uint8_t>> m_levels;
};

// An image kept in a power-of-two texture, drawn through its context's batcher like the
// OpenGL images.
class MemoryImage : public gr::Image {
 public:
  MemoryImage(RecordingContext* context, int width, int height, int mipLevels,
              const gr::SurfaceFormat& format, gr::Palette* palette);

  void draw(gr::Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
            float width, float height) override;
  void draw(gr::Context* context, float x, float y, float width, float height,
            const math::float2* uv) override;
  void blt(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
           const gr::SurfaceFormat& format, const void* palette,
           const gr::SurfaceFormat& paletteFormat) override;
  void clear() override;
  int width() const override { return m_width; }
  int height() const override { return m_height; }
  gr::SurfaceFormat format() const override { return m_texture->format(); }
  void getData(void** data, int* pitch) const override;
  gr::Texture* getTexture() const override { return m_texture; }

 private:
  RecordingContext* m_context;
  lang::Ptr<MemoryTexture> m_texture;
  int m_width;
  int m_height;
};

// Entries kept as A8R8G8B8.
class MemoryPalette : public gr::Palette {
 public:
  explicit MemoryPalette(int entries);

  void setEntries(int first, const void* colours, const gr::SurfaceFormat& format,
                  int count) override;
  void getEntries(int first, void* colours, const gr::SurfaceFormat& format, int count) override;
  int entries() const override { return int(m_entries.size()); }

 private:
  std::vector<uint32_t> m_entries;
};

// A device-independent primitive whose render records what it would draw and counts it
// into the context's statistics like the OpenGL primitives.
class RecordingPrimitive : public gr::DIPrimitive {
 public:
  RecordingPrimitive(RecordingContext* context, PrimType type, const gr::VertexFormat& format,
                     int vertices, int indices);
  ~RecordingPrimitive() override;

  void setShader(gr::Shader* shader) override { m_shader = shader; }
  void render() override;
  PrimType type() const override { return m_type; }
  gr::Shader* shader() const override { return m_shader; }
  void lock(LockType type) override;
  void unlock() override;
  LockType locked() const override { return m_lock; }

 private:
  RecordingContext* m_context;
  PrimType m_type;
  lang::Ptr<gr::Shader> m_shader;
  LockType m_lock;
};

class RecordingContext : public gr::Context {
 public:
  RecordingContext(int width, int height, OrientationType orientation = ORIENTATION_NONE,
                   PlatformType platform = PLATFORM_GL2);
  ~RecordingContext() override;

  // What was recorded.
  const std::vector<std::string>& calls() const { return m_calls; }
  const std::vector<Drawing2D>& drawings() const { return m_drawings; }
  const std::vector<DrawnPrimitive>& primitives() const { return m_primitives; }
  // The primitives drawn by the batcher's flushes.
  std::vector<DrawnPrimitive> batches() const;
  // The calls whose text starts with prefix.
  std::vector<std::string> callsStartingWith(const std::string& prefix) const;
  // Forgets everything recorded (not the context's state).
  void clearRecords();
  // While off, nothing is recorded (statistics still count): benchmarks measure the
  // drawing, not the copies of the records.
  void setRecording(bool enabled) { m_recording = enabled; }

  gr::RenderBatcher* getBatcher() { return &m_batcher; }
  // Flushes the batcher (shaders call it from begin, as every shader does).
  void flushBatcher();
  gr::Shader* getPlainShader();
  gr::Shader* getPlainAlphaShader();
  gr::Shader* getSpriteShader();
  gr::Shader* getSpriteAlphaShader();
  const gr::Rect& clipRect() const { return m_clipRect; }
  gr::Texture* renderTarget() const { return m_renderTarget; }
  bool frontFaceClockwise() const { return m_frontFaceClockwise; }
  int lineWidth() const { return m_lineWidth; }
  gr::SortBuffer& sortBuffer() { return m_sortBuffer; }

  // The context interface.
  gr::Shader* createShader(const lang::String& name, int flags) override;
  gr::Palette* createPalette(int entries) override;
  gr::Texture* createTexture(const lang::String& filename) override;
  gr::Texture* createTexture(int width, int height, int mipLevels, const gr::SurfaceFormat& format,
                             gr::Palette* palette, int usage) override;
  gr::CubeTexture* createCubeTexture(const lang::String& filename) override;
  gr::Image* createImage(const lang::String& filename) override;
  gr::Image* createImage(int width, int height, int mipLevels, const gr::SurfaceFormat& format,
                         gr::Palette* palette) override;
  gr::Primitive* createPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format,
                                 int vertices, int indices, UsageFlags usage) override;
  gr::Primitive* getDynamicPrimitive(gr::Primitive::PrimType type, const gr::VertexFormat& format,
                                     int vertices, int indices) override;
  void begin2D() override;
  void end2D() override;
  void drawLine2D(uint32_t colour, int x0, int y0, int x1, int y1, int width) override;
  void drawLine2D(uint32_t colour, int* points, int count, int width) override;
  void drawCircle2D(uint32_t colour, int x, int y, int radius, int width) override;
  void fillTriangle2D(uint32_t colour, int x0, int y0, int x1, int y1, int x2, int y2) override;
  void fillRect2D(uint32_t colour, int x, int y, int width, int height) override;
  void fillCircle2D(uint32_t colour, int x, int y, int radius) override;
  void texturizeTriangle2D(gr::Image* image, const math::float4& mapping, int x0, int y0, int x1,
                           int y1, int x2, int y2) override;
  void texturizeRect2D(gr::Image* image, const math::float4& mapping, int x, int y, int width,
                       int height) override;
  void texturizeCircle2D(gr::Image* image, const math::float4& mapping, int x, int y,
                         int radius) override;
  gr::RenderState2D& getRenderState2D() override { return m_state; }
  const gr::Rect& viewport() const override { return m_viewport; }
  gr::SurfaceFormat surfaceFormat() const override { return gr::SurfaceFormat::R5G6B5; }
  int width() const override;
  int height() const override;
  int nativeWidth() const override { return m_nativeWidth; }
  int nativeHeight() const override { return m_nativeHeight; }
  float time() const override { return m_time; }
  const math::float3x4& customModelTransform() const override { return m_customModel; }
  bool customModelTransformEnabled() const override { return m_customModelEnabled; }
  const math::float4x4& projectionTransform() const override { return m_projection; }
  const math::float2& getFovScaleBias() const override { return m_fovScaleBias; }
  PlatformType platform() const override { return m_platform; }
  OrientationType orientation() const override { return m_orientation; }
  bool ready() const override { return true; }
  const lang::String& shaderPath() const override { return m_shaderPath; }
  void setRenderState2D(const gr::RenderState2D& state) override { m_state = state; }
  void setViewport(const gr::Rect& rect) override;
  void setClipRect(const gr::Rect& rect) override;
  void setRenderTarget(gr::Texture* target) override;
  void setWireframeEnabled(bool enabled) override;
  void setOrientation(OrientationType orientation) override;
  void setFovScaleBias(const math::float2& fovScaleBias) override { m_fovScaleBias = fovScaleBias; }
  void setCustomModelTransform(const math::float3x4& transform) override {
    m_customModel = transform;
  }
  void setCustomModelTransformEnabled(bool enabled) override { m_customModelEnabled = enabled; }
  void setPerspectiveProjection(float horizontalFov, float front, float back,
                                float aspect) override;
  void setOrthographicProjection() override;
  void setProjection(const math::float4x4& projection) override;
  void setTime(float time) override { m_time = time; }
  void setShaderPath(const lang::String& path) override { m_shaderPath = path; }
  void reset(int width, int height) override;
  void setNativeSize(int width, int height) override;
  void beginScene() override;
  void endScene() override;
  void reloadShaders() override;
  void present() override;
  void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
  void capture(const lang::String& filename) override;
  void flipWindingOrder() override;

 private:
  friend class RecordingPrimitive;
  friend class RecordingShader;

  class Batcher : public gr::RenderBatcher {
   public:
    explicit Batcher(RecordingContext* context);

   protected:
    void applyLineWidth(gr::Shader* shader, int lineWidth) override;
    void rendering(Type kind, gr::Shader* shader, const math::float3* positions,
                   const math::float2* uv, const math::float4* colours, gr::Image* image,
                   int lineWidth) override;

   private:
    RecordingContext* m_owner;
  };

  void record(const std::string& call);
  void recordPrimitive(const RecordingPrimitive& primitive);
  gr::Shader* builtInShader(lang::Ptr<gr::Shader>& slot, const char* name);
  void loadLevels(img::ImageReader* reader, gr::Texture* texture, gr::Image* image, int* memory);

  gr::SortBuffer m_sortBuffer;
  Batcher m_batcher;
  gr::RenderState2D m_state;
  math::float4x4 m_projection;
  math::float3x4 m_customModel;
  gr::Rect m_viewport;
  gr::Rect m_clipRect;
  int m_windowWidth;
  int m_windowHeight;
  int m_nativeWidth;
  int m_nativeHeight;
  bool m_frontFaceClockwise;
  bool m_customModelEnabled;
  OrientationType m_orientation;
  PlatformType m_platform;
  gr::Texture* m_renderTarget;
  float m_time;
  math::float2 m_fovScaleBias;
  lang::String m_shaderPath;
  lang::Ptr<gr::Shader> m_plainShader;
  lang::Ptr<gr::Shader> m_plainAlphaShader;
  lang::Ptr<gr::Shader> m_spriteShader;
  lang::Ptr<gr::Shader> m_spriteAlphaShader;
  std::vector<lang::Ptr<RecordingPrimitive>> m_pool;
  int m_lineWidth;
  bool m_recording;
  std::vector<std::string> m_calls;
  std::vector<Drawing2D> m_drawings;
  std::vector<DrawnPrimitive> m_primitives;
};

}  // namespace vxtest
