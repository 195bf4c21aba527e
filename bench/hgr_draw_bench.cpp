// One frame of 1,000 and 5,000 small lit cubes under one light, drawn by hgr::DefaultPipe
// on the OpenGL 2.0 back end under Xvfb (Mesa llvmpipe) with the demo data's lit mesh
// effect, against bare OpenGL drawing the same cubes with the same linked program: the
// frame's constant uniforms set once, then per cube its two matrices, its attribute
// pointers and one draw. Both clear first and end with glFinish, so the pixel work is the
// same in both and the difference is the scene library's and the back end's own.

#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/linux/OpenGLView.h"
#include "gr/ContextObject.h"
#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_Pass.h"
#include "gr/gl/GL_Shader.h"
#include "gr/gl/GL_Shader_Platform.h"
#include "gr/gl/GL_State.h"
#include "gr/gl/GL_Technique.h"
#include "hgr/Camera.h"
#include "hgr/DefaultPipe.h"
#include "hgr/Light.h"
#include "hgr/Mesh.h"
#include "hgr/Node.h"
#include "hgr/PipeSetup.h"
#include "lang/Ptr.h"
#include "math/std/float4x4.h"

namespace {

const int kWidth = 800;
const int kHeight = 600;
const uint32_t kBackground = 0xff101010;

// Held by a counted reference: the pipe setups hold the context too, and the last of
// them to go must not delete it.
gr::GL_Context& context() {
  static framework::OpenGLView* const view =
      new framework::OpenGLView("hgr_draw_bench", kWidth, kHeight, false);
  static const lang::Ptr<gr::GL_Context> shared = [] {
    view->makeCurrent();
    lang::Ptr<gr::GL_Context> made =
        new gr::GL_Context(kWidth, kHeight, gr::Context::ORIENTATION_NONE, nullptr);
    made->setShaderPath(VX_DEMO_SHADERS);
    return made;
  }();
  return *shared;
}

// The 36 corners and normals of a cube of side 0.6 round the origin, as triangles.
struct Cube {
  std::vector<float> positions;
  std::vector<float> normals;
  Cube() {
    const float h = 0.3f;
    // Each face: its normal axis and sign; two triangles over its four corners.
    for (int axis = 0; axis < 3; ++axis) {
      for (int sign = -1; sign <= 1; sign += 2) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        const float corners[6][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, -h}, {h, h}, {-h, h}};
        for (const auto& c : corners) {
          float p[3];
          float n[3] = {0, 0, 0};
          p[axis] = float(sign) * h;
          p[u] = c[0];
          p[v] = c[1];
          n[axis] = float(sign);
          positions.insert(positions.end(), p, p + 3);
          normals.insert(normals.end(), n, n + 3);
        }
      }
    }
  }
  int vertices() const { return int(positions.size() / 3); }
};

// Where cube i of count stands: a grid filling the view at distance 50.
math::float3 place(int i, int count) {
  const int columns = count >= 5000 ? 100 : 40;
  const int rows = (count + columns - 1) / columns;
  const int column = i % columns;
  const int row = i / columns;
  return math::float3(-45.0f + 90.0f * float(column) / float(columns - 1),
                      -33.0f + 66.0f * float(row) / float(rows > 1 ? rows - 1 : 1), 50.0f);
}

// The scene both sides draw: count cubes sharing one lit shader, one white light near the
// camera, the camera at the origin looking down z.
struct Scene {
  explicit Scene(int count) {
    gr::GL_Context& gl = context();
    root = new hgr::Node();
    camera = new hgr::Camera();
    camera->linkTo(root);
    shader = gl.createShader(lang::String(VX_DEMO_SHADERS "/mesh-lit"), 0);
    shader->setVector("DIFFUSEC", math::float4(0.8f, 0.4f, 0.2f, 1.0f));
    shader->setVector("AMBIENTC", math::float4(0.1f, 0.1f, 0.1f, 0.0f));
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32).addNormal(gr::VertexFormat::V3_32);
    for (int i = 0; i < count; ++i) {
      lang::Ptr<gr::Primitive> primitive = gl.createPrimitive(
          gr::Primitive::PRIM_TRI, format, cube.vertices(), 0, gr::Context::USAGE_STATIC);
      {
        gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
        primitive->setVertexData(gr::VertexFormat::DT_POSITION, 0, cube.positions.data(),
                                 gr::VertexFormat::V3_32, cube.vertices());
        primitive->setVertexData(gr::VertexFormat::DT_NORMAL, 0, cube.normals.data(),
                                 gr::VertexFormat::V3_32, cube.vertices());
      }
      primitive->setShader(shader);
      lang::Ptr<hgr::Mesh> mesh = new hgr::Mesh();
      mesh->addPrimitive(primitive);
      mesh->setPosition(place(i, count));
      mesh->linkTo(root);
      primitives.push_back(primitive);
    }
    lang::Ptr<hgr::Light> light = new hgr::Light();
    light->setPosition(math::float3(0, 0, 5));
    light->linkTo(root);
    setup = new hgr::PipeSetup(&gl);
    pipe = new hgr::DefaultPipe(setup, "Default", 0, 0);
    // One frame so that the camera's transforms are there for the bare peer.
    setup->setup(camera);
  }

  Cube cube;
  lang::Ptr<hgr::Node> root;
  lang::Ptr<hgr::Camera> camera;
  lang::Ptr<gr::Shader> shader;
  lang::Ptr<hgr::PipeSetup> setup;
  lang::Ptr<hgr::DefaultPipe> pipe;
  std::vector<lang::Ptr<gr::Primitive>> primitives;
};

