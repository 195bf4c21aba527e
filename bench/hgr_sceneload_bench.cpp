// Loading generated scene files (1, 100 and 1,000 meshes; one primitive of 64k vertices;
// 100,000 triangles in five primitives of shared vertices; an animation of 10,000 keys per
// channel; 100 plain nodes under a mesh, placed as a skeleton's bones, each animated with
// 1,000 keys per channel) through hgr::Scene, against two peers on the same bytes: a plain read of
// the file into memory in one call, and that read plus a copy of the vertex data into the context's
// vertex buffers, the least a loader must do.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SceneFile.h"
#include "gr/ContextObject.h"
#include "hgr/Scene.h"
#include "support/gr/MemoryResources.h"
#include "support/gr/RecordingContext.h"
#include "tools/scenewriter/SceneWriter.h"

namespace {

// The allocator's thresholds fixed for the whole run: left to adjust themselves, they
// depend on the rows run before, and a row run alone would give its heap back after every
// load and fault it in again on the next.
const bool STEADY_HEAP =
    mallopt(M_MMAP_THRESHOLD, 64 << 20) && mallopt(M_TRIM_THRESHOLD, 256 << 20);

scenewriter::Primitive grid(int vertices) {
  scenewriter::Primitive p;
  p.vertices = vertices;
  scenewriter::Stream positions{"DT_POSITION", "V3_32", {}};
  scenewriter::Stream normals{"DT_NORMAL", "V3_32", {}};
  for (int i = 0; i < vertices; ++i) {
    positions.values.insert(positions.values.end(), {float(i % 256), float(i / 256), 0.f});
    normals.values.insert(normals.values.end(), {0.f, 0.f, -1.f});
  }
  p.streams = {positions, normals};
  for (int i = 0; i + 2 < vertices; i += 3) {
    p.indices.insert(p.indices.end(), {i, i + 1, i + 2});
  }
  return p;
}

// A side x side grid of vertices with positions, normals and texture coordinates, two
// triangles a cell: about two triangles a vertex, as in a scanned model.
scenewriter::Primitive sharedGrid(int side) {
  scenewriter::Primitive p;
  p.vertices = side * side;
  scenewriter::Stream positions{"DT_POSITION", "V3_32", {}};
  scenewriter::Stream normals{"DT_NORMAL", "V3_32", {}};
  scenewriter::Stream uv{"DT_TEX0", "V2_32", {}};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      positions.values.insert(positions.values.end(),
                              {float(x), float(y), std::sin(float(x + y) * 0.1f)});
      normals.values.insert(normals.values.end(), {0.f, 0.f, -1.f});
      uv.values.insert(uv.values.end(), {float(x) / float(side), float(y) / float(side)});
    }
  }
  p.streams = {positions, normals, uv};
  for (int y = 0; y + 1 < side; ++y) {
    for (int x = 0; x + 1 < side; ++x) {
      const int i = y * side + x;
      p.indices.insert(p.indices.end(), {i, i + 1, i + side, i + 1, i + side + 1, i + side});
    }
  }
  return p;
}

// meshes meshes of one primitive of vertices vertices each, and bones plain nodes under
// the first mesh, placed as a skeleton's bones (the mesh does not name them); when keys is above 0,
// the first mesh and every bone are animated with keys keys per channel.
scenewriter::Scene generated(int meshes, int vertices, int keys, int bones) {
  scenewriter::Scene s;
  s.materials.push_back({"plain", "plain", 0, {}, {}, {}});
  for (int m = 0; m < meshes; ++m) {
    s.primitives.push_back(grid(vertices));
    scenewriter::Node mesh;
    mesh.kind = scenewriter::Kind::Mesh;
    mesh.name = "mesh" + std::to_string(m);
    mesh.position = {float(m), 0.f, 10.f};
    mesh.primitives = {m};
    s.nodes.push_back(mesh);
  }
  std::vector<std::string> animated = {"mesh0"};
  for (int b = 0; b < bones; ++b) {
    scenewriter::Node bone;
    bone.name = "bone" + std::to_string(b);
    bone.parent = "mesh0";
    s.nodes.push_back(bone);
    animated.push_back(bone.name);
  }
  for (size_t n = 0; keys > 0 && n < animated.size(); ++n) {
    scenewriter::Animation a;
    a.node = animated[n];
    a.positionRate = a.rotationRate = a.scaleRate = 30;
    for (int k = 0; k < keys; ++k) {
      const float t = float(k + int(n)) / 30.f;
      a.positions.push_back({t, t * t, -t});
      a.rotations.push_back({0.f, std::sin(t), 0.f, std::cos(t)});
      a.scales.push_back({1.f, 1.f + t / 100.f, 1.f});
    }
    s.animations.push_back(a);
  }
  return s;
}

