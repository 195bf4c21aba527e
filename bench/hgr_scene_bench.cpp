// The scene graph's per-frame work against simpler peers: the world transforms of a
// 100,000-node tree computed for each node by walking its parent chain against the
// camera's one cached pre-order pass; culling and sorting 10,000 visuals against the
// orthographic path that tests nothing; and the light sorter's nearest eight of 1,000
// lights against a plain partial sort of (distance, light) pairs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "hgr/Camera.h"
#include "hgr/Light.h"
#include "hgr/LightSorter.h"
#include "hgr/Visual.h"
#include "lang/Array.h"
#include "support/gr/RecordingContext.h"

namespace {

const int kNodes = 100000;
const int kVisuals = 10000;
const int kLights = 1000;

// Draws nothing; only its bound matters here.
class BoxVisual : public hgr::Visual {
 public:
  void render(gr::Context*, hgr::Camera*, int) override {}
  void getShaders(lang::Array<gr::Shader*>&) override {}
  void computeBound() override {}
};

// A tree of count nodes in which node i hangs under node (i - 1) / fanout, each a small
// turn and step from its parent; the first node is the root. A fanout of 2 gives 17
// levels, 16 gives 5.
std::vector<lang::Ptr<hgr::Node> > makeTree(int count, int fanout) {
  std::vector<lang::Ptr<hgr::Node> > nodes;
  nodes.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    lang::Ptr<hgr::Node> node = new hgr::Node();
    math::float3x4 tm(1.f);
    tm.setRotation(math::float3(0, 1, 0), 0.01f * float(i % 7));
    tm.setTranslation(math::float3(0.1f * float(i % 5), 0.f, 0.2f));
    node->setTransform(tm);
    if (i > 0) {
      node->linkTo(nodes[size_t((i - 1) / fanout)]);
    }
    nodes.push_back(node);
  }
  return nodes;
}

void BM_WorldTransformsByParentWalk(benchmark::State& state) {
  std::vector<lang::Ptr<hgr::Node> > tree = makeTree(kNodes, int(state.range(0)));
  lang::Array<hgr::Node*> nodes;
  hgr::Camera::getNodes(tree[0], nodes);
  std::vector<math::float3x4> worlds(size_t(nodes.size()));
  for (auto _ : state) {
    for (int i = 0; i < nodes.size(); ++i) {
      worlds[size_t(i)] = nodes[i]->worldTransform();
    }
    benchmark::DoNotOptimize(worlds.data());
  }
  state.SetItemsProcessed(state.iterations() * nodes.size());
}
BENCHMARK(BM_WorldTransformsByParentWalk)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_WorldTransformsByCachedPass(benchmark::State& state) {
  std::vector<lang::Ptr<hgr::Node> > tree = makeTree(kNodes, int(state.range(0)));
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(640, 480);
  lang::Ptr<hgr::Camera> camera = new hgr::Camera();
  camera->linkTo(tree[0]);
  lang::Array<hgr::Node*> nodes;
  hgr::Camera::getNodes(tree[0], nodes);
  for (auto _ : state) {
    camera->cacheTransforms(context, nodes);
    benchmark::DoNotOptimize(camera->worldTransforms().data());
  }
  state.SetItemsProcessed(state.iterations() * nodes.size());
}
BENCHMARK(BM_WorldTransformsByCachedPass)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);

// kVisuals bounded visuals scattered around a camera at the origin, about a third of
// them in its view, with the transforms cached once.
class CullScene {
 public:
  CullScene() : context(new vxtest::RecordingContext(640, 480)), root(new hgr::Node()) {
    camera = new hgr::Camera();
    camera->linkTo(root);
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1 << 24) * 2.f - 1.f;
    };
    for (int i = 0; i < kVisuals; ++i) {
      lang::Ptr<BoxVisual> visual = new BoxVisual();
      visual->setPosition(math::float3(next() * 500.f, next() * 500.f, next() * 500.f));
      visual->setBoundBox(math::float3(-1, -1, -1), math::float3(1, 1, 1));
      visual->setBoundRadius(1.8f);
      visual->linkTo(root);
    }
    hgr::Camera::getNodes(root, nodes);
    camera->cacheTransforms(context, nodes);
  }

  lang::Ptr<vxtest::RecordingContext> context;
  lang::Ptr<hgr::Node> root;
  lang::Ptr<hgr::Camera> camera;
  lang::Array<hgr::Node*> nodes;
  lang::Array<hgr::Visual*> visuals;
};

void BM_CullAndSortPerspective(benchmark::State& state) {
  CullScene scene;
  for (auto _ : state) {
    scene.camera->cullVisuals(scene.nodes, scene.visuals);
    benchmark::DoNotOptimize(scene.visuals.data());
  }
  state.counters["accepted"] = scene.camera->statistics.visualsAccepted;
  state.SetItemsProcessed(state.iterations() * kVisuals);
}
BENCHMARK(BM_CullAndSortPerspective)->Unit(benchmark::kMicrosecond);

void BM_CullAndSortOrthographic(benchmark::State& state) {
  CullScene scene;
  scene.camera->setOrthographicProjection();
  for (auto _ : state) {
    scene.camera->cullVisuals(scene.nodes, scene.visuals);
    benchmark::DoNotOptimize(scene.visuals.data());
  }
  state.counters["accepted"] = scene.camera->statistics.visualsAccepted;
  state.SetItemsProcessed(state.iterations() * kVisuals);
}
BENCHMARK(BM_CullAndSortOrthographic)->Unit(benchmark::kMicrosecond);

std::vector<lang::Ptr<hgr::Light> > makeLights() {
  std::vector<lang::Ptr<hgr::Light> > lights;
  for (int i = 0; i < kLights; ++i) {
    lang::Ptr<hgr::Light> light = new hgr::Light();
    light->setPosition(math::float3(float(i % 37) * 3.f, float(i % 11) * 5.f, float(i) * 0.5f));
    lights.push_back(light);
  }
  return lights;
}

// Query points that move through the lights.
math::float3 queryPoint(int i) {
  return math::float3(float(i % 29) * 4.f, float(i % 13) * 3.f, float(i % 499));
}

void BM_LightSorterNearestEight(benchmark::State& state) {
  std::vector<lang::Ptr<hgr::Light> > lights = makeLights();
  hgr::LightSorter sorter;
  for (hgr::Light* light : lights) {
    sorter.addLight(light);
  }
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sorter.getLightsByDistance(queryPoint(i++), 8).data());
  }
}
BENCHMARK(BM_LightSorterNearestEight);

void BM_PlainPartialSortNearestEight(benchmark::State& state) {
  std::vector<lang::Ptr<hgr::Light> > lights = makeLights();
  std::vector<std::pair<math::float3, hgr::Light*> > positions;
  for (hgr::Light* light : lights) {
    positions.emplace_back(light->worldTransform().translation(), light);
  }
  std::vector<std::pair<float, hgr::Light*> > entries(positions.size());
  std::vector<hgr::Light*> nearest;
  int i = 0;
  for (auto _ : state) {
    const math::float3 point = queryPoint(i++);
    for (size_t j = 0; j < positions.size(); ++j) {
      const math::float3 d = positions[j].first - point;
      entries[j] = std::make_pair(math::dot(d, d), positions[j].second);
    }
    std::partial_sort(entries.begin(), entries.begin() + 8, entries.end());
    nearest.clear();
    for (size_t j = 0; j < 8; ++j) {
      nearest.push_back(entries[j].second);
    }
    benchmark::DoNotOptimize(nearest.data());
  }
}
BENCHMARK(BM_PlainPartialSortNearestEight);

}  // namespace
