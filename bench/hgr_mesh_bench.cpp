// A frame of 500 meshes at three shader priorities, lit by ten lights, drawn twice: by
// two pipes that share one pipe setup (one gather, cull and sort per frame), against two
// independent camera renders that each gather, cull and sort again. Both draw every mesh
// twice; the counters give the draw calls and visuals drawn per frame. The recording
// context of the tests stands in for the device, with recording off.

#include <benchmark/benchmark.h>

#include <vector>

#include "hgr/Camera.h"
#include "hgr/DefaultPipe.h"
#include "hgr/Light.h"
#include "hgr/Mesh.h"
#include "hgr/PipeSetup.h"
#include "support/gr/RecordingContext.h"

namespace {

const int kMeshes = 500;
const int kPriorities = 3;
const int kLights = 10;

// A shader of a priority that drops its parameters, so that the frame measures the
// scene's work and the draws rather than the recording of parameter values.
class PriorityShader : public vxtest::RecordingShader {
 public:
  PriorityShader(vxtest::RecordingContext* context, int priority)
      : RecordingShader(context, "mesh"), m_priority(priority) {}
  int priority() const override { return m_priority; }
  void setTechnique(const char*) override {}
  void setMatrix(ParamType, const math::float4x4&) override {}
  void setMatrix(const char*, const math::float4x4&) override {}
  void setMatrixArray(ParamType, math::float4x4**, int) override {}
  void setVector(ParamType, const math::float4&) override {}
  void setVector(const char*, const math::float4&) override {}
  void setFloat(ParamType, float) override {}
  void setFloat(const char*, float) override {}

 private:
  int m_priority;
};

// Meshes on a grid in front of the camera, each a bounded triangle list of 36 vertices.
struct MeshScene {
  MeshScene() : context(new vxtest::RecordingContext(800, 600)), root(new hgr::Node()) {
    context->setRecording(false);
    camera = new hgr::Camera();
    camera->linkTo(root);
    for (int p = 0; p < kPriorities; ++p) {
      shaders.push_back(new PriorityShader(context, p));
    }
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32).addNormal(gr::VertexFormat::V3_32);
    for (int i = 0; i < kMeshes; ++i) {
      lang::Ptr<gr::Primitive> box = context->createPrimitive(gr::Primitive::PRIM_TRI, format, 36,
                                                              0, gr::Context::USAGE_STATIC);
      box->setShader(shaders[size_t(i % kPriorities)]);
      box->setBound(math::float3(-1, -1, -1), math::float3(1, 1, 1), 1.8f);
      lang::Ptr<hgr::Mesh> mesh = new hgr::Mesh();
      mesh->addPrimitive(box);
      mesh->computeBound();
      mesh->setPosition(math::float3(float(i % 25 - 12) * 3.0f, float(i / 25 % 20 - 10) * 3.0f,
                                     40.0f + float(i % 7) * 5.0f));
      mesh->linkTo(root);
    }
    for (int i = 0; i < kLights; ++i) {
      lang::Ptr<hgr::Light> light = new hgr::Light();
      light->setPosition(math::float3(float(i - 5) * 8.0f, 0, 30));
      light->linkTo(root);
    }
  }

  void count(benchmark::State& state, int startDraws) {
    state.counters["draws/frame"] = benchmark::Counter(
        double(context->statistics.drawCount - startDraws) / double(state.iterations()));
  }

  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<hgr::Node> root;
  lang::Ptr<hgr::Camera> camera;
  std::vector<lang::Ptr<gr::Shader>> shaders;
};

void BM_TwoPipesOneSetup(benchmark::State& state) {
  MeshScene scene;
  lang::Ptr<hgr::PipeSetup> setup = new hgr::PipeSetup(scene.context);
  lang::Ptr<hgr::DefaultPipe> first = new hgr::DefaultPipe(setup, "Default", -100, 100);
  lang::Ptr<hgr::DefaultPipe> second = new hgr::DefaultPipe(setup, "Second", -100, 100);
  const int startDraws = scene.context->statistics.drawCount;
  for (auto _ : state) {
    setup->setup(scene.camera);
    first->render(nullptr, scene.context, nullptr, scene.camera);
    second->render(nullptr, scene.context, nullptr, scene.camera);
  }
  scene.count(state, startDraws);
  state.counters["visuals"] = double(setup->visuals().size());
}
BENCHMARK(BM_TwoPipesOneSetup)->Unit(benchmark::kMicrosecond);

void BM_TwoCameraRendersRepeatingTheCull(benchmark::State& state) {
  MeshScene scene;
  const int startDraws = scene.context->statistics.drawCount;
  for (auto _ : state) {
    scene.camera->render(scene.context);
    scene.camera->render(scene.context);
  }
  scene.count(state, startDraws);
  state.counters["visuals"] = double(scene.camera->visuals().size());
}
BENCHMARK(BM_TwoCameraRendersRepeatingTheCull)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