using vxbench::SceneFile;

// vertices -1 stands for the 100,000-triangle model: meshes meshes of 20,000 triangles.
scenewriter::Scene sceneOf(const benchmark::State& state) {
  if (state.range(1) < 0) {
    scenewriter::Scene s = generated(int(state.range(0)), 3, 0, 0);
    for (scenewriter::Primitive& p : s.primitives) {
      p = sharedGrid(101);
    }
    return s;
  }
  return generated(int(state.range(0)), int(state.range(1)), int(state.range(2)),
                   int(state.range(3)));
}

void BM_SceneLoad(benchmark::State& state) {
  const scenewriter::Scene scene = sceneOf(state);
  SceneFile file(scene);
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(64, 64);
  context->setRecording(false);
  lang::Ptr<vxtest::MemoryResources> resources = new vxtest::MemoryResources(context);
  for (auto _ : state) {
    lang::Ptr<hgr::Scene> loaded =
        new hgr::Scene(context.ptr(), file.path.c_str(), resources, "", "", "");
    benchmark::DoNotOptimize(loaded.ptr());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}

// One read call for the whole file, its size known beforehand.
std::vector<char> readAll(const std::string& path, size_t size) {
  std::vector<char> bytes(size);
  FILE* file = std::fopen(path.c_str(), "rb");
  const size_t got = file ? std::fread(bytes.data(), 1, size, file) : 0;
  if (file) {
    std::fclose(file);
  }
  bytes.resize(got);
  return bytes;
}

// Peer: the file's bytes into memory, nothing more.
void BM_RawRead(benchmark::State& state) {
  SceneFile file(sceneOf(state));
  for (auto _ : state) {
    std::vector<char> bytes = readAll(file.path, file.size);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}

// Peer: the read plus the vertex data copied into the context's vertex buffers.
void BM_RawReadAndVertexCopy(benchmark::State& state) {
  const scenewriter::Scene scene = sceneOf(state);
  SceneFile file(scene);
  lang::Ptr<vxtest::RecordingContext> context = new vxtest::RecordingContext(64, 64);
  context->setRecording(false);
  for (auto _ : state) {
    std::vector<char> bytes = readAll(file.path, file.size);
    for (const scenewriter::Primitive& p : scene.primitives) {
      gr::VertexFormat format;
      for (const scenewriter::Stream& s : p.streams) {
        format.setDataFormat(gr::VertexFormat::toDataType(s.type.c_str()),
                             gr::VertexFormat::toDataFormat(s.format.c_str()));
      }
      lang::Ptr<gr::Primitive> primitive =
          context->createPrimitive(gr::Primitive::PRIM_TRI, format, p.vertices,
                                   int(p.indices.size()), gr::Context::USAGE_STATIC);
      gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
      for (const scenewriter::Stream& s : p.streams) {
        primitive->setVertexData(gr::VertexFormat::toDataType(s.type.c_str()), 0, s.values.data(),
                                 gr::VertexFormat::toDataFormat(s.format.c_str()), p.vertices);
      }
      benchmark::DoNotOptimize(primitive.ptr());
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}

// The last two rows are animation-heavy: most of their bytes are quantised keys.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({1, 300, 0, 0})->Args({100, 300, 0, 0})->Args({1000, 300, 0, 0});
  b->Args({1, 65535, 0, 0})->Args({5, -1, 0, 0});
  b->Args({1, 3, 10000, 0})->Args({1, 3, 1000, 100});
  b->ArgNames({"meshes", "vertices", "keys", "bones"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_SceneLoad)->Apply(sizes);
BENCHMARK(BM_RawRead)->Apply(sizes);
BENCHMARK(BM_RawReadAndVertexCopy)->Apply(sizes);

}  // namespace
