// Depth sorting of a primitive's triangles (distances, sort and index rewrite through the
// context's sort buffer) against std::sort of the same triangle numbers on keys computed
// beforehand; and 10,000 sprites drawn through the 2D batcher into the recording
// context, batched against one draw call per sprite.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gr/DIPrimitive.h"
#include "gr/SortBuffer.h"
#include "support/gr/RecordingContext.h"

namespace {

constexpr int kTriangles = 10000;
constexpr int kSprites = 10000;

// A triangle list scattered along z, in shuffled order.
lang::Ptr<vxtest::RecordingPrimitive> scatteredTriangles(vxtest::RecordingContext& context) {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32);
  lang::Ptr<vxtest::RecordingPrimitive> p = new vxtest::RecordingPrimitive(
      &context, gr::Primitive::PRIM_TRI, format, 3 * kTriangles, 3 * kTriangles);
  std::vector<math::float4> positions;
  std::vector<int> indices;
  for (int t = 0; t < kTriangles; ++t) {
    // Spreads the triangles along z in [0, 1000) out of index order: t = 1 gives 919, t = 2 gives
    // 838, t = 3 gives 757.
    const float z = std::fmod(float(t) * 7919.0f, 1000.0f);
    positions.push_back(math::float4(0, 0, z, 0));
    positions.push_back(math::float4(1, 0, z, 0));
    positions.push_back(math::float4(0, 1, z, 0));
    for (int k = 0; k < 3; ++k) {
      indices.push_back(3 * t + k);
    }
  }
  // Each triangle owns its three vertices, so the index list starts as 0, 1, 2, … and only the
  // sort reorders it.
  p->setVertexPositions(0, positions.data(), int(positions.size()));
  p->setIndices(0, indices.data(), int(indices.size()));
  return p;
}

void BM_SortBufferBackToFront(benchmark::State& state) {
  vxtest::RecordingContext context(800, 600);
  lang::Ptr<vxtest::RecordingPrimitive> p = scatteredTriangles(context);
  const math::float4x4 identity(1.0f);
  bool toFront = false;
  for (auto _ : state) {
    // Alternating directions so that every run has real work to do.
    if (toFront) {
      p->sortFrontToBack(math::float3(0, 0, -1), identity, nullptr, 0, context.sortBuffer());
    } else {
      p->sortBackToFront(math::float3(0, 0, -1), identity, nullptr, 0, context.sortBuffer());
    }
    toFront = !toFront;
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_SortBufferBackToFront);

void BM_StdSortPrecomputedKeys(benchmark::State& state) {
  std::vector<float> keys(kTriangles);
  for (int t = 0; t < kTriangles; ++t) {
    // The +1 keeps every key positive, so squaring keeps the order of z. For example, t = 1 gives
    // z 920 and key 846,400. Computing keys here leaves only the sort inside the timed loop.
    const float z = std::fmod(float(t) * 7919.0f, 1000.0f) + 1.0f;
    keys[size_t(t)] = z * z;
  }
  // uint16_t holds triangle numbers only up to 65,535, so kTriangles must stay at or below 65,536.
  std::vector<uint16_t> order(kTriangles);
  bool descending = true;
  for (auto _ : state) {
    // Resets to identity order each run, so every sort starts from the same shuffled keys rather
    // than from the previous result.
    for (int t = 0; t < kTriangles; ++t) {
      order[size_t(t)] = uint16_t(t);
    }
    if (descending) {
      std::sort(order.begin(), order.end(),
                [&keys](uint16_t a, uint16_t b) { return keys[b] < keys[a]; });
    } else {
      std::sort(order.begin(), order.end(),
                [&keys](uint16_t a, uint16_t b) { return keys[a] < keys[b]; });
    }
    descending = !descending;
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_StdSortPrecomputedKeys);

template <bool kFlushEach>
void drawSprites(benchmark::State& state) {
  vxtest::RecordingContext context(800, 600);
  lang::Ptr<gr::Image> sheet =
      context.createImage(256, 256, 0, gr::SurfaceFormat::A8R8G8B8, nullptr);
  context.setRecording(false);
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      // Positions wrap every 780 pixels across and step 20 down per row; i = 1000 lands at (220,
      // 20). The source x picks one of 16 cells on the same sheet.
      sheet->draw(&context, float(i % 780), float((i / 780) * 20 % 580), (i % 16) * 16, 0, 16, 16,
                  16, 16);
      if (kFlushEach) {
        // Flushing after every sprite stops the batcher merging them, giving one batch per sprite.
        context.flushBatcher();
      }
    }
    context.present();
  }
  // The statistics are never reset in the loop, so the total is divided by the iteration count to
  // give batches per frame.
  state.counters["batches"] =
      double(context.statistics.imageBatchCount) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_SpritesBatched(benchmark::State& state) {
  drawSprites<false>(state);
}
BENCHMARK(BM_SpritesBatched);

void BM_SpritesOneCallEach(benchmark::State& state) {
  drawSprites<true>(state);
}
BENCHMARK(BM_SpritesOneCallEach);

}  // namespace