// The pixels that are not background: the same on both sides when both drew the cubes.
double drawn() {
  std::vector<unsigned char> rgba(size_t(kWidth) * kHeight * 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int lit = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    lit += rgba[i] != 0x10 || rgba[i + 1] != 0x10 || rgba[i + 2] != 0x10;
  }
  return lit;
}

void BM_DefaultPipe(benchmark::State& state) {
  const int count = int(state.range(0));
  gr::GL_Context& gl = context();
  Scene scene(count);
  for (auto _ : state) {
    gl.clear(kBackground, true, true, false);
    scene.setup->setup(scene.camera);
    scene.pipe->render(nullptr, &gl, nullptr, scene.camera);
    glFinish();
  }
  state.counters["drawn"] = drawn();
}
BENCHMARK(BM_DefaultPipe)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void uniform(GLint location, const math::float4& v) {
  glUniform4f(location, v.x, v.y, v.z, v.w);
}

// The peer: the same program, cubes and pixels through bare OpenGL calls. Its uniform
// values go behind the back end's record of what the program holds, so it runs after the
// pipe's benchmarks.
void BM_BareOpenGL(benchmark::State& state) {
  const int count = int(state.range(0));
  Scene scene(count);
  gr::GL_Shader* shader = static_cast<gr::GL_Shader*>(scene.shader.ptr());
  gr::GL_Pass* pass = shader->technique(shader->selectedTechnique())->passes()[0];
  const GLuint program = pass->program()->getProgramObject();
  const GLint total = glGetUniformLocation(program, "TOTALTM");
  const GLint world = glGetUniformLocation(program, "WORLDTM");
  const GLint position = glGetAttribLocation(program, "DT_POSITION");
  const GLint normal = glGetAttribLocation(program, "DT_NORMAL");
  const math::float4x4 viewProjection = scene.camera->viewProjectionTransform();
  const math::float4x4 view(scene.camera->cachedViewTransform());
  std::vector<math::float3> places;
  std::vector<const void*> positions;
  std::vector<const void*> normals;
  for (int i = 0; i < count; ++i) {
    places.push_back(place(i, count));
    uint8_t* data = nullptr;
    int pitch = 0;
    scene.primitives[size_t(i)]->getVertexDataPtr(gr::VertexFormat::DT_POSITION, &data, &pitch);
    positions.push_back(data);
    scene.primitives[size_t(i)]->getVertexDataPtr(gr::VertexFormat::DT_NORMAL, &data, &pitch);
    normals.push_back(data);
  }
  for (auto _ : state) {
    glClearColor(16 / 255.0f, 16 / 255.0f, 16 / 255.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    const math::float4x4 viewColumns = view.transpose();
    glUniformMatrix4fv(glGetUniformLocation(program, "VIEWTM"), 1, GL_FALSE, &viewColumns.m[0][0]);
    uniform(glGetUniformLocation(program, "SCALEBIAS"), math::float4(1, 0, 0, 0));
    uniform(glGetUniformLocation(program, "DIFFUSEC"), math::float4(0.8f, 0.4f, 0.2f, 1.0f));
    uniform(glGetUniformLocation(program, "AMBIENTC"), math::float4(0.1f, 0.1f, 0.1f, 0.0f));
    uniform(glGetUniformLocation(program, "LIGHTP0"), math::float4(0, 0, 5, 1));
    uniform(glGetUniformLocation(program, "LIGHTC0"), math::float4(1, 1, 1, 1));
    for (int i = 0; i < count; ++i) {
      math::float4x4 transform(1.0f);
      transform.m[0][3] = places[size_t(i)].x;
      transform.m[1][3] = places[size_t(i)].y;
      transform.m[2][3] = places[size_t(i)].z;
      const math::float4x4 worldColumns = transform.transpose();
      const math::float4x4 totalColumns = (viewProjection * transform).transpose();
      glUniformMatrix4fv(world, 1, GL_FALSE, &worldColumns.m[0][0]);
      glUniformMatrix4fv(total, 1, GL_FALSE, &totalColumns.m[0][0]);
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      glEnableVertexAttribArray(GLuint(position));
      glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 12, positions[size_t(i)]);
      glEnableVertexAttribArray(GLuint(normal));
      glVertexAttribPointer(GLuint(normal), 3, GL_FLOAT, GL_FALSE, 12, normals[size_t(i)]);
      glDrawArrays(GL_TRIANGLES, 0, scene.cube.vertices());
      glDisableVertexAttribArray(GLuint(position));
      glDisableVertexAttribArray(GLuint(normal));
    }
    glFinish();
  }
  state.counters["drawn"] = drawn();
  // OpenGL back to what the back end's state cache believes, for the benchmarks after.
  gr::GL_State cached = gr::GL_State::sm_current;
  cached.begin(true);
}
BENCHMARK(BM_BareOpenGL)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
