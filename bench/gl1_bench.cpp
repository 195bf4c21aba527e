// The fixed-function back end under Xvfb (Mesa llvmpipe) drawing one frame of 10,000
// sprites of 16 x 16 pixels from one image: through the 2D batcher (client arrays from the
// pooled primitive), and as one prebuilt primitive drawn from client arrays or from buffer
// objects, uploaded every frame or once. The peer is the OpenGL 2.0 back end drawing the
// same frame through its batcher with the demo data's effects. Every frame ends with
// glFinish, so the driver's work is measured too.

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "framework/linux/OpenGLView.h"
#include "gr/Draw2D.h"
#include "gr/Image.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_State.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_State.h"
#include "lang/Ptr.h"

namespace {

const int kWidth = 800;
const int kHeight = 600;
const int kSprites = 10000;
const int kSide = 16;

void makeViewCurrent() {
  static framework::OpenGLView* const view =
      new framework::OpenGLView("gl1_bench", kWidth, kHeight, false);
  view->makeCurrent();
}

// Where sprite i goes: spread over the window in a fixed pattern.
float spriteX(int i) {
  return float(i * 37 % (kWidth - kSide));
}
float spriteY(int i) {
  return float(i * 53 % (kHeight - kSide));
}

lang::Ptr<gr::Image> spriteImage(gr::Context& context) {
  lang::Ptr<gr::Image> image =
      context.createImage(kSide, kSide, 0, gr::SurfaceFormat::A8R8G8B8, nullptr);
  std::vector<uint32_t> pixels(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) {
    pixels[size_t(i)] = 0xff000000u | uint32_t(i * 0x010305);
  }
  image->blt(0, 0, pixels.data(), kSide * 4, 0, kSide, kSide, gr::SurfaceFormat::A8R8G8B8, nullptr,
             gr::SurfaceFormat());
  return image;
}

// The frame as the batcher draws it: clear, every sprite through Image::draw, present.
void drawFrame(gr::Context& context, gr::Image* image) {
  context.clear(0xff204060, true, false, false);
  for (int i = 0; i < kSprites; ++i) {
    image->draw(&context, spriteX(i), spriteY(i), 0, 0, kSide, kSide, kSide, kSide);
  }
  context.present();
  glFinish();
}

// 1 when the first sprite covers its top-left pixel (the window's, at the top), so a
// variant that drew nothing shows up in the results.
double drawn() {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glReadPixels(1, kHeight - 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return rgba[0] == 0x20 && rgba[1] == 0x40 && rgba[2] == 0x60 ? 0 : 1;
}

// A fresh fixed-function context, with the state record and OpenGL in agreement.
lang::Ptr<gr::GL1_Context> fixedFunctionContext() {
  makeViewCurrent();
  glewInit();
  gr::GL1_State::sm_current = gr::GL1_State();
  for (int unit = 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glClientActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glUseProgram(0);
  lang::Ptr<gr::GL1_Context> context = static_cast<gr::GL1_Context*>(
      gr::GL1_createContext(kWidth, kHeight, gr::Context::ORIENTATION_NONE, nullptr));
  context->setViewport(gr::Rect(kWidth, kHeight));
  return context;
}

void BM_GL1_SpriteFrame_Batcher(benchmark::State& state) {
  lang::Ptr<gr::GL1_Context> context = fixedFunctionContext();
  lang::Ptr<gr::Image> image = spriteImage(*context);
  for (auto _ : state) {
    drawFrame(*context, image);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  state.counters["drawn"] = drawn();
  image = nullptr;
}
BENCHMARK(BM_GL1_SpriteFrame_Batcher)->Unit(benchmark::kMillisecond);

// The frame's quads in one primitive of the given usage, placed as the batcher places them.
lang::Ptr<gr::Primitive> prebuiltFrame(gr::Context& context, gr::Image* image, int usage) {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32).addTextureCoordinate(gr::VertexFormat::V2_32);
  lang::Ptr<gr::Primitive> primitive = context.createPrimitive(
      gr::Primitive::PRIM_TRI, format, kSprites * 6, 0, gr::Context::UsageFlags(usage));
  std::vector<math::float4> positions;
  std::vector<math::float4> uv;
  math::float2 corners_uv[4];
  gr::sourceRectUV(0, 0, kSide, kSide, image->getTexture()->width(), image->getTexture()->height(),
                   corners_uv);
  const int order[6] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < kSprites; ++i) {
    math::float3 corners[4];
    gr::placeImageQuad(context.getRenderState2D(), kWidth, kHeight, spriteX(i), spriteY(i), kSide,
                       kSide, corners);
    for (int corner : order) {
      positions.push_back(math::float4(corners[corner].x, corners[corner].y, corners[corner].z, 1));
      uv.push_back(math::float4(corners_uv[corner].x, corners_uv[corner].y, 0, 0));
    }
  }
  gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
  primitive->setVertexPositions(0, positions.data(), int(positions.size()));
  primitive->setVertexTextureCoordinates(0, 0, uv.data(), int(uv.size()));
  return primitive;
}

// Draws the prebuilt frame with the back end's sprite shader; with upload set, the data
// is sent again first, as a frame whose sprites moved would need.
void drawPrebuilt(gr::GL1_Context& context, gr::Primitive* primitive, gr::Shader* shader,
                  gr::Image* image, bool upload) {
  context.clear(0xff204060, true, false, false);
  if (upload) {
    primitive->lock(gr::ContextObject::LOCK_WRITE);
    primitive->unlock();
  }
  context.setClipRect(gr::Rect(kWidth, kHeight));
  context.setOrthographicProjection();
  shader->setFloat("ALPHA_FACTOR", 1.0f);
  shader->setTexture("BASEMAP", image->getTexture());
  primitive->setShader(shader);
  shader->begin();
  shader->setMatrix(gr::Shader::WORLDTM, math::float4x4(1.0f));
  shader->setMatrix(gr::Shader::VIEWTM, math::float4x4(1.0f));
  shader->beginPass(0);
  primitive->render();
  shader->endPass();
  shader->end();
  glFinish();
}

void prebuiltBenchmark(benchmark::State& state, int usage, bool upload) {
  lang::Ptr<gr::GL1_Context> context = fixedFunctionContext();
  lang::Ptr<gr::Image> image = spriteImage(*context);
  lang::Ptr<gr::Primitive> primitive = prebuiltFrame(*context, image, usage);
  lang::Ptr<gr::Shader> shader = context->createShader("sprite-alpha", 0);
  for (auto _ : state) {
    drawPrebuilt(*context, primitive, shader, image, upload);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  state.counters["drawn"] = drawn();
  shader = nullptr;
  primitive = nullptr;
  image = nullptr;
}

void BM_GL1_SpriteFrame_ClientArrays(benchmark::State& state) {
  prebuiltBenchmark(state, gr::Context::USAGE_DYNAMIC, false);
}
BENCHMARK(BM_GL1_SpriteFrame_ClientArrays)->Unit(benchmark::kMillisecond);

void BM_GL1_SpriteFrame_BufferObjectsUploadedEachFrame(benchmark::State& state) {
  prebuiltBenchmark(state, gr::Context::USAGE_STATIC, true);
}
BENCHMARK(BM_GL1_SpriteFrame_BufferObjectsUploadedEachFrame)->Unit(benchmark::kMillisecond);

void BM_GL1_SpriteFrame_BufferObjectsUploadedOnce(benchmark::State& state) {
  prebuiltBenchmark(state, gr::Context::USAGE_STATIC, false);
}
BENCHMARK(BM_GL1_SpriteFrame_BufferObjectsUploadedOnce)->Unit(benchmark::kMillisecond);

// The peer: the OpenGL 2.0 back end's batcher with the demo data's sprite effects.
void BM_GL2_SpriteFrame_Batcher(benchmark::State& state) {
  makeViewCurrent();
  for (int unit = 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  gr::GL_State::reset();
  lang::Ptr<gr::GL_Context> context =
      new gr::GL_Context(kWidth, kHeight, gr::Context::ORIENTATION_NONE, nullptr);
  context->setShaderPath(VX_DEMO_SHADERS);
  context->setViewport(gr::Rect(kWidth, kHeight));
  lang::Ptr<gr::Image> image = spriteImage(*context);
  for (auto _ : state) {
    drawFrame(*context, image);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  state.counters["drawn"] = drawn();
  image = nullptr;
}
BENCHMARK(BM_GL2_SpriteFrame_Batcher)->Unit(benchmark::kMillisecond);

}  // namespace
