// A camera's whole frame over a chain of 5,000, 10,000 and 20,000 nodes in which every
// tenth node is a light, against the same chain with plain nodes in the lights' places.
// Both must grow linearly with the length of the chain: each light's position is read
// from the frame's world-transform cache, not from a walk up its chain of ancestors.
// Every tenth node, offset by five, is a bounded visual that the frame culls; it has no
// shaders, so nothing draws and no nearest-light query runs.
//
// And a scene file of 25,000 to 100,000 meshes with a light, loaded, measured and drawn,
// each mesh nested in the one before against the same meshes side by side under the
// scene: the depth of the tree must cost nothing.

#include <benchmark/benchmark.h>

#include <string>

#include "SceneFile.h"
#include "hgr/Camera.h"
#include "hgr/Light.h"
#include "hgr/Scene.h"
#include "hgr/Visual.h"
#include "lang/Array.h"
#include "support/gr/MemoryResources.h"
#include "support/gr/RecordingContext.h"
#include "tools/scenewriter/SceneWriter.h"

namespace {

class BoxVisual : public hgr::Visual {
 public:
  void render(gr::Context*, hgr::Camera*, int) override {}
  void getShaders(lang::Array<gr::Shader*>&) override {}
  void computeBound() override {}
};

// A chain of count nodes below a root that holds the camera, each a small step along z
// from its parent.
class Chain {
 public:
  Chain(int count, bool lights)
      : context(new vxtest::RecordingContext(640, 480)), root(new hgr::Node()) {
    camera = new hgr::Camera();
    camera->setPosition(math::float3(0, 0, -10));
    camera->linkTo(root);
    hgr::Node* parent = root;
    for (int i = 0; i < count; ++i) {
      lang::Ptr<hgr::Node> node;
      if (i % 10 == 0 && lights) {
        node = new hgr::Light();
      } else if (i % 10 == 5) {
        lang::Ptr<hgr::Visual> visual = new BoxVisual();
        visual->setBoundBox(math::float3(-1, -1, -1), math::float3(1, 1, 1));
        visual->setBoundRadius(1.8f);
        node = visual;
      } else {
        node = new hgr::Node();
      }
      node->setPosition(math::float3(0.f, 0.f, 0.01f));
      node->linkTo(parent);
      parent = node;
    }
  }

  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<hgr::Node> root;
  lang::Ptr<hgr::Camera> camera;
};

void BM_CameraFrameChain(benchmark::State& state, bool lights) {
  const int count = int(state.range(0));
  Chain chain(count, lights);
  for (auto _ : state) {
    chain.camera->render(chain.context);
    benchmark::DoNotOptimize(chain.camera->worldTransforms().data());
  }
  state.counters["lights"] = chain.camera->lightSorter().size();
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}

// The chain lengths, first 5,000 and each twice the one before, for the complexity fit.
void chainLengths(benchmark::internal::Benchmark* b) {
  b->Arg(5000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_CameraFrameChain, WithLights, true)->Apply(chainLengths);
BENCHMARK_CAPTURE(BM_CameraFrameChain, WithoutLights, false)->Apply(chainLengths);

// count meshes of one shared triangle, each a step along z from its parent (nested) or
// from the scene (side by side, stepped by their place), and a light under the scene.
scenewriter::Scene meshes(int count, bool nested) {
  scenewriter::Scene s;
  s.materials.push_back({"plain", "plain", 0, {}, {}, {}});
  scenewriter::Primitive triangle;
  triangle.vertices = 3;
  triangle.streams.push_back({"DT_POSITION", "V3_32", {0, 0, 0, 1, 0, 0, 0, 1, 0}});
  triangle.indices = {0, 1, 2};
  s.primitives.push_back(triangle);
  for (int i = 0; i < count; ++i) {
    scenewriter::Node mesh;
    mesh.kind = scenewriter::Kind::Mesh;
    mesh.name = "m" + std::to_string(i);
    mesh.parent = nested && i > 0 ? "m" + std::to_string(i - 1) : "";
    mesh.position = {0.f, 0.f, nested ? 1.f : float(i + 1)};
    mesh.primitives = {0};
    s.nodes.push_back(mesh);
  }
  scenewriter::Node light;
  light.kind = scenewriter::Kind::Light;
  light.name = "lamp";
  s.nodes.push_back(light);
  return s;
}

using vxbench::SceneFile;

void BM_SceneMeshesLoadBoundDraw(benchmark::State& state, bool nested) {
  const int count = int(state.range(0));
  SceneFile file(meshes(count, nested));
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(640, 480);
  context->setRecording(false);
  lang::Ptr<vxtest::MemoryResources> resources = new vxtest::MemoryResources(context);
  for (auto _ : state) {
    lang::Ptr<hgr::Scene> scene =
        new hgr::Scene(context.ptr(), file.path.c_str(), resources, "", "", "");
    math::float3 low;
    math::float3 high;
    scene->getBoundBox(&low, &high);
    hgr::Camera* camera = scene->camera();
    camera->setPosition(math::float3(0.5f, 0.5f, -10.f));
    camera->render(context);
    benchmark::DoNotOptimize(high);
  }
  state.SetComplexityN(count);
}

// The mesh counts, first 25,000 and each twice the one before, for the complexity fit.
void meshCounts(benchmark::internal::Benchmark* b) {
  b->Arg(25000)->Arg(50000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_SceneMeshesLoadBoundDraw, Nested, true)->Apply(meshCounts);
BENCHMARK_CAPTURE(BM_SceneMeshesLoadBoundDraw, SideBySide, false)->Apply(meshCounts);

}  // namespace
