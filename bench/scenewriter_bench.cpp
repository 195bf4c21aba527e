// The scene writer's split of a large triangle list into primitives of at most one
// primitive's indices, from a quarter of a million to four million triangles, against a
// plain copy of the same primitive: the least a split must do is read every index and
// copy every vertex once, so both should grow linearly with the triangles.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "tools/scenewriter/SceneWriter.h"

namespace {

// A flat-shaded model, as the OBJ reader makes of faces that each carry their own normal:
// every triangle has three vertices of its own (position and normal), laid over a grid.
scenewriter::Scene flatModel(int64_t triangles) {
  const int side = int(std::sqrt(double(triangles))) + 1;
  scenewriter::Primitive p;
  p.vertices = int(triangles * 3);
  scenewriter::Stream positions{"DT_POSITION", "V3_32", {}};
  scenewriter::Stream normals{"DT_NORMAL", "V3_32", {}};
  positions.values.reserve(size_t(p.vertices) * 3);
  normals.values.reserve(size_t(p.vertices) * 3);
  p.indices.reserve(size_t(p.vertices));
  for (int64_t t = 0; t < triangles; ++t) {
    const float x = float(t % side);
    const float y = float(t / side);
    positions.values.insert(positions.values.end(), {x, y, 0.f, x + 1.f, y, 0.f, x, y + 1.f, 0.f});
    for (int corner = 0; corner < 3; ++corner) {
      normals.values.insert(normals.values.end(), {0.f, 0.f, -1.f});
      p.indices.push_back(int(t * 3 + corner));
    }
  }
  p.streams = {std::move(positions), std::move(normals)};
  scenewriter::Scene scene;
  scene.materials.push_back({"stone", "plain", 0, {}, {}, {}});
  scene.primitives.push_back(std::move(p));
  scenewriter::Node mesh;
  mesh.kind = scenewriter::Kind::Mesh;
  mesh.name = "model";
  mesh.primitives = {0};
  scene.nodes.push_back(mesh);
  return scene;
}

void BM_SplitLargePrimitives(benchmark::State& state) {
  const scenewriter::Scene original = flatModel(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    scenewriter::Scene scene = original;
    state.ResumeTiming();
    scenewriter::splitLargePrimitives(scene);
    benchmark::DoNotOptimize(scene.primitives.data());
  }
  state.SetComplexityN(state.range(0));
}

// Peer: the same primitive copied whole.
void BM_CopyPrimitive(benchmark::State& state) {
  const scenewriter::Scene original = flatModel(state.range(0));
  for (auto _ : state) {
    scenewriter::Primitive copy = original.primitives[0];
    benchmark::DoNotOptimize(copy.indices.data());
  }
  state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t triangles : {250000, 500000, 1000000, 2000000, 4000000}) {
    b->Arg(triangles);
  }
  b->ArgName("triangles")->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK(BM_SplitLargePrimitives)->Apply(sizes);
BENCHMARK(BM_CopyPrimitive)->Apply(sizes);

}  // namespace
