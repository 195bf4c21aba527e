// A camera's whole frame over a chain of 5,000, 10,000 and 20,000 nodes in which every
// tenth node is a light, against the same chain with plain nodes in the lights' places.
// Both must grow linearly with the length of the chain: each light's position is read
// from the frame's world-transform cache, not from a walk up its chain of ancestors.
// Every tenth node, offset by five, is a bounded visual that the frame culls; it has no
// shaders, so nothing draws and no nearest-light query runs.

#include <benchmark/benchmark.h>

#include "hgr/Camera.h"
#include "hgr/Light.h"
#include "hgr/Visual.h"
#include "lang/Array.h"
#include "support/gr/RecordingContext.h"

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

void renderChain(benchmark::State& state, bool lights) {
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

void BM_CameraFrameChainWithLights(benchmark::State& state) {
  renderChain(state, true);
}
BENCHMARK(BM_CameraFrameChainWithLights)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

void BM_CameraFrameChainWithoutLights(benchmark::State& state) {
  renderChain(state, false);
}
BENCHMARK(BM_CameraFrameChainWithoutLights)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
