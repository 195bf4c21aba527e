// The OpenGL 2.0 back end under Xvfb (Mesa llvmpipe): texture upload through
// createTexture and blt against a bare glTexImage2D of the same pixels, and the OpenGL
// calls of a typical 2D frame's state changes with the state cache against the same
// frame setting every state each time. The counting layer of the tests records the calls.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "framework/linux/OpenGLView.h"
#include "gr/Texture.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_Shader_Platform.h"
#include "gr/gl/GL_State.h"
#include "gr/gl/GL_Texture.h"
#include "lang/Ptr.h"
#include "vx3d/gr/gl/GLCalls.h"

namespace {

const int kWidth = 800;
const int kHeight = 600;

gr::GL_Context& context() {
  static framework::OpenGLView* const view =
      new framework::OpenGLView("gl_bench", kWidth, kHeight, false);
  static gr::GL_Context* const shared = [] {
    view->makeCurrent();
    gr::GL_Context* made =
        new gr::GL_Context(kWidth, kHeight, gr::Context::ORIENTATION_NONE, nullptr);
    return made;
  }();
  return *shared;
}

std::vector<uint8_t> pixels(int side) {
  std::vector<uint8_t> rgba(size_t(side) * side * 4);
  for (size_t i = 0; i < rgba.size(); ++i) {
    rgba[i] = uint8_t(i * 7);
  }
  return rgba;
}

void BM_CreateTextureAndBlt(benchmark::State& state) {
  const int side = int(state.range(0));
  gr::GL_Context& gl = context();
  const std::vector<uint8_t> rgba = pixels(side);
  vxtest::GLCalls::setRecording(false);
  for (auto _ : state) {
    lang::Ptr<gr::Texture> texture =
        gl.createTexture(side, side, 0, gr::SurfaceFormat::A8B8G8R8, nullptr, 0);
    texture->blt(0, 0, rgba.data(), side * 4, 0, side, side, gr::SurfaceFormat::A8B8G8R8, nullptr,
                 gr::SurfaceFormat());
    glFinish();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(rgba.size()));
}
BENCHMARK(BM_CreateTextureAndBlt)->Arg(64)->Arg(256)->Arg(1024);

// The peer: the least OpenGL needs to make the same texture from the same pixels.
void BM_BareTexImage2D(benchmark::State& state) {
  const int side = int(state.range(0));
  context();
  const std::vector<uint8_t> rgba = pixels(side);
  vxtest::GLCalls::setRecording(false);
  for (auto _ : state) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
    glFinish();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(rgba.size()));
}
BENCHMARK(BM_BareTexImage2D)->Arg(64)->Arg(256)->Arg(1024);

// A typical frame's 2D batches: sprites from two sheets, text, filled rectangles and
// lines of two widths, each drawn with its pass state (opaque or blended sprites, plain
// colours), its texture on unit 0, the full clip rectangle and its line width.
struct Batch {
  int pass;
  int texture;
  float lineWidth;
};

const Batch kFrame[] = {{0, 0, 1}, {1, 1, 1},  {1, 1, 1},  {0, 0, 1}, {2, -1, 1}, {1, 2, 1},
                        {1, 2, 1}, {2, -1, 2}, {2, -1, 1}, {1, 0, 1}, {1, 0, 1},  {1, 2, 1},
                        {0, 1, 1}, {3, -1, 1}, {1, 2, 1},  {1, 2, 1}};

struct FrameSetup {
  gr::GL_State passes[4];
  lang::Ptr<gr::Texture> textures[3];
  lang::Ptr<gr::GL_Shader_Platform> programs[4];
};

FrameSetup& frameSetup() {
  static FrameSetup* const setup = [] {
    FrameSetup* made = new FrameSetup;
    gr::GL_Context& gl = context();
    const char* vertex = "attribute vec4 DT_POSITION; void main() { gl_Position = DT_POSITION; }";
    const char* pixel =
        "uniform float ALPHA_FACTOR; void main() { gl_FragColor = vec4(ALPHA_FACTOR); }";
    for (int i = 0; i < 4; ++i) {
      lang::Array<char> vertexSource;
      vertexSource.add(0, 0, vertex, int(std::char_traits<char>::length(vertex)) + 1);
      lang::Array<char> pixelSource;
      pixelSource.add(0, 0, pixel, int(std::char_traits<char>::length(pixel)) + 1);
      made->programs[i] = new gr::GL_Shader_Platform;
      const GLuint v = gr::GL_Shader_Platform::compileVertexShader(vertexSource, "bench.vert");
      const GLuint p = gr::GL_Shader_Platform::compilePixelShader(pixelSource, "bench.frag");
      made->programs[i]->setVertexShader(v);
      made->programs[i]->setPixelShader(p);
      made->programs[i]->createShaderProgram(v, p);
      gr::GL_State& pass = made->passes[i];
      pass.parse("EnableDepthTest", "FALSE");
      pass.parse("EnableCulling", "FALSE");
      pass.parse("EnableDepthMask", "FALSE");
      if (i == 1 || i == 3) {
        pass.parse("EnableBlending", "TRUE");
        pass.parse("BlendFuncSrc", "SRC_ALPHA");
        pass.parse("BlendFuncDst", "ONE_MINUS_SRC_ALPHA");
      }
      pass.program = made->programs[i]->getProgramObject();
    }
    for (lang::Ptr<gr::Texture>& texture : made->textures) {
      texture = gl.createTexture(64, 64, 0, gr::SurfaceFormat::A8B8G8R8, nullptr, 0);
    }
    return made;
  }();
  return *setup;
}

GLuint textureName(const FrameSetup& setup, int index) {
  return index < 0 ? 0 : static_cast<gr::GL_Texture*>(setup.textures[index].ptr())->textureName();
}

void BM_FrameStateWithCache(benchmark::State& state) {
  gr::GL_Context& gl = context();
  FrameSetup& setup = frameSetup();
  vxtest::GLCalls::setRecording(true);
  int calls = 0;
  for (auto _ : state) {
    vxtest::GLCalls::clear();
    gl.clear(0xff000000, true, true, true);
    for (const Batch& batch : kFrame) {
      gl.setClipRect(gr::Rect(0, 0, kWidth, kHeight));
      gr::GL_State::setLineWidth(batch.lineWidth);
      setup.passes[batch.pass].begin(false);
      gr::GL_State::setActiveTexture(GL_TEXTURE0);
      gr::GL_State::bindTexture(textureName(setup, batch.texture));
    }
    calls = vxtest::GLCalls::total();
  }
  vxtest::GLCalls::setRecording(false);
  state.counters["gl_calls_per_frame"] = calls;
}
BENCHMARK(BM_FrameStateWithCache);

// The peer: the same frame with every state set for every batch.
void BM_FrameStateWithoutCache(benchmark::State& state) {
  context();
  FrameSetup& setup = frameSetup();
  vxtest::GLCalls::setRecording(true);
  int calls = 0;
  for (auto _ : state) {
    vxtest::GLCalls::clear();
    glScissor(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    for (const Batch& batch : kFrame) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, kWidth, kHeight);
      glLineWidth(batch.lineWidth);
      setup.passes[batch.pass].begin(true);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, textureName(setup, batch.texture));
    }
    calls = vxtest::GLCalls::total();
  }
  vxtest::GLCalls::setRecording(false);
  // The cache no longer describes OpenGL: make it agree again.
  gr::GL_State::reset();
  gr::GL_State().begin(true);
  state.counters["gl_calls_per_frame"] = calls;
}
BENCHMARK(BM_FrameStateWithoutCache);

}  // namespace
