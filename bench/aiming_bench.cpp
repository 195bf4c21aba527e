// The aiming prediction through the game object (the tracked-field overlap tests with
// Box2D's shape test, the force law applied through the object records, the single-body
// step on the body's own state) against its floor in the same run: the same integrator
// and the same force law on plain C++ values, with a circle-circle overlap test. 60 and
// 180 steps, with 1, 10 and 50 tracked fields that all overlap the quib's path.
//
// And convex decomposition (ear clipping with the least thin ear, greedy merging into
// pieces of at most eight vertices, merging of nearly collinear vertices) of star-shaped
// polygons of 8, 32 and 128 vertices, against a plain ear clipper that takes the first ear.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "physics/b2Polygon.h"
#include "scripting/GameLua.h"
#include "world/GravityForce.h"
#include "world/RenderObjectData.h"

namespace {

const float kStep = 1.0f / 35;
const int kSampler = 5;
const b2Vec2 kStart(0, 0);
const b2Vec2 kLaunch(12, 6);
const float kQuibRadius = 0.5f;
const float kFieldRadius = 40;

// Field k's centre: spread around the path so each pulls from its own side.
b2Vec2 fieldCentre(int k) {
  const float angle = 0.7f * float(k);
  return b2Vec2(10 + 6 * std::cos(angle), 6 * std::sin(angle));
}

// A game object with the simulation quib and the tracked fields.
struct Game : BenchGame {
  explicit Game(int fields) {
    game->world().resetPhysicsWorld(b2Vec2(0, -10), true);
    run("blockTable = {blocks = {['']={}}}; objects.world = {}; objects.joints = {}");
    run("objects.currentTimeStep = 1/35; setPhysicsEnabled(true)");
    run("createCircle('QuibSimulation', '', 0, 0, 0.5, 1, 0, 0, false, true, 0)");
    for (int k = 0; k < fields; ++k) {
      const b2Vec2 c = fieldCentre(k);
      char code[512];
      std::snprintf(code, sizeof code,
                    "createCircle('f%d', '', %g, %g, %g, 0, 0, 0, false, false, 0); "
                    "setAsSensor('f%d', true); setObjectParameter('f%d', 21, 2); "
                    "setObjectParameter('f%d', 26, 10); setObjectParameter('f%d', 27, %g); "
                    "setObjectParameter('f%d', 32, 1)",
                    k, double(c.x), double(c.y), double(kFieldRadius), k, k, k, k,
                    double(kFieldRadius), k);
      run(code);
    }
    quib = game->world().findObject("QuibSimulation")->body;
  }
  // What level loading copies from worldAttributes.
  void setSimulation(int iterations, float multiplier, int sampler) {
    lua::LuaTable attributes(state.get());
    attributes.setNumber("simulationIterations", float(iterations));
    attributes.setNumber("simulationTimeStepMultiplier", multiplier);
    attributes.setNumber("simulationStorePointsSampler", float(sampler));
    game->world().applyWorldAttributes(attributes, true);
  }
  // What the scripts do before each prediction.
  void launch() {
    quib->SetTransform(kStart, 0);
    quib->SetLinearVelocity(kLaunch);
    quib->SetAngularVelocity(0);
    game->world().ClearSimulationTrajectory();
  }

  b2Body* quib = nullptr;
};

void BM_PredictionThroughTheGame(benchmark::State& st) {
  const int iterations = int(st.range(0));
  Game g(int(st.range(1)));
  g.setSimulation(iterations, 1, kSampler);
  for (auto _ : st) {
    st.PauseTiming();
    g.launch();
    st.ResumeTiming();
    g.game->updateQuibTrajectoryTable();
  }
  if (g.game->world().simulatedAimPoints().size() != (iterations + kSampler - 1) / kSampler) {
    st.SkipWithError("the prediction did not keep every fifth step");
  }
  st.SetItemsProcessed(st.iterations() * iterations);
}

// The same prediction on plain values: the quib and its fields as numbers.
void BM_PredictionPlain(benchmark::State& st) {
  const int iterations = int(st.range(0));
  const int fieldCount = int(st.range(1));
  std::vector<GravityField> fields(fieldCount);
  for (int k = 0; k < fieldCount; ++k) {
    fields[k].sensorType = 2;
    fields[k].minForce = 0;
    fields[k].maxForce = 10;
    fields[k].sensorRadius = kFieldRadius;
    fields[k].position = fieldCentre(k);
  }
  const float mass = b2_pi * kQuibRadius * kQuibRadius;
  const b2Vec2 gravity(0, -10);
  const float reach = (kFieldRadius + kQuibRadius) * (kFieldRadius + kQuibRadius);
  std::vector<b2Vec2> points;
  for (auto _ : st) {
    points.clear();
    b2Vec2 p = kStart;
    b2Vec2 v = kLaunch;
    for (int i = 0; i < iterations; ++i) {
      b2Vec2 force(0, 0);
      GravityTarget target;
      target.isQuib = true;
      target.mass = mass;
      target.position = p;
      for (const GravityField& field : fields) {
        if (b2DistanceSquared(field.position, p) < reach) {
          b2Vec2 pull;
          if (gravityForce(field, target, 4, &pull)) {
            force += pull;
          }
        }
      }
      v += kStep * ((1 / mass) * force + gravity);
      const b2Vec2 move = kStep * v;
      if (b2Dot(move, move) > 4) {
        v *= 2 / move.Length();
      }
      p += kStep * v;
      if (i % kSampler == 0) {
        points.push_back(p);
      }
    }
    benchmark::DoNotOptimize(points.data());
  }
  st.SetItemsProcessed(st.iterations() * iterations);
}

void predictionArguments(benchmark::internal::Benchmark* b) {
  for (int iterations : {60, 180}) {
    for (int fields : {1, 10, 50}) {
      b->Args({iterations, fields});
    }
  }
  b->ArgNames({"steps", "fields"});
}

BENCHMARK(BM_PredictionThroughTheGame)->Apply(predictionArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PredictionPlain)->Apply(predictionArguments)->Unit(benchmark::kMicrosecond);

// A star-shaped polygon: simple, with dents that make the decomposition work.
physics::b2Polygon starPolygon(int n) {
  std::mt19937 random{unsigned(n)};
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<float> xs;
  std::vector<float> ys;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * (i + 0.1 + 0.8 * unit(random)) / n;
    const float radius = 5 * (0.4f + 0.6f * unit(random));
    xs.push_back(float(radius * std::cos(angle)));
    ys.push_back(float(radius * std::sin(angle)));
  }
  return physics::b2Polygon(xs.data(), ys.data(), n);
}

void BM_DecomposeConvex(benchmark::State& st) {
  physics::b2Polygon polygon = starPolygon(int(st.range(0)));
  std::vector<physics::b2Polygon> pieces;
  for (auto _ : st) {
    pieces.clear();
    benchmark::DoNotOptimize(physics::DecomposeConvex(&polygon, pieces, polygon.nVertices - 2));
  }
  st.counters["pieces"] = double(pieces.size());
}

// The peer: clip the first ear found (counter-clockwise input), no merging.
int plainEarClip(std::vector<b2Vec2> v, std::vector<b2Vec2>& triangles) {
  const auto cross = [](const b2Vec2& a, const b2Vec2& b, const b2Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  int count = 0;
  while (v.size() > 3) {
    const int n = int(v.size());
    int ear = -1;
    for (int i = 0; i < n && ear < 0; ++i) {
      const b2Vec2& a = v[(i + n - 1) % n];
      const b2Vec2& b = v[i];
      const b2Vec2& c = v[(i + 1) % n];
      if (cross(a, b, c) <= 0) {
        continue;
      }
      bool empty = true;
      for (int j = 0; j < n && empty; ++j) {
        if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) {
          continue;
        }
        empty = !(cross(a, b, v[j]) >= 0 && cross(b, c, v[j]) >= 0 && cross(c, a, v[j]) >= 0);
      }
      if (empty) {
        ear = i;
      }
    }
    if (ear < 0) {
      break;
    }
    triangles.push_back(v[(ear + n - 1) % n]);
    triangles.push_back(v[ear]);
    triangles.push_back(v[(ear + 1) % n]);
    v.erase(v.begin() + ear);
    ++count;
  }
  triangles.insert(triangles.end(), v.begin(), v.end());
  return count + 1;
}

void BM_PlainEarClipper(benchmark::State& st) {
  const physics::b2Polygon polygon = starPolygon(int(st.range(0)));
  const std::vector<b2Vec2> vertices = polygon.GetVertexVecs();
  std::vector<b2Vec2> triangles;
  for (auto _ : st) {
    triangles.clear();
    benchmark::DoNotOptimize(plainEarClip(vertices, triangles));
  }
  st.counters["pieces"] = double(triangles.size() / 3);
}

BENCHMARK(BM_DecomposeConvex)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEarClipper)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
